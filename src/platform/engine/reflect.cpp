#include "platform/engine/reflect.h"

#include <algorithm>
#include <unordered_map>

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
  const std::string_view f = file;
  for (std::string_view top : {"src/", "tests/"})
    if (f.substr(0, top.size()) == top) return std::string(f);
  std::size_t at = std::string_view::npos;
  for (std::string_view top : {"/src/", "/tests/"}) {
    const auto p = f.rfind(top);
    if (p != std::string_view::npos && (at == std::string_view::npos || p > at)) at = p;
  }
  if (at != std::string_view::npos) return std::string(f.substr(at + 1));
  const auto slash = f.find_last_of('/');
  return std::string(slash == std::string_view::npos ? f : f.substr(slash + 1));
}
}  // namespace detail

namespace registry {
namespace {
// Entries in the order static initialisation made them.
Entry* first_entry = nullptr;
Entry** last_entry = &first_entry;
bool indexed = false;

using Index = std::unordered_map<std::string_view, const Entry*, NameHash, std::equal_to<>>;
void put(Index& index, const Entry& e) { index[e.name] = &e; }  // a later one of the same name wins

// Content loading looks a type up for every component it builds, so lookups
// hash; all() sorts by name when asked.
Index& index() {
  static Index made = [] {
    Index i;
    for (const Entry* e = first_entry; e; e = e->next) put(i, *e);
    indexed = true;
    return i;
  }();
  return made;
}
}  // namespace

Entry::Entry(const char* n, const TypeInfo& (*g)()) : name(n), get(g) {
  *last_entry = this;
  last_entry = &next;
  // Only while static initialisation still runs (one thread): a type whose
  // file is initialised after the first lookup.
  if (indexed) put(index(), *this);
}

const TypeInfo* find(std::string_view name) {
  const auto& i = index();
  auto it = i.find(name);
  return it == i.end() ? nullptr : &it->second->get();
}
std::vector<const TypeInfo*> all() {
  std::vector<const TypeInfo*> out;
  for (auto& [name, e] : index()) out.push_back(&e->get());
  std::sort(out.begin(), out.end(), [](const TypeInfo* x, const TypeInfo* y) { return x->name < y->name; });
  return out;
}
}  // namespace registry

}  // namespace lantern
