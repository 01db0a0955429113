#include "platform/content/scene_builder.h"

#include <nlohmann/json.hpp>

#include "platform/engine/world.h"

namespace lantern {

using json = nlohmann::ordered_json;

namespace {

// A component whose fields are set once every object exists; `where` is its
// place in the file, kept in the builder's one string of places.
struct PendingFields {
  Component* component;
  const json* fields;
  std::size_t where_at, where_size;
};

struct Builder {
  World& w;
  FieldContext& ctx;
  BuildResult result;
  std::vector<PendingFields> pending;
  std::string wheres;

  bool read_vec3(const json& v, Vec3& out, const std::string& what) {
    if (v.is_number() && what == "rotation") {  // a plain angle turns about z
      out = {0, 0, v.get<float>()};
      return true;
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
      ctx.problem("expected " + what + " [x, y] or [x, y, z]");
      return false;
    }
    float c[3] = {0, 0, what == "scale" ? 1.0f : 0.0f};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        ctx.problem("expected numbers in " + what);
        return false;
      }
      c[i] = v[i].get<float>();
    }
    out = {c[0], c[1], c[2]};
    return true;
  }

  void object(Scene* scene, GameObject* parent, const json& j, const std::string& parent_path) {
    if (!j.is_object()) {
      ctx.where = parent_path;
      ctx.problem("an object must be a JSON object");
      return;
    }
    const std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                             : j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>()
                                                                        : std::string("GameObject");
    const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
    ctx.where = path;
    GameObject* o = parent ? w.create_object(name, parent) : w.create_object(name, scene);
    if (!parent) result.roots.push_back(o);
    for (auto& [key, v] : j.items()) {
      ctx.where.assign(path).append(".").append(key);
      if (key == "name") {
        if (!v.is_string()) ctx.problem("a name must be a text");
      } else if (key == "id") {
        if (!v.is_string()) {
          ctx.problem("an id must be a text");
        } else if (!result.ids.emplace(v.get<std::string>(), o).second) {
          ctx.problem("duplicate id '" + v.get<std::string>() + "'");
        }
      } else if (key == "tag") {
        if (v.is_string()) o->set_tag(v.get<std::string>());
        else ctx.problem("a tag must be a text");
      } else if (key == "active") {
        if (v.is_boolean()) o->set_active(v.get<bool>());
        else ctx.problem("active must be true or false");
      } else if (key == "transform") {
        if (!v.is_object()) {
          ctx.problem("transform must be an object");
          continue;
        }
        for (auto& [tk, tv] : v.items()) {
          ctx.where.assign(path).append(".transform.").append(tk);
          Vec3 val;
          if (tk == "position") {
            if (read_vec3(tv, val, "position")) o->set_local_position(val);
          } else if (tk == "rotation") {
            if (read_vec3(tv, val, "rotation")) o->set_local_euler(val);
          } else if (tk == "scale") {
            if (read_vec3(tv, val, "scale")) o->set_local_scale(val);
          } else {
            ctx.problem("unknown transform key '" + tk + "'");
          }
        }
      } else if (key == "components") {
        if (!v.is_array()) {
          ctx.problem("components must be a list");
          continue;
        }
        for (std::size_t i = 0; i < v.size(); ++i) component(o, v[i], path, i);
      } else if (key == "children") {
        if (!v.is_array()) {
          ctx.problem("children must be a list");
          continue;
        }
        for (auto& child : v) object(scene, o, child, path);
      } else {
        ctx.problem("unknown key '" + key + "'");
      }
    }
  }

  void component(GameObject* o, const json& c, const std::string& path, std::size_t index) {
    // The place is written into the one path string, which keeps its room.
    ctx.where.assign(path).append(".components[").append(std::to_string(index)).append("]");
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx.problem("a component needs \"type\"");
      return;
    }
    const std::string& type_name = c["type"].get_ref<const std::string&>();
    ctx.where.assign(path).append("/").append(type_name);
    const TypeInfo* type = registry::find(type_name);
    if (!type || type->kind != TypeInfo::Kind::Component) {
      ctx.problem("unknown component type '" + type_name + "'");
      return;
    }
    Component* comp = o->add_component(*type);
    if (!comp) {
      ctx.problem("component type '" + type_name + "' cannot be created");
      return;
    }
    if (c.contains("enabled")) {
      if (c["enabled"].is_boolean()) comp->set_enabled(c["enabled"].get<bool>());
      else ctx.problem("enabled must be true or false");
    }
    pending.push_back({comp, &c, wheres.size(), ctx.where.size()});
    wheres += ctx.where;
  }
};

}  // namespace

SceneHeader read_scene_header(const json& doc, const std::string& fallback_name, FieldContext& ctx) {
  SceneHeader h{fallback_name, -1};
  const std::string base = ctx.where;
  auto problem_at = [&](const std::string& key, const std::string& message) {
    ctx.where = base.empty() ? key : base + "." + key;
    ctx.problem(message);
    ctx.where = base;
  };
  for (auto& [k, v] : doc.items())
    if (k != "name" && k != "index" && k != "objects" && k != "$schema") problem_at(k, "unknown key '" + k + "'");
  if (const json* name = checked_member(doc, "name", JsonKind::Text, ctx)) h.name = name->get<std::string>();
  if (const json* index = checked_member(doc, "index", JsonKind::Whole, ctx)) {
    if (index->is_number_unsigned() ? index->get<std::uint64_t>() <= INT32_MAX
                                    : index->get<std::int64_t>() >= -1 && index->get<std::int64_t>() <= INT32_MAX)
      h.index = index->get<int>();
    else
      problem_at("index", "a scene index is -1 or above and fits 32 bits");
  }
  return h;
}

BuildResult build_objects(World& w, Scene* scene, GameObject* parent, const json& objects, FieldContext& ctx) {
  Builder b{w, ctx, {}, {}, {}};
  const std::string base = ctx.where;
  w.begin_construction();
  if (!objects.is_array()) {
    ctx.problem("\"objects\" must be a list");
  } else {
    for (auto& o : objects) b.object(scene, parent, o, base);
  }
  const auto* saved_ids = ctx.objects;
  ctx.objects = &b.result.ids;
  for (auto& p : b.pending) {
    ctx.where.assign(b.wheres, p.where_at, p.where_size);
    const TypeInfo& type = p.component->type();
    apply_fields(type, type.self(*p.component), *p.fields, ctx, {"type", "enabled"});
  }
  ctx.objects = saved_ids;
  ctx.where = base;
  w.end_construction();
  return std::move(b.result);
}

}  // namespace lantern
