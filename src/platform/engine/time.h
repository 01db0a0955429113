#pragma once
// Game time as the game reads it, and the clocks that drive it.
#include <chrono>
#include <cstdint>

namespace lantern {

class Time {
 public:
  // Scaled seconds since the world started (frozen while time_scale is 0).
  double time() const { return time_; }
  double unscaled_time() const { return unscaled_time_; }
  // Length of this frame in scaled seconds; inside fixed_update, the fixed step.
  float delta_time() const { return current_delta_; }
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  float fixed_delta_time() const { return fixed_delta_time_; }
  void set_fixed_delta_time(float s) {
    fixed_delta_time_ = s > 0 ? s : fixed_delta_time_;
    set_in_fixed_step(in_fixed_step_);
  }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  std::int64_t frame_count() const { return frame_count_; }
  std::int64_t physics_step_count() const { return physics_steps_; }
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  // A long frame (a hitch, a debugger pause) counts as at most this much.
  float maximum_delta_time() const { return maximum_delta_time_; }
  void set_maximum_delta_time(float s) { maximum_delta_time_ = s; }
  bool in_fixed_step() const { return in_fixed_step_; }

 private:
  friend class World;
  // Nearly every per-step hook reads delta_time: it is kept ready rather
  // than chosen on each read.
  void set_in_fixed_step(bool in) {
    in_fixed_step_ = in;
    current_delta_ = in ? fixed_delta_time_ : delta_time_;
  }
  double time_ = 0, unscaled_time_ = 0;
  float current_delta_ = 0;
  float delta_time_ = 0, unscaled_delta_time_ = 0;
  float fixed_delta_time_ = 0.02f;
  float time_scale_ = 1;
  float maximum_delta_time_ = 1.0f / 3.0f;
  std::int64_t frame_count_ = 0;
  std::int64_t physics_steps_ = 0;
  int target_frame_rate_ = 60;
  bool in_fixed_step_ = false;
};

// Where the length of each frame comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  // Real seconds since the previous frame; called once per frame.
  virtual double next_frame(int target_frame_rate) = 0;
};

// Every frame lasts exactly 1 / target frame rate (or a set length): headless
// runs are deterministic and can simulate minutes in milliseconds.
class SimulatedClock : public Clock {
 public:
  explicit SimulatedClock(double frame_seconds = 0) : frame_(frame_seconds) {}
  void set_frame_seconds(double s) { frame_ = s; }
  double next_frame(int target_frame_rate) override {
    if (frame_ > 0) return frame_;
    return 1.0 / (target_frame_rate > 0 ? target_frame_rate : 60);
  }

 private:
  double frame_;
};

// Wall-clock frames, paced to the target frame rate (for a window).
class RealClock : public Clock {
 public:
  double next_frame(int target_frame_rate) override;

 private:
  std::chrono::steady_clock::time_point last_{};
  bool started_ = false;
};

}  // namespace lantern
