/*
 * Connects a keyed value, named by object path, component and property, to the place it drives,
 * and reads or writes it as a float. PropertyBinding::bind resolves the names once and checks that
 * the target can hold a number; get and set then work from the stored target, field and part
 * without looking names up again. Both test valid() first, so a binding that failed or lost its
 * object reads as 0 and ignores writes.
 */
#include "platform/anim/property_track.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(PropertyTrack) {
  LANTERN_FIELD(path);
  LANTERN_FIELD(component);
  LANTERN_FIELD(property);
  LANTERN_FIELD(curve);
}

namespace {
// Colour letters share their indices with the axes, so ".x" on a colour means red. An unknown name
// gives -2, because bind uses -1 for a property without a part.
int part_index(std::string_view s) {
  if (s == "x" || s == "r") return 0;
  if (s == "y" || s == "g") return 1;
  if (s == "z" || s == "b") return 2;
  if (s == "a") return 3;
  return -2;
}

// Any index other than 0 and 1 gives z, so bind has to reject parts outside 0 to 2 beforehand.
float& vec_part(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Integers are rounded to the nearest, halves away from zero: 2.5 writes 3 and -2.5 writes -3.
// Booleans turn true only above 0.5. False means the field's kind cannot hold a number.
bool write_number(const FieldInfo& f, void* addr, int part, float v) {
  switch (f.kind) {
    case FieldKind::Bool: *static_cast<bool*>(addr) = v > 0.5f; return true;
    case FieldKind::Int: *static_cast<int*>(addr) = static_cast<int>(std::lround(v)); return true;
    case FieldKind::Float: *static_cast<float*>(addr) = v; return true;
    case FieldKind::Double: *static_cast<double*>(addr) = v; return true;
    case FieldKind::Vec2: { auto* p = static_cast<Vec2*>(addr); (part == 0 ? p->x : p->y) = v; return true; }
    case FieldKind::Vec3: vec_part(*static_cast<Vec3*>(addr), part) = v; return true;
    case FieldKind::Color: {
      auto* c4 = static_cast<Color*>(addr);
      (part == 0 ? c4->r : part == 1 ? c4->g : part == 2 ? c4->b : c4->a) = v;
      return true;
    }
    default: return false;
  }
}
}  // namespace

PropertyBinding PropertyBinding::bind(GameObject& root, const PropertyTrack& t) {
  PropertyBinding b;
  GameObject* go = t.path.empty() ? &root : root.find_child(t.path);
  // Returns a fresh, empty binding rather than the partly filled b, so valid() is false after any
  // failure.
  auto fail = [&](const char* why) {
    log::warning("Keyed value {0}/{1}.{2} on '{3}': {4}", t.path, t.component, t.property, root.path(), why);
    return PropertyBinding{};
  };
  if (!go) return fail("no such child object");
  b.object_.reset(go);
  // "localPosition.x" splits into the head "localPosition" and part 0. Without a dot, the head is
  // the whole name and the part is -1.
  const auto dot = t.property.find('.');
  const std::string head = t.property.substr(0, dot);
  const int part = dot == std::string::npos ? -1 : part_index(std::string_view(t.property).substr(dot + 1));
  if (part == -2) return fail("unknown vector part");
  b.part_ = part;
  if (t.component == "GameObject") {
    if (t.property != "active") return fail("a scene object offers only 'active'");
    b.target_ = Target::Active;
  } else if (t.component == "Transform") {
    if (part < 0 || part > 2) return fail("transform values need .x, .y or .z");
    if (head == "localPosition") b.target_ = Target::Position;
    else if (head == "localEulerAngles") b.target_ = Target::Euler;
    else if (head == "localScale") b.target_ = Target::Scale;
    else return fail("unknown transform value");
  } else {
    const TypeInfo* type = registry::find(t.component);
    if (!type) return fail("unknown component type");
    Component* c = go->get_component(*type);
    if (!c) return fail("the object has no such component");
    b.component_.reset(c);
    // Tested before the registered fields, so this name always means the component's own switch,
    // even if its type has a field called "enabled".
    if (t.property == "enabled") {
      b.target_ = Target::Enabled;
    } else {
      const FieldInfo* f = type->field(head);
      if (!f) return fail("the component has no such field");
      const bool whole = f->kind == FieldKind::Bool || f->kind == FieldKind::Int ||
                         f->kind == FieldKind::Float || f->kind == FieldKind::Double;
      const bool parted = (f->kind == FieldKind::Vec2 && part >= 0 && part <= 1) ||
                          (f->kind == FieldKind::Vec3 && part >= 0 && part <= 2) ||
                          (f->kind == FieldKind::Color && part >= 0);
      // Plain numbers must come without a part and vectors or colours with one that they have:
      // ".x" on a Float fails, as does ".z" on a Vec2.
      if (!(whole && part < 0) && !parted) return fail("the field is not a number");
      b.field_ = f;
      b.target_ = Target::Field;
    }
  }
  // Must come last: get() returns 0 until the target and its handles are set. This keeps the value
  // from before the binding writes anything.
  b.original_ = b.get();
  return b;
}

// The handles are tested on each use because the object or component can go away after binding.
// The component matters only for the two targets that reach through it.
bool PropertyBinding::valid() const {
  if (target_ == Target::None || !object_) return false;
  if (target_ == Target::Field || target_ == Target::Enabled) return static_cast<bool>(component_);
  return true;
}

// Booleans read as 1 or 0, matching the 0.5 threshold in set. Large integers lose precision as
// floats: 16777217 reads as 16777216.
float PropertyBinding::get() const {
  if (!valid()) return 0;
  GameObject* go = object_.get();
  switch (target_) {
    case Target::Active: return go->active_self() ? 1.0f : 0.0f;
    case Target::Enabled: return component_->enabled() ? 1.0f : 0.0f;
    case Target::Position: { Vec3 v = go->local_position(); return vec_part(v, part_); }
    case Target::Euler: { Vec3 v = go->local_euler(); return vec_part(v, part_); }
    case Target::Scale: { Vec3 v = go->local_scale(); return vec_part(v, part_); }
    case Target::Field: {
      Component* c = component_.get();
      // The field address is worked out from the pointer that self() returns, not from the
      // Component pointer itself.
      void* addr = field_->address(c->type().self(*c));
      switch (field_->kind) {
        case FieldKind::Bool: return *static_cast<bool*>(addr) ? 1.0f : 0.0f;
        case FieldKind::Int: return static_cast<float>(*static_cast<int*>(addr));
        case FieldKind::Float: return *static_cast<float*>(addr);
        case FieldKind::Double: return static_cast<float>(*static_cast<double*>(addr));
        case FieldKind::Vec2: { auto* v = static_cast<Vec2*>(addr); return part_ == 0 ? v->x : v->y; }
        case FieldKind::Vec3: return vec_part(*static_cast<Vec3*>(addr), part_);
        case FieldKind::Color: {
          auto* c4 = static_cast<Color*>(addr);
          return part_ == 0 ? c4->r : part_ == 1 ? c4->g : part_ == 2 ? c4->b : c4->a;
        }
        default: return 0;
      }
    }
    case Target::None: break;
  }
  return 0;
}

void PropertyBinding::set(float v) const {
  if (!valid()) return;
  GameObject* go = object_.get();
  switch (target_) {
    case Target::Active: go->set_active(v > 0.5f); return;
    case Target::Enabled: component_->set_enabled(v > 0.5f); return;
    // The whole vector is read, changed in one part and written back, so the other two axes keep
    // their current values and other tracks can drive them.
    case Target::Position: { Vec3 p = go->local_position(); vec_part(p, part_) = v; go->set_local_position(p); return; }
    case Target::Euler: { Vec3 p = go->local_euler(); vec_part(p, part_) = v; go->set_local_euler(p); return; }
    case Target::Scale: { Vec3 p = go->local_scale(); vec_part(p, part_) = v; go->set_local_scale(p); return; }
    case Target::Field: {
      Component* c = component_.get();
      void* self = c->type().self(*c);
      // A field with an assign function is written through it, at the address it passes to the
      // lambda; other fields are written in place.
      if (field_->assign) field_->assign(self, [&](void* addr) { return write_number(*field_, addr, part_, v); });
      else write_number(*field_, field_->address(self), part_, v);
      return;
    }
    case Target::None: return;
  }
}

}  // namespace lantern
