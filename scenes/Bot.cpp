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
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"
#include "scenes/Player.h"
#include "scenes/Prefabs.h"

namespace scenes {
namespace {

struct BotGun {
  const char* name;
  int damage;
  int fire_rate;
  glm::vec3 size;
};
constexpr BotGun kBotGuns[] = {
    {"Popper", 10, 3, {0.10f, 0.12f, 0.45f}},   // steady
    {"Slammer", 17, 2, {0.14f, 0.14f, 0.55f}},  // slow and heavy
    {"Stinger", 6, 5, {0.08f, 0.10f, 0.40f}},   // quick and light
};

struct BotLook {
  const char* name;
  glm::vec4 body;
  glm::vec4 head;
};
constexpr BotLook kLooks[] = {
    {"BotCrimson", {0.72f, 0.18f, 0.2f, 1.0f}, {0.95f, 0.82f, 0.7f, 1.0f}},
    {"BotCobalt", {0.18f, 0.3f, 0.75f, 1.0f}, {0.9f, 0.78f, 0.66f, 1.0f}},
    {"BotSaffron", {0.9f, 0.7f, 0.15f, 1.0f}, {0.85f, 0.7f, 0.58f, 1.0f}},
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
  root.add<pb::Animator>();
  root.add<pb::MeshRenderer>(pb::Primitive::Capsule, look.body, glm::vec3(1.0f, 1.6f, 1.0f),
                             glm::vec3(0.0f, -0.2f, 0.0f));
  pb::Object* head = w.create_object("Head", &root.transform());
  head->transform().set_local_position({0.0f, 0.75f, 0.0f});
  head->add<pb::MeshRenderer>(pb::Primitive::Sphere, look.head, glm::vec3(0.5f));
  pb::Object* visor = w.create_object("Visor", &head->transform());
  visor->transform().set_local_position({0.0f, 0.02f, 0.2f});
  visor->add<pb::MeshRenderer>(pb::Primitive::Box, glm::vec4(0.1f, 0.1f, 0.12f, 1.0f),
                               glm::vec3(0.36f, 0.12f, 0.12f));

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
    pb::Object* model = w.create_object(g.name, &hands->transform());
    model->add<pb::MeshRenderer>(pb::Primitive::Box, glm::vec4(0.15f, 0.15f, 0.17f, 1.0f), g.size);
    model->set_active(false);
    pb::Object* muzzle = w.create_object("Muzzle", &model->transform());
    muzzle->transform().set_local_position({0.0f, 0.0f, g.size.z * 0.5f + 0.2f});
    brain->guns.push_back({model, &muzzle->transform(), g.damage, g.fire_rate});
  }

  // A bar over the head while the bot is being hit.
  pb::Object* bar = w.create_object("Healthbar", &root.transform());
  bar->transform().set_local_position({0.0f, 1.35f, 0.0f});
  auto* rect = bar->add<pb::UiRect>();
  rect->size_delta = {1.0f, 0.12f};  // world units: the bar is drawn in the scene, facing the eye
  auto* fill = bar->add<pb::Image>();
  fill->fill_method = pb::FillMethod::Horizontal;
  fill->colour = pb::colours::green;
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
