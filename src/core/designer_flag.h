#pragma once
// A flag that designers set as a field and through a "set_<Name>" operation,
// the way property setters are bound by designer events.
#include <string>

#include "platform/engine/reflect.h"

namespace lantern {

template <class T>
void designer_flag(TypeBuilder<T>& t, const char* name, bool T::*member) {
  t.field(name, member);
  t.op(std::string("set_") + name, Argument::Kind::Bool, [member](T& self, const Argument& a) { self.*member = a.b; });
}

}  // namespace lantern
