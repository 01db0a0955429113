/*
 * Waits, then calls back with the stored arguments; an empty callback is skipped.
 */
#include "core/courutines_invoke.h"

namespace lantern {

Routine CourutinesInvoke::DelayedExecution(float delayInSeconds, Callback callback, std::vector<std::any> args) {
  co_await seconds(delayInSeconds);
  if (callback) callback(args);
}

}  // namespace lantern
