#include "platform/engine/routine.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scheduler.h"
#include "platform/store/log.h"

namespace lantern {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(handle_type h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    p.entry->active = p.parent;
    return p.parent;  // continue the awaiting routine
  }
  p.entry->finished = true;
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::nest(std::coroutine_handle<> awaiting, RoutineEntry* entry) noexcept {
  h_.promise().parent = awaiting;
  h_.promise().entry = entry;
  entry->active = h_;
  entry->wait = WaitKind::None;
  return h_;
}

void Routine::await_resume() {
  if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

bool RoutineHandle::running() const {
  auto e = e_.lock();
  return e && !e->finished && !e->stopped;
}

std::uint64_t RoutineHandle::id() const {
  auto e = e_.lock();
  return e ? e->id : 0;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e->root) e->root.destroy();
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine r) {
  auto h = r.release();
  if (!h) return {};
  auto e = std::make_shared<RoutineEntry>();
  e->id = next_id_++;
  e->owner = owner;
  e->root = h;
  e->active = h;
  h.promise().entry = e.get();
  link(*e, owner);
  entries_.push_back(e);
  resume(*e);  // runs up to its first wait, as the game expects
  return RoutineHandle(e);
}

void RoutineScheduler::resume(RoutineEntry& e) {
  if (e.wait == WaitKind::Until) e.predicate = nullptr;
  else if (e.wait == WaitKind::Async) {
    e.async_ready = nullptr;
    e.async_keep.reset();
  }
  run(e);
}

inline void RoutineScheduler::run(RoutineEntry& e) {
  e.wait = WaitKind::None;
  e.running = true;
  e.active.resume();
  e.running = false;
  // The root's final suspend marks the run finished; an exception ends it too.
  if (!e.finished) [[likely]] {
    // It suspended on a wait armed just now: measure the wait from this
    // world's clock (a routine waits at least until a later frame). Frame
    // waits, the common case, need nothing more.
    e.wake_frame = clock_.frame;
    if (e.wait != WaitKind::Frame) stamp_wait(e);
    return;
  }
  finished(e);
}

void RoutineScheduler::finished(RoutineEntry& e) {
  dirty_ = true;
  if (auto error = std::exchange(e.root.promise().error, nullptr)) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& ex) {
      log::exception(ex.what());
    } catch (...) {
      log::exception("unknown exception in a routine");
    }
  }
}

void RoutineScheduler::stamp_wait(RoutineEntry& e) const {
  if (e.wait == WaitKind::Scaled) e.wake_time += clock_.scaled;
  else if (e.wait == WaitKind::Real) e.wake_time += clock_.real;
  else if (e.wait == WaitKind::Physics) {
    e.wake_step = clock_.step;
    physics_waiters_ = true;
  }
}

void RoutineScheduler::link(RoutineEntry& e, Component* owner) {
  if (!owner) return;
  e.next_of_owner = owner->routines_;
  if (e.next_of_owner) e.next_of_owner->link_of_owner = &e.next_of_owner;
  e.link_of_owner = &owner->routines_;
  owner->routines_ = &e;
}

void RoutineScheduler::unlink(RoutineEntry& e) {
  if (!e.link_of_owner) return;
  *e.link_of_owner = e.next_of_owner;
  if (e.next_of_owner) e.next_of_owner->link_of_owner = e.link_of_owner;
  e.next_of_owner = nullptr;
  e.link_of_owner = nullptr;
}

void RoutineScheduler::release_owner(Component* owner) {
  while (RoutineEntry* e = owner->routines_) unlink(*e);
}

void RoutineScheduler::stop(const RoutineHandle& h) {
  if (auto e = h.entry(); e && !e->finished) {
    e->stopped = true;
    dirty_ = true;
  }
}

void RoutineScheduler::stop_all(Component* owner) {
  // Stopped routines never run again: the owner's list lets them go at once,
  // so a component that is being torn down is no longer pointed at.
  while (RoutineEntry* e = owner->routines_) {
    if (!e->finished) {
      e->stopped = true;
      dirty_ = true;
    }
    unlink(*e);
  }
}

void RoutineScheduler::tick_frame() {
  const detail::RoutineClock now = clock_;  // a copy: resuming cannot move it, so it stays in registers
  // Index loop: routines started while resuming are appended and have
  // already run to their first wait.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    // Most routines wait frame by frame: they have nothing to clear or test
    // but the frame, and stay in their place so the order holds. A routine
    // waiting on a frame is suspended (so neither running nor finished).
    if (e.wait == WaitKind::Frame) {
      if (now.frame > e.wake_frame && !e.stopped) run(e);
      continue;
    }
    if (e.finished || e.stopped || e.running) continue;
    // Whatever a routine waits on, it resumes on a later frame at the earliest.
    if (e.wait != WaitKind::None && now.frame <= e.wake_frame) continue;
    constexpr double kEps = 1e-9;  // simulated time is a sum of frame lengths
    bool wake = false;
    switch (e.wait) {
      case WaitKind::Frame: wake = true; break;
      case WaitKind::Scaled: wake = now.scaled + kEps >= e.wake_time; break;
      case WaitKind::Real: wake = now.real + kEps >= e.wake_time; break;
      case WaitKind::Until: wake = e.predicate && e.predicate(); break;
      case WaitKind::Async: wake = e.async_ready && *e.async_ready; break;
      case WaitKind::None: wake = true; break;
      case WaitKind::Physics: break;
    }
    if (wake) resume(e);
  }
  sweep();
}

void RoutineScheduler::tick_physics() {
  if (!physics_waiters_) return;
  physics_waiters_ = false;  // set again below, or by a wait armed while resuming
  const detail::RoutineClock now = clock_;  // a copy: resuming cannot move it, so it stays in registers
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.finished || e.stopped || e.running || e.wait != WaitKind::Physics) continue;
    if (now.step > e.wake_step) resume(e);
    else physics_waiters_ = true;
  }
}

void RoutineScheduler::sweep() {
  if (!dirty_) return;
  dirty_ = false;
  auto keep = std::remove_if(entries_.begin(), entries_.end(), [](const std::shared_ptr<RoutineEntry>& e) {
    if (e->running || !(e->finished || e->stopped)) return false;
    e->finished = true;
    unlink(*e);
    if (e->root) e->root.destroy();
    e->root = {};
    return true;
  });
  entries_.erase(keep, entries_.end());
}

}  // namespace lantern
