#pragma once
// What the kit's screens share: the sound requests that first ask whether the sound controller
// exists, the fade over to a scene (fade in, load, fade out), and the error line for a value set
// wrongly on the scene object.
#include <string_view>

#include "kit/Vesk_SoundController.h"
#include "match/GameManager.h"

namespace pb {
class Behaviour;
}

namespace kit {

/// Plays a single sound when the sound controller exists.
void PlaySound(SoundType sound);
/// Starts a music loop when the sound controller exists.
void PlayMusic(SoundType music);

/// Logs "<Class> on '<object>': <field> <problem>" as an error.
void ReportField(const pb::Behaviour& who, std::string_view class_name, std::string_view field,
                 std::string_view problem);

/// Fades over to `scene`: fade in over `fade` seconds, load the scene by its name, fade out.
/// A value outside the scene list is reported naming `field` and nothing happens; returns
/// whether the change was queued.
bool FadeOverTo(const pb::Behaviour& who, std::string_view class_name, std::string_view field, Scenes scene,
                float fade);
/// The same for a scene given by name ("LoadingScreen").
void FadeOverTo(std::string_view scene, float fade);
/// Moves a screen on to `destination`: through the loading screen (which then loads it) when
/// `through_loading_screen`, else by a fade straight to it. A value outside the scene list is
/// reported naming `field` and nothing happens; returns whether the change was queued.
bool MoveOnTo(const pb::Behaviour& who, std::string_view class_name, std::string_view field, Scenes destination,
              bool through_loading_screen, float fade);

}  // namespace kit
