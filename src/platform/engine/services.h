#pragma once
// The world's typed service registry. A subsystem provides the contract it
// implements (usually from awake or on_enable) and keeps the returned token;
// the service is withdrawn when the token goes. Callers ask with get<T>() and
// always receive something: the newest provider, or the contract's null
// object, whose calls do nothing. So "until the subsystem exists the call
// has no effect" holds without a single null check.
//
// A contract's null object is T itself when T can be made (its virtuals have
// do-nothing bodies); an abstract contract names one with `using Null = ...;`.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace lantern {

class ServiceRegistry;

namespace detail {
// One distinct address per contract type, identical in every translation unit.
template <class T>
inline constexpr char service_key = 0;

template <class T, class = void>
struct NullOfImpl {
  using type = T;
};
template <class T>
struct NullOfImpl<T, std::void_t<typename T::Null>> {
  using type = typename T::Null;
};
}  // namespace detail

// Withdraws its service when destroyed or reset; movable, not copyable.
class ServiceToken {
 public:
  ServiceToken() = default;
  ServiceToken(ServiceToken&& o) noexcept : state_(std::move(o.state_)), id_(std::exchange(o.id_, 0)) {}
  ServiceToken& operator=(ServiceToken&& o) noexcept;
  ServiceToken(const ServiceToken&) = delete;
  ServiceToken& operator=(const ServiceToken&) = delete;
  ~ServiceToken() { reset(); }
  void reset();
  explicit operator bool() const { return id_ != 0 && !state_.expired(); }

 private:
  friend class ServiceRegistry;
  struct State;
  ServiceToken(std::weak_ptr<State> s, int id) : state_(std::move(s)), id_(id) {}
  std::weak_ptr<State> state_;
  int id_ = 0;
};

// A token kept as a component's member. A copy of the component (an object
// copy) starts without a service and provides its own when it wakes, so the
// component stays copyable.
class MemberToken : public ServiceToken {
 public:
  MemberToken() = default;
  MemberToken(const MemberToken&) : ServiceToken() {}
  MemberToken(MemberToken&&) noexcept = default;
  MemberToken& operator=(const MemberToken&) = delete;
  MemberToken& operator=(MemberToken&&) noexcept = default;
  MemberToken& operator=(ServiceToken&& t) noexcept {
    ServiceToken::operator=(std::move(t));
    return *this;
  }
};

class ServiceRegistry {
 public:
  ServiceRegistry();
  ~ServiceRegistry();
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  // `impl` must outlive the token (a component providing itself keeps the
  // token as a member). Among several providers of one contract the newest
  // answers; withdrawing it brings the previous one back.
  template <class T>
  [[nodiscard]] ServiceToken provide(T* impl) {
    return add(&detail::service_key<T>, static_cast<void*>(impl));
  }

  template <class T>
  T& get() const {
    if (void* p = find(&detail::service_key<T>)) return *static_cast<T*>(p);
    return null_of<T>();
  }

  // Whether a real provider is there (for the rare caller that must tell).
  template <class T>
  bool has() const {
    return find(&detail::service_key<T>) != nullptr;
  }

 private:
  ServiceToken add(const void* key, void* impl);
  void* find(const void* key) const;

  template <class T>
  T& null_of() const {
    using N = typename detail::NullOfImpl<T>::type;
    static_assert(std::is_base_of_v<T, N> && !std::is_abstract_v<N>,
                  "an abstract contract names its null object: using Null = ...;");
    // Stateless by design, so one per process serves every world.
    static N null;
    return null;
  }

  std::shared_ptr<ServiceToken::State> state_;
};

}  // namespace lantern
