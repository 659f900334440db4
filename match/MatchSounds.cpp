#include "match/MatchSounds.h"

#include <atomic>

namespace match_sounds {

namespace {
// Set by every controller made (always to the same hook) and read from any thread.
std::atomic<const Hook*> g_hook{nullptr};

/// The hook when a controller is in the current world, else nullptr.
const Hook* controller() {
  const Hook* hook = g_hook.load(std::memory_order_acquire);
  return hook && hook->available() ? hook : nullptr;
}
}  // namespace

void register_hook(const Hook* hook) { g_hook.store(hook, std::memory_order_release); }

bool Available() { return controller() != nullptr; }
void PauseMusic() {
  if (const Hook* hook = controller()) hook->pause_music();
}
void ButtonPressed() {
  if (const Hook* hook = controller()) hook->button_pressed();
}
void LevelFailed() {
  if (const Hook* hook = controller()) hook->level_failed();
}

}  // namespace match_sounds
