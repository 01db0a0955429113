#pragma once
// A call made after a delay of scaled game time, as a routine the caller runs
// on a component of its own.
#include <any>
#include <functional>
#include <vector>

#include "platform/engine/routine.h"

namespace lantern {

struct CourutinesInvoke {
  using Callback = std::function<void(const std::vector<std::any>&)>;
  static Routine DelayedExecution(float delayInSeconds, Callback callback, std::vector<std::any> args);
};

}  // namespace lantern
