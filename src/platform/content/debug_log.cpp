/*
 * Registers DebugLog's fields and operations by name, and writes its message through the log at
 * start or on call.
 */
#include "platform/content/debug_log.h"

#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(DebugLog) {
  LANTERN_FIELD(message);
  LANTERN_FIELD(logOnStart);
  LANTERN_OP(Log);
  LANTERN_OP(LogMessage);
}

void DebugLog::start() {
  if (logOnStart) Log(message);
}

void DebugLog::Log(std::string text) { log::info("{0}", text); }

}  // namespace lantern
