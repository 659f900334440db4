/*
 * Holds the pointer through which sources reach their backend, claimed first come and cleared by
 * its holder's destructor, plus the volume and limiter maths.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace pb {

namespace {
AudioSystem* g_current = nullptr;
// Starts at 1, so a source's initial channel_owner_ of 0 matches no system.
std::uint64_t g_next_serial = 1;
}  // namespace

AudioSystem::AudioSystem() : serial_(g_next_serial++) {}

AudioSystem::~AudioSystem() {
  // A system whose claim failed must leave the holder's pointer alone.
  if (g_current == this) g_current = nullptr;
}

AudioSystem* AudioSystem::current() { return g_current; }

bool AudioSystem::claim_current() {
  if (g_current) return false;
  g_current = this;
  return true;
}

float AudioSystem::unit_volume(float volume) { return volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f; }

float AudioSystem::soft_limit(float sample) {
  const float magnitude = std::fabs(sample);
  if (magnitude <= kLimiterKnee) return sample;
  // NaN fails the knee comparison above, so it arrives here and becomes silence.
  if (std::isnan(sample)) return 0.0f;
  // tanh keeps value and slope continuous at the knee and levels off at the ceiling.
  constexpr float span = kLimiterCeiling - kLimiterKnee;
  // An input of -1.0 gives about -0.949.
  return std::copysign(kLimiterKnee + span * std::tanh((magnitude - kLimiterKnee) / span), sample);
}

}  // namespace pb
