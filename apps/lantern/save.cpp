// lantern save: looks into save files and makes them.
#include <cstdio>
#include <string>

#include "commands.h"
#include "platform/store/files.h"
#include "saves/save_json.h"
#include "saves/save_manager.h"
#include "saves/save_stream.h"

namespace lantern::cli {
namespace {

// Turns save files into JSON and JSON into save files. run_save picks dump or build from the
// positional arguments; each helper reads its whole input into memory, converts it and returns the
// exit status, with 1 for a failure it has already reported on stderr. Each step runs only if the
// one before it succeeded, so output comes last.
int dump(const std::string& file, bool pretty) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // If the size can't be read, as for a missing file, this test is skipped and read_all reports
  // the error. The limit is passed to read_all again because the file may grow in between.
  if (!ec && size > save_stream::kMaxStreamBytes) {
    std::fprintf(stderr, "lantern save dump: %s: larger than any save file\n", file.c_str());
    return 1;
  }
  std::string error;
  auto bytes = files::read_all(file, &error, save_stream::kMaxStreamBytes);
  if (!bytes) {
    std::fprintf(stderr, "lantern save dump: %s\n", error.c_str());
    return 1;
  }
  auto r = SaveManager::from_bytes(*bytes);
  if (!r) {
    std::fprintf(stderr, "lantern save dump: %s: %s\n", file.c_str(), r.error.c_str());
    return 1;
  }
  // g only borrows the record, so r must outlive it. The cast gives null for another class and
  // also for a null root, so both end in the message below.
  auto* g = dynamic_cast<GameProgressData*>(r.root.get());
  if (!g) {
    std::fprintf(stderr, "lantern save dump: %s: the root record is a %s, not a GameProgressData\n", file.c_str(),
                 r.root_class.c_str());
    return 1;
  }
  std::printf("%s\n", save_json::dump(*g, pretty ? 2 : -1).c_str());
  return 0;
}

int build(const std::string& json_file, const std::string& out) {
  std::string error;
  auto json = files::read_all(json_file, &error);
  if (!json) {
    std::fprintf(stderr, "lantern save build: %s\n", error.c_str());
    return 1;
  }
  auto g = save_json::parse(*json, &error);
  if (!g) {
    std::fprintf(stderr, "lantern save build: %s: %s\n", json_file.c_str(), error.c_str());
    return 1;
  }
  // The bytes are built in full before write_atomic is entered.
  if (!files::write_atomic(out, SaveManager::to_bytes(*g), &error)) {
    std::fprintf(stderr, "lantern save build: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int run_save(const Parsed& p) {
  const auto& a = p.positional;
  // The size is tested first, so an empty list never reaches a[0]. The subcommand counts as a
  // positional: "build x.json" has size 2, matches neither line and ends in the usage status 2.
  if (a.size() == 2 && a[0] == "dump") return dump(a[1], p.has("pretty"));
  if (a.size() == 3 && a[0] == "build") return build(a[1], a[2]);
  std::fprintf(stderr, "lantern save: expected 'dump FILE' or 'build JSON OUT' (see lantern save --help)\n");
  return 2;
}

static const Command save_cmd{
    "save",
    "Looks into save files (dump) and makes them (build).",
    "lantern save dump FILE\n"
    "       lantern save build JSON OUT\n\n"
    "  dump FILE        prints the progress record in FILE as one JSON document\n"
    "  build JSON OUT   writes the save file OUT from a JSON document of that form\n\n"
    "The JSON form: {\"LastScene\":N,\"PlayerProgress\":{\"Inventory\":[...],\"LastPoint\":\"...\",\n"
    "\"LastSide\":\"...\",\"Animator\":\"...\"},\"ScenesProgress\":[{\"SceneIndex\":N,\n"
    "\"ObjectStates\":{\"key\":\"value\",...}},...]}, with map entries in stored order and\n"
    "null where the record holds none. A file that is refused or whose root is another\n"
    "class, or bad JSON, gives a message and exit status 1 (build then writes nothing).",
    {
        {"pretty", "", "dump: indent the JSON"},
    },
    &run_save};
// Runs during static initialisation, after save_cmd above it, since initialisers in one source
// file run from top to bottom.
static const bool registered = register_command(&save_cmd, 30);

}  // namespace
}  // namespace lantern::cli
