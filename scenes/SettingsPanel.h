#pragma once
// The player's settings panel, shared by the kit main menu and the match's pause menu.
namespace pb {
class Object;
class Transform;
class World;
}  // namespace pb

namespace scenes {

/// The player's settings panel (volumes, mouse, view, window, adverts and key bindings) under
/// `parent`, hidden; its close button is "CloseSettingsScreen" and does nothing by itself (the
/// caller binds it). Every change applies at once and is saved.
pb::Object* BuildSettingsPanel(pb::World& world, pb::Transform* parent);

}  // namespace scenes
