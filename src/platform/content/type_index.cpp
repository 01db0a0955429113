/*
 * Turns what the registry knows of a type into JSON and into readable text. type_entry gathers one
 * type's fields, defaults and operations; type_index collects such entries for the registry, and
 * type_text formats the same entry, so both outputs agree. Defaults are read from a freshly made
 * instance: each field's address is worked out and its value converted by kind, with records and
 * lists handled by recursion.
 */
#include "platform/content/type_index.h"

#include <nlohmann/json.hpp>

#include "platform/engine/asset.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"

namespace lantern {

using json = nlohmann::ordered_json;

namespace {

std::string type_name_of(const TypeInfo* t) { return t ? t->name : std::string("?"); }

// Reads the memory at addr as the C++ type that belongs to the field's kind, so addr must be the
// storage of that very field. Records and lists call this again for their parts: a list of two
// points gives [[0.0,1.0],[2.0,3.0]].
json value_json(const FieldInfo& f, void* addr) {
  switch (f.kind) {
    case FieldKind::Bool: return *static_cast<bool*>(addr);
    case FieldKind::Int: return *static_cast<int*>(addr);
    case FieldKind::Float: return *static_cast<float*>(addr);
    case FieldKind::Double: return *static_cast<double*>(addr);
    case FieldKind::Text: return *static_cast<std::string*>(addr);
    case FieldKind::Vec2: {
      const Vec2& v = *static_cast<Vec2*>(addr);
      return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
      const Vec3& v = *static_cast<Vec3*>(addr);
      return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Color: {
      const Color& c = *static_cast<Color*>(addr);
      return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Enum: {
      const int v = f.enum_get(addr);
      // The value serves as an index into the names: with Angry, Calm a value of 1 gives "Calm". A
      // value outside them, such as -1 or 5, is written as the bare number.
      if (v >= 0 && static_cast<std::size_t>(v) < f.enum_names.size()) return f.enum_names[static_cast<std::size_t>(v)];
      return v;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      // A default made outside any scene refers to nothing it could name.
      return nullptr;
    }
    case FieldKind::AssetRef: {
      auto a = f.asset_get(addr);
      if (!a) return nullptr;
      // Only the path is written, as in {"asset": "Items/Key.json"}; the asset's own fields are
      // not followed, so assets that refer to each other cannot cause endless recursion.
      return json{{"asset", a->source()}};
    }
    // An empty list whatever the event holds, as addr is not read here.
    case FieldKind::Event: return json::array();
    case FieldKind::Struct: {
      json out = json::object();
      // Sub-fields are located from the record's own address, not from that of the object around
      // it.
      for (const FieldInfo* sub : f.ref_type()->all_fields()) out[sub->name] = value_json(*sub, sub->address(addr));
      return out;
    }
    case FieldKind::List: {
      json out = json::array();
      for (std::size_t i = 0, n = f.list_size(addr); i < n; ++i) out.push_back(value_json(*f.element, f.list_at(addr, i)));
      return out;
    }
  }
  return nullptr;
}

json param_json(const OperationInfo& op) {
  json p = json::object();
  p["name"] = op.name;
  p["argument"] = to_string(op.param);
  // The key is present only when the parameter has a registered type, so readers must test for it,
  // as type_text does.
  if (const TypeInfo* t = op.param_type()) p["argumentType"] = t->name;
  return p;
}

}  // namespace

const char* type_kind_text(TypeInfo::Kind k) {
  switch (k) {
    case TypeInfo::Kind::Object: return "object";
    case TypeInfo::Kind::GameObject: return "scene object";
    case TypeInfo::Kind::Component: return "component";
    case TypeInfo::Kind::Asset: return "data asset";
    case TypeInfo::Kind::Struct: return "record";
  }
  return "?";
}

std::string field_kind_text(const FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Bool: return "a flag";
    case FieldKind::Int: return "a whole number";
    case FieldKind::Float:
    case FieldKind::Double: return "a number";
    case FieldKind::Text: return "a text";
    case FieldKind::Vec2: return "a point [x, y]";
    case FieldKind::Vec3: return "a point [x, y, z]";
    case FieldKind::Color: return "a colour";
    case FieldKind::Enum: {
      std::string names;
      for (const auto& n : f.enum_names) names += (names.empty() ? "" : ", ") + n;
      return "a choice of " + names;
    }
    case FieldKind::ObjectRef: return "a scene object";
    case FieldKind::ComponentRef: return "a component " + type_name_of(f.ref_type());
    case FieldKind::AssetRef: return "a data asset " + type_name_of(f.ref_type());
    case FieldKind::Event: return "an event";
    case FieldKind::Struct: return "a record " + type_name_of(f.ref_type());
    // Recursion names the item type too, so a list needs its element set; nested lists read "a
    // list of a list of a number".
    case FieldKind::List: return "a list of " + field_kind_text(*f.element);
  }
  return "?";
}

json field_defaults(const TypeInfo& type) {
  if (!type.make_default) return nullptr;
  void* fields = nullptr;
  // make_default returns the owner of the new instance and sets fields to the base for field
  // addresses. The owner must live until the loop ends, as the values are read out of that
  // instance.
  std::shared_ptr<void> made = type.make_default(&fields);
  json out = json::object();
  for (const FieldInfo* f : type.all_fields()) out[f->name] = value_json(*f, f->address(fields));
  return out;
}

json type_entry(const TypeInfo& type) {
  json e = json::object();
  e["name"] = type.name;
  e["kind"] = type_kind_text(type.kind);
  // Both branches are wrapped in json because the conditional operator needs one common type.
  e["base"] = type.base ? json(type.base->name) : json(nullptr);
  e["source"] = type.source_file;
  // Computed once for the whole type, since each call makes an instance.
  const json defaults = field_defaults(type);
  json fields = json::array();
  for (const FieldInfo* f : type.all_fields()) {
    json fj = json::object();
    fj["name"] = f->name;
    fj["kind"] = field_kind_text(*f);
    // A type that cannot be made has null here and its fields get no "default" key, which differs
    // from a default of null (an unset reference). The lookup on a const object needs the key to
    // exist; it does, because field_defaults walks the same all_fields().
    if (defaults.is_object()) fj["default"] = defaults[f->name];
    fields.push_back(std::move(fj));
  }
  e["fields"] = std::move(fields);
  json ops = json::array();
  // The type's own operations come first, then those of each base in turn up to the root.
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const auto& op : t->ops) ops.push_back(param_json(op));
  e["operations"] = std::move(ops);
  return e;
}

json type_index() {
  json all = json::array();
  for (const TypeInfo* t : registry::all()) all.push_back(type_entry(*t));
  return all;
}

std::string type_text(const TypeInfo& type) {
  const json e = type_entry(type);
  std::string out = type.name + " (" + type_kind_text(type.kind) + (type.base ? ", base " + type.base->name : "") +
                    ") in " + type.source_file + "\n";
  for (const auto& f : e["fields"]) {
    out += "  field " + f["name"].get<std::string>() + ": " + f["kind"].get<std::string>();
    // dump() gives JSON text, so a text default appears in quotes and an unset reference as null.
    if (f.contains("default")) out += " = " + f["default"].dump();
    out += "\n";
  }
  for (const auto& op : e["operations"]) {
    out += "  call  " + op["name"].get<std::string>() + "(";
    // "none" is the argument text of an operation without a parameter, which is printed with empty
    // brackets.
    if (op["argument"] != "none") {
      out += op["argument"].get<std::string>();
      if (op.contains("argumentType")) out += " " + op["argumentType"].get<std::string>();
    }
    out += ")\n";
  }
  return out;
}

}  // namespace lantern
