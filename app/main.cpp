// paintball: picks the kind of run from the command line, sets up the world and runs frames.
#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "app/Simulation.h"
#include "platform/audio/AudioSystem.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "match/AIManager.h"
#include "platform/input/DesktopInput.h"
#include "platform/input/Input.h"
#include "platform/input/InputSettings.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Widgets.h"
#include "platform/services/Files.h"
#include "scenes/GameScene.h"
#include "scenes/SceneList.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void on_interrupt(int) { g_interrupted = 1; }

constexpr double kHeadlessFrameTime = 1.0 / 60.0;

std::uint64_t clock_seed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Benchmarks start after the match's start countdown (stepped without drawing), then draw a few
// frames unmeasured while the driver settles.
constexpr std::uint64_t kBenchSkipFrames = 240;
constexpr std::uint64_t kBenchSettleFrames = 30;

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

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
  AIManager* roster = AIManager::Instance();
  pb::Object* player = roster ? roster->heroplayer.get() : nullptr;
  if (!player) {
    pb::log::warning("--autopilot: this scene has no player to drive");
    return;
  }
  pb::World::BuildScope scope(world);
  auto* pilot = world.create_object("Autopilot")->add<app::Autopilot>();
  pilot->input = &input;
  pilot->player = player;
  pilot->controls = player->get_in_children<pb::FirstPersonController>(true);
  if (pb::Transform* eye = player->transform().find("Camera")) pilot->eye = &eye->object();
}

void press_buttons_due(pb::World& world, const app::Options& opt, std::uint64_t frame) {
  for (const auto& [name, at] : opt.presses) {
    if (at != frame) continue;
    pb::Object* o = world.find(name);
    pb::Button* b = o ? o->get<pb::Button>() : nullptr;
    if (!b || !b->click()) pb::log::warning("--press: no clickable button on '" + name + "' at frame " +
                                            std::to_string(frame));
  }
}

// The game in a window: devices in, world stepped, frame drawn, paced to the display or to the
// target frame rate. Screenshot runs step fixed 1/60 s frames and draw only the last one;
// benchmark runs draw every frame as fast as they can and report the times.
int run_windowed(pb::World& world, pb::Input& input, const app::Options& opt) {
  using clock = std::chrono::steady_clock;
  const bool screenshot = !opt.screenshot.empty();
  const bool bench = opt.bench_frames.has_value();
  pb::render::WindowOptions window_options;
  window_options.width = opt.width;
  window_options.height = opt.height;
  window_options.vsync = !screenshot && !bench;
  window_options.allow_offscreen = screenshot || bench;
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
  auto renderer = pb::render::Renderer::create(pb::render::GlslDialect::Desktop330, error);
  if (!renderer) {
    std::fprintf(stderr, "paintball: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  pb::log::info("Drawing with " + renderer->driver() + (window->vsync() ? ", vsync" : ", paced by the game"));

  GameManager::Instance().InitializeGame();
  world.load_scene_now(opt.scene);
  if (opt.autopilot) attach_autopilot(world, input);
  pb::DesktopInput devices(world, input, pb::load_input_settings(pb::persistent_data_path()), window.get());
  devices.set_drives_actions(!opt.autopilot);

  const std::uint64_t first_measured = kBenchSkipFrames + kBenchSettleFrames;
  const std::uint64_t end = bench ? first_measured + *opt.bench_frames
                                  : opt.frames.value_or(std::numeric_limits<std::uint64_t>::max());
  std::vector<double> frame_ms, update_ms, lists_ms;
  int status = 0;
  bool shot_written = false;
  auto last = clock::now();
  for (std::uint64_t frame = 0; frame < end; ++frame) {
    if (g_interrupted || world.quit_requested() || devices.quit_requested()) break;
    const auto start = clock::now();
    const double real_dt = std::chrono::duration<double>(start - last).count();
    last = start;
    press_buttons_due(world, opt, frame + 1);
    devices.begin_frame(static_cast<float>(real_dt));
    const auto before_update = clock::now();
    world.step(screenshot || bench ? kHeadlessFrameTime : real_dt);
    const auto after_update = clock::now();

    const bool last_frame = frame + 1 == end;
    const bool draw = screenshot ? last_frame : !bench || frame >= kBenchSkipFrames;
    if (!draw) continue;
    renderer->prepare(world, window->drawable_size());
    const auto after_lists = clock::now();
    renderer->submit();
    if (screenshot && last_frame) {
      if (renderer->write_png(opt.screenshot, error)) {
        shot_written = true;
        pb::log::info("Wrote frame " + std::to_string(frame + 1) + " to " + opt.screenshot);
      } else {
        std::fprintf(stderr, "paintball: %s\n", error.c_str());
        status = 1;
      }
    }
    window->swap();
    if (bench) {
      renderer->finish();
      if (frame >= first_measured) {
        frame_ms.push_back(milliseconds(clock::now() - start));
        update_ms.push_back(milliseconds(after_update - before_update));
        lists_ms.push_back(milliseconds(after_lists - after_update));
      }
      continue;
    }
    if (!window->vsync() && !screenshot) {
      const int fps = world.time().target_frame_rate() > 0 ? world.time().target_frame_rate() : 60;
      std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / fps));
    }
  }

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
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  pb::World world;
  pb::PhysicsWorld physics(world);
  pb::Input input(world);
  pb::NavigationSystem navigation(world, nullptr);
  scenes::register_all(world);

  const app::ParseResult parsed = app::parse_command_line(argc, argv, world.scene_names());
  if (parsed.exit_code) {
    std::fputs(parsed.message.c_str(), parsed.message_is_error ? stderr : stdout);
    return *parsed.exit_code;
  }
  app::Options opt = parsed.options;
  // Until the front-end screens exist, a window opens straight onto a match.
  if (!parsed.simulate && !opt.headless && !opt.scene_given)
    opt.scene = world.has_scene("gameScene") ? "gameScene" : "TargetRange";

  if (!opt.data_dir.empty()) pb::set_persistent_data_path(opt.data_dir);

  // A broken arena file is a broken installation: say which file and what is wrong, and stop.
  if (std::string error; (parsed.simulate || opt.scene == "gameScene") && !scenes::LoadMatchArena(error)) {
    std::fprintf(stderr, "paintball: %s\n", error.c_str());
    return 2;
  }

  // A simulation's summary goes to stdout; only warnings and errors reach the terminal.
  pb::TerminalLogSink terminal(parsed.simulate ? pb::LogLevel::Warning : pb::LogLevel::Info);
  pb::log::add_sink(&terminal);
  // The log file keeps the raw lines, colour tags included.
  std::error_code ec;
  std::filesystem::create_directories(pb::persistent_data_path(), ec);
  pb::FileLogSink log_file(pb::path_join(pb::persistent_data_path(), "paintball.log"));
  if (log_file.is_open()) pb::log::add_sink(&log_file);

  const std::uint64_t seed = opt.seed ? *opt.seed : clock_seed();
  world.random().reseed(seed);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);

  if (parsed.simulate) {
    // Silent: no mixer at all, so nothing but the game's own code runs.
    GameManager::Instance().InitializeGame();
    app::Simulation sim(world, input, *parsed.simulate, seed);
    if (std::string error; !sim.start(error)) {
      std::fprintf(stderr, "paintball simulate: %s\n", error.c_str());
      return 1;
    }
    while (!g_interrupted && sim.step()) {
    }
    const app::SimulationSummary summary = sim.summary();
    const std::string out = parsed.simulate->json ? app::Simulation::to_json(summary)
                                                  : app::Simulation::to_text(summary);
    std::fputs(out.c_str(), stdout);
    pb::log::remove_sink(&log_file);
    pb::log::remove_sink(&terminal);
    return summary.result == "unfinished" ? 1 : 0;
  }

  // Headless runs never open a sound device; a desktop without one falls back to silence.
  pb::AudioSettings audio_settings;
  if (opt.headless || !opt.screenshot.empty()) audio_settings.driver = "dummy";
  pb::AudioSystem audio(audio_settings);

  if (!opt.headless) {
    const int status = run_windowed(world, input, opt);
    pb::log::remove_sink(&log_file);
    pb::log::remove_sink(&terminal);
    return status;
  }

  GameManager::Instance().InitializeGame();
  world.load_scene_now(opt.scene);
  for (std::uint64_t frame = 0; !opt.frames || frame < *opt.frames; ++frame) {
    if (g_interrupted || world.quit_requested()) break;
    world.step(kHeadlessFrameTime);
  }
  pb::log::remove_sink(&log_file);
  pb::log::remove_sink(&terminal);
  return 0;
}
