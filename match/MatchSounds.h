#pragma once
// The match's sound requests. They go to the long-lived sound controller and are skipped when
// there is none (a match scene started on its own, a test).
namespace match_sounds {
void PauseMusic();
void ButtonPressed();
void LevelFailed();
}  // namespace match_sounds
