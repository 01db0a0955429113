#include "platform/content/fields.h"

#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/engine/asset.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/name_map.h"

namespace lantern {

using json = nlohmann::ordered_json;

void FieldContext::problem(const std::string& message) const {
  if (problems) problems->add(file, where, message);
}

namespace {

// Member -> type name -> its rule. Filled while types register; looked up for
// every text field a scene sets, so the lookup builds no string and few
// members have a rule at all.
NameMap<NameMap<TextRule>>& text_rules() {
  static NameMap<NameMap<TextRule>> rules;
  return rules;
}

// Reports a text the game would refuse, for the type or one of its bases.
void check_text_rule(const TypeInfo& type, std::string_view member, const std::string& value, FieldContext& ctx) {
  const auto& rules = text_rules();
  auto types = rules.find(member);
  if (types == rules.end()) return;
  for (const TypeInfo* t = &type; t; t = t->base) {
    auto it = types->second.find(std::string_view(t->name));
    if (it == types->second.end()) continue;
    if (std::string why = it->second(value); !why.empty()) ctx.problem(why);
    return;
  }
}

const char* kind_name(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a flag";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "a whole number";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "something else";
  }
}

bool is_kind(const json& v, JsonKind k) {
  switch (k) {
    case JsonKind::Flag: return v.is_boolean();
    case JsonKind::Whole: return v.is_number_integer();
    case JsonKind::Number: return v.is_number();
    case JsonKind::Text: return v.is_string();
    case JsonKind::List: return v.is_array();
    case JsonKind::Object: return v.is_object();
  }
  return false;
}

const char* kind_wanted(JsonKind k) {
  switch (k) {
    case JsonKind::Flag: return "a flag (true or false)";
    case JsonKind::Whole: return "a whole number";
    case JsonKind::Number: return "a number";
    case JsonKind::Text: return "a text";
    case JsonKind::List: return "a list";
    case JsonKind::Object: return "an object";
  }
  return "";
}

bool expect(bool ok, const json& v, const char* wanted, FieldContext& ctx) {
  if (!ok) ctx.problem(std::string("expected ") + wanted + ", found " + kind_name(v));
  return ok;
}

bool fits_int32(const json& v, FieldContext& ctx) {
  const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                                           : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
  if (!fits) ctx.problem("number out of range for a 32-bit integer");
  return fits;
}

bool parse_floats(const json& v, float* out, std::size_t min, std::size_t max, FieldContext& ctx, const char* wanted) {
  if (!v.is_array() || v.size() < min || v.size() > max) {
    ctx.problem(std::string("expected ") + wanted + ", found " + kind_name(v));
    return false;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) {
      ctx.problem(std::string("expected ") + wanted + ": element " + std::to_string(i) + " is " + kind_name(v[i]));
      return false;
    }
    out[i] = v[i].get<float>();
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_color(const json& v, Color& c, FieldContext& ctx) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        else ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
    ctx.problem("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    return false;
  }
  float ch[4] = {1, 1, 1, 1};
  if (!parse_floats(v, ch, 3, 4, ctx, "a colour [r, g, b, a]")) return false;
  c = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

// {"ref": id} -> scene object; {"template": path} -> a template's root.
GameObject* parse_object_ref(const json& v, FieldContext& ctx, bool& ok) {
  ok = true;
  if (v.is_null()) return nullptr;
  if (v.is_object() && v.contains("ref") && v["ref"].is_string()) {
    const std::string id = v["ref"].get<std::string>();
    if (ctx.objects) {
      auto it = ctx.objects->find(id);
      if (it != ctx.objects->end()) return it->second;
    }
    ctx.problem("dangling reference '" + id + "'");
    ok = false;
    return nullptr;
  }
  if (v.is_object() && v.contains("template") && v["template"].is_string()) {
    const std::string path = v["template"].get<std::string>();
    std::string why;
    GameObject* t = ctx.content ? ctx.content->template_object(path, &why) : nullptr;
    if (!t) {
      ctx.problem("template '" + path + "': " + (why.empty() ? "no content to load it from" : why));
      ok = false;
    }
    return t;
  }
  ctx.problem(std::string("expected a reference {\"ref\": id} or {\"template\": path}, found ") + kind_name(v));
  ok = false;
  return nullptr;
}

std::shared_ptr<Asset> parse_asset_ref(const json& v, const TypeInfo* expected, FieldContext& ctx, bool& ok) {
  ok = true;
  if (v.is_null()) return nullptr;
  if (!(v.is_object() && v.contains("asset") && v["asset"].is_string())) {
    ctx.problem(std::string("expected an asset reference {\"asset\": path}, found ") + kind_name(v));
    ok = false;
    return nullptr;
  }
  const std::string path = v["asset"].get<std::string>();
  std::string why;
  auto a = ctx.content ? ctx.content->asset(path, &why) : nullptr;
  if (!a) {
    ctx.problem("asset '" + path + "': " + (why.empty() ? "no content to load it from" : why));
    ok = false;
    return nullptr;
  }
  if (expected && !a->type().is_a(*expected)) {
    ctx.problem("asset '" + path + "' is a " + a->type().name + ", not a " + expected->name);
    ok = false;
    return nullptr;
  }
  return a;
}

Component* parse_component_ref(const json& v, const TypeInfo* expected, FieldContext& ctx, bool& ok) {
  ok = true;
  if (v.is_null()) return nullptr;
  GameObject* o = parse_object_ref(v, ctx, ok);
  if (!ok || !o) return nullptr;
  const TypeInfo* want = expected;
  if (v.contains("component")) {
    if (!v["component"].is_string()) {
      ctx.problem("\"component\" must name a component type");
      ok = false;
      return nullptr;
    }
    const std::string n = v["component"].get<std::string>();
    want = registry::find(n);
    if (!want || want->kind != TypeInfo::Kind::Component) {
      ctx.problem("unknown component type '" + n + "'");
      ok = false;
      return nullptr;
    }
    if (expected && !want->is_a(*expected)) {
      ctx.problem("component type '" + n + "' is not a " + expected->name);
      ok = false;
      return nullptr;
    }
  }
  Component* c = want ? o->get_component(*want) : nullptr;
  if (!c) {
    ctx.problem("object '" + o->path() + "' has no " + (want ? want->name : std::string("component")));
    ok = false;
  }
  return c;
}

bool parse_argument(const OperationInfo& op, const json& v, Argument& out, FieldContext& ctx) {
  bool ok = true;
  switch (op.param) {
    case Argument::Kind::None:
      if (!v.is_null()) {
        ctx.problem("operation '" + op.name + "' takes no argument");
        return false;
      }
      out = Argument::none();
      return true;
    case Argument::Kind::Bool:
      if (!expect(v.is_boolean(), v, "a flag argument", ctx)) return false;
      out = Argument::of(v.get<bool>());
      return true;
    case Argument::Kind::Int:
      if (!expect(v.is_number_integer(), v, "a whole-number argument", ctx)) return false;
      if (!fits_int32(v, ctx)) return false;
      out = Argument::of(v.get<int>());
      return true;
    case Argument::Kind::Float:
      if (!expect(v.is_number(), v, "a number argument", ctx)) return false;
      out = Argument::of(v.get<float>());
      return true;
    case Argument::Kind::Text:
      if (!expect(v.is_string(), v, "a text argument", ctx)) return false;
      out = Argument::of(v.get<std::string>());
      return true;
    case Argument::Kind::Object: {
      Object* o = nullptr;
      const TypeInfo* want = op.param_type();
      if (want && want->kind == TypeInfo::Kind::Component) o = parse_component_ref(v, want, ctx, ok);
      else o = parse_object_ref(v, ctx, ok);
      if (!ok) return false;
      out = Argument::of(o);
      return true;
    }
    case Argument::Kind::Asset: {
      auto a = parse_asset_ref(v, op.param_type(), ctx, ok);
      if (!ok) return false;
      out = Argument::of(std::move(a));
      return true;
    }
  }
  return false;
}

bool parse_event(Event& e, const json& v, FieldContext& ctx) {
  if (v.is_null()) return true;
  if (!expect(v.is_array(), v, "a list of calls", ctx)) return false;
  bool all_ok = true;
  const std::string base = ctx.where;
  for (std::size_t i = 0; i < v.size(); ++i) {
    ctx.where = base + "[" + std::to_string(i) + "]";
    const json& c = v[i];
    if (!c.is_object() || !c.contains("call") || !c["call"].is_string()) {
      ctx.problem("a call needs \"call\": the operation name");
      all_ok = false;
      continue;
    }
    for (auto& [k, val] : c.items())
      if (k != "target" && k != "asset" && k != "component" && k != "call" && k != "arg" && k != "dynamic") {
        ctx.problem("unknown key '" + k + "' in a call");
        all_ok = false;
      }
    PersistentCall pc;
    pc.operation = c["call"].get<std::string>();
    if (c.contains("dynamic")) {
      const json* dynamic = checked_member(c, "dynamic", JsonKind::Flag, ctx);
      if (!dynamic) {
        all_ok = false;
        continue;
      }
      pc.use_event_value = dynamic->get<bool>();
    }
    const TypeInfo* type = nullptr;
    bool ok = true;
    if (c.contains("asset")) {
      pc.asset_target = parse_asset_ref(json{{"asset", c["asset"]}}, nullptr, ctx, ok);
      if (!ok) {
        all_ok = false;
        continue;
      }
      type = &pc.asset_target->type();
    } else if (c.contains("target")) {
      GameObject* target = parse_object_ref(json{{"ref", c["target"]}}, ctx, ok);
      if (!ok) {
        all_ok = false;
        continue;
      }
      pc.target = target;
      pc.component = "GameObject";
      if (c.contains("component")) {
        const json* component = checked_member(c, "component", JsonKind::Text, ctx);
        if (!component) {
          all_ok = false;
          continue;
        }
        pc.component = component->get<std::string>();
      }
      if (pc.component == "GameObject") {
        type = &GameObject::static_type();
      } else {
        type = registry::find(pc.component);
        if (!type || type->kind != TypeInfo::Kind::Component) {
          ctx.problem("unknown component type '" + pc.component + "'");
          all_ok = false;
          continue;
        }
        if (!target->get_component(*type)) {
          ctx.problem("object '" + target->path() + "' has no " + pc.component);
          all_ok = false;
          continue;
        }
      }
    } else {
      ctx.problem("a call needs a \"target\" object id or an \"asset\"");
      all_ok = false;
      continue;
    }
    const OperationInfo* op = type->op(pc.operation);
    if (!op) {
      ctx.problem(type->name + " has no operation '" + pc.operation + "'");
      all_ok = false;
      continue;
    }
    if (!pc.use_event_value && !parse_argument(*op, c.contains("arg") ? c["arg"] : json(), pc.argument, ctx)) {
      all_ok = false;
      continue;
    }
    if (!pc.use_event_value && op->param == Argument::Kind::Text)
      check_text_rule(*type, pc.operation, c["arg"].get_ref<const std::string&>(), ctx);
    e.add_persistent_call(std::move(pc));
  }
  ctx.where = base;
  return all_ok;
}

}  // namespace

void add_text_rule(std::string type_name, std::string member, TextRule rule) {
  text_rules()[std::move(member)][std::move(type_name)] = rule;
}

const json* checked_member(const json& object, std::string_view key, JsonKind want, FieldContext& ctx) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  if (is_kind(*it, want)) return &*it;
  const std::size_t mark = ctx.where.size();
  if (mark) ctx.where += '.';
  ctx.where += key;
  expect(false, *it, kind_wanted(want), ctx);
  ctx.where.resize(mark);
  return nullptr;
}

bool parse_field(const FieldInfo& f, void* addr, const json& v, FieldContext& ctx) {
  bool ok = true;
  switch (f.kind) {
    case FieldKind::Bool:
      if (!expect(v.is_boolean(), v, "a flag (true or false)", ctx)) return false;
      *static_cast<bool*>(addr) = v.get<bool>();
      return true;
    case FieldKind::Int:
      if (!expect(v.is_number_integer(), v, "a whole number", ctx) || !fits_int32(v, ctx)) return false;
      *static_cast<int*>(addr) = v.get<int>();
      return true;
    case FieldKind::Float:
      if (!expect(v.is_number(), v, "a number", ctx)) return false;
      *static_cast<float*>(addr) = v.get<float>();
      return true;
    case FieldKind::Double:
      if (!expect(v.is_number(), v, "a number", ctx)) return false;
      *static_cast<double*>(addr) = v.get<double>();
      return true;
    case FieldKind::Text:
      if (!expect(v.is_string(), v, "a text", ctx)) return false;
      *static_cast<std::string*>(addr) = v.get<std::string>();
      return true;
    case FieldKind::Vec2: {
      float xy[2] = {0, 0};
      if (!parse_floats(v, xy, 2, 2, ctx, "a point [x, y]")) return false;
      *static_cast<Vec2*>(addr) = {xy[0], xy[1]};
      return true;
    }
    case FieldKind::Vec3: {
      float xyz[3] = {0, 0, 0};
      if (!parse_floats(v, xyz, 2, 3, ctx, "a point [x, y, z]")) return false;
      *static_cast<Vec3*>(addr) = {xyz[0], xyz[1], xyz[2]};
      return true;
    }
    case FieldKind::Color: return parse_color(v, *static_cast<Color*>(addr), ctx);
    case FieldKind::Enum: {
      int value = 0;
      if (v.is_string()) {
        const std::string n = v.get<std::string>();
        auto it = std::find(f.enum_names.begin(), f.enum_names.end(), n);
        if (it == f.enum_names.end()) {
          std::string names;
          for (auto& e : f.enum_names) names += (names.empty() ? "" : ", ") + e;
          ctx.problem("'" + n + "' is not one of: " + names);
          return false;
        }
        value = static_cast<int>(it - f.enum_names.begin());
      } else if (v.is_number_integer()) {
        if (!fits_int32(v, ctx)) return false;
        value = v.get<int>();
      } else {
        return expect(false, v, "a name or a number", ctx);
      }
      f.enum_set(addr, value);
      return true;
    }
    case FieldKind::ObjectRef: {
      GameObject* o = parse_object_ref(v, ctx, ok);
      if (ok) static_cast<Handle<GameObject>*>(addr)->reset(o);
      return ok;
    }
    case FieldKind::ComponentRef: {
      Component* c = parse_component_ref(v, f.ref_type(), ctx, ok);
      if (ok) static_cast<HandleBase*>(addr)->reset_object(c);
      return ok;
    }
    case FieldKind::AssetRef: {
      auto a = parse_asset_ref(v, f.ref_type(), ctx, ok);
      if (ok) f.asset_set(addr, std::move(a));
      return ok;
    }
    case FieldKind::Event: return parse_event(*static_cast<Event*>(addr), v, ctx);
    case FieldKind::Struct: {
      if (!expect(v.is_object(), v, "an object of fields", ctx)) return false;
      apply_fields(*f.ref_type(), addr, v, ctx, {});
      return true;
    }
    case FieldKind::List: {
      if (v.is_null()) {
        f.list_resize(addr, 0);
        return true;
      }
      if (!expect(v.is_array(), v, "a list", ctx)) return false;
      f.list_resize(addr, v.size());
      const std::size_t mark = ctx.where.size();
      bool all_ok = true;
      for (std::size_t i = 0; i < v.size(); ++i) {
        ctx.where += '[';
        ctx.where += std::to_string(i);
        ctx.where += ']';
        all_ok = parse_field(*f.element, f.list_at(addr, i), v[i], ctx) && all_ok;
        ctx.where.resize(mark);
      }
      return all_ok;
    }
  }
  return false;
}

void apply_fields(const TypeInfo& type, void* instance, const json& j, FieldContext& ctx,
                  std::initializer_list<const char*> skip) {
  // The path grows and shrinks in place: no string is built per field.
  const std::size_t mark = ctx.where.size();
  for (auto& item : j.items()) {
    const std::string& key = item.key();
    const json& value = item.value();
    bool skipped = false;
    for (const char* s : skip)
      if (key == s) skipped = true;
    if (skipped) continue;
    if (mark) ctx.where += '.';
    ctx.where += key;
    if (const FieldInfo* f = type.field(key)) {
      bool parsed = false;
      if (f->assign) f->assign(instance, [&](void* v) { return parsed = parse_field(*f, v, value, ctx); });
      else parsed = parse_field(*f, f->address(instance), value, ctx);
      if (parsed && f->kind == FieldKind::Text) check_text_rule(type, key, value.get_ref<const std::string&>(), ctx);
    } else {
      ctx.problem(type.name + " has no field '" + key + "'");
    }
    ctx.where.resize(mark);
  }
}

}  // namespace lantern
