#pragma once
// The device's local calendar date and time of day. Tests and demos can fix it.
#include <optional>

namespace lantern::device_clock {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-60
  LocalDate date() const { return {year, month, day}; }
};

// Now on the device's local clock, or the moment fixed with set_now.
LocalDateTime now();
// Today: the date part of now().
LocalDate today();
// Fixes what now() returns; nullopt goes back to the device clock.
void set_now(std::optional<LocalDateTime> moment);
// Fixes the date (at midnight); nullopt goes back to the device clock.
void set_today(std::optional<LocalDate> date);

}  // namespace lantern::device_clock
