#include "app/Startup.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <string>

#include "app/UiScript.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "scenes/Arena.h"
#include "scenes/FrontEnd.h"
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
  if (services_installed_) {
    pb::set_advertising(nullptr);
    pb::set_dialogs(nullptr);
    advertising.set_world(nullptr);
  }
  if (log_file_) pb::log::remove_sink(log_file_.get());
  if (terminal_) pb::log::remove_sink(terminal_.get());
}

std::optional<int> Session::start(const ParseResult& parsed) {
  const Options& opt = parsed.options;
  if (!opt.data_dir.empty()) pb::set_persistent_data_path(opt.data_dir);

  // A broken arena file is a broken installation: say which file and what is wrong, and stop.
  // A simulation checks the arena it plays (a sweep every arena), the game the session's arena.
  std::vector<std::string> arenas{GameManager::Instance().ArenaName};
  if (parsed.simulate) {
    if (parsed.simulate->sweep) arenas = scenes::ArenaNames();
    else arenas = {parsed.simulate->arena};
  }
  for (const std::string& name : arenas)
    if (std::string error; !scenes::LoadMatchArena(name, error)) {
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

  scenes::FrontEnd front_end = scenes::FrontEnd::Game;
  scenes::ParseFrontEnd(opt.front_end, front_end);
  scenes::SetFrontEnd(front_end);

  seed = opt.seed ? *opt.seed : clock_seed();
  world.random().reseed(seed);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  return std::nullopt;
}

void Session::install_desktop_services() {
  advertising.set_world(&world);
  pb::set_advertising(&advertising);
  pb::set_dialogs(&dialogs);
  services_installed_ = true;
}

bool LoadScriptOption(Session& session, const Options& options, std::optional<ScriptRunner>& runner,
                      std::function<bool(std::string_view)> press_key,
                      std::function<bool(const std::string&, std::string&)> screenshot) {
  if (options.script.empty()) return true;
  std::string error;
  std::optional<Script> script = load_script(options.script, error);
  if (!script) {
    std::fprintf(stderr, "paintball --script: %s\n", error.c_str());
    return false;
  }
  ScriptRunner::Hooks hooks;
  hooks.press_key = std::move(press_key);
  hooks.screenshot = std::move(screenshot);
  runner.emplace(session.world, session.input, std::move(*script), std::move(hooks));
  return true;
}

int FinishScript(std::optional<ScriptRunner>& runner, int status) {
  if (!runner) return status;
  runner->game_stopped();
  if (runner->failed()) {
    std::fprintf(stderr, "paintball --script: %s\n", runner->failure().c_str());
    return 1;
  }
  pb::log::info("Script passed");
  return status;
}

}  // namespace app
