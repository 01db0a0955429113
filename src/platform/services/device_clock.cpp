#include "platform/services/device_clock.h"

#include <ctime>

namespace lantern::device_clock {
namespace {
std::optional<LocalDate>& fixed() {
  static std::optional<LocalDate> date;
  return date;
}
}  // namespace

LocalDate today() {
  if (fixed()) return *fixed();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void set_today(std::optional<LocalDate> date) { fixed() = date; }

}  // namespace lantern::device_clock
