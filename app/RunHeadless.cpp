// `paintball --headless`: the game with no window and no sound device, stepped at fixed 1/60 s
// frames as fast as the CPU allows.
#include "app/Startup.h"
#include "platform/audio/AudioSystem.h"
#include "match/GameManager.h"

namespace app {

int RunHeadless(Session& session, const Options& options) {
  pb::World& world = session.world;
  // Sounds are played into a device that discards them, so the game code runs as in a window.
  pb::AudioSettings audio_settings;
  audio_settings.driver = "dummy";
  pb::AudioSystem audio(audio_settings);
  GameManager::Instance().InitializeGame();
  world.load_scene_now(options.scene);
  for (std::uint64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
    if (interrupted() || world.quit_requested()) break;
    world.step(kHeadlessFrameTime);
  }
  return 0;
}

}  // namespace app
