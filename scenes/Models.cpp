/*
 * Builds guns and a human figure from primitive meshes hung on a tree of transforms, with +Z as
 * forward. A gun is a bare root with its parts directly beneath it, and its index selects both a
 * table row and a builder, so the two orders must agree. A figure has joints between the root and
 * its parts, so turning one joint swings everything below it. Part names matter in a figure:
 * PaintFigure walks the finished tree later and picks colours by the start of each name.
 */
#include "scenes/Models.h"

#include <cmath>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace scenes {
namespace {

using pb::Primitive;
using pb::Surface;

// GLM's constructor takes w first, so this is the identity rotation.
const glm::quat kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};
// A cylinder or capsule stands along Y; these lay it along Z (a barrel) or X (a drum).
const glm::quat kAlongZ = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
const glm::quat kAlongX = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));

// A positive angle tips the top of an upright part toward +Z, and swings the lower end of a
// hanging part backward. At 90 degrees it equals kAlongZ.
glm::quat pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

// The size goes to the mesh and the scale to the transform, so an egg shape is a sphere with an
// uneven scale: a 0.13 sphere scaled 1.45 along Z is about 0.19 long. Both are measured along the
// part's own axes, before the turn. Specs are written as positional braces, so one that sets a
// surface must also spell out the turn, even when it is kNoTurn.
struct PartSpec {
  const char* name;
  Primitive primitive;
  glm::vec3 size;
  glm::vec3 at;
  glm::quat turn = kNoTurn;
  Surface surface = Surface::Plain;
  glm::vec3 scale{1.0f};
};

pb::Object* part(pb::World& w, pb::Transform& parent, const PartSpec& s, glm::vec4 colour) {
  pb::Object* o = w.create_object(s.name, &parent);
  o->transform().set_local_position(s.at);
  o->transform().set_local_rotation(s.turn);
  o->transform().set_local_scale(s.scale);
  auto* mesh = o->add<pb::MeshRenderer>(s.primitive, colour, s.size);
  mesh->surface = s.surface;
  return o;
}

// A joint has no mesh. Its origin is the pivot, so parts meant to swing are placed relative to it,
// below it in the case of a limb.
pb::Object* joint(pb::World& w, pb::Transform& parent, const char* name, glm::vec3 at, glm::quat turn = kNoTurn) {
  pb::Object* o = w.create_object(name, &parent);
  o->transform().set_local_position(at);
  o->transform().set_local_rotation(turn);
  return o;
}

// ---------------------------------------------------------------------------------------------
// Guns

constexpr glm::vec4 kBlack{0.07f, 0.07f, 0.08f, 1.0f};
constexpr glm::vec4 kSteel{0.62f, 0.64f, 0.68f, 1.0f};
constexpr glm::vec4 kGunmetal{0.22f, 0.24f, 0.27f, 1.0f};

// The muzzle is the front end of the barrel line in the gun root's frame, and has to follow
// changes to the parts. For Hornet the barrel is centred at z 0.24 and is 0.1 long, so it ends at
// 0.29. For Thumper the brake decides: 0.37 plus half of 0.05 gives 0.395, entered as 0.40.
struct GunLook {
  const char* name;
  glm::vec3 muzzle;
};
constexpr GunLook kGunLooks[kGunModelCount] = {
    {"Splatter", {0.0f, 0.02f, 0.40f}},
    {"Hornet", {0.0f, 0.015f, 0.29f}},
    {"Thumper", {0.0f, 0.015f, 0.40f}},
    {"Marksman", {0.0f, 0.015f, 0.58f}},
};

// The all-rounder: a blue-grey body, a medium barrel, a round blue hopper and the air tank at
// the back.
void build_splatter(pb::World& w, pb::Transform& t) {
  const glm::vec4 body{0.28f, 0.34f, 0.44f, 1.0f};
  const glm::vec4 accent{0.16f, 0.45f, 0.95f, 1.0f};
  part(w, t, {"Body", Primitive::Box, {0.055f, 0.09f, 0.26f}, {0.0f, 0.0f, 0.0f}, kNoTurn, Surface::Metal}, body);
  // The length is the Y size, which the turn lays along Z. Centred at 0.26 and 0.26 long, the
  // barrel runs from 0.13, the front face of the body, to 0.39.
  part(w, t, {"Barrel", Primitive::Cylinder, {0.032f, 0.26f, 0.032f}, {0.0f, 0.02f, 0.26f}, kAlongZ, Surface::Metal},
       kGunmetal);
  part(w, t, {"BarrelTip", Primitive::Cylinder, {0.042f, 0.025f, 0.042f}, {0.0f, 0.02f, 0.385f}, kAlongZ,
              Surface::Metal},
       accent);
  part(w, t, {"HopperNeck", Primitive::Cylinder, {0.035f, 0.06f, 0.035f}, {0.0f, 0.07f, 0.04f}}, kBlack);
  part(w, t, {"Hopper", Primitive::Sphere, {0.13f, 0.13f, 0.13f}, {0.0f, 0.14f, 0.0f}, kNoTurn, Surface::Plain,
              {0.95f, 0.9f, 1.45f}},
       accent);
  part(w, t, {"Grip", Primitive::Box, {0.045f, 0.12f, 0.05f}, {0.0f, -0.095f, -0.05f}, pitch(-15.0f),
              Surface::Rubber},
       kBlack);
  part(w, t, {"TriggerGuard", Primitive::Box, {0.012f, 0.05f, 0.07f}, {0.0f, -0.065f, 0.03f}}, kGunmetal);
  part(w, t, {"Tank", Primitive::Capsule, {0.06f, 0.17f, 0.06f}, {0.0f, -0.04f, -0.2f}, kAlongZ, Surface::Metal},
       kSteel);
}

// Sprays fast: a compact yellow body, a short barrel in a black shroud, a drum hopper lying on
// its side and a fore grip.
void build_hornet(pb::World& w, pb::Transform& t) {
  const glm::vec4 body{0.98f, 0.78f, 0.1f, 1.0f};
  part(w, t, {"Body", Primitive::Box, {0.05f, 0.08f, 0.22f}, {0.0f, 0.0f, 0.0f}, kNoTurn, Surface::Metal}, body);
  part(w, t, {"Shroud", Primitive::Box, {0.052f, 0.052f, 0.12f}, {0.0f, 0.015f, 0.16f}, kNoTurn, Surface::Rubber},
       kBlack);
  // The shroud ends at z 0.22 and the barrel at 0.29, so 0.07 of steel shows in front.
  part(w, t, {"Barrel", Primitive::Cylinder, {0.03f, 0.1f, 0.03f}, {0.0f, 0.015f, 0.24f}, kAlongZ, Surface::Metal},
       kSteel);
  part(w, t, {"HopperNeck", Primitive::Box, {0.03f, 0.05f, 0.04f}, {0.0f, 0.06f, -0.01f}}, kBlack);
  part(w, t, {"Hopper", Primitive::Cylinder, {0.15f, 0.07f, 0.15f}, {0.0f, 0.12f, -0.02f}, kAlongX}, kBlack);
  // The cap shares the drum's centre and is narrower but slightly longer, 0.075 against 0.07. It
  // therefore sticks out 0.0025 at both ends and shows as a coloured disc on either side.
  part(w, t, {"HopperCap", Primitive::Cylinder, {0.09f, 0.075f, 0.09f}, {0.0f, 0.12f, -0.02f}, kAlongX,
              Surface::Metal},
       body);
  part(w, t, {"Grip", Primitive::Box, {0.04f, 0.11f, 0.045f}, {0.0f, -0.085f, -0.05f}, pitch(-12.0f),
              Surface::Rubber},
       kBlack);
  part(w, t, {"ForeGrip", Primitive::Cylinder, {0.032f, 0.09f, 0.032f}, {0.0f, -0.07f, 0.09f}, kNoTurn,
              Surface::Rubber},
       kBlack);
  part(w, t, {"Stock", Primitive::Cylinder, {0.055f, 0.1f, 0.055f}, {0.0f, -0.005f, -0.16f}, kAlongZ,
              Surface::Metal},
       kSteel);
}

// Slow and heavy: a chunky dark red body, a thick barrel with a brake, a big smoky hopper, a
// long bottle slung under the barrel and a stock.
void build_thumper(pb::World& w, pb::Transform& t) {
  const glm::vec4 body{0.58f, 0.12f, 0.1f, 1.0f};
  part(w, t, {"Body", Primitive::Box, {0.08f, 0.11f, 0.28f}, {0.0f, 0.0f, 0.0f}, kNoTurn, Surface::Metal}, body);
  part(w, t, {"Barrel", Primitive::Cylinder, {0.06f, 0.22f, 0.06f}, {0.0f, 0.015f, 0.25f}, kAlongZ, Surface::Metal},
       kGunmetal);
  part(w, t, {"Brake", Primitive::Box, {0.085f, 0.05f, 0.05f}, {0.0f, 0.015f, 0.37f}, kNoTurn, Surface::Metal}, kBlack);
  part(w, t, {"Hopper", Primitive::Sphere, {0.18f, 0.18f, 0.18f}, {0.0f, 0.15f, -0.03f}, kNoTurn, Surface::Plain,
              {0.9f, 0.8f, 1.1f}},
       {0.2f, 0.18f, 0.17f, 1.0f});
  // The squashed hopper reaches 0.15 + 0.09 * 0.8 = 0.222, so a lid spanning 0.21 to 0.24 sits
  // half sunk in its top. Changing the hopper's height means moving the lid.
  part(w, t, {"HopperLid", Primitive::Cylinder, {0.07f, 0.03f, 0.07f}, {0.0f, 0.225f, -0.03f}}, body);
  part(w, t, {"Grip", Primitive::Box, {0.05f, 0.13f, 0.055f}, {0.0f, -0.1f, -0.06f}, pitch(-15.0f), Surface::Rubber},
       kBlack);
  part(w, t, {"Tank", Primitive::Capsule, {0.07f, 0.3f, 0.07f}, {0.0f, -0.085f, 0.14f}, kAlongZ, Surface::Metal},
       kSteel);
  part(w, t, {"Stock", Primitive::Box, {0.045f, 0.1f, 0.16f}, {0.0f, -0.02f, -0.21f}, kNoTurn, Surface::Rubber},
       {0.3f, 0.1f, 0.08f, 1.0f});
}

// Long and steady: a slim teal body, a long thin barrel, a scope on mounts, a side-fed hopper
// out of the scope's way and a long stock.
void build_marksman(pb::World& w, pb::Transform& t) {
  const glm::vec4 body{0.1f, 0.5f, 0.56f, 1.0f};
  part(w, t, {"Body", Primitive::Box, {0.05f, 0.08f, 0.3f}, {0.0f, 0.0f, 0.0f}, kNoTurn, Surface::Metal}, body);
  part(w, t, {"Barrel", Primitive::Cylinder, {0.026f, 0.42f, 0.026f}, {0.0f, 0.015f, 0.37f}, kAlongZ,
              Surface::Metal},
       kGunmetal);
  part(w, t, {"Scope", Primitive::Cylinder, {0.042f, 0.18f, 0.042f}, {0.0f, 0.085f, 0.02f}, kAlongZ, Surface::Metal},
       kBlack);
  // The scope's front face is at z 0.11 and the lens spans 0.109 to 0.115, so it stands just clear
  // of the tube instead of being hidden inside.
  part(w, t, {"ScopeLens", Primitive::Cylinder, {0.034f, 0.006f, 0.034f}, {0.0f, 0.085f, 0.112f}, kAlongZ,
              Surface::Glow},
       {0.45f, 0.85f, 1.0f, 1.0f});
  part(w, t, {"ScopeMount", Primitive::Box, {0.02f, 0.05f, 0.1f}, {0.0f, 0.055f, 0.02f}}, kBlack);
  part(w, t, {"Hopper", Primitive::Capsule, {0.065f, 0.13f, 0.065f}, {-0.055f, 0.06f, -0.06f}, pitch(10.0f)}, body);
  part(w, t, {"Grip", Primitive::Box, {0.04f, 0.11f, 0.045f}, {0.0f, -0.085f, -0.04f}, pitch(-18.0f),
              Surface::Rubber},
       kBlack);
  // The body colour darkened to 60 percent; the last factor stays 1 so that alpha is unchanged.
  part(w, t, {"Stock", Primitive::Box, {0.035f, 0.085f, 0.2f}, {0.0f, -0.02f, -0.24f}, kNoTurn, Surface::Metal},
       body * glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
  part(w, t, {"ButtPad", Primitive::Box, {0.04f, 0.1f, 0.025f}, {0.0f, -0.025f, -0.35f}, kNoTurn, Surface::Rubber},
       kBlack);
}

// Any index outside the table is logged and replaced by 0, so callers can index the table and
// switch on the result without further checks.
int checked_gun(int gun_index) {
  if (gun_index >= 0 && gun_index < kGunModelCount) return gun_index;
  pb::log::error("Gun model " + std::to_string(gun_index) + " does not exist; showing gun 0");
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Figures

constexpr glm::vec4 kBoots{0.16f, 0.12f, 0.1f, 1.0f};
constexpr glm::vec4 kGloves{0.1f, 0.1f, 0.11f, 1.0f};
constexpr glm::vec4 kPack{0.14f, 0.15f, 0.16f, 1.0f};
// Figure heights add up from the soles: the hips at 1.0, then the shoulders at 1.68 when the body
// is upright. The leg parts are placed by hand to suit kHips, so changing it alone would lift the
// boots off the ground or sink them.
constexpr float kHips = 1.0f;         // above the feet
constexpr float kShoulder = 0.68f;    // above the hips
constexpr float kArmLength = 0.7f;

// The turn that points a limb hanging along -Y toward `direction` (in its parent's frame).
glm::quat reach(glm::vec3 direction) {
  const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  // This is the angle away from straight down: 0 for a limb hanging at rest, 90 degrees for one
  // held level, and near 180 for one raised overhead. The length of the direction does not matter.
  const float pitch_down = std::atan2(horizontal, -direction.y);
  const float yaw = std::atan2(direction.x, direction.z);
  // The pitch is negated because a positive one would swing the limb backward; the yaw then
  // carries it round to its heading. For direction (0, 0, 1) the pitch is -90 degrees and the yaw
  // 0, which takes -Y to +Z.
  return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(-pitch_down, glm::vec3(1, 0, 0));
}

// substr shortens the count to what is there, so a name shorter than the prefix simply compares
// unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Recolours this object if it has a mesh and a matching name, then visits its children in either
// case, since joints carry no mesh but have parts below. Names that match no prefix, such as Boot,
// Glove or Pack, keep their colour. Anything attached under the figure is visited too; the gun
// parts built here have no matching names, so a held gun is left as it is.
void paint_tree(pb::Transform& t, const FigureColours& c) {
  if (auto* mesh = t.object().get<pb::MeshRenderer>()) {
    const std::string& n = t.object().name();
    if (starts_with(n, "Jersey")) mesh->colour = c.jersey;
    else if (starts_with(n, "Trousers")) mesh->colour = c.trousers;
    else if (starts_with(n, "Skin")) mesh->colour = c.skin;
    else if (starts_with(n, "Mask")) mesh->colour = c.mask;
    else if (starts_with(n, "Lens")) mesh->colour = c.lens;
  }
  for (pb::Transform* child = t.first_child(); child; child = child->next_sibling()) paint_tree(*child, c);
}

}  // namespace

// An index out of range falls back to gun 0 without logging, the same choice BuildGunModel makes,
// so name, muzzle and model still agree.
const char* GunModelName(int gun_index) {
  return kGunLooks[gun_index >= 0 && gun_index < kGunModelCount ? gun_index : 0].name;
}

glm::vec3 GunMuzzle(int gun_index) {
  return kGunLooks[gun_index >= 0 && gun_index < kGunModelCount ? gun_index : 0].muzzle;
}

pb::Object* BuildGunModel(pb::World& w, int gun_index, pb::Transform* parent) {
  const int g = checked_gun(gun_index);
  pb::Object* root = w.create_object(kGunLooks[g].name, parent);
  pb::Transform& t = root->transform();
  // The index is already in range, so the default case is exactly gun 3. A new gun needs a table
  // row, the count and a case here, or it would be built as a Marksman.
  switch (g) {
    case 0: build_splatter(w, t); break;
    case 1: build_hornet(w, t); break;
    case 2: build_thumper(w, t); break;
    default: build_marksman(w, t); break;
  }
  return root;
}

// The root sits at the soles, with `feet` given in the parent's frame. Legs hang from the root
// while torso, head and arms hang from the body joint, so a lean bends the figure at the hips and
// leaves the legs upright. The pose is applied once, while building; later movement comes from
// turning the joints handed back.
pb::Object* BuildFigure(pb::World& w, pb::Transform* parent, const FigureColours& c, glm::vec3 feet,
                        FigureJoints* joints, const FigurePose& pose) {
  pb::Object* root = w.create_object("Figure", parent);
  root->transform().set_local_position(feet);
  pb::Transform& r = root->transform();

  // Legs hang from the hips; each is a trouser leg and a boot.
  pb::Object* legs[2] = {};
  // Side 0 is the left, at negative X, here and in the arms below; the joints at the end rely on
  // that order.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.13f : 0.13f;
    pb::Object* leg = joint(w, r, side == 0 ? "LeftLeg" : "RightLeg", {x, kHips, 0.0f});
    part(w, leg->transform(), {"TrousersLeg", Primitive::Capsule, {0.21f, 0.92f, 0.21f}, {0.0f, -0.46f, 0.0f}},
         c.trousers);
    // The sole lies at -0.935 - 0.065 = -1.0 from the hip joint, which puts it at the figure's
    // origin.
    part(w, leg->transform(), {"Boot", Primitive::Box, {0.19f, 0.13f, 0.3f}, {0.0f, -0.935f, 0.05f}, kNoTurn,
                               Surface::Rubber},
         kBoots);
    legs[side] = leg;
  }

  // Everything above the hips turns together when the figure leans.
  const glm::quat lean = pitch(pose.lean_degrees);
  pb::Object* body = joint(w, r, "Body", {0.0f, kHips, 0.0f}, lean);
  pb::Transform& b = body->transform();
  part(w, b, {"TrousersHips", Primitive::Box, {0.44f, 0.18f, 0.26f}, {0.0f, 0.02f, 0.0f}}, c.trousers);
  part(w, b, {"JerseyTorso", Primitive::Capsule, {0.48f, 0.74f, 0.48f}, {0.0f, 0.42f, 0.0f}, kNoTurn, Surface::Plain,
              {1.0f, 1.0f, 0.62f}},
       c.jersey);
  part(w, b, {"JerseyStripe", Primitive::Box, {0.5f, 0.07f, 0.31f}, {0.0f, 0.5f, 0.0f}}, c.trousers);
  part(w, b, {"Pack", Primitive::Box, {0.3f, 0.32f, 0.12f}, {0.0f, 0.45f, -0.17f}, kNoTurn, Surface::Rubber}, kPack);
  // Three pods side by side, at x -0.09, 0 and 0.09.
  for (int k = 0; k < 3; ++k)
    part(w, b, {"Pod", Primitive::Cylinder, {0.07f, 0.22f, 0.07f}, {-0.09f + 0.09f * static_cast<float>(k), 0.66f, -0.2f}},
         {0.85f, 0.85f, 0.8f, 1.0f});

  // The head: skin, a cap in the jersey colour, a mask over mouth and jaw, goggles on a strap.
  // The head keeps looking ahead whatever the lean.
  pb::Object* head = joint(w, b, "Head", {0.0f, 0.79f, 0.0f}, glm::inverse(lean));
  // The inverse turn cancels the body's: a lean of 20 degrees followed by -20 leaves the face
  // level. The head's position still moves forward with the torso, as the joint hangs from the
  // body.
  pb::Transform& h = head->transform();
  part(w, h, {"SkinNeck", Primitive::Cylinder, {0.13f, 0.12f, 0.13f}, {0.0f, 0.02f, 0.0f}}, c.skin);
  part(w, h, {"SkinHead", Primitive::Sphere, {0.33f, 0.33f, 0.33f}, {0.0f, 0.21f, 0.0f}, kNoTurn, Surface::Plain,
              {0.95f, 1.05f, 1.0f}},
       c.skin);
  part(w, h, {"JerseyCap", Primitive::Sphere, {0.35f, 0.35f, 0.35f}, {0.0f, 0.27f, -0.025f}, kNoTurn, Surface::Plain,
              {1.0f, 0.72f, 1.0f}},
       c.jersey);
  // Laid across the face from side to side. That turn is about Z, so the 0.85 scale still thins
  // the jaw from front to back.
  part(w, h, {"MaskJaw", Primitive::Capsule, {0.17f, 0.29f, 0.17f}, {0.0f, 0.12f, 0.1f}, kAlongX, Surface::Rubber,
              {1.0f, 1.0f, 0.85f}},
       c.mask);
  part(w, h, {"MaskVent", Primitive::Box, {0.08f, 0.07f, 0.04f}, {0.0f, 0.11f, 0.18f}, kNoTurn, Surface::Rubber},
       c.mask * glm::vec4(1.6f, 1.6f, 1.6f, 1.0f));
  part(w, h, {"MaskStrap", Primitive::Cylinder, {0.345f, 0.05f, 0.345f}, {0.0f, 0.225f, -0.005f}}, c.mask);
  part(w, h, {"MaskFrame", Primitive::Box, {0.31f, 0.095f, 0.08f}, {0.0f, 0.225f, 0.135f}, kNoTurn, Surface::Rubber},
       c.mask);
  // The frame's front is at z 0.175 and the lens reaches 0.186, so the goggles show in front of
  // it.
  part(w, h, {"LensGoggles", Primitive::Box, {0.27f, 0.066f, 0.02f}, {0.0f, 0.225f, 0.176f}, kNoTurn, Surface::Metal},
       c.lens);

  // Arms reach for the hands of the pose (given in the hips' frame, the body's leaning one).
  pb::Object* arms[2] = {};
  // Arms are children of the leaning body, so the pose's hands are turned back by the lean before
  // use. The two turns cancel, and the targets stay at the same place relative to the hips however
  // far the figure leans, while the shoulders move.
  const glm::quat unlean = glm::inverse(lean);
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.28f : 0.28f;
    const glm::vec3 shoulder{x, kShoulder, 0.0f};
    const glm::vec3 hand = unlean * (side == 0 ? pose.left_hand : pose.right_hand);
    pb::Object* arm = joint(w, b, side == 0 ? "LeftArm" : "RightArm", shoulder, reach(hand - shoulder));
    part(w, arm->transform(), {"JerseyArm", Primitive::Capsule, {0.15f, kArmLength, 0.15f}, {0.0f, -0.26f, 0.0f}},
         c.jersey);
    // The arm has a fixed length, so the pose sets its direction and not its reach. The glove
    // lands on the pose's hand point when that lies 0.7 from the shoulder; a nearer or farther
    // point is merely aimed at.
    part(w, arm->transform(), {"Glove", Primitive::Sphere, {0.12f, 0.12f, 0.12f}, {0.0f, -kArmLength, 0.0f},
                               kNoTurn, Surface::Rubber},
         kGloves);
    arms[side] = arm;
  }

  // The joints are optional, and null skips them. The pointers refer to transforms inside this
  // figure, so they must not be used once it has been destroyed.
  if (joints) {
    joints->body = &b;
    joints->head = &h;
    joints->left_arm = &arms[0]->transform();
    joints->right_arm = &arms[1]->transform();
    joints->left_leg = &legs[0]->transform();
    joints->right_leg = &legs[1]->transform();
  }
  return root;
}

// Can be called at any time after building, since it relies on the names in the tree and not on
// anything kept from BuildFigure.
void PaintFigure(pb::Object& figure, const FigureColours& colours) { paint_tree(figure.transform(), colours); }

}  // namespace scenes
