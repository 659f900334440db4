/*
 * Forwards the match's sound requests to the sound controller, looking it up on each call, so one
 * created or destroyed mid-run is handled.
 */
#include "match/MatchSounds.h"

#include "kit/Vesk_SoundController.h"

namespace match_sounds {

void PauseMusic() {
  if (auto controller = Vesk_SoundController::Instance()) controller->PauseMusicLoop();
}
void ButtonPressed() {
  if (auto controller = Vesk_SoundController::Instance())
    controller->PlaySingleSFX(SoundType::ButtonPressed);
}
void LevelFailed() {
  if (auto controller = Vesk_SoundController::Instance())
    controller->PlaySingleSFX(SoundType::LevelFailed);
}

}  // namespace match_sounds
