/*
 * Plays queued fades and scene loads in order, with one substitute that loads at once and another
 * that only notes the requests. On the desktop fade, the three chained calls just append a step;
 * the work happens in advance, which frame_update runs and which takes steps from the front. The
 * opacity in cover_ links the steps, as each fade starts from what the last one left there.
 */
#include "platform/services/ScreenFade.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/WorldService.h"

namespace pb {
namespace {

// No world's fade installed: loads go straight to the current world; nothing is drawn.
class ImmediateScreenFade final : public ScreenFadeService {
 public:
  ScreenFadeService& FadeIn(float) override { return *this; }
  ScreenFadeService& LoadScene(std::string_view scene) override {
    if (World* w = World::current())
      w->load_scene(scene);
    else
      log::error("Screen fade: no world to load '" + std::string(scene) + "' in");
    return *this;
  }
  ScreenFadeService& FadeOut(float) override { return *this; }
  const FadeCover& cover() const override { return cover_; }
  bool busy() const override { return false; }

 private:
  FadeCover cover_;
};

ScreenFadeService& immediate_fade() {
  static ImmediateScreenFade immediate;  // keeps nothing: one serves every thread
  return immediate;
}
const WorldService<ScreenFadeService> g_service{&immediate_fade};

std::string seconds_text(float s) {
  char text[32];
  // %g drops trailing zeros and float noise: 0.5f gives "0.5" and 2.0f gives "2".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(s));
  return text;
}

}  // namespace

DesktopScreenFade::DesktopScreenFade(World& world) : world_(world) { world_.add_system(this); }

DesktopScreenFade::~DesktopScreenFade() {
  // The constructor gave the world a pointer to this object, so the world must still be alive here
  // to let go of it.
  world_.remove_system(this);
  g_service.forget(world_, this);
}

ScreenFadeService& DesktopScreenFade::FadeIn(float seconds) {
  steps_.push_back({Step::Kind::Fade, 1.0f, seconds, {}});
  return *this;
}

ScreenFadeService& DesktopScreenFade::LoadScene(std::string_view scene) {
  steps_.push_back({Step::Kind::Load, 0.0f, 0.0f, std::string(scene)});
  return *this;
}

ScreenFadeService& DesktopScreenFade::FadeOut(float seconds) {
  steps_.push_back({Step::Kind::Fade, 0.0f, seconds, {}});
  return *this;
}

void DesktopScreenFade::frame_update(float) { advance(world_.time().unscaled_delta_time()); }

void DesktopScreenFade::advance(float dt) {
  // Steps that finish inside this frame hand the rest of the frame's time to the next one, so
  // zero-length fades and loads never cost a frame of their own.
  while (!steps_.empty()) {
    // Appending to a deque leaves references to its elements valid, so steps queued during a scene
    // load do not disturb this one.
    Step& step = steps_.front();
    if (step.kind == Step::Kind::Load) {
      world_.load_scene(step.scene);
      steps_.pop_front();
      continue;
    }
    // Without this flag the start opacity would be taken afresh every frame and the ramp would
    // lose its straight line.
    if (!step_begun_) {
      step_begun_ = true;
      from_ = cover_.alpha;
      elapsed_ = 0.0f;
    }
    const float left = step.seconds - elapsed_;
    if (step.seconds <= 0.0f || dt >= left) {
      // With 0.6 s to spend on a 0.5 s fade, 0.1 s is left over; a following 0.5 s fade-out then
      // reaches 0.8 in the same frame. The inner max stops a negative length from adding time.
      dt = std::max(0.0f, dt - std::max(left, 0.0f));
      cover_.alpha = step.target;
      steps_.pop_front();
      step_begun_ = false;
      continue;
    }
    elapsed_ += dt;
    cover_.alpha = from_ + (step.target - from_) * (elapsed_ / step.seconds);
    return;
  }
}

ScreenFadeService& RecordingScreenFade::FadeIn(float seconds) {
  calls.push_back("FadeIn(" + seconds_text(seconds) + ")");
  return *this;
}

ScreenFadeService& RecordingScreenFade::LoadScene(std::string_view scene) {
  calls.push_back("LoadScene(" + std::string(scene) + ")");
  return *this;
}

ScreenFadeService& RecordingScreenFade::FadeOut(float seconds) {
  calls.push_back("FadeOut(" + seconds_text(seconds) + ")");
  return *this;
}

std::vector<std::string> RecordingScreenFade::scenes() const {
  std::vector<std::string> out;
  // The prefix is 10 characters and the closing bracket one more, hence 11: "LoadScene(MainMenu)"
  // has 19, so 8 are kept.
  for (const auto& c : calls)
    if (c.rfind("LoadScene(", 0) == 0) out.push_back(c.substr(10, c.size() - 11));
  return out;
}

ScreenFadeService& screen_fade() { return g_service.get(); }
void set_screen_fade(ScreenFadeService* service) { g_service.set_for_thread(service); }
void set_screen_fade(World& world, ScreenFadeService* service) { g_service.set(world, service); }

}  // namespace pb
