/*
 * Builds an ad unit's simulated behaviour from the world's settings, with the struct's own values
 * standing in for most settings left out. Nothing is cached, so each call sees the settings as
 * they are then. The form of a mediation key is tested here too.
 */
#include "economy/ad_network.h"

#include <cctype>

#include "platform/engine/world.h"
#include "platform/store/settings.h"

namespace lantern {

SimulatedAdUnit SimulatedAdUnit::of(World& w, const std::string& unit) {
  const Settings& s = w.settings();
  const std::string p = "Ads." + unit + ".";
  // A designer may store a number as a whole number or a float.
  auto number = [&](const char* name, double fallback) {
    const std::string key = p + name;
    return static_cast<double>(s.get_float(key, static_cast<float>(s.get_int(key, static_cast<int>(fallback)))));
  };
  // Tests for the key first because number() passes its fallback through an int: the default
  // latency of 0.5 would come back as 0.
  auto exact = [&](const char* name, double fallback) {
    const std::string key = p + name;
    return s.has_key(key) ? number(name, fallback) : fallback;
  };
  SimulatedAdUnit u;
  u.fill = number("Fill", 1) != 0;
  u.load_error = s.get_string(p + "LoadError");
  u.latency = exact("Latency", u.latency);
  u.ecpm = exact("Ecpm", u.ecpm);
  u.paid_micros = static_cast<std::int64_t>(exact("Paid", static_cast<double>(u.paid_micros)));
  u.can_show = number("CanShow", 1) != 0;
  u.precache = number("Precache", 0) != 0;
  u.show_error = s.get_string(p + "ShowError");
  u.length = exact("Length", u.length);
  u.close_after = exact("CloseAfter", -1);
  u.expire_after = exact("ExpireAfter", -1);
  return u;
}

bool valid_mediation_key(const std::string& key) {
  if (key.size() != 48) return false;
  // Unsigned, because std::isxdigit is undefined for negative character values.
  for (unsigned char c : key)
    if (!std::isxdigit(c)) return false;
  return true;
}

}  // namespace lantern
