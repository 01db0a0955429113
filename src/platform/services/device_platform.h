#pragma once
// Which kind of device the game runs on. The build decides; tests and the
// desktop player can say otherwise to try the mobile paths.
#include <optional>

namespace lantern {

enum class DevicePlatform { Desktop, Android, IOS };

DevicePlatform device_platform();
bool is_mobile(DevicePlatform p);
// Overrides what the build says; nullopt goes back to the build's platform.
void set_device_platform(std::optional<DevicePlatform> p);

}  // namespace lantern
