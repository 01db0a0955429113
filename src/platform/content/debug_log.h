#pragma once
// Writes a designer's message to the log: at start, or when an event calls Log.
#include <string>

#include "platform/engine/component.h"

namespace lantern {

class DebugLog : public Component {
  LANTERN_TYPE(DebugLog, Component)

 public:
  std::string message;
  bool logOnStart = true;
  void start() override;
  void Log(std::string text);
  void LogMessage() { Log(message); }
};

}  // namespace lantern
