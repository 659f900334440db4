#pragma once
// Models built in code from the engine's primitives: the four paint guns (markers) and the
// figures of the bots, standing or downed. Each model is a small tree of objects with one
// MeshRenderer each, so showing, hiding and moving it is one object's business.
//
// Gun models: +Z is the barrel's direction, +Y up, the origin in the middle of the body; about
// half a unit long, at the scale of a real marker. Figures: +Z is where the figure faces, the
// origin at its feet, two units tall.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace pb {
class Object;
class Transform;
class World;
}  // namespace pb

namespace scenes {

/// The four guns of the weapon selection, in its order.
inline constexpr int kGunModelCount = 4;

/// Builds the model of gun `gun_index` (0 "Splatter", 1 "Hornet", 2 "Thumper", 3 "Marksman")
/// under `parent` (a root object when nullptr) and returns its root object, named after the gun.
/// Every gun has a body, a barrel, a hopper and a grip, each gun its own shape and colours; the
/// model carries no behaviour or collider, so screens can show it as it is. An index outside
/// 0..3 is logged and builds gun 0. Works inside or outside a build.
pb::Object* BuildGunModel(pb::World& world, int gun_index, pb::Transform* parent = nullptr);
/// The gun's name ("Splatter", ...); gun 0's for an index outside 0..3.
const char* GunModelName(int gun_index);
/// Where the paint leaves gun `gun_index`: the tip of its barrel, in the model's frame.
glm::vec3 GunMuzzle(int gun_index);

/// The colours of a figure: jersey, trousers, skin, mask and goggle lenses.
struct FigureColours {
  glm::vec4 jersey{0.7f, 0.2f, 0.2f, 1.0f};
  glm::vec4 trousers{0.2f, 0.2f, 0.24f, 1.0f};
  glm::vec4 skin{0.9f, 0.75f, 0.62f, 1.0f};
  glm::vec4 mask{0.12f, 0.12f, 0.14f, 1.0f};
  glm::vec4 lens{0.35f, 0.75f, 0.95f, 1.0f};
};

/// The joints of a figure that its motion turns. Pointers into the figure's own tree.
struct FigureJoints {
  pb::Transform* body = nullptr;  // everything above the hips: leans and bobs
  pb::Transform* head = nullptr;
  pb::Transform* left_arm = nullptr;
  pb::Transform* right_arm = nullptr;
  pb::Transform* left_leg = nullptr;
  pb::Transform* right_leg = nullptr;
};

/// Where a figure's hands are, in the frame of its hips (a unit above its feet): by default on
/// the grip and under the barrel of a gun held at the hips, 0.45 ahead, as the bots hold theirs.
/// The body leans forward `lean_degrees` into the aim.
struct FigurePose {
  glm::vec3 right_hand{0.02f, -0.08f, 0.42f};
  glm::vec3 left_hand{-0.02f, -0.01f, 0.64f};
  float lean_degrees = 14.0f;
};

/// Builds a figure under `parent` with its feet at `feet` in the parent's frame, its arms
/// reaching for the hands of `pose`. Returns its root ("Figure"); `joints`, when given, receives
/// the joints its motion turns.
pb::Object* BuildFigure(pb::World& world, pb::Transform* parent, const FigureColours& colours, glm::vec3 feet,
                        FigureJoints* joints = nullptr, const FigurePose& pose = {});
/// Paints a figure built by BuildFigure in new colours (parts are found by their names).
void PaintFigure(pb::Object& figure, const FigureColours& colours);

}  // namespace scenes
