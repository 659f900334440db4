#pragma once
// The match's sound requests. The match cannot see the sound controller (it lives in the kit,
// above the match), so the controller registers a hook here when it is made; requests are skipped
// while no controller is in the current world (a match scene started on its own, a test).
namespace match_sounds {

/// What the match needs of the long-lived sound controller. Every function acts on the current
/// world's controller; `available` says whether there is one.
struct Hook {
  bool (*available)();
  void (*pause_music)();
  void (*button_pressed)();
  void (*level_failed)();
};

/// Installs the hook, which must live as long as the program (process-wide; the same hook serves
/// every world). The kit's sound controller calls it as it is made.
void register_hook(const Hook* hook);

/// Whether a sound controller is in the current world.
bool Available();
void PauseMusic();
void ButtonPressed();
void LevelFailed();

}  // namespace match_sounds
