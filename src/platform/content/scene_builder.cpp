/*
 * Creates game objects and components from parsed JSON in two passes. The first walks the object
 * tree depth first, creates objects and components, records ids and queues each component's JSON;
 * the second fills the queued fields while the context points at the ids just gathered. Both run
 * between the world's begin and end of construction. Problems go through the shared FieldContext,
 * whose place string is rewritten during the walk and put back at the end. The nlohmann entry
 * points reparse their input and then take the same path.
 */
#include "platform/content/scene_builder.h"

#include <nlohmann/json.hpp>

#include "platform/content/json_doc.h"
#include "platform/engine/world.h"

namespace lantern {

using json = nlohmann::ordered_json;
using simdjson::dom::element_type;

namespace {

// A component whose fields are set once every object exists; `where` is its
// place in the file, kept in the builder's one string of places.
struct PendingFields {
  Component* component;
  // A view into the parsed document, which must outlive the build.
  JsonValue fields;
  // Offsets rather than a view, because the shared string may move as it grows. For the places
  // "Door/A" and "Door/B" the pairs are 0, 6 and 6, 6.
  std::size_t where_at, where_size;
};

// Unchecked: the caller must already know that v is a string. The view points into the document.
std::string_view text(JsonValue v) { return v.get_string().value_unsafe(); }

bool is_number(JsonValue v) {
  const auto t = v.type();
  return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

// Call only after is_number, since whatever is not one of the two integer types is read as a
// double unchecked.
float number(JsonValue v) {
  switch (v.type()) {
    case element_type::INT64: return static_cast<float>(v.get_int64().value_unsafe());
    case element_type::UINT64: return static_cast<float>(v.get_uint64().value_unsafe());
    default: return static_cast<float>(v.get_double().value_unsafe());
  }
}

// A missing key and a value of another type look the same here; the callers report the wrong type
// themselves.
std::optional<std::string_view> text_member(simdjson::dom::object o, std::string_view key) {
  auto v = o.at_key(key);
  if (v.error() != simdjson::SUCCESS || !v.value_unsafe().is_string()) return std::nullopt;
  return text(v.value_unsafe());
}

// Places in the file ("Door.transform.scale") are written only when there is
// a problem to report there.
struct Builder {
  World& w;
  FieldContext& ctx;
  BuildResult result;
  std::vector<PendingFields> pending;
  std::string wheres;
  std::string path;  // of the object being built; grows and shrinks in place

  void problem_at(std::string_view key, const std::string& message) {
    ctx.where.assign(path).append(".").append(key);
    ctx.problem(message);
  }

  // Writes `out` only on success, so a bad value leaves the object's transform as it was. [2, 3]
  // gives (2, 3, 0) as a position but (2, 3, 1) as a scale, and a rotation of 90 gives (0, 0, 90).
  bool read_vec3(JsonValue v, Vec3& out, const char* what) {
    const std::string_view name = what;
    auto problem = [&](const std::string& message) {
      ctx.where.assign(path).append(".transform.").append(name);
      ctx.problem(message);
    };
    if (name == "rotation" && is_number(v)) {  // a plain angle turns about z
      out = {0, 0, number(v)};
      return true;
    }
    const std::size_t n = v.is_array() ? as_array(v).size() : 0;
    // The length check also keeps c[i++] below inside its three slots.
    if (!v.is_array() || n < 2 || n > 3) {
      problem("expected " + std::string(name) + " [x, y] or [x, y, z]");
      return false;
    }
    float c[3] = {0, 0, name == "scale" ? 1.0f : 0.0f};
    std::size_t i = 0;
    for (JsonValue x : as_array(v)) {
      if (!is_number(x)) {
        problem("expected numbers in " + std::string(name));
        return false;
      }
      c[i++] = number(x);
    }
    out = {c[0], c[1], c[2]};
    return true;
  }

  // Creates one object, then handles its keys in file order, recursing into children. A wrong key
  // or value is reported and passed over while the object stays; an entry that is not a JSON
  // object creates nothing.
  void object(Scene* scene, GameObject* parent, JsonValue j) {
    if (!j.is_object()) {
      ctx.where = path;
      ctx.problem("an object must be a JSON object");
      return;
    }
    const auto obj = as_object(j);
    // Looked up before the walk, because creating the object and extending the path need a name
    // wherever its key stands. An object with the id "door1" and no name is called door1.
    const auto named = text_member(obj, "name");
    const auto id_text = named ? named : text_member(obj, "id");
    const std::string_view name = id_text ? *id_text : std::string_view("GameObject");
    // The old length is enough to undo this level: "Hall" grows to "Hall/Door" and is cut back to
    // 4 characters on the way out.
    const std::size_t parent_end = path.size();
    if (parent_end) path += '/';
    path += name;
    GameObject* o = parent ? w.create_object(std::string(name), parent) : w.create_object(std::string(name), scene);
    if (!parent) result.roots.push_back(o);
    for (auto [key, v] : obj) {
      if (key == "name") {
        if (!v.is_string()) problem_at(key, "a name must be a text");
      } else if (key == "id") {
        if (!v.is_string()) {
          problem_at(key, "an id must be a text");
        } else if (!result.ids.emplace(std::string(text(v)), o).second) {
          // emplace keeps the first object under the id; this one still exists but cannot be found
          // by it.
          problem_at(key, "duplicate id '" + std::string(text(v)) + "'");
        }
      } else if (key == "tag") {
        if (v.is_string()) o->set_tag(std::string(text(v)));
        else problem_at(key, "a tag must be a text");
      } else if (key == "active") {
        if (v.is_bool()) o->set_active(v.get_bool().value_unsafe());
        else problem_at(key, "active must be true or false");
      } else if (key == "transform") {
        if (!v.is_object()) {
          problem_at(key, "transform must be an object");
          continue;
        }
        for (auto [tk, tv] : as_object(v)) {
          Vec3 val;
          if (tk == "position") {
            if (read_vec3(tv, val, "position")) o->set_local_position(val);
          } else if (tk == "rotation") {
            if (read_vec3(tv, val, "rotation")) o->set_local_euler(val);
          } else if (tk == "scale") {
            if (read_vec3(tv, val, "scale")) o->set_local_scale(val);
          } else {
            ctx.where.assign(path).append(".transform.").append(tk);
            ctx.problem("unknown transform key '" + std::string(tk) + "'");
          }
        }
      } else if (key == "components") {
        if (!v.is_array()) {
          problem_at(key, "components must be a list");
          continue;
        }
        std::size_t i = 0;
        for (JsonValue c : as_array(v)) component(o, c, i++);
      } else if (key == "children") {
        if (!v.is_array()) {
          problem_at(key, "children must be a list");
          continue;
        }
        for (JsonValue child : as_array(v)) object(scene, o, child);
      } else {
        problem_at(key, "unknown key '" + std::string(key) + "'");
      }
    }
    path.resize(parent_end);
  }

  // Adds the component now and leaves its fields for the second pass. `index` gives the place when
  // there is no type to name, as in "Door.components[2]".
  void component(GameObject* o, JsonValue c, std::size_t index) {
    const auto type_text = c.is_object() ? text_member(as_object(c), "type") : std::nullopt;
    if (!type_text) {
      ctx.where.assign(path).append(".components[").append(std::to_string(index)).append("]");
      ctx.problem("a component needs \"type\"");
      return;
    }
    const std::string_view type_name = *type_text;
    // The place is written into the one path string, which keeps its room.
    ctx.where.assign(path).append("/").append(type_name);
    // A registered name of another kind, such as an asset type, is refused as well.
    const TypeInfo* type = registry::find(type_name);
    if (!type || type->kind != TypeInfo::Kind::Component) {
      ctx.problem("unknown component type '" + std::string(type_name) + "'");
      return;
    }
    Component* comp = o->add_component(*type);
    if (!comp) {
      ctx.problem("component type '" + std::string(type_name) + "' cannot be created");
      return;
    }
    // Set here and not with the fields, whose pass skips this key; when absent, the component is
    // left as created.
    if (auto enabled = as_object(c).at_key("enabled"); enabled.error() == simdjson::SUCCESS) {
      if (enabled.value_unsafe().is_bool()) comp->set_enabled(enabled.value_unsafe().get_bool().value_unsafe());
      else ctx.problem("enabled must be true or false");
    }
    // where_at is the length before the append that follows, so these two statements must keep
    // their order.
    pending.push_back({comp, c, wheres.size(), ctx.where.size()});
    wheres += ctx.where;
  }
};

// Objects first, then the components' fields, all in one construction batch.
template <class F>
BuildResult build(World& w, FieldContext& ctx, F objects) {
  Builder b{w, ctx, {}, {}, {}, ctx.where};
  const std::string base = ctx.where;
  w.begin_construction();
  objects(b);
  // The caller's map is put back after the fields, as ctx must not keep pointing into b, which
  // ends with this call.
  const auto* saved_ids = ctx.objects;
  ctx.objects = &b.result.ids;
  for (auto& p : b.pending) {
    ctx.where.assign(b.wheres, p.where_at, p.where_size);
    const TypeInfo& type = p.component->type();
    apply_fields(type, type.self(*p.component), p.fields, ctx, {"type", "enabled"});
  }
  ctx.objects = saved_ids;
  ctx.where = base;
  w.end_construction();
  // A member of a local is not moved implicitly, so without the move the id map would be copied.
  return std::move(b.result);
}

}  // namespace

// A header comes back for bad input too: a document that is not an object gives the fallback name
// and -1, with no problem reported.
SceneHeader read_scene_header(JsonValue doc, const std::string& fallback_name, FieldContext& ctx) {
  SceneHeader h{fallback_name, -1};
  if (!doc.is_object()) return h;
  const std::string base = ctx.where;
  auto problem_at = [&](std::string_view key, const std::string& message) {
    ctx.where = base;
    if (!base.empty()) ctx.where += '.';
    ctx.where += key;
    ctx.problem(message);
    ctx.where = base;
  };
  for (auto [k, v] : as_object(doc))
    if (k != "name" && k != "index" && k != "objects" && k != "$schema")
      problem_at(k, "unknown key '" + std::string(k) + "'");
  if (auto name = checked_member(doc, "name", JsonKind::Text, ctx)) h.name = std::string(text(*name));
  if (auto index = checked_member(doc, "index", JsonKind::Whole, ctx)) {
    // The type is asked first because value_unsafe does not check it. 2147483647 fits, while
    // 2147483648 and -2 are reported and leave the index at -1.
    const bool fits = index->type() == element_type::UINT64
                          ? index->get_uint64().value_unsafe() <= INT32_MAX
                          : index->get_int64().value_unsafe() >= -1 && index->get_int64().value_unsafe() <= INT32_MAX;
    if (fits) h.index = index->type() == element_type::UINT64 ? static_cast<int>(index->get_uint64().value_unsafe())
                                                               : static_cast<int>(index->get_int64().value_unsafe());
    else problem_at("index", "a scene index is -1 or above and fits 32 bits");
  }
  return h;
}

SceneHeader read_scene_header(const json& doc, const std::string& fallback_name, FieldContext& ctx) {
  // A failed reparse is silent here and gives the fallback header; build_objects reports its own.
  auto simd = doc.is_object() ? reparse(doc) : nullptr;
  return simd ? read_scene_header(simd->root, fallback_name, ctx) : SceneHeader{fallback_name, -1};
}

// With a parent given, `roots` stays empty, because the new objects hang under that parent.
BuildResult build_objects(World& w, Scene* scene, GameObject* parent, JsonValue objects, FieldContext& ctx) {
  return build(w, ctx, [&](Builder& b) {
    if (!objects.is_array()) {
      ctx.problem("\"objects\" must be a list");
      return;
    }
    for (JsonValue o : as_array(objects)) b.object(scene, parent, o);
  });
}

BuildResult build_object(World& w, GameObject* parent, JsonValue object, FieldContext& ctx) {
  return build(w, ctx, [&](Builder& b) { b.object(nullptr, parent, object); });
}

BuildResult build_objects(World& w, Scene* scene, GameObject* parent, const json& objects, FieldContext& ctx) {
  // simd owns the document that the queued fields point into, so it has to live until the inner
  // build returns.
  if (auto simd = reparse(objects)) return build_objects(w, scene, parent, simd->root, ctx);
  // Only a document too deep to write again gets here.
  ctx.problem("refused: nested too deeply");
  return {};
}

}  // namespace lantern
