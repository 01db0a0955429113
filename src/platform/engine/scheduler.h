#pragma once
// Runs the timed routines of one world. Internal to the engine.
#include <memory>
#include <vector>

#include "platform/engine/routine.h"

namespace lantern {

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineHandle start(Component* owner, Routine r);
  void stop(const RoutineHandle& h);
  void stop_all(const Component* owner);
  // Stops the running routines whose owner matches, in one pass.
  void stop_if(bool (*owner_matches)(const Component*));
  // Resumes what waits on frames, times, conditions and async results.
  void tick_frame();
  // Resumes what waits on the physics step that just ran.
  void tick_physics();
  std::size_t count() const { return entries_.size(); }
  // Set by the world before each tick and whenever its time advances.
  void set_clock(const detail::RoutineClock& c) { clock_ = c; }
  const detail::RoutineClock& clock() const { return clock_; }

 private:
  void resume(RoutineEntry& e);
  void run(RoutineEntry& e);
  void finished(RoutineEntry& e);
  void stamp_wait(RoutineEntry& e) const;
  void sweep();
  detail::RoutineClock clock_;
  std::vector<std::shared_ptr<RoutineEntry>> entries_;
  std::uint64_t next_id_ = 1;
  bool dirty_ = false;
  // Some routine may wait on a physics step: without one, a step's tick has
  // nothing to look for.
  mutable bool physics_waiters_ = false;
};

}  // namespace lantern
