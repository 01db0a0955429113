#pragma once
// The window back-end of `lantern play`. The `lantern` binary links no window,
// sound or image library, so a headless run never loads one; a run that needs
// a window (a named display, or frames drawn for a screenshot) hands its
// command line to `lantern-window` beside it: the same program with the SDL
// back-end linked in.
#include <string>

#include "host/game_host.h"

namespace lantern::cli {

// The back-end's opener; null in the binary without one.
WindowOpener window_opener();

// A display is named (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER set).
bool display_named();

// Replaces this process with lantern-window on the same command line.
// Returns only when that fails, saying why.
void hand_over_to_window(std::string* why);

// The command line as main got it (for the hand-over).
void remember_command_line(int argc, char** argv);

}  // namespace lantern::cli
