// Shared by both binaries: the display test and the hand-over to lantern-window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "window_backend.h"

namespace lantern::cli {
namespace {
// Keeps the command line and later replaces the running process with lantern-window from the same
// folder. remember_command_line must run before hand_over_to_window, which otherwise gives up
// because g_argv is empty. Only the pointers are copied, so the argument strings must stay alive.
std::vector<char*> g_argv;

bool named(const char* var) {
  const char* v = std::getenv(var);
  // A variable that is set but empty counts as not named.
  return v && *v;
}
}  // namespace

bool display_named() { return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER"); }

void remember_command_line(int argc, char** argv) { g_argv.assign(argv, argv + argc); }

void hand_over_to_window(std::string* why) {
  std::error_code ec;
  // Beside this binary, wherever it was started from.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    *why = "cannot find this program's folder: " + ec.message();
    return;
  }
  const std::string window = (self.parent_path() / "lantern-window").string();
  if (g_argv.empty()) {
    *why = "no command line to hand over";
    return;
  }
  std::vector<char*> argv(g_argv);
  argv[0] = const_cast<char*>(window.c_str());
  // execv finds the end of the arguments by this null.
  argv.push_back(nullptr);
  // A successful execv discards this process's memory, and with it any stdio output not yet
  // flushed.
  std::fflush(nullptr);
  ::execv(window.c_str(), argv.data());
  *why = window + ": " + std::strerror(errno);
}

}  // namespace lantern::cli
