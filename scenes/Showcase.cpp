/*
 * Sets up two still scenes from coloured boxes, the gun and figure models and one fixed camera
 * each. The guns are placed directly as root objects. Each bot is a parent object that holds the
 * motion, with the figure and, for the two upright ones, an animator and a gun beneath it.
 */
#include "scenes/Showcase.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/FigureMotion.h"
#include "scenes/Models.h"

namespace scenes {
namespace {

// `at` is the middle of the box, so a floor 1 thick at y = -0.5 has its top at 0, and the bench at
// 0.45, 0.1 thick, ends at 0.5, below the guns at 0.7.
pb::Object* block(pb::World& w, const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 colour,
                  pb::Surface surface = pb::Surface::Plain) {
  pb::Object* o = w.create_object(name);
  o->transform().set_position(at);
  o->add<pb::MeshRenderer>(pb::Primitive::Box, colour, size)->surface = surface;
  return o;
}

// The position is set before look_at, which turns the eye from where it stands at that moment.
void camera(pb::World& w, glm::vec3 at, glm::vec3 target, float fov) {
  pb::Object* eye = w.create_object("Camera");
  eye->transform().set_position(at);
  eye->transform().look_at(target);
  eye->add<pb::Camera>()->fov_degrees = fov;
}

}  // namespace

void BuildGunShowcase(pb::World& w, int gun_index) {
  block(w, "Floor", {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f}, {0.55f, 0.6f, 0.5f, 1.0f}, pb::Surface::Concrete);
  block(w, "Bench", {0.0f, 0.45f, 0.0f}, {2.8f, 0.1f, 1.0f}, {0.62f, 0.46f, 0.3f, 1.0f}, pb::Surface::Planks);
  block(w, "Backdrop", {0.0f, 1.5f, 1.2f}, {6.0f, 3.0f, 0.2f}, {0.85f, 0.82f, 0.75f, 1.0f}, pb::Surface::Concrete);
  // Any negative index means the whole range, 0 to 3; otherwise first and last are the same and
  // the loop runs once.
  const int first = gun_index < 0 ? 0 : gun_index;
  const int last = gun_index < 0 ? kGunModelCount - 1 : gun_index;
  for (int i = first; i <= last; ++i) {
    pb::Object* gun = BuildGunModel(w, i);
    // Side on, barrels to the right, spread along the bench.
    const float x = gun_index < 0 ? -0.96f + 0.64f * static_cast<float>(i) : 0.0f;
    // For all four guns x is -0.96, -0.32, 0.32 and 0.96, centred on the bench; a single gun sits
    // at 0.
    gun->transform().set_position({x, 0.7f, 0.0f});
    // A quarter turn about Y takes the barrel from +Z to +X. A single gun gets 90 - 20 = 70
    // degrees, so its barrel points slightly away from the camera.
    gun->transform().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                                  glm::angleAxis(glm::radians(gun_index < 0 ? 0.0f : -20.0f), glm::vec3(0, 1, 0)));
    if (gun_index < 0) gun->transform().set_local_scale(glm::vec3(0.85f));
  }
  if (gun_index < 0)
    camera(w, {0.0f, 1.3f, -2.3f}, {0.0f, 0.7f, 0.0f}, 40.0f);
  else
    camera(w, {0.0f, 0.95f, -0.75f}, {0.0f, 0.7f, 0.0f}, 45.0f);
}

void BuildBotShowcase(pb::World& w) {
  block(w, "Floor", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f}, {0.45f, 0.6f, 0.38f, 1.0f}, pb::Surface::Grass);
  block(w, "Wall", {0.0f, 1.5f, 4.0f}, {10.0f, 3.0f, 0.4f}, {0.62f, 0.46f, 0.3f, 1.0f}, pb::Surface::Planks);
  // One row per bot, in the field order of FigureColours: jersey, trousers, skin, mask, lens.
  const FigureColours looks[] = {
      {{0.78f, 0.16f, 0.18f, 1.0f}, {0.36f, 0.1f, 0.12f, 1.0f}, {0.95f, 0.8f, 0.68f, 1.0f}, {0.1f, 0.1f, 0.12f, 1.0f},
       {0.95f, 0.6f, 0.2f, 1.0f}},
      {{0.16f, 0.32f, 0.82f, 1.0f}, {0.1f, 0.14f, 0.36f, 1.0f}, {0.88f, 0.74f, 0.6f, 1.0f}, {0.85f, 0.86f, 0.88f, 1.0f},
       {0.3f, 0.85f, 0.95f, 1.0f}},
      {{0.96f, 0.74f, 0.12f, 1.0f}, {0.3f, 0.28f, 0.22f, 1.0f}, {0.7f, 0.52f, 0.4f, 1.0f}, {0.14f, 0.14f, 0.16f, 1.0f},
       {0.55f, 0.95f, 0.45f, 1.0f}},
  };
  for (int i = 0; i < 3; ++i) {
    pb::Object* bot = w.create_object(i == 2 ? "Downed" : "Bot");
    const float x = -1.3f + 1.3f * static_cast<float>(i);
    bot->transform().set_position({x, 0.0f, 1.0f});
    // Figures face +Z and the camera stands on the -Z side, so 180 degrees (the middle bot) faces
    // it squarely. The first bot gets 200, the downed one 100.
    bot->transform().set_rotation(glm::angleAxis(glm::radians(i == 2 ? 100.0f : 200.0f - 20.0f * static_cast<float>(i)),
                                                 glm::vec3(0, 1, 0)));
    // Added before the figure, because BuildFigure fills this motion's joints.
    auto* motion = bot->add<FigureMotion>();
    pb::Object* figure = BuildFigure(w, &bot->transform(), looks[i], glm::vec3(0.0f), &motion->joints);
    if (i == 2) {
      // Lying where it fell: tipped on its back, then sagging.
      motion->mode = FigureMotion::Mode::Slump;
      // Only the figure tips, about its feet, so the bot's own heading stays as set. At -80
      // degrees the head swings backwards to 10 degrees short of flat, and the lift of 0.2 makes
      // room for the back.
      figure->transform().set_local_rotation(glm::angleAxis(glm::radians(-80.0f), glm::vec3(1, 0, 0)));
      figure->transform().set_local_position({0.0f, 0.2f, 0.0f});
    } else {
      auto* animator = bot->add<pb::Animator>();
      // 0 for the first bot, which stands, and 1 for the second, which walks.
      animator->set_float("running", static_cast<float>(i));
      motion->animator = animator;
      // Held as a bot holds it: at the hips, 0.45 ahead, the barrel's end on the centre line.
      const int model = i == 0 ? 0 : 2;
      pb::Object* gun = BuildGunModel(w, model, &bot->transform());
      // Subtracting the muzzle puts the barrel's tip at (0, 1, 0.9) in the bot's frame, however
      // long the gun is.
      gun->transform().set_local_position(glm::vec3(0.0f, 1.0f, 0.45f + 0.45f) - GunMuzzle(model));
    }
  }
  camera(w, {0.0f, 1.6f, -2.4f}, {0.0f, 0.95f, 1.0f}, 55.0f);
}

}  // namespace scenes
