#pragma once
// Carries the player's settings (pb::settings_store()) to the parts of a run that follow them,
// at once and after every change: the mix volumes, the mouse and keys, the player's field of
// view, full screen and the house adverts. Unsubscribes when it goes.
#include "platform/input/SettingsStore.h"

namespace pb {
class AudioSystem;
class DesktopAdvertising;
class DesktopInput;
class World;
namespace render {
class Window;
}
}  // namespace pb

namespace app {

class ScriptRunner;
/// A script's touch steps reach the game through the devices, as a touchscreen's fingers do.
void ConnectScriptTouch(ScriptRunner& runner, pb::DesktopInput& devices);

class SettingsLink {
 public:
  /// Any part may be null (no window in headless runs, no devices without a script).
  SettingsLink(pb::World& world, pb::AudioSystem* audio, pb::DesktopInput* devices, pb::render::Window* window,
               pb::DesktopAdvertising* adverts);
  ~SettingsLink();
  SettingsLink(const SettingsLink&) = delete;
  SettingsLink& operator=(const SettingsLink&) = delete;

 private:
  pb::SettingsStore& store_ = pb::settings_store();  // the one heard from, whichever world ends the link
  pb::SettingsStore::ListenerId id_;
};

/// Every camera of `world` that follows the view setting takes `horizontal_degrees`.
void ApplyFieldOfView(pb::World& world, float horizontal_degrees);

}  // namespace app
