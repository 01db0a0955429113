#pragma once
// What the registry knows of every type, for designers and their tools:
// base, designer fields with their kind and default, designer calls with the
// kind of their argument, and the source file that registers the type.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/reflect.h"

namespace lantern {

// "a flag", "a whole number", "a choice of Angry, Calm", "a list of a point [x, y]" ...
std::string field_kind_text(const FieldInfo& f);
// "component", "data asset", "record", ...
const char* type_kind_text(TypeInfo::Kind k);

// The default value of every own and inherited field of `type`, as content
// would write it; null where the type cannot be made (abstract types).
nlohmann::ordered_json field_defaults(const TypeInfo& type);

// One type as an object: name, kind, base, source, fields, operations.
nlohmann::ordered_json type_entry(const TypeInfo& type);
// Every registered type, by name.
nlohmann::ordered_json type_index();
// The same for people to read; one type, its fields and operations.
std::string type_text(const TypeInfo& type);

}  // namespace lantern
