#pragma once
// Templates every match scene shares: paintballs and splashes of the four colours, the ragdoll a
// dead bot leaves, and the pools that hold them.
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "combat/ObjectPooling.h"
#include "platform/core/Prefab.h"

namespace scenes {

/// Paintballs fly on a layer of their own, which sight lines look through.
inline constexpr int kPaintballLayer = 10;
inline constexpr float kBallRadius = 0.1f;

/// The four paint colours, as pool tags.
inline constexpr std::string_view kBallColours[] = {"red", "blue", "green", "orange"};
/// The display colour of a paint colour tag (white for an unknown tag).
glm::vec4 PaintColour(std::string_view colour);

/// A paintball of `colour`: tag "PB", a small fast sphere with continuous collision.
const pb::Prefab& PaintballPrefab(std::string_view colour);
/// A paint splash whose pool tag is `splash_tag` ("redSplash", ...).
const pb::Prefab& SplashPrefab(std::string_view splash_tag);
/// What a dead bot leaves: a body that topples over, tagged "raggdoll".
const pb::Prefab& RagdollPrefab();

/// The pools of a match: balls and splashes of every colour, and ragdolls.
std::vector<ObjectPooling::Pool> MatchPools();

}  // namespace scenes
