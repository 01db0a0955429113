/*
 * Answers with a process-wide override when one is set, otherwise with the platform chosen at
 * compile time.
 */
#include "platform/services/device_platform.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace lantern {
namespace {
constexpr DevicePlatform build_platform() {
#if defined(__ANDROID__)
  return DevicePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  // TARGET_OS_IPHONE is 0 for a macOS build, which therefore falls through to Desktop.
  return DevicePlatform::IOS;
#else
  return DevicePlatform::Desktop;
#endif
}

std::optional<DevicePlatform>& overridden() {
  static std::optional<DevicePlatform> p;
  return p;
}
}  // namespace

DevicePlatform device_platform() { return overridden().value_or(build_platform()); }

bool is_mobile(DevicePlatform p) { return p == DevicePlatform::Android || p == DevicePlatform::IOS; }

void set_device_platform(std::optional<DevicePlatform> p) { overridden() = p; }

}  // namespace lantern
