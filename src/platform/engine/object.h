#pragma once
// Base of everything the engine and content name: objects, components, assets.
// Owners keep objects alive; everyone else holds a Handle that reads as empty
// once its target is destroyed.
#include <memory>
#include <string>

namespace lantern {

struct TypeInfo;

namespace detail {
struct Life {
  bool alive = true;
};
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
  const std::shared_ptr<detail::Life>& life() const { return life_; }

 protected:
  void mark_dead() { life_->alive = false; }

 private:
  std::string name_;
  std::shared_ptr<detail::Life> life_;
};

// Weak reference to an Object (or subclass). Reads as null once the target is
// destroyed, so "missing or destroyed" is one test.
class HandleBase {
 public:
  HandleBase() = default;
  explicit HandleBase(Object* o) : life_(o ? o->life() : nullptr), ptr_(o) {}
  Object* get_object() const { return life_ && life_->alive ? ptr_ : nullptr; }
  void reset_object(Object* o) {
    life_ = o ? o->life() : nullptr;
    ptr_ = o;
  }
  explicit operator bool() const { return get_object() != nullptr; }

 private:
  std::shared_ptr<detail::Life> life_;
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
