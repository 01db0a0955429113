// lantern: the game runtime and its tools, one binary with subcommands.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "window_backend.h"

using namespace lantern::cli;

namespace lantern::cli {
// Command files register while static objects are still being initialized, in no fixed order
// between files. A static inside a function is built on first use, so the table exists whichever
// file comes first.
static std::vector<std::pair<int, const Command*>>& table() {
  static std::vector<std::pair<int, const Command*>> t;
  return t;
}
bool register_command(const Command* c, int order) {
  auto& t = table();
  t.emplace_back(order, c);
  // Stable, so commands of equal order stay in the sequence they were registered.
  std::stable_sort(t.begin(), t.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return true;
}
}  // namespace lantern::cli

static std::vector<const Command*> commands() {
  std::vector<const Command*> out;
  for (auto& [order, c] : table()) out.push_back(c);
  return out;
}

static void usage(std::FILE* out) {
  std::fprintf(out, "Usage: lantern COMMAND [options]\n\nCommands:\n");
  for (auto* c : commands()) std::fprintf(out, "  %-8s %s\n", c->name.c_str(), c->summary.c_str());
  std::fprintf(out, "\n'lantern COMMAND --help' tells more. 'lantern --version' prints the version.\n");
}

int main(int argc, char** argv) {
  // Large blocks (parser buffers, whole files) come from the heap and freed
  // memory stays there, so a block read again touches no fresh pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Both limits are 32 * 1,048,576 = 33,554,432 bytes.
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  // Done before any command runs, because hand_over_to_window is later called without the
  // arguments.
  remember_command_line(argc, argv);
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    usage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("lantern %s\n", LANTERN_VERSION);
    return 0;
  }
  for (auto* c : commands()) {
    if (c->name != name) continue;
    // Help is looked for before parsing, so it is shown even when other options are wrong.
    for (int i = 2; i < argc; ++i)
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
        std::fputs(help_text(*c).c_str(), stdout);
        return 0;
      }
    std::string error;
    // Skips the program and command names: for "lantern play --seed 7", parse gets two arguments.
    auto parsed = parse(*c, argc - 2, argv + 2, error);
    if (!parsed) {
      std::fprintf(stderr, "lantern %s: %s\n\n%s", c->name.c_str(), error.c_str(), help_text(*c).c_str());
      return 2;
    }
    return c->run(*parsed);
  }
  std::fprintf(stderr, "lantern: unknown command '%s'\n\n", name.c_str());
  usage(stderr);
  return 2;
}
