#include "app/Startup.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "scenes/GameScene.h"
#include "scenes/SceneList.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void on_interrupt(int) { g_interrupted = 1; }

std::uint64_t clock_seed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

bool interrupted() { return g_interrupted != 0; }

Session::Session() { scenes::register_all(world); }

Session::~Session() {
  if (log_file_) pb::log::remove_sink(log_file_.get());
  if (terminal_) pb::log::remove_sink(terminal_.get());
}

std::optional<int> Session::start(const ParseResult& parsed) {
  const Options& opt = parsed.options;
  if (!opt.data_dir.empty()) pb::set_persistent_data_path(opt.data_dir);

  // A broken arena file is a broken installation: say which file and what is wrong, and stop.
  if (std::string error; (parsed.simulate || opt.scene == "gameScene") && !scenes::LoadMatchArena(error)) {
    std::fprintf(stderr, "paintball: %s\n", error.c_str());
    return 2;
  }

  // A simulation's summary goes to stdout; only warnings and errors reach the terminal.
  terminal_ = std::make_unique<pb::TerminalLogSink>(parsed.simulate ? pb::LogLevel::Warning
                                                                    : pb::LogLevel::Info);
  pb::log::add_sink(terminal_.get());
  // The log file keeps the raw lines, colour tags included.
  std::error_code ec;
  std::filesystem::create_directories(pb::persistent_data_path(), ec);
  log_file_ = std::make_unique<pb::FileLogSink>(pb::path_join(pb::persistent_data_path(), "paintball.log"));
  if (log_file_->is_open())
    pb::log::add_sink(log_file_.get());
  else
    log_file_.reset();

  seed = opt.seed ? *opt.seed : clock_seed();
  world.random().reseed(seed);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  return std::nullopt;
}

}  // namespace app
