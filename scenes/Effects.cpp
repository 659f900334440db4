/*
 * Draws muzzle flashes, smoke, drops and paint marks from fixed pools, filled once in awake and
 * then reused in turn, so Flash and Burst need awake to have run. A ball drives them through its
 * flight: enabling it resets its state, the first late update with real speed flashes the muzzle,
 * and switching it off after that bursts it. A splash places its mark when it starts. Balls and
 * splashes reach the shared effects through cached handles.
 */
#include "scenes/Effects.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/GameSounds.h"
#include "match/SceneTags.h"
#include "scenes/MatchAudio.h"

namespace scenes {
namespace {

// Particles are created here, far below the arena, and stay inactive until their first use moves
// them.
constexpr glm::vec3 kIdle{0.0f, -200.0f, 0.0f};
constexpr glm::vec4 kFlashColour{1.0f, 0.92f, 0.62f, 1.0f};
constexpr glm::vec4 kSmoke{0.86f, 0.86f, 0.84f, 0.35f};
constexpr float kGravity = 9.8f;

// Vectors shorter than about 0.00001 give the fallback, so a ball with no velocity never causes a
// division by zero.
glm::vec3 safe_normalize(glm::vec3 v, glm::vec3 fallback) {
  const float l2 = glm::dot(v, v);
  return l2 > 1e-10f ? v / std::sqrt(l2) : fallback;
}

// Two directions across `d`.
void across(glm::vec3 d, glm::vec3& u, glm::vec3& v) {
  // The helper axis must not run along `d`, or the cross product vanishes; for steep directions X
  // replaces Y. `d` must be of unit length for `v` to be so too.
  u = safe_normalize(glm::cross(d, std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)), {1, 0, 0});
  v = glm::cross(d, u);
}

}  // namespace

pb::WorldLocal<pb::Handle<MatchEffects>> MatchEffects::awake_;

MatchEffects* MatchEffects::find(pb::World& world) {
  // The one that woke in this world, while it is live; a search of the scene otherwise (before it
  // wakes, or in a world with none), which would cost every new ball and splash a walk over every
  // object.
  if (MatchEffects* fx = awake_.in(world).get();
      fx && fx->object().active_in_hierarchy() && !fx->object().is_pending_destroy())
    return fx;
  return world.find_object_of_type<MatchEffects>();
}

MatchEffects* MatchEffects::Of(pb::World& world, pb::Handle<MatchEffects>& cache) {
  // An empty cache is looked up again on each call, so a component that asked too early can still
  // find the effects later. Hidden searches only once.
  if (!cache) cache = find(world);
  return cache.get();
}

bool MatchEffects::Hidden(pb::World& world, pb::Handle<MatchEffects>& cache, bool& looked) {
  if (!looked) {
    // Set before the search, so finding nothing also counts as an answer and a scene without
    // effects is not walked every frame.
    looked = true;
    cache = find(world);
  }
  const MatchEffects* fx = cache.get();
  return fx && !fx->shown_;
}

// The particle keeps its default age of -1, which update reads as idle.
void MatchEffects::make(Particle& p, const char* name, int primitive, glm::vec4 colour, bool glow) {
  p.object = world().create_object(name, &transform());
  p.object->transform().set_position(kIdle);
  p.mesh = p.object->add<pb::MeshRenderer>(static_cast<pb::Primitive>(primitive), colour, glm::vec3(1.0f));
  p.mesh->cast_shadow = false;
  if (glow) p.mesh->surface = pb::Surface::Glow;
  p.object->set_active(false);
}

void MatchEffects::awake() {
  // A later instance waking in the same world replaces this one.
  awake_.in(world()) = this;
  for (Particle& p : flashes_) make(p, "Flash", static_cast<int>(pb::Primitive::Sphere), kFlashColour, true);
  for (Particle& p : puffs_) make(p, "Puff", static_cast<int>(pb::Primitive::Sphere), kSmoke, false);
  for (Particle& p : drops_) make(p, "Drop", static_cast<int>(pb::Primitive::Sphere), glm::vec4(1.0f), false);
  // Marks have no age and update never touches them, so each stays until the cursor comes round to
  // it again.
  for (pb::Object*& m : marks_) {
    m = world().create_object("Mark", &transform());
    auto* mesh = m->add<pb::MeshRenderer>(pb::Primitive::Disc, glm::vec4(1.0f), glm::vec3(0.7f, 1.0f, 0.7f));
    mesh->decal = true;
    mesh->cast_shadow = false;
    m->set_active(false);
  }
}

template <std::size_t N>
MatchEffects::Particle& MatchEffects::next(std::array<Particle, N>& pool, std::size_t& cursor) {
  // Takes the slot without asking whether it is idle. With 24 puffs and three a shot, the ninth
  // shot in quick succession takes over the first shot's puffs.
  Particle& p = pool[cursor];
  cursor = (cursor + 1) % N;
  return p;
}

void MatchEffects::Flash(glm::vec3 at, glm::vec3 direction) {
  if (!shown_) return;
  ++flashes_made_;
  const glm::vec3 d = safe_normalize(direction, {0, 0, 1});
  Particle& f = next(flashes_, flash_cursor_);
  f.age = 0.0f;
  f.life = kFlashSeconds;
  f.size = 0.08f;
  f.velocity = glm::vec3(0.0f);
  f.object->transform().set_position(at + d * 0.03f);
  // The up vector must not be parallel to the direction, so near-vertical shots use X. The flash's
  // Z axis ends up along the shot, and update stretches it on that axis.
  f.object->transform().set_rotation(glm::quatLookAtLH(d, std::abs(d.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
  f.object->set_active(true);
  glm::vec3 u, v;
  across(d, u, v);
  for (int k = 0; k < 3; ++k) {
    Particle& p = next(puffs_, puff_cursor_);
    // One step of a linear congruential generator; unsigned overflow is the intended modulus. The
    // top 24 bits over 2^24 give a float from 0 up to, but not including, 1. From the initial 1
    // the state becomes 1015568748, which gives about 0.236 and an angle of about 1.49 radians.
    spread_ = spread_ * 1664525u + 1013904223u;
    const float a = static_cast<float>(spread_ >> 8) / 16777216.0f * 6.2831853f;
    p.age = 0.0f;
    // Each further puff starts farther out, larger and slower, and lives longer: 0.36, 0.43 and
    // 0.5 seconds.
    p.life = kPuffSeconds * (0.8f + 0.15f * static_cast<float>(k));
    p.size = 0.035f + 0.012f * static_cast<float>(k);
    p.alpha = kSmoke.a;
    p.velocity = d * (0.9f - 0.25f * static_cast<float>(k)) + (u * std::cos(a) + v * std::sin(a)) * 0.25f +
                 glm::vec3(0.0f, 0.2f, 0.0f);
    p.object->transform().set_position(at + d * (0.06f + 0.05f * static_cast<float>(k)));
    p.object->set_active(true);
  }
}

void MatchEffects::Burst(glm::vec3 at, glm::vec3 velocity, glm::vec4 colour) {
  if (!shown_) return;
  // Drops fly back the way the ball came, away from the surface it hit.
  const glm::vec3 back = -safe_normalize(velocity, {0, 0, 1});
  glm::vec3 u, v;
  across(back, u, v);
  for (int k = 0; k < 6; ++k) {
    Particle& p = next(drops_, drop_cursor_);
    spread_ = spread_ * 1664525u + 1013904223u;
    const float jitter = static_cast<float>(spread_ >> 8) / 16777216.0f;
    // Each drop has its own 60 degree sector and the jitter only moves it within that, so the ring
    // has no large gaps. Drop 2 with jitter 0.5 goes to 150 degrees.
    const float a = (static_cast<float>(k) + jitter) * (6.2831853f / 6.0f);
    p.age = 0.0f;
    // One jitter value sets life, size and speed together, so the faster drops are also the bigger
    // and longer lived, from 0.28 to 0.52 seconds.
    p.life = kDropSeconds * (0.7f + 0.6f * jitter);
    p.size = 0.05f + 0.04f * jitter;
    p.alpha = 1.0f;
    p.velocity = back * (1.2f + jitter) + (u * std::cos(a) + v * std::sin(a)) * (2.2f + 1.2f * jitter);
    p.mesh->colour = colour;
    p.object->transform().set_position(at + back * 0.03f);
    p.object->transform().set_local_scale(glm::vec3(p.size));
    p.object->set_active(true);
  }
}

void MatchEffects::Mark(glm::vec3 at, glm::quat rotation, glm::vec4 colour, float diameter) {
  pb::Object* m = marks_[mark_cursor_];
  // The cursor and the count advance even while effects are hidden, so marks_made counts requests,
  // unlike flashes_made.
  mark_cursor_ = (mark_cursor_ + 1) % kMarks;
  ++marks_made_;
  if (!m || !shown_) return;
  m->transform().set_position_and_rotation(at, rotation);
  auto* mesh = m->get<pb::MeshRenderer>();
  mesh->colour = colour;
  spread_ = spread_ * 1664525u + 1013904223u;
  // Varies the disc between 0.8 and 1.15 times the diameter: 0.7 gives 0.56 to 0.805.
  const float s = diameter * (0.8f + 0.35f * static_cast<float>(spread_ >> 8) / 16777216.0f);
  mesh->size = {s, 1.0f, s};
  m->set_active(true);
}

namespace {

// Ages a live particle by `dt`; returns its share of life used (0..1), or a negative value when
// it is idle or has just run out (and has been put away).
template <class P>
float age_particle(P& p, float dt) {
  if (p.age < 0.0f) return -1.0f;
  p.age += dt;
  // Running out is reported as negative, so callers only see shares below 1.
  if (p.age >= p.life) {
    p.age = -1.0f;
    p.object->set_active(false);
    return -1.0f;
  }
  return p.age / p.life;
}

}  // namespace

void MatchEffects::update() {
  const float dt = time().delta_time();
  // With time stopped or the effects hidden, live particles freeze where they are.
  if (dt <= 0.0f || !shown_) return;
  for (Particle& f : flashes_) {
    const float t = age_particle(f, dt);
    if (t < 0.0f) continue;
    const float s = f.size * (0.6f + 1.4f * t);
    // The flash grows while narrowing across the shot: halfway through, a size of 0.08 is 0.078
    // wide and 0.187 long.
    f.object->transform().set_local_scale({s * (1.0f - 0.5f * t), s * (1.0f - 0.5f * t), s * 1.8f});
  }
  for (Particle& p : puffs_) {
    const float t = age_particle(p, dt);
    if (t < 0.0f) continue;
    // Drag of 3 per second. Without the clamp a frame longer than a third of a second would
    // reverse the puff.
    p.velocity *= std::max(0.0f, 1.0f - 3.0f * dt);
    p.object->transform().set_position(p.object->transform().position() + p.velocity * dt);
    p.object->transform().set_local_scale(glm::vec3(p.size * (1.0f + 2.5f * t)));
    // Fades with the square of the remaining life, so smoke at 0.35 is down to about 0.09 halfway.
    p.mesh->colour.a = p.alpha * (1.0f - t) * (1.0f - t);
  }
  for (Particle& p : drops_) {
    const float t = age_particle(p, dt);
    if (t < 0.0f) continue;
    p.velocity.y -= kGravity * dt;
    p.object->transform().set_position(p.object->transform().position() + p.velocity * dt);
    p.object->transform().set_local_scale(glm::vec3(p.size * (1.0f - 0.7f * t)));
  }
}

// ---------------------------------------------------------------------------------------------

void BallEffects::awake() { body_ = object().get<pb::Rigidbody>(); }

// Balls are reused, so whatever the last flight left behind is cleared here.
void BallEffects::on_enable() {
  enabled_at_ = time().time();
  fresh_ = true;
  launched_ = false;
  if (trail) trail->set_active(false);
}

void BallEffects::on_disable() {
  // A destroyed ball's children (the trail) are already gone when it is disabled.
  if (object().is_pending_destroy()) return;
  if (trail) trail->set_active(false);
  // A ball switched off before it was seen moving leaves no burst.
  if (!launched_) return;
  launched_ = false;
  if (MatchEffects* fx = MatchEffects::Of(world(), fx_)) fx->Burst(transform().position(), last_velocity_, colour);
}

void BallEffects::late_update() {
  // Returning here also keeps launched_ false, so a hidden ball neither bursts in on_disable nor
  // makes a sound in on_contact.
  if (MatchEffects::Hidden(world(), fx_, fx_looked_)) return;
  const glm::vec3 v = body_ ? body_->velocity() : glm::vec3(0.0f);
  const float speed2 = glm::dot(v, v);
  if (speed2 < 1e-6f) return;  // waiting at the muzzle, or parked in the pool
  last_velocity_ = v;
  if (fresh_) {
    fresh_ = false;
    launched_ = true;
    // It left the muzzle when it was launched, at most a frame or two ago.
    const auto flown = static_cast<float>(time().time() - enabled_at_);
    // Steps back along the flight to the muzzle: at 20 units a second, 0.02 seconds after being
    // enabled, that is 0.4 units.
    if (MatchEffects* fx = MatchEffects::Of(world(), fx_)) fx->Flash(transform().position() - v * flown, v);
  }
  if (trail) {
    // A streak behind the ball, as long as the ground it covers in about a twentieth of a second.
    const float speed = std::sqrt(speed2);
    const glm::vec3 d = v / speed;
    // Speed 10 gives a streak of 0.5; from speed 24 up it stays at 1.2.
    const float length = std::min(speed * 0.05f, 1.2f);
    trail->set_active(true);
    // Centred half a length back, so the front end stays at the ball. The rotation then turns the
    // trail's Y axis onto the flight, and only Y is stretched.
    trail->transform().set_position(transform().position() - d * (length * 0.5f));
    trail->transform().set_rotation(glm::quat(glm::vec3(0, 1, 0), d));
    trail->transform().set_local_scale({1.0f, length / 0.2f, 1.0f});
  }
}

void BallEffects::on_contact(const pb::Contact& contact) {
  if (!launched_) return;
  MatchAudio* audio = MatchAudio::Of(world(), audio_);
  if (!audio) return;
  const GameSounds& bank = GameSounds::Shared();
  const pb::Object* other = contact.other;
  // Without a contact point the ball's own centre serves as the place of the sound.
  const glm::vec3 at = contact.point_count > 0 ? contact.points[0].point : transform().position();
  if (other->compare_tag(tags::kEnemy)) {
    // The player's object can carry the enemy tag too, so the name tells them apart. Being hit
    // plays without a position; other hits sound where they land.
    if (other->name() == "player")
      audio->Play(bank.PlayerHurt, 0.9f);
    else
      audio->PlayAt(bank.PaintSplat, at, 0.9f);
  } else {
    audio->PlayAt(bank.PaintSplat, at, 0.35f);
  }
}

void SplashMark::start() {
  // A splash on the arena is held by the wall or floor it hit, and leaves a mark there; one on a
  // bot or a downed figure moves with it and goes with it.
  if (const pb::Transform* holder = transform().parent();
      holder && !holder->object().compare_tag(tags::kWalls))
    return;
  // A splash with no parent also gets here and leaves a mark.
  if (MatchEffects* fx = MatchEffects::Of(world(), fx_))
    fx->Mark(transform().position(), transform().rotation(), colour, diameter);
}

}  // namespace scenes
