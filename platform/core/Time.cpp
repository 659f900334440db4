/*
 * Folds each measured frame time into the raw, clamped and scaled clocks.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace pb {

void Time::begin_frame(double real_dt) {
  if (!(real_dt > 0.0)) real_dt = 0.0;  // also catches NaN
  realtime_ += real_dt;
  // With the default limit a 2 s hitch counts as 1/3 s.
  unscaled_delta_time_ = static_cast<float>(std::min(real_dt, static_cast<double>(maximum_delta_time_)));
  delta_time_ = unscaled_delta_time_ * time_scale_;
  unscaled_time_ += unscaled_delta_time_;
  time_ += delta_time_;
  ++frame_count_;
}

}  // namespace pb
