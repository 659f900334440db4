#pragma once
// Frame timing. Frame time is the real frame time, clamped to maximum_delta_time, times the time
// scale. All values are seconds.
#include <cstdint>

namespace pb {

class Time {
 public:
  /// Scaled, clamped duration of the current frame.
  float delta_time() const { return delta_time_; }
  /// Clamped duration of the current frame, ignoring the time scale.
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  /// Scaled seconds since the world started (the game clock).
  double time() const { return time_; }
  /// Unscaled (clamped) seconds since the world started.
  double unscaled_time() const { return unscaled_time_; }
  /// Real seconds since the world started, neither clamped nor scaled.
  double realtime_since_startup() const { return realtime_; }

  float time_scale() const { return time_scale_; }
  /// [Limit: >= 0] 1 in play, 0 paused; negative values are taken as 0.
  void set_time_scale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }

  int target_frame_rate() const { return target_frame_rate_; }
  /// Frames per second the frame loop aims for; -1 for as fast as possible.
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

  /// Physics and fixed updates advance in steps of this much scaled time.
  float fixed_delta_time() const { return fixed_delta_time_; }
  void set_fixed_delta_time(float dt) { fixed_delta_time_ = dt > 0.0f ? dt : fixed_delta_time_; }
  /// Longest real frame time counted in one frame; longer frames are clamped to it.
  float maximum_delta_time() const { return maximum_delta_time_; }
  void set_maximum_delta_time(float dt) { maximum_delta_time_ = dt > 0.0f ? dt : maximum_delta_time_; }

  /// Frames completed since the world started; the current frame's number during a step.
  std::uint64_t frame_count() const { return frame_count_; }

  /// Every value above, to put a clock back where it stood (a replay starts from its match's).
  struct Clock {
    double time = 0.0;
    double unscaled_time = 0.0;
    double realtime = 0.0;
    std::uint64_t frame_count = 0;
    float time_scale = 1.0f;
    float fixed_delta_time = 1.0f / 60.0f;
    float maximum_delta_time = 1.0f / 3.0f;
    std::int32_t target_frame_rate = -1;
  };
  Clock clock() const {
    return {time_, unscaled_time_, realtime_, frame_count_, time_scale_, fixed_delta_time_, maximum_delta_time_,
            target_frame_rate_};
  }
  void restore(const Clock& c) {
    time_ = c.time;
    unscaled_time_ = c.unscaled_time;
    realtime_ = c.realtime;
    frame_count_ = c.frame_count;
    set_time_scale(c.time_scale);
    set_fixed_delta_time(c.fixed_delta_time);
    set_maximum_delta_time(c.maximum_delta_time);
    target_frame_rate_ = c.target_frame_rate;
  }

 private:
  friend class World;
  void begin_frame(double real_dt);

  float delta_time_ = 0.0f;
  float unscaled_delta_time_ = 0.0f;
  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  double realtime_ = 0.0;
  float time_scale_ = 1.0f;
  int target_frame_rate_ = -1;
  float fixed_delta_time_ = 1.0f / 60.0f;
  float maximum_delta_time_ = 1.0f / 3.0f;
  std::uint64_t frame_count_ = 0;
};

}  // namespace pb
