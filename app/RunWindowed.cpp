// The game in a window: the desktop devices, the renderer, frame pacing, screenshots and the
// frame-time benchmark.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/Autopilot.h"
#include "app/KillCam.h"
#include "app/PlayerSettings.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayViewer.h"
#include "app/Startup.h"
#include "app/UiScript.h"
#include "match/AIManager.h"
#include "combat/BotDifficulty.h"
#include "match/GameManager.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input_sdl/DesktopInput.h"
#include "platform/input/InputSettings.h"
#include "platform/input/SettingsStore.h"
#include "platform/services_desktop/DesktopNative.h"
#include "platform/first_person/FirstPersonController.h"
#include "platform/render_gl/Renderer.h"
#include "platform/render_gl/Window.h"
#include "platform/services/Files.h"
#include "platform/services/ScreenFade.h"
#include "platform/ui/Widgets.h"
#include "scenes/ReplaysScreen.h"

namespace app {
namespace {

// In a page the browser runs the frames after the function that set them up has unwound (see
// run_page_loop): what the frames use must outlive its stack, so it is kept in static storage
// there. The game runs once per page.
#ifdef __EMSCRIPTEN__
#define PAGE_LIFE static
#else
#define PAGE_LIFE
#endif

#ifdef __EMSCRIPTEN__
// Hands `frame` to the browser, which calls it once per display refresh until it returns false.
// Never returns: the caller's objects stay alive for the page's life.
void run_page_loop(std::function<bool()> frame) {
  static std::function<bool()> page_frame;
  page_frame = std::move(frame);
  emscripten_set_main_loop(
      [] {
        if (!page_frame()) emscripten_cancel_main_loop();
      },
      0, 1);
}
#endif

// Benchmarks start after the match's start countdown (stepped without drawing), then draw a few
// frames unmeasured while the driver settles.
constexpr std::uint64_t kBenchSkipFrames = 240;
constexpr std::uint64_t kBenchSettleFrames = 30;
#ifdef __EMSCRIPTEN__
constexpr auto kDialect = pb::render::GlslDialect::Es300;
#else
constexpr auto kDialect = pb::render::GlslDialect::Desktop330;
#endif

// The system's browser and the clipboard share, for the run's length.
class WindowServices {
 public:
  // Registers pointers to this object's own members, so the object must stay in place while they
  // are registered. With `on` false nothing is registered.
  WindowServices(pb::World& world, bool on) : share_(&world), on_(on) {
    if (!on_) return;
    pb::set_web_browser(&browser_);
    pb::set_share(&share_);
  }
  // Clears the registrations before the members are destroyed, or the services would be left
  // pointing at dead objects. An instance that was off leaves them alone.
  ~WindowServices() {
    if (!on_) return;
    pb::set_web_browser(nullptr);
    pb::set_share(nullptr);
  }
  WindowServices(const WindowServices&) = delete;
  WindowServices& operator=(const WindowServices&) = delete;

 private:
  pb::DesktopWebBrowser browser_;
  pb::DesktopShare share_;
  // Kept so that the destructor undoes only what the constructor did.
  bool on_;
};

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Picks the nearest sample by rank, without interpolating. Five samples at p 0.99 give 0.99 * 4 +
// 0.5 = 4.46, so index 4, the largest; p 0.5 gives 2.5, so index 2, the middle one. The vector is
// taken by value because it is sorted here, and the empty check keeps size() - 1 from wrapping
// around.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

double mean(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// The player plays itself through the input actions, as in `paintball simulate`.
void attach_autopilot(pb::World& world, pb::Input& input) {
  // The player is looked up in the scene already loaded, so this must follow load_scene_now. A
  // scene without a roster or player gets a warning and the run goes on undriven.
  AIManager* roster = AIManager::Instance();
  pb::Object* player = roster ? roster->heroplayer.get() : nullptr;
  if (!player) {
    pb::log::warning("--autopilot: this scene has no player to drive");
    return;
  }
  Autopilot::Attach(world, input, *player);
}

// Scripts step fixed frames as fast as the machine draws them, so the same script gives the same
// pictures (unless asked to run on real frame times); screenshots and benchmarks step fixed frames
// too.
bool steps_fixed_frames(const Options& opt) {
  return !opt.screenshot.empty() || opt.bench_frames.has_value() || (!opt.script.empty() && !opt.real_frames);
}

// Opens a replay in the viewer, over the game (which waits); false when the window was closed.
bool watch_replay(pb::render::Window& window, pb::render::Renderer& renderer, const std::string& path) {
  Replay replay;
  std::string error;
  if (path.empty()) error = "no match of this run has been recorded";
  if (error.empty() && LoadReplayForPlay(path, replay, error)) return WatchReplay(window, renderer, replay);
  pb::log::warning("Cannot watch the replay: " + error);
  return true;
}

// The game in `window`: devices in, world stepped, frame drawn, paced to the display or to the
// target frame rate. Screenshot runs step fixed 1/60 s frames and draw only the last one;
// benchmark runs draw every frame as fast as they can and report the times.
int run_windowed(Session& session, pb::AudioSystem& audio, std::unique_ptr<pb::render::Window> opened,
                 const Options& opt) {
  PAGE_LIFE pb::World& world = session.world;
  PAGE_LIFE pb::Input& input = session.input;
  using clock = std::chrono::steady_clock;
  PAGE_LIFE const bool screenshot = !opt.screenshot.empty();
  PAGE_LIFE const bool bench = opt.bench_frames.has_value();
  PAGE_LIFE const bool fixed_frames = steps_fixed_frames(opt);
  PAGE_LIFE const bool scripted = !opt.script.empty();
  PAGE_LIFE std::unique_ptr<pb::render::Window> window = std::move(opened);
  PAGE_LIFE std::string error;
  PAGE_LIFE auto renderer = pb::render::Renderer::create(kDialect, error);
  if (!renderer) {
    std::fprintf(stderr, "paintball: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  pb::log::info("Drawing with " + renderer->driver() + (window->vsync() ? ", vsync" : ", paced by the game"));

  GameManager::Instance().InitializeGame();
  GameManager::Instance().BotDifficulty = LoadDifficultySetting(pb::persistent_data_path());
  world.load_scene_now(opt.scene);
  if (opt.autopilot) attach_autopilot(world, input);
  pb::application_settings_store().load(pb::persistent_data_path());
  PAGE_LIFE pb::DesktopInput devices(world, input, pb::settings_store().current(), window.get());
  // Runs that make pictures keep the window as it is and never leave the game.
  PAGE_LIFE SettingsLink settings(world, &audio, &devices, fixed_frames ? nullptr : window.get(), &session.advertising);
  PAGE_LIFE WindowServices window_services(world, !fixed_frames);
  if (!fixed_frames && session.notifications) session.notifications->set_popup(pb::make_libnotify_popup());
  devices.set_drives_actions(!opt.autopilot);
  PAGE_LIFE std::optional<ScriptRunner> runner;
  PAGE_LIFE std::string pending_shot;
  if (!LoadScriptOption(
          session, opt, runner, [keys = &devices](std::string_view k) { return keys->press_key(k); },
          [shot = &pending_shot](const std::string& file, std::string&) {
            *shot = file;
            return true;
          }))
    return 2;
  if (runner) ConnectScriptTouch(*runner, devices);

  // Benchmarks measure drawing alone; every other run records the matches it plays.
  PAGE_LIFE std::optional<ReplayRecorder> recorder;
  PAGE_LIFE std::optional<KillCam> kill_cam;
  if (!bench) {
    recorder.emplace(world, input);
    kill_cam.emplace(*recorder);
  }

  PAGE_LIFE const std::uint64_t first_measured = kBenchSkipFrames + kBenchSettleFrames;
  PAGE_LIFE const std::uint64_t end = bench ? first_measured + *opt.bench_frames
                                  : opt.frames.value_or(std::numeric_limits<std::uint64_t>::max());
  PAGE_LIFE std::vector<double> frame_ms, update_ms, lists_ms;
  PAGE_LIFE int status = 0;
  PAGE_LIFE bool shot_written = false;
  PAGE_LIFE bool first_shown = false;
  PAGE_LIFE auto last = clock::now();
  PAGE_LIFE std::uint64_t frame = 0;
  // One frame; false when the run is over. The frame counter advances after it.
  PAGE_LIFE auto one_frame = [&]() -> bool {
    if (interrupted() || world.quit_requested() || devices.quit_requested()) return false;
    const auto start = clock::now();
    const double real_dt = std::chrono::duration<double>(start - last).count();
    last = start;
    devices.begin_frame(static_cast<float>(real_dt));
#ifdef __EMSCRIPTEN__
    // The page's console says where the game is, for the page's own test.
    if (static std::string shown_scene; world.scene_name() != shown_scene) {
      shown_scene = world.scene_name();
      pb::log::info("Scene: " + shown_scene);
    }
#endif
    // A script that has ended still draws the frame of its last screenshot.
    bool script_over = false;
    if (runner) {
      runner->set_screen(glm::vec2(window->drawable_size()));
      script_over = !runner->before_step();
      if (script_over && pending_shot.empty()) return false;
    }
    const auto before_update = clock::now();
    const double dt = fixed_frames ? kHeadlessFrameTime : real_dt;
    if (recorder) recorder->before_step(dt);
    world.step(dt);
    if (recorder) recorder->after_step();
    if (kill_cam) kill_cam->after_step(pb::settings_store().current().kill_cam);
    if (auto& request = scenes::ReplayWatchRequest(world); request) {
      const std::string path = request->empty() && recorder ? recorder->last_written() : *request;
      request.reset();
      if (scripted) {
        pb::log::info("A script does not open the replay viewer (" + path + ")");
      } else if (!watch_replay(*window, *renderer, path)) {
        return false;
      }
      world.make_current();
      last = clock::now();  // the time spent watching is not a frame of the game
    }
    const auto after_update = clock::now();

    const bool last_frame = frame + 1 == end;
    const bool draw = screenshot ? last_frame : !bench || frame >= kBenchSkipFrames;
    if (!draw) return true;
    const pb::FadeCover& fade = pb::screen_fade().cover();
    renderer->prepare(world, window->drawable_size(),
                      fade.visible() ? glm::vec4(glm::vec3(fade.colour), fade.alpha) : glm::vec4(0.0f));
    const auto after_lists = clock::now();
    renderer->submit();
    if (kill_cam) kill_cam->draw(*renderer, window->drawable_size());
    if (screenshot && last_frame) {
      if (renderer->write_png(opt.screenshot, error)) {
        shot_written = true;
        pb::log::info("Wrote frame " + std::to_string(frame + 1) + " to " + opt.screenshot);
      } else {
        std::fprintf(stderr, "paintball: %s\n", error.c_str());
        status = 1;
      }
    }
    if (!pending_shot.empty()) {
      if (renderer->write_png(pending_shot, error)) {
        pb::log::info("Wrote " + pending_shot);
      } else {
        std::fprintf(stderr, "paintball: %s\n", error.c_str());
        status = 1;
      }
      pending_shot.clear();
    }
    window->swap();
    // What the first frame did not need is made between the frames that follow, a piece a frame.
    if (first_shown) renderer->warm_up_step();
    else pb::log::info("First frame on screen");
    first_shown = true;
    if (script_over) return false;
    if (bench) {
      renderer->finish();
      if (frame >= first_measured) {
        frame_ms.push_back(milliseconds(clock::now() - start));
        update_ms.push_back(milliseconds(after_update - before_update));
        lists_ms.push_back(milliseconds(after_lists - after_update));
      }
      return true;
    }
#ifndef __EMSCRIPTEN__
    if (!window->vsync() && !fixed_frames) {
      const int fps = world.time().target_frame_rate() > 0 ? world.time().target_frame_rate() : 60;
      std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / fps));
    }
#endif
    return true;
  };
  // After the last frame: the screenshot's and the benchmark's reports, the script's verdict.
  PAGE_LIFE auto finish = [&]() -> int {
    if (screenshot && !shot_written && status == 0) {
      std::fprintf(stderr, "paintball: the game stopped before frame %llu; no screenshot written\n",
                   static_cast<unsigned long long>(end));
      status = 1;
    }
    if (bench) {
      const glm::ivec2 size = window->drawable_size();
      const auto& lists = renderer->draw_lists();
      std::printf("bench: %zu frames of %s at %dx%d on %s\n", frame_ms.size(), opt.scene.c_str(), size.x, size.y,
                  renderer->driver().c_str());
      std::printf("  frame time      p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", percentile(frame_ms, 0.5),
                  percentile(frame_ms, 0.99), percentile(frame_ms, 1.0));
      std::printf("  game update     mean %.3f ms  p99 %.3f ms\n", mean(update_ms), percentile(update_ms, 0.99));
      std::printf("  draw lists      mean %.3f ms  p99 %.3f ms  (CPU, before any GL call)\n", mean(lists_ms),
                  percentile(lists_ms, 0.99));
      std::printf("  last frame      %zu instances, %zu shadow casters, %zu interface vertices\n",
                  lists.instances.size(), lists.shadow_instances.size(), renderer->ui_batch().vertices.size());
    }
    return FinishScript(runner, status);
  };
#ifdef __EMSCRIPTEN__
  // The page's main loop: the browser calls a frame at each display refresh. The loop never
  // returns here, so this function's objects live for the page's life.
  run_page_loop([&] {
    if (frame < end && one_frame() && ++frame < end) return true;
    finish();
    return false;
  });
  return 0;
#else
  for (; frame < end; ++frame)
    if (!one_frame()) break;
  return finish();
#endif
}

}  // namespace

int RunWindowed(Session& session, const Options& options) {
  // The window first: with no display, saying so is the first thing the player reads.
  const bool fixed_frames = steps_fixed_frames(options);
  pb::render::WindowOptions window_options;
  window_options.width = options.width;
  window_options.height = options.height;
  window_options.vsync = !fixed_frames;
  window_options.allow_offscreen = fixed_frames;
  std::string error;
  auto window = pb::render::Window::open(window_options, error);
  if (!window) {
    std::fprintf(stderr,
                 "paintball: cannot open a window (%s).\n"
                 "Without a display, play without one: 'paintball --headless' runs the game, and "
                 "'paintball simulate --mode ffa' plays a whole match and prints the result.\n",
                 error.c_str());
    return 1;
  }
  // A desktop without a sound device falls back to silence; screenshots never open one.
  PAGE_LIFE pb::AudioSettings audio_settings;
  if (!options.screenshot.empty()) audio_settings.driver = "dummy";
  PAGE_LIFE pb::MixerAudioSystem audio(audio_settings);
  session.install_desktop_services();
  return run_windowed(session, audio, std::move(window), options);
}

}  // namespace app
