#include "platform/content/debug_log.h"

#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(DebugLog) {
  t.field("message", &DebugLog::message);
  t.field("logOnStart", &DebugLog::logOnStart);
  t.op("Log", &DebugLog::Log);
  t.op("LogMessage", &DebugLog::LogMessage);
}

void DebugLog::start() {
  if (logOnStart) Log(message);
}

void DebugLog::Log(std::string text) { log::info("{0}", text); }

}  // namespace lantern
