#pragma once
// The game's one random generator. Seeded once (from --seed, or from the clock); every random
// choice in the game draws from it, so the same seed, inputs and frame times give the same match.
#include <cstdint>
#include <deque>

namespace pb {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  /// Uniform whole number in [min, max); returns min when max <= min.
  int range(int min, int max);
  /// Uniform float in [min, max].
  float range(float min, float max);
  /// Uniform float in [0, 1].
  float value();

  /// The whole generator: its seed and where it stands in its sequence.
  struct State {
    std::uint64_t seed = 0;
    std::uint64_t words[4] = {};
  };
  State state() const;
  /// Carries on from `s` (a replay's start): the same numbers follow as after state() gave it.
  void set_state(const State& s);
  /// Tests: the next range(int, int) calls return these values (clamped into the asked range).
  void push_next(int value) { forced_.push_back(value); }

 private:
  std::uint64_t next_u64();

  std::uint64_t seed_ = 0;
  std::uint64_t state_[4] = {};
  std::deque<int> forced_;
};

}  // namespace pb
