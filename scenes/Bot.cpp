#include "scenes/Bot.h"

#include <string_view>

#include "combat/enemy.h"
#include "match/CombatRecord.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animator.h"
#include "platform/render/WorldBar.h"
#include "platform/ui/Widgets.h"
#include "scenes/FigureMotion.h"
#include "scenes/Models.h"
#include "scenes/Player.h"
#include "scenes/Prefabs.h"

namespace scenes {
namespace {

struct BotGun {
  const char* name;
  int damage;
  int fire_rate;
  int model;        // which gun model it looks like (Models.h)
  float muzzle_z;   // units ahead of the hands
};
constexpr BotGun kBotGuns[] = {
    {"Popper", 10, 3, 0, 0.425f},   // steady
    {"Slammer", 17, 2, 2, 0.475f},  // slow and heavy
    {"Stinger", 6, 5, 1, 0.4f},    // quick and light
};

struct BotLook {
  const char* name;
  FigureColours colours;
};
const BotLook kLooks[] = {
    {"BotCrimson",
     {{0.78f, 0.16f, 0.18f, 1.0f}, {0.36f, 0.1f, 0.12f, 1.0f}, {0.95f, 0.8f, 0.68f, 1.0f}, {0.1f, 0.1f, 0.12f, 1.0f},
      {0.95f, 0.6f, 0.2f, 1.0f}}},
    {"BotCobalt",
     {{0.16f, 0.32f, 0.82f, 1.0f}, {0.1f, 0.14f, 0.36f, 1.0f}, {0.88f, 0.74f, 0.6f, 1.0f}, {0.85f, 0.86f, 0.88f, 1.0f},
      {0.3f, 0.85f, 0.95f, 1.0f}}},
    {"BotSaffron",
     {{0.96f, 0.74f, 0.12f, 1.0f}, {0.3f, 0.28f, 0.22f, 1.0f}, {0.7f, 0.52f, 0.4f, 1.0f}, {0.14f, 0.14f, 0.16f, 1.0f},
      {0.55f, 0.95f, 0.45f, 1.0f}}},
};

void build_bot(pb::Object& root, const BotLook& look) {
  pb::World& w = root.world();
  root.set_tag(tags::kEnemy);
  root.set_layer(kCombatantLayer);
  root.add<pb::CapsuleCollider>(0.5f, 2.0f);
  root.add<pb::Rigidbody>(70.0f)->set_kinematic(true);
  auto* agent = root.add<pb::NavMeshAgent>();
  agent->set_speed(3.5f);
  agent->set_radius(0.5f);
  agent->set_height(2.0f);
  agent->set_base_offset(kBodyCentre);
  agent->set_angular_speed(360.0f);
  auto* animator = root.add<pb::Animator>();

  root.add<CombatRecord>();
  // Sight radius and half-angle come from the difficulty level (combat/BotDifficulty.cpp).
  auto* brain = root.add<enemy>();
  for (std::string_view c : kBallColours) brain->BallColors.emplace_back(c);
  // The ball's radius and the margin at which the physics engine reports its contacts.
  brain->shotClearance = kBallRadius + 0.08f;
  // The bots' paint flies as fast as the player's (the class's own 600 is slow enough to walk
  // out of the way of across a lane).
  brain->force = 1000.0f;
  brain->seeThroughLayers = pb::layer_bit(kPaintballLayer);

  pb::Object* hands = w.create_object("Hands", &root.transform());
  // Held at the body's centre line, so the muzzle lies on the sight line from the body's centre.
  hands->transform().set_local_position({0.0f, 0.0f, 0.45f});
  for (const BotGun& g : kBotGuns) {
    pb::Object* model = BuildGunModel(w, g.model, &hands->transform());
    model->set_name(g.name);
    // The model sits so that its barrel ends at the muzzle.
    model->transform().set_local_position(glm::vec3(0.0f, 0.0f, g.muzzle_z) - GunMuzzle(g.model));
    model->set_active(false);
    pb::Object* muzzle = w.create_object("Muzzle", &model->transform());
    muzzle->transform().set_local_position(GunMuzzle(g.model));
    brain->guns.push_back({model, &muzzle->transform(), g.damage, g.fire_rate});
  }

  // The figure stands on the floor, a body centre below the bot's origin.
  auto* motion = root.add<FigureMotion>();
  BuildFigure(w, &root.transform(), look.colours, {0.0f, -kBodyCentre, 0.0f}, &motion->joints);
  motion->animator = animator;
  motion->brain = brain;
  motion->colours = look.colours;

  // A bar over the head while the bot is being hit.
  pb::Object* bar = w.create_object("Healthbar", &root.transform());
  bar->transform().set_local_position({0.0f, 1.45f, 0.0f});
  auto* fill = bar->add<pb::Image>();
  fill->fill_method = pb::FillMethod::Horizontal;
  fill->colour = pb::colours::green;
  auto* look_of_bar = bar->add<pb::WorldBar>();
  look_of_bar->size = {1.0f, 0.12f};
  look_of_bar->image = fill;
  bar->set_active(false);
  brain->Healthbar = bar;
  brain->healthFiller = fill;
}

}  // namespace

const std::vector<const pb::Prefab*>& BotTemplates() {
  static const std::vector<pb::Prefab> prefabs = [] {
    std::vector<pb::Prefab> p;
    for (const BotLook& look : kLooks)
      p.push_back({look.name, [&look](pb::Object& root) { build_bot(root, look); }});
    return p;
  }();
  static const std::vector<const pb::Prefab*> pointers = [] {
    std::vector<const pb::Prefab*> p;
    for (const pb::Prefab& prefab : prefabs) p.push_back(&prefab);
    return p;
  }();
  return pointers;
}

std::vector<std::string> BotNames() {
  return {"Rex", "Blaze", "Nova", "Viper", "Ziggy", "Mako", "Juno", "Scout", "Pixel", "Tango"};
}

}  // namespace scenes
