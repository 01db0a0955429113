#pragma once
// Fills registered designer fields from JSON. References to scene objects are
// resolved through a table the caller provides, so scene files may refer
// forward; assets and templates come from the content's resources.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/problems.h"
#include "platform/engine/reflect.h"

namespace lantern {

class GameObject;
class Content;

struct FieldContext {
  Content* content = nullptr;                        // for asset and template references
  const std::map<std::string, GameObject*>* objects = nullptr;  // scene object ids
  ContentProblems* problems = nullptr;
  std::string file;
  std::string where;  // object path, extended with field names while parsing
  void problem(const std::string& message) const;
};

enum class JsonKind { Flag, Whole, Number, Text, List, Object };

// Every plain value of a content file is read through this: the member `key`
// of `object` when it is there with the wanted kind, else nullptr. A member of
// another kind is the problem "file:where.key: expected a text, found a
// whole number" and is skipped, never thrown past the loader.
const nlohmann::ordered_json* checked_member(const nlohmann::ordered_json& object, std::string_view key, JsonKind want,
                                             FieldContext& ctx);

// A text that a type's field or operation argument must also satisfy (a
// save name, a pack name): the rule gives why the game would refuse a value,
// empty when it is fine. The loader reports a refused value where it reads it
// (and keeps it: the game refuses it again where it is used), so `lantern
// check` reports what the game would refuse.
using TextRule = std::string (*)(const std::string& value);
void add_text_rule(std::string type_name, std::string member, TextRule rule);

// Sets every field named in `json` (an object) on the instance; "type" and
// the keys in `skip` are not fields. Unknown fields and bad values are
// problems; the other fields are still set. A property gets its value through
// its setter, and only a value that parsed.
void apply_fields(const TypeInfo& type, void* instance, const nlohmann::ordered_json& json, FieldContext& ctx,
                  std::initializer_list<const char*> skip = {"type"});

// One value into one field (exposed for tests and for lists of records).
bool parse_field(const FieldInfo& f, void* addr, const nlohmann::ordered_json& v, FieldContext& ctx);

}  // namespace lantern
