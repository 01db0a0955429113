/*
 * Measures real frame lengths, sleeping first when a frame would end before its target time.
 */
#include "platform/engine/time.h"

#include <thread>

namespace lantern {

double RealClock::next_frame(int target_frame_rate) {
  using clock = std::chrono::steady_clock;
  if (!started_) {
    started_ = true;
    last_ = clock::now();
    return target_frame_rate > 0 ? 1.0 / target_frame_rate : 1.0 / 60;
  }
  if (target_frame_rate > 0) {
    const auto frame = std::chrono::duration<double>(1.0 / target_frame_rate);
    const auto due = last_ + std::chrono::duration_cast<clock::duration>(frame);
    if (clock::now() < due) std::this_thread::sleep_until(due);
  }
  // Read again after the sleep, so oversleeping counts: at 50 frames a second, waking 1 ms late
  // gives 0.021, not 0.020.
  const auto now = clock::now();
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt;
}

}  // namespace lantern
