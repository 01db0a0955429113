// lantern schema: the JSON Schema of content files, from the type registry.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "platform/content/schema.h"
#include "platform/store/files.h"

namespace lantern::cli {
namespace {

// Generates the whole schema text in memory, then prints it or writes it to the file given with
// --out. A stray positional argument is refused with status 2 before any of that work, while a
// failed write gives 1. The command table below carries the pointer to this function into
// register_command.
int run_schema(const Parsed& p) {
  if (!p.positional.empty()) {
    std::fprintf(stderr, "lantern schema: unexpected argument '%s'\n", p.positional.front().c_str());
    return 2;
  }
  const std::string text = content_schema().dump(1) + "\n";
  if (!p.has("out")) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  std::string why;
  // An empty name short-circuits, so write_atomic isn't called and why stays empty; the message
  // below then says "no file named".
  if (p.get("out").empty() || !files::write_atomic(p.get("out"), text, &why)) {
    std::fprintf(stderr, "lantern schema: cannot write '%s': %s\n", p.get("out").c_str(),
                 why.empty() ? "no file named" : why.c_str());
    return 1;
  }
  return 0;
}

const Command schema_cmd{
    "schema",
    "Writes the JSON Schema (draft 2020-12) of content files, generated from the registered types:\n"
    "scenes, templates, data assets of every registered type and the catalogue. Point an editor at\n"
    "it for completion and checks (docs/content.md); lantern check still checks what a schema\n"
    "cannot (references that resolve, files that exist, pictures that decode).",
    "lantern schema [--out FILE]",
    {
        {"out", "FILE", "write the schema to FILE instead of printing it"},
    },
    &run_schema};
const bool registered = register_command(&schema_cmd, 45);

}  // namespace
}  // namespace lantern::cli
