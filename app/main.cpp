// paintball: picks the kind of run from the command line, sets up the world and runs frames.
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/CommandLine.h"
#include "app/Simulation.h"
#include "platform/audio/AudioSystem.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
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
  const app::Options& opt = parsed.options;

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
  if (opt.headless) audio_settings.driver = "dummy";
  pb::AudioSystem audio(audio_settings);

  GameManager::Instance().InitializeGame();
  world.load_scene_now(opt.scene);

  if (!opt.headless)
    pb::log::info("This build has no window yet: running the game without one, in real time. "
                  "Stop it with Ctrl+C.");

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (std::uint64_t frame = 0; !opt.frames || frame < *opt.frames; ++frame) {
    if (g_interrupted || world.quit_requested()) break;
    if (opt.headless) {
      world.step(kHeadlessFrameTime);
      continue;
    }
    const int fps = world.time().target_frame_rate() > 0 ? world.time().target_frame_rate() : 60;
    std::this_thread::sleep_until(last + std::chrono::duration<double>(1.0 / fps));
    const auto now = clock::now();
    world.step(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  pb::log::remove_sink(&log_file);
  pb::log::remove_sink(&terminal);
  return 0;
}
