#pragma once
// Base of everything the engine and content name: objects, components, assets.
// Owners keep objects alive; everyone else holds a Handle that reads as empty
// once its target is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace lantern {

struct TypeInfo;

namespace detail {
// Shared by an object and the handles to it; outlives the object while any
// handle remains. Single-threaded on purpose: everything runs on the main
// thread, so counts need no atomics.
struct Life {
  std::uint32_t refs = 1;
  bool alive = true;
};
inline Life* retain(Life* l) {
  if (l) ++l->refs;
  return l;
}
inline void release(Life* l) {
  if (l && --l->refs == 0) delete l;
}
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&);  // a copy is a new object with its own life
  Object& operator=(const Object&);

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  virtual const TypeInfo& type() const;
  static const TypeInfo& static_type();

  bool alive() const { return life_->alive; }
  detail::Life* life() const { return life_; }

 protected:
  void mark_dead() { life_->alive = false; }

 private:
  std::string name_;
  detail::Life* life_;
};

// Weak reference to an Object (or subclass). Reads as null once the target is
// destroyed, so "missing or destroyed" is one test.
class HandleBase {
 public:
  HandleBase() = default;
  explicit HandleBase(Object* o) : life_(o ? detail::retain(o->life()) : nullptr), ptr_(o) {}
  HandleBase(const HandleBase& o) : life_(detail::retain(o.life_)), ptr_(o.ptr_) {}
  HandleBase(HandleBase&& o) noexcept : life_(std::exchange(o.life_, nullptr)), ptr_(std::exchange(o.ptr_, nullptr)) {}
  HandleBase& operator=(const HandleBase& o) {
    if (this != &o) {
      detail::Life* l = detail::retain(o.life_);
      detail::release(life_);
      life_ = l;
      ptr_ = o.ptr_;
    }
    return *this;
  }
  HandleBase& operator=(HandleBase&& o) noexcept {
    if (this != &o) {
      detail::release(life_);
      life_ = std::exchange(o.life_, nullptr);
      ptr_ = std::exchange(o.ptr_, nullptr);
    }
    return *this;
  }
  ~HandleBase() { detail::release(life_); }
  Object* get_object() const { return life_ && life_->alive ? ptr_ : nullptr; }
  void reset_object(Object* o) { *this = HandleBase(o); }
  explicit operator bool() const { return get_object() != nullptr; }

 private:
  detail::Life* life_ = nullptr;
  Object* ptr_ = nullptr;
};

template <class T>
class Handle : public HandleBase {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* o) : HandleBase(o) {}
  T* get() const { return static_cast<T*>(get_object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset(T* o = nullptr) { reset_object(o); }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
};

}  // namespace lantern
