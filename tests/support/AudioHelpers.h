#pragma once
// Audio plays in real time on the mixer's thread, so tests wait for what they expect with a
// generous timeout instead of assuming how long anything takes.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace test {

/// Polls `done` until it holds or `timeout` seconds of real time have passed.
template <class Predicate>
bool wait_until(Predicate done, double timeout = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void sleep_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

/// A mono clip that holds `value` for `seconds`: its level in the mix shows volume and overlap.
inline std::shared_ptr<const pb::AudioClip> constant_clip(float value, double seconds,
                                                          std::string name = "constant") {
  const std::vector<float> samples(static_cast<std::size_t>(seconds * pb::AudioClip::kSampleRate),
                                   value);
  return pb::AudioClip::FromMono(std::move(name), samples);
}

}  // namespace test
