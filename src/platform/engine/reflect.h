#pragma once
// The type registry: every component, data asset and designer-visible record
// declares its designer fields and designer-callable operations once, next to
// the class. Content loading, persistent event calls, delayed invocation and
// object copies all go through it.
//
//   // header, inside the class:
//   LANTERN_TYPE(Door_7, Component)
//   // source file:
//   LANTERN_REGISTER(Door_7) {
//     LANTERN_FIELD(_Point);               // designer name = member name
//     t.field("_Speed", &Door_7::speed_);  // when the two differ
//     LANTERN_PROPERTY(_Locked, SetLocked);  // writes go through the setter
//     LANTERN_OP(Open);
//   }
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace lantern {

class Component;
class GameObject;
class Asset;
class Event;

// One argument of a designer call.
struct Argument {
  enum class Kind { None, Bool, Int, Float, Text, Object, Asset };
  Kind kind = Kind::None;
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  Handle<Object> object;
  std::shared_ptr<Asset> asset;

  static Argument none() { return {}; }
  static Argument of(bool v) { Argument a; a.kind = Kind::Bool; a.b = v; return a; }
  static Argument of(int v) { Argument a; a.kind = Kind::Int; a.i = v; return a; }
  static Argument of(float v) { Argument a; a.kind = Kind::Float; a.f = v; return a; }
  static Argument of(std::string v) { Argument a; a.kind = Kind::Text; a.s = std::move(v); return a; }
  static Argument of(const char* v) { return of(std::string(v)); }
  static Argument of(Object* v) { Argument a; a.kind = Kind::Object; a.object.reset(v); return a; }
  static Argument of(std::shared_ptr<Asset> v) { Argument a; a.kind = Kind::Asset; a.asset = std::move(v); return a; }
};
const char* to_string(Argument::Kind k);

enum class FieldKind { Bool, Int, Float, Double, Text, Vec2, Vec3, Color, Enum, ObjectRef, ComponentRef, AssetRef, Event, Struct, List };

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  // ComponentRef, AssetRef, Struct: the referenced type. Looked up when asked,
  // so types may refer to themselves or to each other.
  const TypeInfo& (*ref_type_of)() = nullptr;
  const TypeInfo* ref_type() const { return ref_type_of ? &ref_type_of() : nullptr; }
  std::vector<std::string> enum_names;  // Enum: names by value
  std::function<void(void*, int)> enum_set;
  std::function<int(const void*)> enum_get;
  // AssetRef: typed access to the std::shared_ptr<T> member.
  std::function<void(void*, std::shared_ptr<Asset>)> asset_set;
  std::function<std::shared_ptr<Asset>(const void*)> asset_get;
  // Address of the member inside an instance (the pointer TypeInfo::self gives).
  std::function<void*(void*)> address;
  // Properties with a setter: `fill` writes a copy of the current value and,
  // when it returns true, the copy goes to the setter. Content, copies and
  // keyed values write such a field only this way; null for plain fields.
  std::function<void(void* self, const std::function<bool(void*)>& fill)> assign;
  // List: the element description and the vector's operations.
  std::shared_ptr<FieldInfo> element;
  std::function<std::size_t(void*)> list_size;
  std::function<void(void*, std::size_t)> list_resize;
  std::function<void*(void*, std::size_t)> list_at;
};

struct OperationInfo {
  std::string name;
  Argument::Kind param = Argument::Kind::None;
  const TypeInfo& (*param_type_of)() = nullptr;  // Object / Asset parameters: the expected type
  const TypeInfo* param_type() const { return param_type_of ? &param_type_of() : nullptr; }
  std::function<void(Object&, const Argument&)> call;
};

struct TypeInfo {
  enum class Kind { Object, GameObject, Component, Asset, Struct };
  std::string name;
  Kind kind = Kind::Struct;
  const TypeInfo* base = nullptr;
  std::vector<FieldInfo> fields;  // own fields; see all_fields()
  std::vector<OperationInfo> ops;
  std::function<std::unique_ptr<Object>()> create;                   // components and assets
  std::function<std::unique_ptr<Object>(const Object&)> copy;        // components: for object copies
  std::function<void*(Object&)> self;                                // Object -> address fields use
  std::function<bool(const Object&)> is_instance;
  std::uint8_t phases = 0;  // components: which per-step hooks the type overrides
  std::string source_file;  // the source file that registers it, from the tree's root ("src/...")
  // A default-made instance and the address its fields use, for reading
  // defaults; null where the type cannot be made.
  std::function<std::shared_ptr<void>(void** fields)> make_default;

  bool is_a(const TypeInfo& other) const;
  const FieldInfo* field(std::string_view n) const;      // searches bases too
  const OperationInfo* op(std::string_view n) const;     // searches bases too
  std::vector<const FieldInfo*> all_fields() const;      // base fields first
};

namespace registry {
// Every registered type is built when it is first asked for, so a start
// pays only for the types it uses. `find` and `all` build what they answer.
const TypeInfo* find(std::string_view name);
std::vector<const TypeInfo*> all();
// One per LANTERN_REGISTER, made at static initialisation: a name and the
// function that builds the type, with nothing allocated.
struct Entry {
  Entry(const char* name, const TypeInfo& (*get)());
  const char* name;
  const TypeInfo& (*get)();
  Entry* next = nullptr;
};
}  // namespace registry

// Builder used inside LANTERN_REGISTER bodies.
template <class T>
class TypeBuilder;

namespace detail {
template <class M>
struct FieldTraits;
template <class M>
void describe(FieldInfo& f);

template <class>
inline constexpr bool is_vector = false;
template <class E, class A>
inline constexpr bool is_vector<std::vector<E, A>> = true;
template <class>
inline constexpr bool is_handle = false;
template <class E>
inline constexpr bool is_handle<Handle<E>> = true;
template <class>
inline constexpr bool is_shared = false;
template <class E>
inline constexpr bool is_shared<std::shared_ptr<E>> = true;

template <class M>
const TypeInfo& static_type_of() {
  return M::static_type();
}

template <class M>
void describe(FieldInfo& f) {
  // A Flag is filled through the address of its one bool (pointer-interconvertible).
  if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, Flag>) f.kind = FieldKind::Bool;
  else if constexpr (std::is_enum_v<M>) {
    f.kind = FieldKind::Enum;
    f.enum_set = [](void* a, int v) { *static_cast<M*>(a) = static_cast<M>(v); };
    f.enum_get = [](const void* a) { return static_cast<int>(*static_cast<const M*>(a)); };
  }
  else if constexpr (std::is_same_v<M, int>) f.kind = FieldKind::Int;
  else if constexpr (std::is_same_v<M, float>) f.kind = FieldKind::Float;
  else if constexpr (std::is_same_v<M, double>) f.kind = FieldKind::Double;
  else if constexpr (std::is_same_v<M, std::string>) f.kind = FieldKind::Text;
  else if constexpr (std::is_same_v<M, Vec2>) f.kind = FieldKind::Vec2;
  else if constexpr (std::is_same_v<M, Vec3>) f.kind = FieldKind::Vec3;
  else if constexpr (std::is_same_v<M, Color>) f.kind = FieldKind::Color;
  else if constexpr (std::is_same_v<M, Event>) f.kind = FieldKind::Event;
  else if constexpr (std::is_same_v<M, Handle<GameObject>>) f.kind = FieldKind::ObjectRef;
  else if constexpr (is_handle<M>) {
    f.kind = FieldKind::ComponentRef;
    f.ref_type_of = &static_type_of<typename std::remove_reference_t<decltype(*std::declval<M>())>>;
  } else if constexpr (is_shared<M>) {
    using E = typename M::element_type;
    f.kind = FieldKind::AssetRef;
    f.ref_type_of = &static_type_of<E>;
    f.asset_set = [](void* a, std::shared_ptr<Asset> v) { *static_cast<M*>(a) = std::static_pointer_cast<E>(std::move(v)); };
    f.asset_get = [](const void* a) -> std::shared_ptr<Asset> { return *static_cast<const M*>(a); };
  } else if constexpr (is_vector<M>) {
    using E = typename M::value_type;
    f.kind = FieldKind::List;
    f.element = std::make_shared<FieldInfo>();
    f.element->name = f.name;
    describe<E>(*f.element);
    f.list_size = [](void* v) { return static_cast<M*>(v)->size(); };
    f.list_resize = [](void* v, std::size_t n) { static_cast<M*>(v)->resize(n); };
    f.list_at = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
  } else {
    f.kind = FieldKind::Struct;
    f.ref_type_of = &static_type_of<M>;
  }
}

template <class A>
void describe_param(OperationInfo& o) {
  using P = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<P, bool>) o.param = Argument::Kind::Bool;
  else if constexpr (std::is_same_v<P, int> || std::is_enum_v<P>) o.param = Argument::Kind::Int;
  else if constexpr (std::is_same_v<P, float>) o.param = Argument::Kind::Float;
  else if constexpr (std::is_same_v<P, std::string>) o.param = Argument::Kind::Text;
  else if constexpr (is_shared<P>) {
    o.param = Argument::Kind::Asset;
    o.param_type_of = &static_type_of<typename P::element_type>;
  } else if constexpr (std::is_pointer_v<P>) {
    o.param = Argument::Kind::Object;
    o.param_type_of = &static_type_of<std::remove_cv_t<std::remove_pointer_t<P>>>;
  } else {
    static_assert(sizeof(P) == 0, "unsupported designer-call parameter");
  }
}

template <class A>
inline constexpr bool is_call_param = [] {
  using P = std::remove_cvref_t<A>;
  return std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_enum_v<P> || std::is_same_v<P, float> ||
         std::is_same_v<P, std::string> || is_shared<P> || std::is_pointer_v<P>;
}();

template <class A>
auto convert_param(const Argument& a) {
  using P = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<P, bool>) return a.b;
  else if constexpr (std::is_enum_v<P>) return static_cast<P>(a.i);
  else if constexpr (std::is_same_v<P, int>) return a.i;
  else if constexpr (std::is_same_v<P, float>) return a.f;
  else if constexpr (std::is_same_v<P, std::string>) return a.s;
  else if constexpr (is_shared<P>) return std::dynamic_pointer_cast<typename P::element_type>(a.asset);
  else return dynamic_cast<P>(a.object.get());
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  using type = T;
  explicit TypeBuilder(TypeInfo& t) : t_(t) {}

  template <class M>
  FieldInfo& field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    detail::describe<M>(f);
    f.address = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
    t_.fields.push_back(std::move(f));
    return t_.fields.back();
  }
  template <class E>
  FieldInfo& enum_field(std::string name, E T::*member, std::vector<std::string> names) {
    FieldInfo& f = field(std::move(name), member);
    f.enum_names = std::move(names);
    return f;
  }
  // A field that designer calls may also set, as "set_<name>" (when its type
  // can be a call's argument). With a setter, every write from outside goes
  // through it: content, copies, keyed values and the call.
  template <class M>
  FieldInfo& property(std::string name, M T::*member) {
    if constexpr (detail::is_call_param<M>) {
      OperationInfo o;
      o.name = "set_" + name;
      detail::describe_param<M>(o);
      o.call = [member](Object& self, const Argument& a) {
        static_cast<T&>(self).*member = detail::convert_param<M>(a);
      };
      t_.ops.push_back(std::move(o));
    }
    return field(std::move(name), member);
  }
  template <class M, class C, class V>
  FieldInfo& property(std::string name, M T::*member, void (C::*setter)(V)) {
    if constexpr (detail::is_call_param<V>) op("set_" + name, setter);
    FieldInfo& f = field(std::move(name), member);
    f.assign = [member, setter](void* self, const std::function<bool(void*)>& fill) {
      T& t = *static_cast<T*>(self);
      M value = t.*member;
      if (!fill(&value)) return;
      if constexpr (detail::is_handle<M> && std::is_pointer_v<V>) (t.*setter)(value.get());
      else (t.*setter)(std::move(value));
    };
    return f;
  }
  // A member function with no parameter or one designer-call parameter; a
  // returned value is dropped, as designer calls have nowhere to put it.
  template <class R, class C>
  void op(std::string name, R (C::*fn)()) {
    OperationInfo o;
    o.name = std::move(name);
    o.call = [fn](Object& self, const Argument&) { (static_cast<T&>(self).*fn)(); };
    t_.ops.push_back(std::move(o));
  }
  template <class R, class C, class A>
  void op(std::string name, R (C::*fn)(A)) {
    OperationInfo o;
    o.name = std::move(name);
    detail::describe_param<A>(o);
    o.call = [fn](Object& self, const Argument& a) { (static_cast<T&>(self).*fn)(detail::convert_param<A>(a)); };
    t_.ops.push_back(std::move(o));
  }
  // Free-form operation for the rare case a member function does not fit.
  void op(std::string name, Argument::Kind param, std::function<void(T&, const Argument&)> fn) {
    OperationInfo o;
    o.name = std::move(name);
    o.param = param;
    o.call = [fn = std::move(fn)](Object& self, const Argument& a) { fn(static_cast<T&>(self), a); };
    t_.ops.push_back(std::move(o));
  }

 private:
  TypeInfo& t_;
};

namespace detail {
// Bits 1, 2, 4: overrides update, fixed_update, late_update (Component::Phase).
template <class T>
constexpr std::uint8_t component_phases() {
  using Hook = void (T::Component::*)();
  std::uint8_t p = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), Hook>) p |= 1;
  if constexpr (!std::is_same_v<decltype(&T::fixed_update), Hook>) p |= 2;
  if constexpr (!std::is_same_v<decltype(&T::late_update), Hook>) p |= 4;
  return p;
}

std::string source_path(const char* file);

template <class T, class Base>
TypeInfo* make_type_info(const char* name, void (*body)(TypeBuilder<T>&), const char* file) {
  auto* t = new TypeInfo();  // lives for the whole process, like the registry
  t->name = name;
  t->source_file = source_path(file);
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    t->make_default = [](void** fields) {
      auto made = std::make_shared<T>();
      *fields = made.get();
      return std::shared_ptr<void>(std::move(made));
    };
  }
  if constexpr (!std::is_void_v<Base>) t->base = &Base::static_type();
  if constexpr (std::is_base_of_v<Component, T>) t->kind = TypeInfo::Kind::Component;
  else if constexpr (std::is_base_of_v<Asset, T>) t->kind = TypeInfo::Kind::Asset;
  else if constexpr (std::is_base_of_v<Object, T>) t->kind = TypeInfo::Kind::Object;
  if constexpr (std::is_base_of_v<Object, T>) {
    t->self = [](Object& o) -> void* { return static_cast<T*>(&o); };
    if constexpr (std::is_same_v<T, Object>) t->is_instance = [](const Object&) { return true; };
    else t->is_instance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      t->create = [] { return std::unique_ptr<Object>(new T()); };
    }
    if constexpr (std::is_base_of_v<Component, T>) t->phases = component_phases<T>();
    if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>) {
      t->copy = [](const Object& o) { return std::unique_ptr<Object>(new T(static_cast<const T&>(o))); };
    }
  }
  TypeBuilder<T> b(*t);
  body(b);
  return t;
}
}  // namespace detail

}  // namespace lantern

// Inside a class body: declares the type's registry entry.
#define LANTERN_TYPE(T, BASE)                            \
 public:                                                 \
  using Base = BASE;                                     \
  static const ::lantern::TypeInfo& static_type();       \
  const ::lantern::TypeInfo& type() const override { return static_type(); } \
                                                         \
 private:

// For records that are not Objects (rows of designer tables).
#define LANTERN_STRUCT(T)                            \
 public:                                             \
  static const ::lantern::TypeInfo& static_type();

#define LANTERN_REGISTER_AS(T, NAME)                                                               \
  static void lantern_register_##T(::lantern::TypeBuilder<T>& t);                                 \
  const ::lantern::TypeInfo& T::static_type() {                                                    \
    static const ::lantern::TypeInfo* info =                                                       \
        ::lantern::detail::make_type_info<T, ::lantern::detail::BaseOf<T>>(NAME, &lantern_register_##T, __FILE__); \
    return *info;                                                                                  \
  }                                                                                                \
  static ::lantern::registry::Entry lantern_registered_##T{NAME, &T::static_type};                 \
  static void lantern_register_##T([[maybe_unused]] ::lantern::TypeBuilder<T>& t)

#define LANTERN_REGISTER(T) LANTERN_REGISTER_AS(T, #T)

namespace lantern::detail {
template <class T, class = void>
struct BaseOfImpl {
  using type = void;
};
template <class T>
struct BaseOfImpl<T, std::void_t<typename T::Base>> {
  using type = typename T::Base;
};
template <class T>
using BaseOf = typename BaseOfImpl<T>::type;
}  // namespace lantern::detail

// Inside a LANTERN_REGISTER body (builder `t`): bindings whose designer name
// is the member's own name, so the name is written once.
#define LANTERN_SELF_ std::remove_reference_t<decltype(t)>::type
#define LANTERN_FIELD(member) t.field(#member, &LANTERN_SELF_::member)
#define LANTERN_ENUM_FIELD(member, ...) t.enum_field(#member, &LANTERN_SELF_::member, __VA_ARGS__)
#define LANTERN_OP(member) t.op(#member, &LANTERN_SELF_::member)
// LANTERN_PROPERTY(member) or LANTERN_PROPERTY(member, setter).
#define LANTERN_PROPERTY(member, ...) \
  t.property(#member, &LANTERN_SELF_::member __VA_OPT__(, &LANTERN_SELF_::__VA_ARGS__))
