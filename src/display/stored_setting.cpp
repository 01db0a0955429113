/*
 * Reads an integer option by checking that the key exists, then its kind, before fetching it, so
 * callers can tell a stored 0 from no usable value.
 */
#include "display/stored_setting.h"

#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

std::optional<int> stored_int(World& w, std::string_view key) {
  Settings& s = w.settings();
  if (!s.has_key(key)) return std::nullopt;
  if (!s.has_int(key)) {
    log::warning("Setting '{0}' is not an integer; ignored", key);
    return std::nullopt;
  }
  return s.get_int(key);
}

void store_int(World& w, std::string_view key, int value) {
  w.settings().set_int(key, value);
  w.settings().save();
}

}  // namespace lantern
