// `paintball --headless`: the game with no window and no sound device, stepped at fixed 1/60 s
// frames as fast as the CPU allows. With --script, keys reach the game through the desktop
// devices' own handling, as they would from a keyboard.
#include <memory>
#include <optional>

#include "app/PlayerSettings.h"
#include "app/ReplayRecorder.h"
#include "app/Startup.h"
#include "app/UiScript.h"
#include "combat/BotDifficulty.h"
#include "match/GameManager.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
#include "platform/input_sdl/DesktopInput.h"
#include "platform/input/InputSettings.h"
#include "platform/input/SettingsStore.h"
#include "platform/services/Files.h"

namespace app {

int RunHeadless(Session& session, const Options& options) {
  pb::World& world = session.world;
  // Sounds are played into a device that discards them, so the game code runs as in a window.
  pb::AudioSettings audio_settings;
  audio_settings.driver = "dummy";
  pb::MixerAudioSystem audio(audio_settings);
  session.install_desktop_services();
  pb::application_settings_store().load(pb::persistent_data_path());

  std::unique_ptr<pb::DesktopInput> devices;
  std::optional<ScriptRunner> runner;
  if (!options.script.empty()) {
    devices = std::make_unique<pb::DesktopInput>(world, session.input, pb::settings_store().current(), nullptr);
    pb::DesktopInput* keys = devices.get();
    if (!LoadScriptOption(session, options, runner, [keys](std::string_view k) { return keys->press_key(k); }, {}))
      return 2;
    if (runner) ConnectScriptTouch(*runner, *keys);
  }

  SettingsLink settings(world, &audio, devices.get(), nullptr, &session.advertising);
  GameManager::Instance().InitializeGame();
  GameManager::Instance().BotDifficulty = LoadDifficultySetting(pb::persistent_data_path());
  world.load_scene_now(options.scene);
  ReplayRecorder recorder(world, session.input);
  for (std::uint64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
    if (interrupted() || world.quit_requested()) break;
    if (devices) devices->begin_frame(static_cast<float>(kHeadlessFrameTime));
    if (runner && !runner->before_step()) break;
    recorder.before_step(kHeadlessFrameTime);
    world.step(kHeadlessFrameTime);
    recorder.after_step();
  }
  return FinishScript(runner, 0);
}

}  // namespace app
