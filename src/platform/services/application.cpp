/*
 * Holds one process-wide quit flag; repeated requests are logged only once until reset_quit()
 * clears it.
 */
#include "platform/services/application.h"

#include "platform/store/log.h"

namespace lantern::application {
namespace {
bool g_quit = false;
}

void Quit() {
  if (!g_quit) log::info("Application: quit requested");
  g_quit = true;
}
bool quit_requested() { return g_quit; }
void reset_quit() { g_quit = false; }

}  // namespace lantern::application
