// lantern types: the registry's index of every type content can name.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "platform/content/type_index.h"

namespace lantern::cli {
namespace {

// Answers from the type registry in one of two shapes: one type when a name is given, otherwise
// the whole index. Each shape has a JSON and a text form, chosen by --json. More than one name is
// a usage error with status 2; an unknown name gives 1.
int run_types(const Parsed& p) {
  if (p.positional.size() > 1) {
    std::fprintf(stderr, "lantern types: give at most one type name, not %zu\n", p.positional.size());
    return 2;
  }
  const bool as_json = p.has("json");
  if (!p.positional.empty()) {
    const TypeInfo* t = registry::find(p.positional.front());
    if (!t) {
      std::fprintf(stderr, "lantern types: no registered type '%s'\n", p.positional.front().c_str());
      return 1;
    }
    // Both strings are temporaries that live until the end of this full expression, so the c_str()
    // pointer must be used within the same statement.
    std::fputs(as_json ? (type_entry(*t).dump(2) + "\n").c_str() : type_text(*t).c_str(), stdout);
    return 0;
  }
  if (as_json) {
    std::fputs((type_index().dump(2) + "\n").c_str(), stdout);
    return 0;
  }
  // The fixed column widths only pad: a longer name pushes its row to the right and isn't cut.
  for (const TypeInfo* t : registry::all())
    std::printf("%-32s %-12s %-24s %s\n", t->name.c_str(), type_kind_text(t->kind),
                t->base ? t->base->name.c_str() : "-", t->source_file.c_str());
  return 0;
}

const Command types_cmd{
    "types",
    "Lists every registered type: its kind, base and the source file that registers it. With a NAME,\n"
    "that type's designer fields (kind and default) and designer calls (argument kind), own and\n"
    "inherited. Exits 1 for a name no type has.",
    "lantern types [NAME] [--json]",
    {
        {"json", "", "print JSON for tools: a list of types, or the one type, with fields and calls"},
    },
    &run_types};
const bool registered = register_command(&types_cmd, 40);

}  // namespace
}  // namespace lantern::cli
