/*
 * Gives the local date and time from one process-wide fixed moment if set, otherwise from the
 * system clock.
 */
#include "platform/services/device_clock.h"

#include <ctime>

namespace lantern::device_clock {
namespace {
std::optional<LocalDateTime>& fixed() {
  static std::optional<LocalDateTime> moment;
  return moment;
}
}  // namespace

LocalDateTime now() {
  if (fixed()) return *fixed();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

LocalDate today() { return now().date(); }

void set_now(std::optional<LocalDateTime> moment) { fixed() = moment; }

void set_today(std::optional<LocalDate> date) {
  if (!date) fixed().reset();
  else fixed() = LocalDateTime{date->year, date->month, date->day};
}

}  // namespace lantern::device_clock
