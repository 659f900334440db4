/*
 * Turns one 64-bit seed into a repeatable stream of draws. Reseeding spreads the seed over four
 * state words, next_u64 advances them, and both range overloads and value draw from that one
 * stream, so an extra draw anywhere shifts what follows. Forced values are used by whole-number
 * draws only and are not part of a saved state.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <iterator>

namespace pb {
namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::reseed(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  // splitmix64 advances x on each call, so even seed 0 gives a state that is not all zero; xoshiro
  // would never leave an all-zero state.
  for (auto& s : state_) s = splitmix64(x);
  forced_.clear();
}

Random::State Random::state() const {
  State s;
  s.seed = seed_;
  std::copy(std::begin(state_), std::end(state_), std::begin(s.words));
  return s;
}

void Random::set_state(const State& s) {
  seed_ = s.seed;
  std::copy(std::begin(s.words), std::end(s.words), std::begin(state_));
  forced_.clear();
}

// xoshiro256**: small, fast, and the same sequence on every platform and standard library.
std::uint64_t Random::next_u64() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int Random::range(int min, int max) {
  // Returning here uses up neither a forced value nor a draw.
  if (max <= min) return min;
  if (!forced_.empty()) {
    const int v = forced_.front();
    forced_.pop_front();
    return std::clamp(v, min, max - 1);
  }
  // Unbiased bounded draw: reject the top partial bucket, then reduce.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // For span 10, UINT64_MAX % 10 is 5, so limit is a multiple of 10 and the top six values are
  // redrawn.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r = next_u64();
  while (r >= limit) r = next_u64();
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
  return static_cast<float>(next_u64() >> 40) / 16777215.0f;
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace pb
