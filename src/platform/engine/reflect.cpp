#include "platform/engine/reflect.h"

#include <algorithm>

#include "platform/engine/name_map.h"

namespace lantern {

const char* to_string(Argument::Kind k) {
  switch (k) {
    case Argument::Kind::None: return "none";
    case Argument::Kind::Bool: return "bool";
    case Argument::Kind::Int: return "int";
    case Argument::Kind::Float: return "float";
    case Argument::Kind::Text: return "text";
    case Argument::Kind::Object: return "object";
    case Argument::Kind::Asset: return "asset";
  }
  return "?";
}

bool TypeInfo::is_a(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::op(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::all_fields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

namespace detail {
// __FILE__ as the compiler was given it, cut to the part from the tree's
// "src/" (or "tests/") on, so the index reads the same on every machine.
std::string source_path(const char* file) {
  const std::string f = file;
  for (const char* top : {"src/", "tests/"})
    if (f.rfind(top, 0) == 0) return f;
  std::size_t at = std::string::npos;
  for (const char* top : {"/src/", "/tests/"}) {
    const auto p = f.rfind(top);
    if (p != std::string::npos && (at == std::string::npos || p > at)) at = p;
  }
  return at == std::string::npos ? f.substr(f.find_last_of('/') + 1) : f.substr(at + 1);
}
}  // namespace detail

namespace registry {
namespace {
// Content loading looks a type up for every component it builds, so lookups
// hash; all() sorts by name when asked.
NameMap<TypeInfo*>& table() {
  static NameMap<TypeInfo*> t;
  return t;
}
}  // namespace
const TypeInfo* find(std::string_view name) {
  const auto& t = table();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> all() {
  std::vector<const TypeInfo*> out;
  for (auto& [k, v] : table()) out.push_back(v);
  std::sort(out.begin(), out.end(), [](const TypeInfo* x, const TypeInfo* y) { return x->name < y->name; });
  return out;
}
void add(TypeInfo* t) { table()[t->name] = t; }
}  // namespace registry

}  // namespace lantern
