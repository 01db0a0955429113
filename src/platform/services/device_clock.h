#pragma once
// The device's local calendar date. Tests and demos can fix it.
#include <optional>

namespace lantern::device_clock {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

// Today on the device's local clock, or the date fixed with set_today.
LocalDate today();
// Fixes the date `today` returns; nullopt goes back to the device clock.
void set_today(std::optional<LocalDate> date);

}  // namespace lantern::device_clock
