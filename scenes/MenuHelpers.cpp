/*
 * Opens a menu screen by adding the sound controller and returning the canvas for callers to fill.
 */
#include "scenes/MenuHelpers.h"

#include "kit/SoundControllerPrefab.h"
#include "platform/core/World.h"
#include "scenes/UiStyle.h"

namespace scenes::ui {

pb::Object* Screen(pb::World& w, const char* name, unsigned seed) {
  w.instantiate(kit::MakeSoundControllerPrefab());
  return ScreenCanvas(w, name, seed);
}

}  // namespace scenes::ui
