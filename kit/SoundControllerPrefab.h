#pragma once
// The sound controller as scene code places it: one object with the background source (looping),
// the single-sound source and a Vesk_SoundController wired to both and to the synthesised clips.
//   world.instantiate(kit::MakeSoundControllerPrefab());
#include "platform/core/Prefab.h"

namespace kit {

inline constexpr float kMainMenuVolume = 0.7f;
inline constexpr float kGamePlayVolume = 0.5f;

pb::Prefab MakeSoundControllerPrefab();

}  // namespace kit
