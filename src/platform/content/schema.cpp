/*
 * Writes a JSON Schema for content files out of the type registry, so the fields and calls it
 * accepts follow the registered types. A Generator fills one object of named definitions that
 * refer to each other by name, which lets them be written before their targets and refer to
 * themselves. Field and argument kinds become small schemas; components, assets and event calls
 * are then picked by if/then rules on a type or component name. Records come last, because walking
 * the fields is what finds out which are needed. content_schema joins the parts under a root that
 * tells file kinds apart by their keys.
 */
#include "platform/content/schema.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/reflect.h"

namespace lantern {

using json = nlohmann::ordered_json;

namespace {

// Built on first use, so it is ready even if a caller adds a schema during static initialization.
std::vector<std::pair<std::string, std::string>>& extra_asset_schemas() {
  static std::vector<std::pair<std::string, std::string>> schemas;
  return schemas;
}

json def_ref(const std::string& def) { return json{{"$ref", "#/$defs/" + def}}; }
// json::array is spelled out here and below because nlohmann turns a braced list made only of
// pairs that start with a string into an object.
json nullable(json schema) { return json{{"anyOf", json::array({json{{"type", "null"}}, std::move(schema)})}}; }
json names_of(const std::vector<const TypeInfo*>& types) {
  json names = json::array();
  for (const TypeInfo* t : types) names.push_back(t->name);
  return names;
}

// Types of a kind (that are a `base`): every one, or only those content can
// make (components a scene can add, assets a file can hold). References and
// calls may name a base type: they find any component that is one.
std::vector<const TypeInfo*> types_of(TypeInfo::Kind kind, bool only_makeable, const TypeInfo* base = nullptr) {
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* t : registry::all())
    if (t->kind == kind && (t->create || !only_makeable) && (!base || t->is_a(*base))) out.push_back(t);
  return out;
}
std::vector<const TypeInfo*> makeable(TypeInfo::Kind kind) { return types_of(kind, true); }

// One use makes one schema: the methods add to `defs` and return fragments that refer into it.
struct Generator {
  json defs = json::object();
  // Names of the record types met by field(); records() turns them into definitions.
  std::set<std::string> records_wanted;

  // Accepts null, or an object with a "ref", a "template" or both. "component" is optional and
  // limited to types that are `expected` or derive from it; a null `expected` admits every
  // component type.
  json component_ref(const TypeInfo* expected) {
    json form = {{"type", "object"},
                 {"properties", {{"ref", {{"type", "string"}}}, {"template", def_ref("contentFile")}}},
                 {"anyOf", json::array({json{{"required", json::array({"ref"})}}, json{{"required", json::array({"template"})}}})}};
    form["properties"]["component"] = {{"enum", names_of(types_of(TypeInfo::Kind::Component, false, expected))}};
    return nullable(std::move(form));
  }

  // Gives the schema of one field's value. Besides returning a fragment, it notes the record types
  // it meets, so records() must run after the last call.
  json field(const FieldInfo& f) {
    switch (f.kind) {
      case FieldKind::Bool: return {{"type", "boolean"}};
      case FieldKind::Int: return def_ref("int32");
      case FieldKind::Float:
      case FieldKind::Double: return {{"type", "number"}};
      case FieldKind::Text: return {{"type", "string"}};
      case FieldKind::Vec2: return def_ref("point2");
      case FieldKind::Vec3: return def_ref("point3");
      case FieldKind::Color: return def_ref("colour");
      // An enum value may be written by name or as a number, and the number is held only to the
      // 32-bit range.
      case FieldKind::Enum: return {{"anyOf", json::array({json{{"enum", f.enum_names}}, def_ref("int32")})}};
      case FieldKind::ObjectRef: return def_ref("objectRef");
      case FieldKind::ComponentRef: return component_ref(f.ref_type());
      case FieldKind::AssetRef: {
        // Draft 2020-12 allows other keywords beside "$ref", so the description can sit in the
        // same object.
        json s = def_ref("assetRef");
        if (const TypeInfo* t = f.ref_type()) s["description"] = "a data asset " + t->name;
        return s;
      }
      case FieldKind::Event: return def_ref("event");
      case FieldKind::Struct:
        // Only the name is noted here. Expanding the record in place would not end for a record
        // that holds a list of its own type.
        records_wanted.insert(f.ref_type()->name);
        return def_ref("record." + f.ref_type()->name);
      // The element goes through field() again, so lists of lists and lists of records work; the
      // list itself may be null.
      case FieldKind::List: return nullable({{"type", "array"}, {"items", field(*f.element)}});
    }
    // An empty schema accepts any value, so a kind without a case above is not restricted.
    return json::object();
  }

  json fields_of(const TypeInfo& t) {
    json props = json::object();
    for (const FieldInfo* f : t.all_fields()) props[f->name] = field(*f);
    return props;
  }

  // The schema for the "arg" of a call to this operation. An operation without a parameter accepts
  // only null there.
  json argument(const OperationInfo& op) {
    switch (op.param) {
      case Argument::Kind::None: return {{"type", "null"}};
      case Argument::Kind::Bool: return {{"type", "boolean"}};
      case Argument::Kind::Int: return def_ref("int32");
      case Argument::Kind::Float: return {{"type", "number"}};
      case Argument::Kind::Text: return {{"type", "string"}};
      case Argument::Kind::Object: {
        const TypeInfo* want = op.param_type();
        // Only a parameter of a component type narrows the names; any other object parameter takes
        // a plain object reference.
        return want && want->kind == TypeInfo::Kind::Component ? component_ref(want) : def_ref("objectRef");
      }
      case Argument::Kind::Asset: return def_ref("assetRef");
    }
    return json::object();
  }

  // The calls a type answers: each names one of its operations (own or
  // inherited) and gives that operation's argument, unless the event's own
  // value is passed ("dynamic").
  json operations(const TypeInfo& t) {
    // One branch for each operation name, and a call has to fit at least one of them.
    json branches = json::array();
    std::set<std::string> seen;
    for (const TypeInfo* at = &t; at; at = at->base)
      for (const auto& op : at->ops) {
        // The walk goes from the type up to its bases, so when a name occurs twice the most
        // derived operation decides the argument.
        if (!seen.insert(op.name).second) continue;
        json dynamic = {{"required", json::array({"dynamic"})}, {"properties", {{"dynamic", {{"const", true}}}}}};
        // "arg" is checked but not required. For a Bool operation, an arg of true or no arg
        // passes, while "yes" passes only if "dynamic" is true.
        json fixed = {{"properties", {{"arg", argument(op)}}}};
        branches.push_back({{"properties", {{"call", {{"const", op.name}}}}},
                            {"anyOf", json::array({std::move(dynamic), std::move(fixed)})}});
      }
    // The schema `false` rejects everything, so a type without operations accepts no call.
    // events() tests for this boolean.
    if (branches.empty()) return false;
    return {{"anyOf", std::move(branches)}};
  }

  // if (the member `key` is `value`) then `schema`
  static json when(const std::string& key, const std::string& value, json schema) {
    // "required" is needed in the condition because "properties" also holds when the key is
    // absent; without it the `then` part would bind objects lacking the key.
    return {{"if", {{"required", json::array({key})}, {"properties", {{key, {{"const", value}}}}}}}, {"then", std::move(schema)}};
  }

  // The shared value shapes that the other definitions refer to.
  void basics() {
    defs["int32"] = {{"type", "integer"}, {"minimum", -2147483648LL}, {"maximum", 2147483647LL}};
    json numbers = {{"type", "array"}, {"items", {{"type", "number"}}}};
    defs["point2"] = numbers;
    defs["point2"]["minItems"] = 2;
    defs["point2"]["maxItems"] = 2;
    // Two numbers are allowed because the scene builder fills in a missing z.
    defs["point3"] = numbers;
    defs["point3"]["minItems"] = 2;
    defs["point3"]["maxItems"] = 3;
    json colour_list = numbers;
    colour_list["minItems"] = 3;
    colour_list["maxItems"] = 4;
    // A colour is text with 6 or 8 hex digits, or a list of 3 or 4 numbers: "#ff8800" fits and
    // "#f80" does not.
    defs["colour"] = {{"anyOf", json::array({json{{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}},
                                             colour_list})}};
    // A relative path that stays inside the content folder: no leading '/',
    // no '\', no ".." part.
    defs["contentFile"] = {{"type", "string"},
                           {"minLength", 1},
                           {"pattern", R"(^(?!/)(?!.*\\)(?!(.*/)?\.\.(/|$)))"}};
    defs["objectRef"] = nullable({{"type", "object"},
                                  {"properties", {{"ref", {{"type", "string"}}}, {"template", def_ref("contentFile")}}},
                                  {"anyOf", json::array({json{{"required", json::array({"ref"})}}, json{{"required", json::array({"template"})}}})}});
    defs["assetRef"] = nullable(
        {{"type", "object"}, {"required", json::array({"asset"})}, {"properties", {{"asset", def_ref("contentFile")}}}});
  }

  // Describes an event as a list of calls, or null. Each call needs a "target" or an "asset", and
  // the rules then hold its "call" and "arg" to the operations of the type addressed.
  void events() {
    const auto components = types_of(TypeInfo::Kind::Component, false);
    json component_names = names_of(components);
    // "GameObject" is no component type, but a call may name it to address the object itself.
    component_names.push_back("GameObject");
    json call = {{"type", "object"},
                 {"required", json::array({"call"})},
                 {"properties",
                  {{"target", {{"type", "string"}}},
                   {"asset", def_ref("contentFile")},
                   {"component", {{"enum", component_names}}},
                   {"call", {{"type", "string"}}},
                   {"arg", json::object()},
                   {"dynamic", {{"type", "boolean"}}}}},
                 {"additionalProperties", false},
                 {"anyOf", json::array({json{{"required", json::array({"target"})}}, json{{"required", json::array({"asset"})}}})}};
    // An asset target's type is known only once it is read: its call must
    // fit some asset type that has operations.
    json asset_calls = json::array();
    for (const TypeInfo* t : makeable(TypeInfo::Kind::Asset)) {
      json ops = operations(*t);
      // Left out because a branch that is `false` could never match.
      if (ops.is_boolean()) continue;
      defs["calls." + t->name] = std::move(ops);
      asset_calls.push_back(def_ref("calls." + t->name));
    }
    json rules = json::array();
    rules.push_back({{"if", {{"required", json::array({"asset"})}}},
                     {"then", asset_calls.empty() ? json(false) : json{{"anyOf", asset_calls}}}});
    // A target without an asset: the object itself, or one of its components.
    json on_target = json::array();
    defs["calls.GameObject"] = operations(GameObject::static_type());
    // Without "component" the call goes to the object itself, under the same definition as when
    // "GameObject" is named.
    on_target.push_back({{"if", {{"not", {{"required", json::array({"component"})}}}}}, {"then", def_ref("calls.GameObject")}});
    on_target.push_back(when("component", "GameObject", def_ref("calls.GameObject")));
    for (const TypeInfo* t : components) {
      // A component without operations stays a valid name, but its definition is `false`, so any
      // call on it is refused.
      defs["calls." + t->name] = operations(*t);
      on_target.push_back(when("component", t->name, def_ref("calls." + t->name)));
    }
    // Applies only without "asset"; a call that gives both keys is held to the asset operations.
    rules.push_back({{"if", {{"not", {{"required", json::array({"asset"})}}}}}, {"then", {{"allOf", on_target}}}});
    call["allOf"] = std::move(rules);
    defs["call"] = std::move(call);
    defs["event"] = nullable({{"type", "array"}, {"items", def_ref("call")}});
  }

  // Defines each component type that can be created, then the component, transform and object
  // shapes that scenes and templates share.
  void objects() {
    const auto components = makeable(TypeInfo::Kind::Component);
    json dispatch = json::array();
    for (const TypeInfo* t : components) {
      json props = {{"type", {{"const", t->name}}}, {"enabled", {{"type", "boolean"}}}};
      props.update(fields_of(*t));
      // With no additional properties allowed, a misspelt field name fails instead of passing
      // unnoticed.
      defs["component." + t->name] = {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
      if (!t->source_file.empty()) defs["component." + t->name]["description"] = t->name + " (" + t->source_file + ")";
      dispatch.push_back(when("type", t->name, def_ref("component." + t->name)));
    }
    // The enum is what refuses an unknown type: none of the if/then rules would match it, and all
    // of them would then hold.
    defs["component"] = {{"type", "object"},
                         {"required", json::array({"type"})},
                         {"properties", {{"type", {{"enum", names_of(components)}}}}},
                         {"allOf", std::move(dispatch)}};
    defs["transform"] = {{"type", "object"},
                         {"properties",
                          {{"position", def_ref("point3")},
                           {"rotation", {{"anyOf", json::array({json{{"type", "number"}}, def_ref("point3")})}}},
                           {"scale", def_ref("point3")}}},
                         {"additionalProperties", false}};
    // "children" refers back to this same definition, so objects nest to any depth. The keys are
    // those the scene builder handles.
    defs["object"] = {{"type", "object"},
                      {"properties",
                       {{"id", {{"type", "string"}}},
                        {"name", {{"type", "string"}}},
                        {"tag", {{"type", "string"}}},
                        {"active", {{"type", "boolean"}}},
                        {"transform", def_ref("transform")},
                        {"components", {{"type", "array"}, {"items", def_ref("component")}}},
                        {"children", {{"type", "array"}, {"items", def_ref("object")}}}}},
                      {"additionalProperties", false}};
  }

  void assets() {
    const auto types = makeable(TypeInfo::Kind::Asset);
    json dispatch = json::array();
    json names = names_of(types);
    for (const auto& [name, text] : extra_asset_schemas()) {
      // The text is parsed only now, so malformed JSON given to add_asset_schema throws from here.
      // A later entry of the same name replaces the definition.
      defs["asset." + name] = json::parse(text);
      dispatch.push_back(when("type", name, def_ref("asset." + name)));
      names.push_back(name);
    }
    for (const TypeInfo* t : types) {
      // Asset files are whole files, so they may carry "$schema", which components may not.
      json props = {{"$schema", {{"type", "string"}}}, {"type", {{"const", t->name}}}};
      props.update(fields_of(*t));
      defs["asset." + t->name] = {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
      dispatch.push_back(when("type", t->name, def_ref("asset." + t->name)));
    }
    defs["asset"] = {{"type", "object"},
                     {"required", json::array({"type"})},
                     {"properties", {{"type", {{"enum", std::move(names)}}}}},
                     {"allOf", std::move(dispatch)}};
  }

  // Works until no wanted record is left, since writing one may add more. If A holds a list of B,
  // the first round writes A and notes B, the second writes B and the third finds nothing.
  void records() {
    std::set<std::string> done;
    while (true) {
      // Empty means that nothing is left to write.
      std::string next;
      for (const auto& n : records_wanted)
        if (!done.count(n)) next = n;
      if (next.empty()) break;
      // Marked before its fields are walked, so a record that mentions itself is written once.
      done.insert(next);
      const TypeInfo* t = registry::find(next);
      defs["record." + next] = {{"type", "object"}, {"properties", fields_of(*t)}, {"additionalProperties", false}};
    }
  }

  // The index range matches what read_scene_header accepts, -1 to 2147483647. Scenes refuse
  // unknown keys, while templates and catalogues let them pass.
  void files() {
    defs["scene"] = {{"type", "object"},
                     {"properties",
                      {{"$schema", {{"type", "string"}}},
                       {"name", {{"type", "string"}}},
                       {"index", {{"type", "integer"}, {"minimum", -1}, {"maximum", 2147483647LL}}},
                       {"objects", {{"type", "array"}, {"items", def_ref("object")}}}}},
                     {"additionalProperties", false}};
    defs["template"] = {{"type", "object"},
                        {"required", json::array({"object"})},
                        {"properties", {{"$schema", {{"type", "string"}}}, {"object", def_ref("object")}}}};
    defs["catalog"] = {{"type", "object"},
                       {"properties",
                        {{"$schema", {{"type", "string"}}},
                         {"name", {{"type", "string"}}},
                         {"version", {{"type", "integer"}}},
                         {"firstScene", {{"type", "string"}}},
                         {"entries", {{"type", "object"}, {"additionalProperties", def_ref("contentFile")}}}}}};
  }
};

}  // namespace

// Builds the whole schema afresh on each call. records() has to follow objects() and assets(),
// which fill its list; the other steps refer to each other only by name.
json content_schema() {
  Generator g;
  g.basics();
  g.events();
  g.objects();
  g.assets();
  g.files();
  g.records();
  // One of these keys is enough to make a file a catalogue; a file with none of them is held to be
  // a scene.
  json catalogue_keys = json::array({json{{"required", json::array({"entries"})}}, json{{"required", json::array({"firstScene"})}},
                                     json{{"required", json::array({"version"})}}});
  json catalog_or_scene = {{"if", {{"anyOf", std::move(catalogue_keys)}}},
                           {"then", def_ref("catalog")},
                           {"else", def_ref("scene")}};
  // Tested before the catalogue keys, so a file with both "object" and "entries" is checked as a
  // template.
  json template_or_rest = {{"if", {{"required", json::array({"object"})}}},
                           {"then", def_ref("template")},
                           {"else", std::move(catalog_or_scene)}};
  json root = json::object();
  root["$schema"] = "https://json-schema.org/draft/2020-12/schema";
  root["title"] = "Lantern content file";
  root["description"] =
      "Scenes, templates, data assets and the catalogue of a content tree, from the type registry "
      "(lantern schema). Each kind alone: #/$defs/scene, #/$defs/template, #/$defs/asset, #/$defs/catalog.";
  root["type"] = "object";
  // "type" is tested first of all. A file with only "name" and "objects" fails this test and the
  // next two, and so ends as a scene.
  root["if"] = {{"required", json::array({"type"})}};
  root["then"] = def_ref("asset");
  root["else"] = std::move(template_or_rest);
  // Moved last, once every step has added its definitions; g is not used afterwards.
  root["$defs"] = std::move(g.defs);
  return root;
}

// Takes effect for content_schema calls made after it. The text is stored as given and neither
// parsed nor compared with earlier names.
void add_asset_schema(std::string type, std::string schema_json) {
  extra_asset_schemas().emplace_back(std::move(type), std::move(schema_json));
}

}  // namespace lantern
