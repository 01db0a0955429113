#pragma once
// Timed routines: C++20 coroutines started on a component.
//
//   Routine Blink() {
//     co_await seconds(0.35f);     // scaled game time
//     co_await real_seconds(0.2f); // ignores the time scale
//     co_await next_frame();
//     co_await next_physics_step();
//     co_await until([&] { return ready; });
//     co_await OtherRoutine();     // runs it to its end first
//     int v = co_await some_async; // an Async<int> completed elsewhere
//   }
//   RoutineHandle h = start_routine(Blink());
//
// A coroutine lambda keeps its captures in the lambda object, not in the
// routine: prefer member functions (`this` is copied into the routine) or keep
// the lambda alive while the routine runs.
//
// g++ 12 mishandles temporaries with owning members inside a co_await
// operand: give `until` a lambda that captures plain pointers or references
// (keep the owner in a local of the routine).
//
// A routine ends when it returns, when it is stopped, when its component is
// destroyed or when the component's object is deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace lantern {

class Component;
struct RoutineEntry;

namespace detail {
// The scheduler's view of "now": each world's scheduler keeps its own, the
// world updates it as its frames and physics steps advance, and waits are
// measured from it.
struct RoutineClock {
  double scaled = 0, real = 0;
  std::int64_t frame = 0, step = 0;
};
}  // namespace detail

enum class WaitKind : std::uint8_t { None, Frame, Physics, Scaled, Real, Until, Async };

class Routine {
 public:
  struct promise_type;
  using handle_type = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineEntry* entry = nullptr;      // the top-level run this frame belongs to
    std::coroutine_handle<> parent;     // awaiting routine, if nested
    std::exception_ptr error;

    Routine get_return_object() { return Routine(handle_type::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(handle_type h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  // Awaiting a routine runs it as a nested step of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
    return nest(awaiting, awaiting.promise().entry);
  }
  void await_resume();

  handle_type release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(handle_type h) : h_(h) {}
  std::coroutine_handle<> nest(std::coroutine_handle<> awaiting, RoutineEntry* entry) noexcept;
  handle_type h_;
};

// Shared by the awaitables; the scheduler reads it to decide when to resume.
struct RoutineEntry {
  // What the per-frame check reads comes first, in one cache line.
  WaitKind wait = WaitKind::None;
  bool finished = false;
  bool stopped = false;
  bool running = false;
  std::int64_t wake_frame = 0;     // resume on a later frame than this
  double wake_time = 0;            // Scaled / Real
  std::coroutine_handle<> active;  // innermost suspended frame
  Routine::handle_type root;
  std::int64_t wake_step = 0;      // Physics: resume after a later step than this
  const bool* async_ready = nullptr;
  Component* owner = nullptr;
  // The owner's other routines, so stopping them costs what it owns.
  RoutineEntry* next_of_owner = nullptr;
  RoutineEntry** link_of_owner = nullptr;  // what points here; null once unlinked
  std::uint64_t id = 0;
  std::function<bool()> predicate; // Until
  std::shared_ptr<const void> async_keep;  // keeps the awaited state alive
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineEntry> e) : e_(std::move(e)) {}
  // True while the routine has neither finished nor been stopped.
  bool running() const;
  std::uint64_t id() const;
  std::shared_ptr<RoutineEntry> entry() const { return e_.lock(); }

 private:
  std::weak_ptr<RoutineEntry> e_;
};

namespace detail {
template <WaitKind K>
struct Wait {
  double amount = 0;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    arm(h.promise().entry);
  }
  void await_resume() const noexcept {}
  // The scheduler adds its clock's "now" when the routine has suspended.
  void arm(RoutineEntry* e) const noexcept {
    e->wait = K;
    if constexpr (K == WaitKind::Scaled || K == WaitKind::Real) e->wake_time = amount;
  }
};
}  // namespace detail

inline detail::Wait<WaitKind::Scaled> seconds(double s) { return {s}; }
inline detail::Wait<WaitKind::Real> real_seconds(double s) { return {s}; }
inline detail::Wait<WaitKind::Frame> next_frame() { return {}; }
inline detail::Wait<WaitKind::Physics> next_physics_step() { return {}; }

struct UntilAwaiter {
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    RoutineEntry* e = h.promise().entry;
    e->wait = WaitKind::Until;
    e->predicate = std::move(pred);
  }
  void await_resume() const noexcept {}
};
inline UntilAwaiter until(std::function<bool()> pred) { return {std::move(pred)}; }

// The result of asynchronous work (a load, a server call) that completes on
// the main thread in a later frame. Copies share one state.
template <class T>
class Async {
 public:
  struct State {
    bool ready = false;
    std::optional<T> value;
    std::string error;
  };
  Async() : s_(std::make_shared<State>()) {}
  bool ready() const { return s_->ready; }
  bool failed() const { return s_->ready && !s_->value; }
  const std::string& error() const { return s_->error; }
  const std::optional<T>& value() const { return s_->value; }
  void complete(T v) {
    s_->value = std::move(v);
    s_->ready = true;
  }
  void fail(std::string why) {
    s_->error = std::move(why);
    s_->ready = true;
  }

  bool await_ready() const noexcept { return s_->ready; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    RoutineEntry* e = h.promise().entry;
    e->wait = WaitKind::Async;
    e->async_ready = &s_->ready;
    e->async_keep = s_;
  }
  // The value, or nullopt when the work failed.
  std::optional<T> await_resume() const { return s_->value; }

 private:
  std::shared_ptr<State> s_;
};

}  // namespace lantern
