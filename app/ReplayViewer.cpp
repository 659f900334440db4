/*
 * Shows a recorded match by simulating it again. A Viewer first plays the whole match once to
 * learn its frame times and hit-outs, then builds a second player, the one that is watched. For
 * each drawn picture the loop in WatchReplay() passes key presses to key(), lets advance() play
 * the frames that the elapsed time covers, and has place_eye() set the camera and captions. A
 * simulation cannot run backwards, so going back builds a new world and plays up to the wanted
 * frame.
 */
#include "app/ReplayViewer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/ReplayPlayer.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render_gl/Renderer.h"
#include "platform/render_gl/Window.h"
#include "platform/ui/Widgets.h"
#include "scenes/UiStyle.h"

namespace app {
namespace {

constexpr double kMinSpeed = 0.25;
constexpr double kMaxSpeed = 8.0;
constexpr int kMaxFramesPerDraw = 64;  // at 8x a slow machine falls behind rather than stalls
constexpr float kFreeSpeed = 8.0f;     // units a second
constexpr float kFreeTurn = 90.0f;     // degrees a second
constexpr double kSeekStep = 5.0;      // seconds
constexpr float kEyeAboveBot = 0.6f;   // a bot's eyes above its body's centre (units)
constexpr float kEyeBeforeBot = 0.45f; // and before it, out of its head

class Viewer {
 public:
  // When the scan fails player_ stays null, so error() has to be checked before the world is asked
  // for or a key, advance() or place_eye() is handled.
  explicit Viewer(const Replay& replay) : replay_(replay) {
    find_hit_outs();
    if (error_.empty()) rebuild();
  }
  /// Why the match cannot be shown; empty when it can.
  const std::string& error() const { return error_; }

  pb::World& world() { return player_->world(); }
  /// Paused at `seconds` into the match, through combatant `view` (0 the player, -1 the free camera
  /// where the player stands).
  void show(double seconds, int view) {
    seek(frame_at(seconds));
    paused_ = true;
    view_ = std::max(view, 0);
    // Needed even for the free camera, since start_free() copies the position and direction the
    // eye has now.
    place_eye();
    if (view < 0) {
      start_free();
      free_ = true;
    }
  }
  bool done() const { return done_; }
  void close() { done_ = true; }

  void key(SDL_Scancode code) {
    const std::size_t frame = player_->frame();
    switch (code) {
      case SDL_SCANCODE_ESCAPE: done_ = true; break;
      case SDL_SCANCODE_SPACE: paused_ = !paused_; break;
      case SDL_SCANCODE_PERIOD:
        if (paused_) player_->step();
        break;
      case SDL_SCANCODE_EQUALS:
      case SDL_SCANCODE_KP_PLUS: speed_ = std::min(speed_ * 2.0, kMaxSpeed); break;
      case SDL_SCANCODE_MINUS:
      case SDL_SCANCODE_KP_MINUS: speed_ = std::max(speed_ / 2.0, kMinSpeed); break;
      // From the free camera Tab returns to the combatant watched before it; otherwise it moves on
      // by one, and place_eye() wraps the index.
      case SDL_SCANCODE_TAB: view_ = free_ ? view_ : view_ + 1; free_ = false; break;
      case SDL_SCANCODE_F:
        if (!free_) start_free();
        free_ = !free_;
        break;
      case SDL_SCANCODE_N:
        for (std::size_t f : hit_outs_)
          if (f > frame + 1) {
            seek(f - std::min<std::size_t>(f, 60));  // a second before, to see it coming
            break;
          }
        break;
      case SDL_SCANCODE_P:
        // The margin of 90 frames lets repeated presses walk back. With hit-outs at 500 and 900,
        // pressing at frame 1000 goes to 840; pressing again there skips 900, as 990 is not below
        // 840, and goes to 440.
        for (auto it = hit_outs_.rbegin(); it != hit_outs_.rend(); ++it)
          if (*it + 90 < frame) {
            seek(*it - std::min<std::size_t>(*it, 60));
            break;
          }
        break;
      case SDL_SCANCODE_LEFT: seek(frame_at(time_of(frame) - kSeekStep)); break;
      case SDL_SCANCODE_RIGHT: seek(frame_at(time_of(frame) + kSeekStep)); break;
      case SDL_SCANCODE_HOME: seek(0); break;
      default:
        if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
          // SDL numbers the digit keys 1 to 9 and then 0, so 0 needs its own case. Key 7 in a
          // match of 1000 frames seeks to 7000 / 10 = 700.
          const int tenth = code == SDL_SCANCODE_0 ? 0 : code - SDL_SCANCODE_1 + 1;
          seek(replay_.frames.size() * static_cast<std::size_t>(tenth) / 10);
        }
        break;
    }
  }

  void advance(double real_dt) {
    // Runs on real time and before the pause check, so the free camera also moves in a paused
    // match; the cap keeps one slow draw from throwing it far.
    if (free_) move_free(static_cast<float>(std::min(real_dt, 0.1)));
    if (paused_) return;
    // lag_ is match time owed but not yet played. At 0.25x, draws 16 ms apart add 4 ms each, so a
    // recorded frame of 16 ms plays on every fourth draw. What is left over, or beyond the frame
    // limit, stays for the next draw.
    lag_ += std::min(real_dt, 0.25) * speed_;
    for (int n = 0; n < kMaxFramesPerDraw && player_->frame() < replay_.frames.size(); ++n) {
      const double dt = replay_.frames[player_->frame()].dt;
      if (lag_ < dt) break;
      lag_ -= dt;
      player_->step();
    }
    if (player_->frame() >= replay_.frames.size()) paused_ = true;
  }

  // Puts the onlooker's eye where the chosen view is and writes the status line.
  void place_eye() {
    const std::vector<pb::Handle<pb::Object>> all = player_->simulation().combatants();
    std::string who = "FREE CAMERA";
    if (!free_ && !all.empty()) {
      // Tab only counts up, so the index is wrapped here: with 4 combatants, view 4 becomes 0, the
      // player.
      view_ %= static_cast<int>(all.size());
      PlaceEyeOn(player_->simulation(), view_, eye_->transform(), &who);
    } else if (free_) {
      eye_->transform().set_position_and_rotation(free_at_, free_rotation());
    }
    char text[200];
    const std::size_t frame = player_->frame();
    std::snprintf(text, sizeof text, "REPLAY  %s  %s  %.2gx  %s / %s   hit-outs %zu", who.c_str(),
                  paused_ ? "PAUSED" : "PLAYING", speed_, clock(time_of(frame)).c_str(),
                  clock(time_of(replay_.frames.size())).c_str(), hit_outs_.size());
    status_->text = text;
    keys_->enabled = paused_;
  }

 private:
  // One fast pass over the whole match for the frames in which someone was hit out, and the
  // match time at the end of each frame.
  void find_hit_outs() {
    // A local player, so its world is destroyed before rebuild() makes the one to be watched.
    ReplayPlayer scan(replay_);
    std::string error;
    times_.assign(1, 0.0);
    if (!scan.start(error)) {
      error_ = error;
      return;
    }
    int seen = 0;
    while (scan.frame() < replay_.frames.size()) {
      scan.step();
      times_.push_back(scan.match_time());
      const int now = scan.simulation().hit_outs();
      // Frames are counted from 1, after the step. Several hit-outs in one frame make a single
      // entry, so the list can be shorter than the match's total.
      if (now > seen) hit_outs_.push_back(scan.frame());
      seen = now;
    }
  }

  double time_of(std::size_t frame) const { return times_[std::min(frame, times_.size() - 1)]; }
  std::size_t frame_at(double seconds) const {
    // Finds the first frame that ends at or after the wanted time. With times 0, 0.5 and 1.0,
    // asking for 0.7 gives frame 2; a negative time gives 0, and one past the end gives the last
    // frame.
    const auto it = std::lower_bound(times_.begin(), times_.end(), seconds);
    return static_cast<std::size_t>(std::min<std::ptrdiff_t>(it - times_.begin(), static_cast<std::ptrdiff_t>(replay_.frames.size())));
  }
  static std::string clock(double seconds) {
    char text[16];
    // Fractions are cut off, not rounded: 125.9 seconds shows as 2:05.
    const int s = static_cast<int>(std::max(seconds, 0.0));
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
  }

  // Starts the watched match afresh at frame 0. The eye and both labels live in the player's
  // world, so their pointers go stale with it and are all set again here; playback speed, pause
  // and the free camera's place are the viewer's own and carry over.
  void rebuild() {
    player_.reset();  // one world at a time: its scene singletons resolve through the current one
    player_ = std::make_unique<ReplayPlayer>(replay_);
    std::string error;
    player_->start(error);  // it started in find_hit_outs(): it starts the same again
    pb::World& w = player_->world();
    // The onlooker's eye and status line: objects of the viewer's own, which no game code reads.
    eye_ = w.create_object("ReplayEye");
    pb::Camera* camera = eye_->add<pb::Camera>();
    camera->takes_over = true;
    camera->follows_view_setting = true;
    pb::Object* canvas = w.create_object("ReplayCanvas");
    canvas->add<pb::Canvas>()->sort_order = 100;
    canvas->add<pb::UiRect>();
    status_ = scenes::ui::Label(w, "ReplayStatus", &canvas->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 14.0f}, {1200.0f, 34.0f}},
                        22.0f, "", scenes::ui::kText);
    keys_ = scenes::ui::Label(w, "ReplayKeys", &canvas->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 48.0f}, {1200.0f, 28.0f}},
                      17.0f,
                      "SPACE play  .  step  + -  speed  TAB  next view  F  free camera  N P  hit-outs  "
                      "LEFT RIGHT  5 s  0-9  jump  ESC  back",
                      scenes::ui::kText);
    // Time owed to the run just dropped must not hurry the new one.
    lag_ = 0.0;
  }

  // Forward, it plays on from the present frame; backward, from the start of a new world, so its
  // cost grows with the frame's number. The eye is left alone: place_eye() has to follow before
  // drawing.
  void seek(std::size_t frame) {
    frame = std::min(frame, replay_.frames.size());
    if (frame < player_->frame()) rebuild();
    while (player_->frame() < frame && player_->step()) {
    }
  }

  // Takes over the eye's present place and direction, so switching to the free camera does not
  // jump. Any roll is lost, as only yaw and pitch are kept.
  void start_free() {
    free_at_ = eye_->transform().position();
    const glm::vec3 f = eye_->transform().forward();
    yaw_ = glm::degrees(std::atan2(f.x, f.z));
    // Rounding can leave f.y just above 1, for which asin gives NaN; the clamp prevents that.
    pitch_ = glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
  }
  glm::quat free_rotation() const {
    // Pitch is positive upwards, but a positive turn about X tips +Z down, hence the minus sign.
    // Pitch is applied first and yaw second, which keeps the horizon level.
    return glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(-pitch_), glm::vec3(1, 0, 0));
  }
  void move_free(float dt) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Each key reads 0 or 1, so a difference is -1, 0 or 1 and opposite keys cancel out.
    yaw_ += kFreeTurn * dt * static_cast<float>(keys[SDL_SCANCODE_L] - keys[SDL_SCANCODE_J]);
    // Stopping at 85 degrees keeps the view from tipping over the vertical.
    pitch_ = std::clamp(pitch_ + kFreeTurn * dt * static_cast<float>(keys[SDL_SCANCODE_I] - keys[SDL_SCANCODE_K]), -85.0f, 85.0f);
    const glm::quat r = free_rotation();
    const glm::vec3 forward = r * glm::vec3(0, 0, 1), right = r * glm::vec3(-1, 0, 0);
    glm::vec3 move = forward * static_cast<float>(keys[SDL_SCANCODE_W] - keys[SDL_SCANCODE_S]) +
                     right * static_cast<float>(keys[SDL_SCANCODE_D] - keys[SDL_SCANCODE_A]) +
                     glm::vec3(0, 1, 0) * static_cast<float>(keys[SDL_SCANCODE_E] - keys[SDL_SCANCODE_Q]);
    free_at_ += move * kFreeSpeed * dt;
  }

  // Held by reference, so the caller's replay must outlive the viewer.
  const Replay& replay_;
  std::unique_ptr<ReplayPlayer> player_;
  std::vector<std::size_t> hit_outs_;
  std::vector<double> times_;  // match time at the end of each frame, from 0 (before the first)
  pb::Object* eye_ = nullptr;
  pb::Text* status_ = nullptr;
  pb::Text* keys_ = nullptr;
  double speed_ = 1.0;
  double lag_ = 0.0;
  bool paused_ = false;
  bool free_ = false;
  int view_ = 0;
  glm::vec3 free_at_{0.0f};
  float yaw_ = 0.0f, pitch_ = 0.0f;
  bool done_ = false;
  std::string error_;
};

}  // namespace

bool PlaceEyeOn(const Simulation& match, int index, pb::Transform& eye, std::string* who) {
  const std::vector<pb::Handle<pb::Object>> all = match.combatants();
  // On either false return the eye and the caption stay as they were.
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return false;
  const pb::Object* o = all[static_cast<std::size_t>(index)].get();
  if (!o) return false;
  if (index == 0) {
    // The player looks through its own camera, which can pitch apart from the body; without such a
    // child the body's transform serves.
    const pb::Transform* camera = o->transform().find("Camera");
    const pb::Transform& at = camera ? *camera : o->transform();
    eye.set_position_and_rotation(at.position(), at.rotation());
    if (who) *who = "YOUR VIEW";
    return true;
  }
  const pb::Transform& body = o->transform();
  eye.set_position_and_rotation(body.position() + glm::vec3(0.0f, kEyeAboveBot, 0.0f) + body.forward() * kEyeBeforeBot,
                                body.rotation());
  if (who) {
    std::string name = o->name();
    // Drops the mark and whatever follows it: "Bot(Clone)2" is shown as "Bot".
    if (const auto cut = name.find("(Clone)"); cut != std::string::npos) name.erase(cut);
    *who = "VIEW OF " + name;
  }
  return true;
}

bool WatchReplay(pb::render::Window& window, pb::render::Renderer& renderer, const Replay& replay,
                 const WatchShot* shot) {
  // The viewer plays in a world of its own, so the game's current world is remembered here to be
  // put back afterwards.
  pb::World* game = pb::World::current();
  SDL_SetRelativeMouseMode(SDL_FALSE);
  bool quit = false;
  {
    Viewer viewer(replay);
    if (!viewer.error().empty()) {
      std::fprintf(stderr, "paintball replay: the replay cannot be played: %s\n", viewer.error().c_str());
      if (game) game->make_current();
      // While watching, a replay that cannot be played is no reason to stop the game, so this is
      // true; for a picture it is false, as none was written.
      return !shot;
    }
    if (shot) {
      viewer.show(shot->seconds, shot->view);
      // For the free camera this second call matters: show() switched it on only after placing the
      // eye, so the caption still names the player's view.
      viewer.place_eye();
      renderer.prepare(viewer.world(), window.drawable_size());
      renderer.submit();
      std::string error;
      const bool written = renderer.write_png(shot->file, error);
      if (!written) std::fprintf(stderr, "paintball replay: %s\n", error.c_str());
      if (game) game->make_current();
      return written;
    }
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!viewer.done()) {
      const auto start = clock::now();
      const double real_dt = std::chrono::duration<double>(start - last).count();
      last = start;
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
          // Esc ends the loop too, but only closing the window makes the function return false.
          quit = true;
          viewer.close();
        } else if (e.type == SDL_KEYDOWN) {
          viewer.key(e.key.keysym.scancode);
        }
      }
      viewer.advance(real_dt);
      viewer.place_eye();
      renderer.prepare(viewer.world(), window.drawable_size());
      renderer.submit();
      window.swap();
      // Without vsync nothing else paces the loop, so it is held to about 60 pictures a second.
      if (!window.vsync()) std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / 60.0));
    }
  }
  // The viewer's block has ended, so its world is already gone when the game's becomes current
  // again.
  if (game) game->make_current();
  return !quit;
}

}  // namespace app
