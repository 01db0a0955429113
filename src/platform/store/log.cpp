/*
 * Sends each message to the console, the log file and the listeners, in that order. The formatting
 * helpers in the header end in write, which first makes the text a single line and then consults
 * one shared State for the outputs that are on. Opening or closing the file and adding or removing
 * listeners change that same State, so they take effect from the next message.
 */
#include "platform/store/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace lantern {

const char* to_string(LogType t) {
  switch (t) {
    case LogType::Info: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

namespace log {
namespace {
struct State {
  std::vector<std::pair<int, std::shared_ptr<Listener>>> listeners;
  int next_id = 1;
  bool console = true;
  std::ofstream file;
  std::filesystem::path path;
  int depth = 0;  // a listener that logs must not recurse forever
};
// Built on first use, so code that logs during static initialisation finds it ready.
State& state() {
  static State s;
  return s;
}
}  // namespace

std::string format_args(std::string_view pattern, fmt::format_args args) {
  try {
    return fmt::vformat(pattern, args);
  } catch (const fmt::format_error&) {
    return std::string(pattern);
  }
}

std::string escape_control(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The comparison is on unsigned values, so the bytes of UTF-8 characters, 0x80 and up, pass
    // unchanged instead of looking negative.
    if (u >= 0x20 && u != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      // The high four bits, then the low four: 0x1b gives digits 1 and b, written as \x1b.
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

void write(LogType type, std::string text, std::string stack) {
  State& s = state();
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    text = escape_control(text);
  if (s.console) {
    std::FILE* out = type == LogType::Info ? stdout : stderr;
    if (type == LogType::Info) std::fprintf(out, "%s\n", text.c_str());
    else std::fprintf(out, "[%s] %s\n", to_string(type), text.c_str());
    std::fflush(out);
  }
  if (s.file.is_open()) {
    if (type != LogType::Info) s.file << '[' << to_string(type) << "] ";
    s.file << text << '\n';
    if (!stack.empty()) s.file << stack << '\n';
    // Flushed per message, so the last lines before a crash have already left the process.
    s.file.flush();
  }
  // Each nested write raises depth by one. Listeners run at depths 0, 1 and 2; a message logged
  // from the third level still reaches console and file but no listener.
  if (s.depth > 2 || s.listeners.empty()) return;
  ++s.depth;
  // Listeners may add or remove listeners while they run. The copy keeps the loop valid and its
  // shared pointers keep each function alive, so one removed midway still receives this message.
  auto snapshot = s.listeners;
  for (auto& [id, fn] : snapshot) (*fn)(text, stack, type);
  --s.depth;
}

int add_listener(Listener l) {
  State& s = state();
  // Ids only count up, so an old id cannot remove a later listener.
  const int id = s.next_id++;
  s.listeners.emplace_back(id, std::make_shared<Listener>(std::move(l)));
  return id;
}

void remove_listener(int id) { std::erase_if(state().listeners, [&](auto& p) { return p.first == id; }); }

void set_console(bool on) { state().console = on; }
bool console() { return state().console; }

bool open_file(const std::filesystem::path& folder) {
  State& s = state();
  // Closing first also clears the stored path, so file_path is empty if the new file cannot be
  // opened.
  close_file();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const auto path = folder / "Player.log";
  const auto prev = folder / "Player-prev.log";
  // Errors while rotating are ignored; only a failure to open the new file makes the result false.
  if (std::filesystem::exists(path, ec)) {
    std::filesystem::remove(prev, ec);
    std::filesystem::rename(path, prev, ec);
  }
  s.file.open(path, std::ios::out | std::ios::trunc);
  if (!s.file.is_open()) return false;
  s.path = path;
  return true;
}

void close_file() {
  State& s = state();
  if (s.file.is_open()) s.file.close();
  s.path.clear();
}

std::filesystem::path file_path() { return state().path; }

}  // namespace log
}  // namespace lantern
