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
  // Stops the owner's routines; costs what the owner runs, not what the world runs.
  void stop_all(Component* owner);
  // Forgets the owner's routines without stopping them (the owner is going away).
  static void release_owner(Component* owner);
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
  static void link(RoutineEntry& e, Component* owner);
  static void unlink(RoutineEntry& e);
  detail::RoutineClock clock_;
  std::vector<std::shared_ptr<RoutineEntry>> entries_;
  std::uint64_t next_id_ = 1;
  bool dirty_ = false;
  // Some routine may wait on a physics step: without one, a step's tick has
  // nothing to look for.
  mutable bool physics_waiters_ = false;
};

}  // namespace lantern
