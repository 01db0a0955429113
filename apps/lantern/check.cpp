// lantern check: validates a content tree before anyone plays it.
#include <cstdio>

#include "commands.h"
#include "window_backend.h"
#include "platform/content/check.h"
#include "platform/store/log.h"

namespace lantern::cli {
namespace {

int run_check(const Parsed& p) {
  if (p.positional.size() > 1) {
    std::fprintf(stderr, "lantern check: give one content folder, not %zu\n", p.positional.size());
    return 2;
  }
  if (!window_opener()) {
    // Pictures decode with the window's image library, which only
    // lantern-window links; without it they are checked by their header.
    std::string why;
    hand_over_to_window(&why);
    std::fprintf(stderr, "lantern check: pictures are checked by their header only (%s)\n", why.c_str());
  }
  const std::string dir = p.positional.empty() ? std::string(LANTERN_DEFAULT_CONTENT) : p.positional.front();
  log::set_console(false);  // problems are printed below, once each
  CheckResult r = check_content(dir);
  for (auto& problem : r.problems) std::printf("%s\n", problem.line().c_str());
  if (!r.opened) return 1;
  std::fprintf(r.problems.empty() ? stdout : stderr, "%s: %d files checked, %zu problem%s\n", dir.c_str(), r.files,
               r.problems.size(), r.problems.size() == 1 ? "" : "s");
  return r.problems.empty() ? 0 : 1;
}

const Command check_cmd{"check",
                        "Validates every file of a content tree (default: the bundled demo) and prints each problem\n"
                        "as file:object/path: message. Exits 1 when there is any problem, 0 when there is none.",
                        "lantern check [DIR]",
                        {},
                        &run_check};
const bool registered = register_command(&check_cmd, 20);

}  // namespace
}  // namespace lantern::cli
