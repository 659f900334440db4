/*
 * Makes the templates of a match on first request and hands out references to the kept copies.
 * Paintballs and splashes sit in one map per thread, keyed by tag, while the ragdoll is a single
 * static. Each template carries a function that dresses an object with its body, looks and
 * behaviours, with colours resolved through PaintColour. MatchPools gathers pointers to these
 * templates, so the templates must outlive the pools that use them.
 */
#include "scenes/Prefabs.h"

#include <map>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "combat/PBbehaviour.h"
#include "combat/ragdollScript.h"
#include "combat/splashScript.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/core/World.h"
#include "match/SceneTags.h"
#include "scenes/Effects.h"
#include "scenes/FigureMotion.h"
#include "scenes/Models.h"

namespace scenes {
namespace {

constexpr float kBallMass = 0.05f;
// Shared by the visible disc and the SplashMark, so both work with the same size.
constexpr float kSplashDiameter = 0.7f;
// Templates wait far below the arena; clones are placed where they are wanted.
constexpr glm::vec3 kParking{0.0f, -100.0f, 0.0f};

}  // namespace

// Matches the bare colour name exactly, case included. A splash tag such as "redSplash" would come
// out white, which is why SplashPrefab cuts its suffix off first.
glm::vec4 PaintColour(std::string_view colour) {
  if (colour == "red") return {0.92f, 0.12f, 0.14f, 1.0f};
  if (colour == "blue") return {0.16f, 0.38f, 0.96f, 1.0f};
  if (colour == "green") return {0.22f, 0.86f, 0.28f, 1.0f};
  if (colour == "orange") return {1.0f, 0.56f, 0.08f, 1.0f};
  return {1.0f, 1.0f, 1.0f, 1.0f};
}

// Looks the colour up without building a string, thanks to std::less<>, and builds the template
// only on a miss. Map nodes never move, so a returned reference survives later insertions and
// holds until the calling thread ends.
const pb::Prefab& PaintballPrefab(std::string_view colour) {
  static thread_local std::map<std::string, pb::Prefab, std::less<>> prefabs;
  auto it = prefabs.find(colour);
  if (it != prefabs.end()) return it->second;
  // An owned copy: the function below keeps it by value, while the view's text may be gone after
  // this call.
  const std::string tag(colour);
  // Short prefab names keep "<name>(Clone)" inside the string's own storage: no allocation.
  pb::Prefab p{"Ball",
               [tag](pb::Object& root) {
                 auto* rb = root.add<pb::Rigidbody>(kBallMass);
                 // A ball 0.2 units across can cover more than its own width in one step and would
                 // otherwise pass through thin things.
                 rb->set_continuous(true);
                 rb->set_use_gravity(false);  // paint flies straight over the arena's ranges
                 root.add<pb::SphereCollider>(kBallRadius);
                 // The collider takes a radius, the mesh full extents: 0.1 becomes 0.2, so the
                 // ball looks as large as it collides.
                 root.add<pb::MeshRenderer>(pb::Primitive::Sphere, PaintColour(tag),
                                            glm::vec3(2.0f * kBallRadius));
                 // Ahead of PBbehaviour, which switches the ball off in its contact call: the
                 // effects hear the contact first.
                 auto* fx = root.add<BallEffects>();
                 fx->colour = PaintColour(tag);
                 fx->trail = root.world().create_object("Trail", &root.transform());
                 glm::vec4 streak = PaintColour(tag);
                 streak.a = 0.4f;
                 auto* look = fx->trail->add<pb::MeshRenderer>(pb::Primitive::Capsule, streak,
                                                              glm::vec3(1.4f * kBallRadius, 0.2f, 1.4f * kBallRadius));
                 look->cast_shadow = false;
                 look->surface = pb::Surface::Glow;  // a streak of light, not a lit solid
                 fx->trail->set_active(false);
                 root.add<PBbehaviour>()->ptag = tag;
                 root.set_layer(kPaintballLayer);
               },
               kParking, glm::quat(1, 0, 0, 0), std::string(tags::kPaintball)};
  return prefabs.emplace(tag, std::move(p)).first->second;
}

// Cached like the paintballs, but keyed by the full splash tag, which is also the tag the template
// carries.
const pb::Prefab& SplashPrefab(std::string_view splash_tag) {
  static thread_local std::map<std::string, pb::Prefab, std::less<>> prefabs;
  auto it = prefabs.find(splash_tag);
  if (it != prefabs.end()) return it->second;
  const std::string tag(splash_tag);
  // Drops the last six characters without checking them: "redSplash" has 9, 9 - 6 = 3, leaving
  // "red". The tag must therefore end in "Splash".
  const std::string colour = tag.substr(0, tag.size() - std::string_view("Splash").size());
  pb::Prefab p{"Splash",
               [colour](pb::Object& root) {
                 root.add<splashScript>();
                 auto* look = root.add<pb::MeshRenderer>(pb::Primitive::Disc, PaintColour(colour),
                                                         glm::vec3(kSplashDiameter, 1.0f, kSplashDiameter));
                 look->decal = true;
                 look->cast_shadow = false;
                 auto* mark = root.add<SplashMark>();
                 mark->colour = PaintColour(colour);
                 mark->diameter = kSplashDiameter;
               },
               kParking, glm::quat(1, 0, 0, 0), tag};
  return prefabs.emplace(tag, std::move(p)).first->second;
}

// Unlike the maps above, this one is built once and shared by every thread.
const pb::Prefab& RagdollPrefab() {
  // Leaning a little, so gravity topples it as soon as it is out.
  static const pb::Prefab prefab{
      "Ragdoll",
      [](pb::Object& root) {
        root.add<pb::Rigidbody>(60.0f);
        // The centre is raised by half the height, 0.9 of 1.8, so the capsule stands on the root's
        // origin, where the figure's feet are.
        root.add<pb::CapsuleCollider>(0.4f, 1.8f, glm::vec3(0.0f, 0.9f, 0.0f));
        root.add<ragdollScript>();
        // A figure that sags as it topples; the bot that fell paints it in its own colours.
        auto* motion = root.add<FigureMotion>();
        // The motion must exist before BuildFigure runs, which writes the joints straight into it.
        motion->mode = FigureMotion::Mode::Slump;
        BuildFigure(root.world(), &root.transform(), FigureColours{}, glm::vec3(0.0f), &motion->joints);
      },
      kParking, glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0)), std::string(tags::kRagdoll)};
  return prefab;
}

// The counts are per colour: 4 x 40 balls, 4 x 30 splashes, then 6 ragdolls. A ball's pool goes by
// its colour, not by the tag its template carries, which is the same for all four colours.
std::vector<ObjectPooling::Pool> MatchPools() {
  std::vector<ObjectPooling::Pool> pools;
  for (std::string_view c : kBallColours) pools.push_back({std::string(c), &PaintballPrefab(c), 40});
  for (std::string_view c : kBallColours) {
    // Must keep the "Splash" ending that SplashPrefab cuts off again to find the colour.
    const std::string tag = std::string(c) + "Splash";
    pools.push_back({tag, &SplashPrefab(tag), 30});
  }
  pools.push_back({std::string(tags::kRagdoll), &RagdollPrefab(), 6});
  return pools;
}

}  // namespace scenes
