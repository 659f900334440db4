#include "app/Startup.h"

#include <signal.h>
#include <unistd.h>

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
#include "platform/services/Services.h"
#include "progress/SaveData.h"
#include "scenes/Arena.h"
#include "scenes/FrontEnd.h"
#include "scenes/GameScene.h"
#include "scenes/SceneList.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_signal = 0;

// The first SIGINT or SIGTERM asks the frame loop to stop (it looks once a frame) and starts a
// one-second watchdog; a second signal, or the watchdog, ends the process at once with the signal's
// own status. Saves are atomic, so ending at any point leaves the old file or the new one.
void on_watchdog(int) {
  std::signal(g_signal, SIG_DFL);
  std::raise(g_signal);
}
void on_interrupt(int sig) {
  g_interrupted = 1;
  g_signal = sig;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGALRM, on_watchdog);
  ::alarm(1);
}

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked call returns at once with EINTR
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::uint64_t clock_seed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

bool interrupted() { return g_interrupted != 0; }

std::vector<std::string> SceneNames() {
  pb::World names;
  scenes::register_all(names);
  return names.scene_names();
}

Session::Session() { scenes::register_all(world); }

Session::~Session() {
  if (services_installed_) {
    pb::install_services(world, {});
    advertising.set_world(nullptr);
  }
  if (log_file_) pb::log::remove_sink(log_file_.get());
  if (terminal_) pb::log::remove_sink(terminal_.get());
}

std::optional<int> Session::start(const ParseResult& parsed) {
  const Options& opt = parsed.options;
  if (!opt.data_dir.empty()) pb::set_persistent_data_path(opt.data_dir);

  // A key that the save file could not hold as the digest used it would make every save read back
  // as tampered with, and the progress lost.
  if (const char* key = std::getenv(SaveData::kIntegrityKeyVariable)) {
    if (const std::string problem = SaveData::IntegrityKeyProblem(key); !problem.empty()) {
      std::fprintf(stderr, "paintball: %s %s; unset it or give 8 characters of UTF-8 text\n",
                   SaveData::kIntegrityKeyVariable, problem.c_str());
      return 2;
    }
  }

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

  // The terminal shows warnings and errors (a match names every object a paintball hits); the
  // log file has every line, colour tags included.
  terminal_ = std::make_unique<pb::TerminalLogSink>(opt.verbose ? pb::LogLevel::Info : pb::LogLevel::Warning);
  pb::log::add_sink(terminal_.get());
  if (opt.data_dir.empty())
    if (const std::string problem = pb::default_data_path_problem(); !problem.empty()) pb::log::warning(problem);
  const std::string log_path = pb::path_join(pb::persistent_data_path(), "paintball.log");
  std::error_code ec;
  std::filesystem::create_directories(pb::persistent_data_path(), ec);
  if (ec)
    pb::log::warning("Cannot create the data folder " + pb::persistent_data_path() + ": " + ec.message());
  log_file_ = std::make_unique<pb::FileLogSink>(log_path);
  if (!log_file_->error().empty())
    pb::log::warning("Log file: " + log_file_->error() +
                     (log_file_->is_open() ? "" : "; the log goes to the terminal only"));
  if (log_file_->is_open())
    pb::log::add_sink(log_file_.get());
  else
    log_file_.reset();

  scenes::FrontEnd front_end = scenes::FrontEnd::Game;
  scenes::ParseFrontEnd(opt.front_end, front_end);
  scenes::SetFrontEnd(world, front_end);

  seed = opt.seed ? *opt.seed : clock_seed();
  world.random().reseed(seed);
  install_interrupt_handlers();
  return std::nullopt;
}

void Session::install_desktop_services() {
  advertising.set_world(&world);
  // The consent choice is kept beside the save file; reminders in notifications.json there.
  advertising.set_consent_file(pb::path_join(pb::persistent_data_path(), "advertising_consent.txt"));
  notifications = std::make_unique<pb::DesktopNotifications>(world, pb::persistent_data_path());
  // The game's world alone: a replay or kill cam stepped beside it shows nothing of its own here.
  pb::Services services;
  services.advertising = &advertising;
  services.dialogs = &dialogs;
  services.screen_fade = &fade;
  services.store_rating = &store_rating;
  services.notifications = notifications.get();
  pb::install_services(world, services);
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
