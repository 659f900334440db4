/*
 * Lists up to eight readable replay files as rows, and turns clicks on them into a request or a
 * kept file. Each path goes through ReadReplayFile, then describe makes its caption from the
 * header and the JSON summary. WATCH only stores the path in a slot held per world, for the frame
 * loop to pick up. KEEP acts on the file itself and reloads the scene, so the rows are always
 * built from what is on disk.
 */
#include "scenes/ReplaysScreen.h"

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldLocal.h"
#include "platform/ui/Widgets.h"
#include "progress/ReplayFile.h"
#include "scenes/UiStyle.h"

namespace scenes {
namespace {

// Without a value nothing was asked for; an empty string is a real request, so test has_value and
// not the text.
const pb::WorldLocal<std::optional<std::string>> g_watch_request;

constexpr std::size_t kRowsShown = 8;

// One line of the list: what the file says of its match.
std::string describe(const Replay& r) {
  // An unfinished match keeps this word whatever its summary says. A finished one starts blank and
  // stays so if the result can't be read.
  std::string result = r.header.finished ? "" : "UNFINISHED";
  double length = 0.0;
  std::string error;
  if (const std::optional<nlohmann::json> j = pb::parse_json(r.summary, error)) {
    try {
      if (r.header.finished) result = j->at("result").get<std::string>() == "win" ? "WON" : "LOST";
      length = j->at("elapsed_seconds").get<double>();
    } catch (const nlohmann::json::exception&) {  // a summary without these fields is listed without them
    }
  }
  char text[200];
  // Whole seconds, cut and not rounded: 372.8 becomes 372 and prints as 6:12. An unreadable length
  // prints as 0:00.
  const int s = static_cast<int>(length);
  std::snprintf(text, sizeof text, "%s   %s   %s   %s   %d:%02d", r.header.date.c_str(),
                r.header.mode == "war" ? "WAR" : "FREE-FOR-ALL", r.header.arena.c_str(), result.c_str(), s / 60,
                s % 60);
  return text;
}

}  // namespace

std::optional<std::string>& ReplayWatchRequest(pb::World& world) { return g_watch_request.in(world); }

void BuildReplaysScreen(pb::World& w) {
  using namespace ui;
  pb::Object* canvas = ScreenCanvas(w, "Canvas", 7);
  pb::Transform* c = &canvas->transform();
  Title(w, c, "REPLAYS", "Your last matches: watch any of them from any combatant's eyes");
  // Counts rows made, not files seen, so a skipped file leaves no gap and uses up none of the
  // eight places.
  std::size_t shown = 0;
  for (const std::string& path : ListReplays()) {
    if (shown == kRowsShown) break;
    Replay replay;
    std::string error;
    if (!ReadReplayFile(path, replay, error)) continue;  // a damaged file is not offered
    // Taken before the count goes up: the first row sits at 170 and the eighth at -264, while
    // widget names start from 1.
    const float y = 170.0f - 62.0f * static_cast<float>(shown);
    ++shown;
    Label(w, "ReplayRow" + std::to_string(shown), c, At({-110.0f, y}, {860.0f, 40.0f}), 22.0f, describe(replay), kText,
          pb::TextAlign::Left);
    pb::Button* watch = ActionButton(w, "watchReplay" + std::to_string(shown), c, At({430.0f, y}, {160.0f, 48.0f}),
                                     "WATCH", ButtonStyle::Secondary, 22.0f);
    pb::World* world = &w;
    watch->add_on_click([world, path] { ReplayWatchRequest(*world) = path; });
    // Kept replays stay whatever number of matches follow.
    if (IsKeptReplay(path)) {
      Label(w, "KeptReplay" + std::to_string(shown), c, At({300.0f, y}, {90.0f, 40.0f}), 20.0f, "KEPT", kMuted);
    } else {
      pb::Button* keep = ActionButton(w, "keepReplay" + std::to_string(shown), c, At({300.0f, y}, {90.0f, 48.0f}),
                                      "KEEP", ButtonStyle::Quiet, 20.0f);
      // The path is copied because the loop's reference is gone by the time of a click. The reload
      // runs after a failure too; the row then offers KEEP again.
      keep->add_on_click([world, path] {
        if (std::string why; !KeepReplay(path, why)) pb::log::warning("Cannot keep the replay: " + why);
        world->load_scene("Replays");
      });
    }
  }
  if (shown == 0)
    Label(w, "NoReplays", c, At({0.0f, 60.0f}, {900.0f, 40.0f}), 24.0f, "No match has been recorded yet", kMuted);
  pb::Button* back = ActionButton(w, "goBack", c, {{0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 50.0f}, {200.0f, 64.0f}}, "BACK",
                                  ButtonStyle::Quiet, 28.0f);
  back->cancel = true;
  back->add_on_click([&w] { w.load_scene(SceneName(Scenes::MainMenu)); });
}

}  // namespace scenes
