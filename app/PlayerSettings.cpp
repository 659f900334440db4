/*
 * Passes the player's settings to the running systems through one store subscription, held for the
 * life of a SettingsLink, and routes a script's touches to the input devices.
 */
#include "app/PlayerSettings.h"

#include "app/UiScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input_sdl/DesktopInput.h"
#include "platform/render/Camera.h"
#include "platform/render_gl/Window.h"
#include "platform/services/Advertising.h"

namespace app {

void ApplyFieldOfView(pb::World& world, float horizontal_degrees) {
  // Reaches only cameras that exist now; one created later keeps its own angle until the next
  // call.
  for (pb::Object* o : world.objects())
    if (o)
      if (auto* camera = o->get<pb::Camera>(); camera && camera->follows_view_setting)
        camera->horizontal_fov_degrees = horizontal_degrees;
}

void ConnectScriptTouch(ScriptRunner& runner, pb::DesktopInput& devices) {
  runner.set_touch([&devices](FingerPhase phase, int finger, glm::vec2 at) {
    using Phase = pb::DesktopInput::TouchPhase;
    devices.send_touch(phase == FingerPhase::Down ? Phase::Down : phase == FingerPhase::Move ? Phase::Move : Phase::Up,
                       finger, at);
  });
}

SettingsLink::SettingsLink(pb::World& world, pb::AudioSystem* audio, pb::DesktopInput* devices,
                           pb::render::Window* window, pb::DesktopAdvertising* adverts) {
  // The callback keeps a reference to the world and bare pointers to the parts, so they must
  // outlive this link.
  id_ = store_.subscribe([&world, audio, devices, window, adverts](const pb::InputSettings& s) {
    if (audio) {
      audio->set_master_volume(s.master_volume);
      audio->set_group_volume(pb::AudioGroup::Music, s.music_volume);
      audio->set_group_volume(pb::AudioGroup::Effects, s.effects_volume);
    }
    if (devices) devices->set_settings(s);
    // The window offers a toggle, so it is called only on a difference; otherwise a mere volume
    // change would flip the screen mode.
    if (window && window->fullscreen() != s.full_screen) window->toggle_fullscreen();
    if (adverts) adverts->set_house_ads(s.house_ads);
    ApplyFieldOfView(world, s.field_of_view);
  });
}

SettingsLink::~SettingsLink() { store_.unsubscribe(id_); }

}  // namespace app
