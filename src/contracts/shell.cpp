/*
 * Logs a link in place of opening it.
 */
#include "contracts/shell.h"

#include "platform/store/log.h"

namespace lantern {

void SystemShell::open_url(const std::string& url) { log::info("Open URL: {0}", url); }

bool SystemShell::try_open_url(const std::string& url, std::string*) {
  // Calls the virtual open_url, so a shell that overrides just that one is used here too.
  open_url(url);
  return true;
}

}  // namespace lantern
