/*
 * Turns JSON values into the fields of a live object, guided by the type's registered fields.
 * Control goes from apply_fields, member by member, to parse_field, which switches on the field's
 * kind and calls apply_fields again for a struct and itself again for a list. nlohmann input is
 * first reparsed for simdjson, so one set of readers serves both forms. A bad value is reported
 * through the shared FieldContext and answered with false or null, and the caller goes on to the
 * next member. ctx.where is the path used in those reports, so code that extends it must cut it
 * back.
 */
#include "platform/content/fields.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/content/json_doc.h"
#include "platform/engine/asset.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/name_map.h"
#include "platform/store/files.h"

namespace lantern {

using json = nlohmann::ordered_json;
using simdjson::dom::element_type;

// Without a collector the message is dropped, but the readers still return false, so a caller can
// parse silently and rely on the result alone.
void FieldContext::problem(const std::string& message) const {
  if (problems) problems->add(file, where, message);
}

namespace {

// Member -> type name -> its rule. Filled while types register; looked up for
// every text field a scene sets, so the lookup builds no string and few
// members have a rule at all.
NameMap<NameMap<TextRule>>& text_rules() {
  // Built on first use, so a rule added during static initialisation of another source file finds
  // the map already constructed.
  static NameMap<NameMap<TextRule>> rules;
  return rules;
}

// Reports a text the game would refuse, for the type or one of its bases.
void check_text_rule(const TypeInfo& type, std::string_view member, std::string_view value, FieldContext& ctx) {
  const auto& rules = text_rules();
  auto types = rules.find(member);
  if (types == rules.end()) return;
  // Walks from the type up through its bases and stops at the nearest one with a rule, whether or
  // not that rule objects. A derived type's own rule therefore replaces its base's rule; the two
  // are not combined.
  for (const TypeInfo* t = &type; t; t = t->base) {
    auto it = types->second.find(std::string_view(t->name));
    if (it == types->second.end()) continue;
    if (std::string why = it->second(std::string(value)); !why.empty()) ctx.problem(why);
    return;
  }
}

const char* kind_name(JsonValue v) {
  switch (v.type()) {
    case element_type::NULL_VALUE: return "null";
    case element_type::BOOL: return "a flag";
    case element_type::INT64:
    case element_type::UINT64: return "a whole number";
    case element_type::DOUBLE: return "a number";
    case element_type::STRING: return "a text";
    case element_type::ARRAY: return "a list";
    case element_type::OBJECT: return "an object";
  }
  return "something else";
}

// Decided by how the number was written: 3 is whole, 3.0 is parsed as a double and is not.
bool is_whole(JsonValue v) { return v.type() == element_type::INT64 || v.type() == element_type::UINT64; }
bool is_number(JsonValue v) { return is_whole(v) || v.type() == element_type::DOUBLE; }

// A number as the type wants it, converted from what the file holds.
template <class T>
T number(JsonValue v) {
  // The casts check no range, so integer targets need fits_int32 first. A value that is not a
  // number gives zero.
  switch (v.type()) {
    case element_type::INT64: return static_cast<T>(v.get_int64().value_unsafe());
    case element_type::UINT64: return static_cast<T>(v.get_uint64().value_unsafe());
    case element_type::DOUBLE: return static_cast<T>(v.get_double().value_unsafe());
    default: return T{};
  }
}

// The caller must have checked is_string, since value_unsafe does not. The view points into the
// parser's memory and must be copied to outlive the document.
std::string_view text(JsonValue v) { return v.get_string().value_unsafe(); }

// A value that is not an object gives the same empty result as a missing key, so callers may probe
// without checking the kind first.
std::optional<JsonValue> member(JsonValue object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto found = as_object(object).at_key(key);
  if (found.error() != simdjson::SUCCESS) return std::nullopt;
  return found.value_unsafe();
}

// A member of the wrong kind counts as absent here: {"ref": 5} is not taken as a reference and
// falls through to the caller's general message.
std::optional<std::string_view> text_member(JsonValue object, std::string_view key) {
  auto v = member(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return text(*v);
}

// The value of an absent argument.
JsonValue null_value() {
  // The element points into the parser's document, so the parser must live as long as the value
  // does. Both are per thread, which keeps threads from sharing a parser.
  thread_local simdjson::dom::parser parser;
  thread_local JsonValue null = parser.parse(simdjson::padded_string(std::string_view("null"))).value_unsafe();
  return null;
}

// The kinds overlap: 3 passes as both Whole and Number, while 3.5 passes only as Number.
bool is_kind(JsonValue v, JsonKind k) {
  switch (k) {
    case JsonKind::Flag: return v.is_bool();
    case JsonKind::Whole: return is_whole(v);
    case JsonKind::Number: return is_number(v);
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

// Hands ok back so that a check and its report fit in one condition. Passing false reports a
// mismatch the caller has already found.
bool expect(bool ok, JsonValue v, const char* wanted, FieldContext& ctx) {
  if (!ok) ctx.problem(std::string("expected ") + wanted + ", found " + kind_name(v));
  return ok;
}

// Call only after is_whole: anything but UINT64 is read as a signed integer without a check. The
// unsigned branch needs no lower bound.
bool fits_int32(JsonValue v, FieldContext& ctx) {
  const bool fits = v.type() == element_type::UINT64
                        ? v.get_uint64().value_unsafe() <= INT32_MAX
                        : v.get_int64().value_unsafe() >= INT32_MIN && v.get_int64().value_unsafe() <= INT32_MAX;
  if (!fits) ctx.problem("number out of range for a 32-bit integer");
  return fits;
}

// Fills out with between min and max numbers and leaves the remaining slots alone, so callers
// preset their defaults there. The size check comes before any write and keeps the loop inside the
// buffer. A bad element stops the loop with earlier slots already written, which is why callers
// pass a local array and copy it only on success.
bool parse_floats(JsonValue v, float* out, std::size_t min, std::size_t max, FieldContext& ctx, const char* wanted) {
  const std::size_t n = v.is_array() ? as_array(v).size() : 0;
  if (!v.is_array() || n < min || n > max) {
    ctx.problem(std::string("expected ") + wanted + ", found " + kind_name(v));
    return false;
  }
  std::size_t i = 0;
  for (JsonValue x : as_array(v)) {
    if (!is_number(x)) {
      ctx.problem(std::string("expected ") + wanted + ": element " + std::to_string(i) + " is " + kind_name(x));
      return false;
    }
    out[i++] = number<float>(x);
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts hex text or a list of three or four numbers; alpha is 1 when left out. List numbers are
// taken as they are, while hex pairs are scaled to 0..1. On failure c is unchanged.
bool parse_color(JsonValue v, Color& c, FieldContext& ctx) {
  if (v.is_string()) {
    const std::string_view s = text(v);
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Reads one pair per pass, with i + 1 skipping the '#'. "#FF8000" gives 255/255 = 1, 128/255
      // = about 0.502 and 0; its size of 7 ends the loop at i = 6, so ch[3] keeps its 1.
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
    ctx.problem("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + std::string(s) + "\"");
    return false;
  }
  float ch[4] = {1, 1, 1, 1};
  if (!parse_floats(v, ch, 3, 4, ctx, "a colour [r, g, b, a]")) return false;
  c = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

// Only ever clears ok, never sets it, so the caller must start it as true. A missing table is
// reported just like an unknown id.
GameObject* object_by_id(std::string_view id, FieldContext& ctx, bool& ok) {
  if (ctx.objects) {
    auto it = ctx.objects->find(std::string(id));
    if (it != ctx.objects->end()) return it->second;
  }
  ctx.problem("dangling reference '" + std::string(id) + "'");
  ok = false;
  return nullptr;
}

// {"ref": id} -> scene object; {"template": path} -> a template's root.
GameObject* parse_object_ref(JsonValue v, FieldContext& ctx, bool& ok) {
  // A null return has two meanings, and ok tells them apart: true for a JSON null, which clears
  // the reference, false for a reference that failed. "ref" is tried before "template", so it wins
  // if both are present.
  ok = true;
  if (v.is_null()) return nullptr;
  if (auto id = text_member(v, "ref")) return object_by_id(*id, ctx, ok);
  if (auto t = text_member(v, "template")) {
    const std::string path(*t);
    std::string why;
    GameObject* found = ctx.content ? ctx.content->template_object(path, &why) : nullptr;
    if (!found) {
      ctx.problem("template '" + path + "': " + (why.empty() ? "no content to load it from" : why));
      ok = false;
    }
    return found;
  }
  ctx.problem(std::string("expected a reference {\"ref\": id} or {\"template\": path}, found ") + kind_name(v));
  ok = false;
  return nullptr;
}

// A null expected type accepts any asset; otherwise the asset's type must be the expected one or
// derive from it. Like object_by_id, it only clears ok.
std::shared_ptr<Asset> asset_by_path(const std::string& path, const TypeInfo* expected, FieldContext& ctx, bool& ok) {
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

const char* const kNotAnAssetRef = "expected an asset reference {\"asset\": path}, found ";

std::shared_ptr<Asset> parse_asset_ref(JsonValue v, const TypeInfo* expected, FieldContext& ctx, bool& ok) {
  ok = true;
  if (v.is_null()) return nullptr;
  auto path = text_member(v, "asset");
  if (!path) {
    ctx.problem(kNotAnAssetRef + std::string(kind_name(v)));
    ok = false;
    return nullptr;
  }
  return asset_by_path(std::string(*path), expected, ctx, ok);
}

// Finds the object first, then a component on it. "component" may narrow the field's type but not
// leave it: the named type must be the expected one or derive from it. Without that key the
// expected type itself is looked up, and with neither there is nothing to look for, which is a
// problem.
Component* parse_component_ref(JsonValue v, const TypeInfo* expected, FieldContext& ctx, bool& ok) {
  ok = true;
  if (v.is_null()) return nullptr;
  GameObject* o = parse_object_ref(v, ctx, ok);
  if (!ok || !o) return nullptr;
  const TypeInfo* want = expected;
  if (auto named = member(v, "component")) {
    if (!named->is_string()) {
      ctx.problem("\"component\" must name a component type");
      ok = false;
      return nullptr;
    }
    const std::string n(text(*named));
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

// Converts v to the one kind the operation declares. out is written only on success, so a refused
// call never carries a half-read argument.
bool parse_argument(const OperationInfo& op, JsonValue v, Argument& out, FieldContext& ctx) {
  bool ok = true;
  switch (op.param) {
    case Argument::Kind::None:
      // An absent "arg" arrives as null, so leaving it out and writing null are equally good here.
      if (!v.is_null()) {
        ctx.problem("operation '" + op.name + "' takes no argument");
        return false;
      }
      out = Argument::none();
      return true;
    case Argument::Kind::Bool:
      if (!expect(v.is_bool(), v, "a flag argument", ctx)) return false;
      out = Argument::of(v.get_bool().value_unsafe());
      return true;
    case Argument::Kind::Int:
      if (!expect(is_whole(v), v, "a whole-number argument", ctx)) return false;
      // Must follow the is_whole check, because fits_int32 reads the value as an integer without
      // testing it.
      if (!fits_int32(v, ctx)) return false;
      out = Argument::of(number<int>(v));
      return true;
    case Argument::Kind::Float:
      if (!expect(is_number(v), v, "a number argument", ctx)) return false;
      out = Argument::of(number<float>(v));
      return true;
    case Argument::Kind::Text:
      if (!expect(v.is_string(), v, "a text argument", ctx)) return false;
      out = Argument::of(std::string(text(v)));
      return true;
    case Argument::Kind::Object: {
      Object* o = nullptr;
      const TypeInfo* want = op.param_type();
      // A component parameter needs the extra lookup on the object; other object parameters take
      // the object itself. A null reference is a valid argument in both cases.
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

// Reads a list of calls into e. A call that cannot be resolved is reported and left out while the
// later ones are still read, so false can mean that some calls were added. Null adds nothing and
// counts as success.
bool parse_event(Event& e, JsonValue v, FieldContext& ctx) {
  if (v.is_null()) return true;
  if (!expect(v.is_array(), v, "a list of calls", ctx)) return false;
  bool all_ok = true;
  const std::size_t mark = ctx.where.size();
  std::size_t i = 0;
  for (JsonValue c : as_array(v)) {
    // Cutting back at the top of each pass lets the many continue paths below skip the cleanup:
    // "door.onOpen[0]" becomes "door.onOpen" and then "door.onOpen[1]".
    ctx.where.resize(mark);
    ctx.where.append("[").append(std::to_string(i++)).append("]");
    auto call = text_member(c, "call");
    if (!call) {
      ctx.problem("a call needs \"call\": the operation name");
      all_ok = false;
      continue;
    }
    // as_object is allowed here because text_member has just found "call", which proves that c is
    // an object. An unknown key makes the result false, but the call itself can still be added.
    for (auto [k, val] : as_object(c))
      if (k != "target" && k != "asset" && k != "component" && k != "call" && k != "arg" && k != "dynamic") {
        ctx.problem("unknown key '" + std::string(k) + "' in a call");
        all_ok = false;
      }
    PersistentCall pc;
    pc.operation = std::string(*call);
    // Presence is tested separately because checked_member returns empty both for a missing key,
    // which is fine, and for a wrong kind, which drops the call.
    if (member(c, "dynamic")) {
      auto dynamic = checked_member(c, "dynamic", JsonKind::Flag, ctx);
      if (!dynamic) {
        all_ok = false;
        continue;
      }
      pc.use_event_value = dynamic->get_bool().value_unsafe();
    }
    // The type that receives the call, set by whichever branch below resolves it. The operation
    // name is looked up on it afterwards.
    const TypeInfo* type = nullptr;
    bool ok = true;
    // "asset" and "target" are the path or id alone; anything else is not a
    // reference, reported as the object it would have been wrapped in.
    if (auto asset = member(c, "asset")) {
      // When a call has both "asset" and "target", this branch takes it and the target is not
      // read.
      if (asset->is_string()) {
        pc.asset_target = asset_by_path(std::string(text(*asset)), nullptr, ctx, ok);
      } else {
        ctx.problem(kNotAnAssetRef + std::string("an object"));
        ok = false;
      }
      if (!ok) {
        all_ok = false;
        continue;
      }
      type = &pc.asset_target->type();
    } else if (auto target_id = member(c, "target")) {
      GameObject* target = nullptr;
      if (target_id->is_string()) {
        target = object_by_id(text(*target_id), ctx, ok);
      } else {
        ctx.problem("expected a reference {\"ref\": id} or {\"template\": path}, found an object");
        ok = false;
      }
      if (!ok) {
        all_ok = false;
        continue;
      }
      pc.target = target;
      // A target without "component" addresses the object itself.
      pc.component = "GameObject";
      if (member(c, "component")) {
        auto component = checked_member(c, "component", JsonKind::Text, ctx);
        if (!component) {
          all_ok = false;
          continue;
        }
        pc.component = std::string(text(*component));
      }
      // The object's own type is taken directly, since the registry branch accepts nothing but
      // component types.
      if (pc.component == "GameObject") {
        type = &GameObject::static_type();
      } else {
        type = registry::find(pc.component);
        if (!type || type->kind != TypeInfo::Kind::Component) {
          ctx.problem("unknown component type '" + pc.component + "'");
          all_ok = false;
          continue;
        }
        // Checks the object as it stands while the event is parsed, so its components must already
        // have been added.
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
    const auto arg = member(c, "arg");
    // With "dynamic" set, "arg" is not parsed and pc.argument keeps its default. Otherwise the
    // argument must suit the operation, and an absent one is checked as null.
    if (!pc.use_event_value && !parse_argument(*op, arg ? *arg : null_value(), pc.argument, ctx)) {
      all_ok = false;
      continue;
    }
    // Reading *arg is valid here: a missing argument would have been passed as null, and
    // parse_argument refuses null for a text parameter. The operation's name serves as the member
    // name in the rule table.
    if (!pc.use_event_value && op->param == Argument::Kind::Text) check_text_rule(*type, pc.operation, text(*arg), ctx);
    e.add_persistent_call(std::move(pc));
  }
  ctx.where.resize(mark);
  return all_ok;
}

// Runs `read` on the simdjson form of an nlohmann document.
template <class F>
auto with_simd(const json& doc, FieldContext& ctx, F read) {
  // Owns the parsed document, so the values given to read are valid only during that call and must
  // not be kept.
  auto simd = reparse(doc);
  if (!simd) {
    // The nesting check runs only after a refusal, to give a more exact reason than the general
    // message.
    const std::string deep = files::json_nesting_problem(doc.dump(-1, ' ', false, json::error_handler_t::replace));
    ctx.problem(deep.empty() ? std::string("refused: not readable as a document") : "refused: " + deep);
    // Gives the reader's default result: false for parse_field, nothing for apply_fields.
    return decltype(read(JsonValue{}))();
  }
  return read(simd->root);
}

}  // namespace

// Stored by member first, then type, to match the lookup, which can give up after one search when
// no type has a rule for that member. Adding the same pair again replaces the rule.
void add_text_rule(std::string type_name, std::string member, TextRule rule) {
  text_rules()[std::move(member)][std::move(type_name)] = rule;
}

// The returned pointer refers into object, not into the temporary simdjson copy, so it lasts as
// long as object does and is left unchanged.
const json* checked_member(const json& object, std::string_view key, JsonKind want, FieldContext& ctx) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  auto simd = reparse(*it);
  if (!simd || is_kind(simd->root, want)) return &*it;
  // The key joins the path only for this report: with where "door" and key "speed" the problem is
  // filed under "door.speed", then where is "door" again.
  const std::size_t mark = ctx.where.size();
  if (mark) ctx.where += '.';
  ctx.where += key;
  expect(false, simd->root, kind_wanted(want), ctx);
  ctx.where.resize(mark);
  return nullptr;
}

// Absent and wrong kind both give an empty result, but only the wrong kind is reported. The value
// belongs to the parser behind object and must not outlive it.
std::optional<JsonValue> checked_member(JsonValue object, std::string_view key, JsonKind want, FieldContext& ctx) {
  auto v = member(object, key);
  if (!v) return std::nullopt;
  if (is_kind(*v, want)) return v;
  const std::size_t mark = ctx.where.size();
  if (mark) ctx.where += '.';
  ctx.where += key;
  expect(false, *v, kind_wanted(want), ctx);
  ctx.where.resize(mark);
  return std::nullopt;
}

bool parse_field(const FieldInfo& f, void* addr, const json& v, FieldContext& ctx) {
  return with_simd(v, ctx, [&](JsonValue s) { return parse_field(f, addr, s, ctx); });
}

// addr must point to storage of exactly the kind f declares, since the casts below are unchecked.
// A refused single value leaves the field as it was, but events, structs and lists may be partly
// filled. Text rules are not applied here; apply_fields does that, as it knows the owning type.
bool parse_field(const FieldInfo& f, void* addr, JsonValue v, FieldContext& ctx) {
  bool ok = true;
  switch (f.kind) {
    case FieldKind::Bool:
      if (!expect(v.is_bool(), v, "a flag (true or false)", ctx)) return false;
      *static_cast<bool*>(addr) = v.get_bool().value_unsafe();
      return true;
    case FieldKind::Int:
      if (!expect(is_whole(v), v, "a whole number", ctx) || !fits_int32(v, ctx)) return false;
      *static_cast<int*>(addr) = number<int>(v);
      return true;
    case FieldKind::Float:
      // Whole numbers are welcome too: 3 is stored as 3.0.
      if (!expect(is_number(v), v, "a number", ctx)) return false;
      *static_cast<float*>(addr) = number<float>(v);
      return true;
    case FieldKind::Double:
      if (!expect(is_number(v), v, "a number", ctx)) return false;
      *static_cast<double*>(addr) = number<double>(v);
      return true;
    case FieldKind::Text:
      if (!expect(v.is_string(), v, "a text", ctx)) return false;
      static_cast<std::string*>(addr)->assign(text(v));
      return true;
    case FieldKind::Vec2: {
      float xy[2] = {0, 0};
      if (!parse_floats(v, xy, 2, 2, ctx, "a point [x, y]")) return false;
      *static_cast<Vec2*>(addr) = {xy[0], xy[1]};
      return true;
    }
    case FieldKind::Vec3: {
      float xyz[3] = {0, 0, 0};
      // Two numbers are enough, and z then stays at its preset 0: [4, 5] becomes (4, 5, 0).
      if (!parse_floats(v, xyz, 2, 3, ctx, "a point [x, y, z]")) return false;
      *static_cast<Vec3*>(addr) = {xyz[0], xyz[1], xyz[2]};
      return true;
    }
    case FieldKind::Color: return parse_color(v, *static_cast<Color*>(addr), ctx);
    case FieldKind::Enum: {
      int value = 0;
      if (v.is_string()) {
        const std::string_view n = text(v);
        auto it = std::find(f.enum_names.begin(), f.enum_names.end(), n);
        if (it == f.enum_names.end()) {
          std::string names;
          for (auto& e : f.enum_names) names += (names.empty() ? "" : ", ") + e;
          ctx.problem("'" + std::string(n) + "' is not one of: " + names);
          return false;
        }
        // A name stands for its position in enum_names, so the third name gives 2. Reordering that
        // list changes what existing names set.
        value = static_cast<int>(it - f.enum_names.begin());
      } else if (is_whole(v)) {
        if (!fits_int32(v, ctx)) return false;
        value = number<int>(v);
      } else {
        return expect(false, v, "a name or a number", ctx);
      }
      f.enum_set(addr, value);
      return true;
    }
    case FieldKind::ObjectRef: {
      GameObject* o = parse_object_ref(v, ctx, ok);
      // Null resets the handle to empty, whereas a reference that failed leaves the old one in
      // place.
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
      // The empty skip list replaces the default {"type"}, so inside a struct a "type" key is
      // treated as an ordinary field. Bad inner fields are reported there but do not make this one
      // fail.
      apply_fields(*f.ref_type(), addr, v, ctx, {});
      return true;
    }
    case FieldKind::List: {
      // Null empties the list, the same as writing [].
      if (v.is_null()) {
        f.list_resize(addr, 0);
        return true;
      }
      if (!expect(v.is_array(), v, "a list", ctx)) return false;
      const auto items = as_array(v);
      // Sized before parsing so that list_at has a slot for each index. An element that fails
      // still keeps its slot, so later ones do not shift.
      f.list_resize(addr, items.size());
      const std::size_t mark = ctx.where.size();
      bool all_ok = true;
      std::size_t i = 0;
      for (JsonValue item : items) {
        ctx.where += '[';
        ctx.where += std::to_string(i);
        ctx.where += ']';
        // parse_field stands first in the && on purpose: with all_ok in front, one bad element
        // would stop the rest from being read.
        all_ok = parse_field(*f.element, f.list_at(addr, i), item, ctx) && all_ok;
        ctx.where.resize(mark);
        ++i;
      }
      return all_ok;
    }
  }
  return false;
}

void apply_fields(const TypeInfo& type, void* instance, const json& j, FieldContext& ctx,
                  std::initializer_list<const char*> skip) {
  with_simd(j, ctx, [&](JsonValue s) { apply_fields(type, instance, s, ctx, skip); });
}

void apply_fields(const TypeInfo& type, void* instance, JsonValue j, FieldContext& ctx,
                  std::initializer_list<const char*> skip) {
  // Nothing is reported for a value that is not an object; parse_field checks that itself before
  // it passes a struct on.
  if (!j.is_object()) return;
  // The path grows and shrinks in place: no string is built per field.
  const std::size_t mark = ctx.where.size();
  // The keys to skip are measured once, not once per member.
  std::string_view few[4];
  // Up to four keys fit the fixed array. A longer list still works, compared through its C strings
  // in skipped.
  const bool measured = skip.size() <= std::size(few);
  if (measured) std::copy(skip.begin(), skip.end(), few);
  // The search ends at skip.size(), not at the end of few, because the unused slots are empty
  // views and would match an empty key.
  auto skipped = [&](std::string_view key) {
    if (measured) return std::find(few, few + skip.size(), key) != few + skip.size();
    return std::any_of(skip.begin(), skip.end(), [&](const char* s) { return key == s; });
  };
  for (auto item : as_object(j)) {
    const std::string_view key = item.key;
    const JsonValue value = item.value;
    if (skipped(key)) continue;
    if (mark) ctx.where += '.';
    ctx.where += key;
    if (const FieldInfo* f = type.field(key)) {
      bool parsed = false;
      // A property is parsed into the storage its assign function supplies, and the callback's
      // result tells that function whether the value is usable. parsed is captured as well,
      // because the rule check below needs it.
      if (f->assign) f->assign(instance, [&](void* v) { return parsed = parse_field(*f, v, value, ctx); });
      else parsed = parse_field(*f, f->address(instance), value, ctx);
      // Runs only after a successful parse, which proves value is a string and makes text(value)
      // valid. The field is already set by then, so a broken rule adds a problem but undoes
      // nothing.
      if (parsed && f->kind == FieldKind::Text) check_text_rule(type, key, text(value), ctx);
    } else {
      ctx.problem(type.name + " has no field '" + std::string(key) + "'");
    }
    // Reached for known and unknown keys alike, so the next member starts from the object's own
    // path.
    ctx.where.resize(mark);
  }
}

}  // namespace lantern
