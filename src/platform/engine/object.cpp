/*
 * Gives each object, copies included, its own Life, which the destructor marks dead before
 * releasing it so that remaining handles read null.
 */
#include "platform/engine/object.h"

#include "platform/engine/reflect.h"

namespace lantern {

Object::Object() : life_(new detail::Life()) {}
Object::~Object() {
  life_->alive = false;
  detail::release(life_);
}
Object::Object(const Object& o) : name_(o.name_), life_(new detail::Life()) {}
Object& Object::operator=(const Object& o) {
  name_ = o.name_;  // identity (life) stays
  return *this;
}

const TypeInfo& Object::type() const { return static_type(); }

LANTERN_REGISTER(Object) {}

}  // namespace lantern
