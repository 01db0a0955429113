/*
 * Listens to the log for its own lifetime, with console output off, and keeps every message that
 * is not Info for substring search.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/store/log.h"

// Collects warnings and errors while alive.
struct LogCapture {
  std::vector<std::string> lines;
  int id;
  LogCapture() {
    lantern::log::set_console(false);
    // The lambda holds this, so the object must stay where it was built.
    id = lantern::log::add_listener([this](const std::string& text, const std::string&, lantern::LogType t) {
      if (t != lantern::LogType::Info) lines.push_back(text);
    });
  }
  ~LogCapture() {
    lantern::log::remove_listener(id);
    lantern::log::set_console(true);
  }
  bool contains(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};
