#pragma once
// The application log: information, warning, error and exception, with
// composite formatting ("Load {0}: {1}"), listeners (the error reports and the
// on-screen log listen), console output and the file "Player.log".
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/args.h>
#include <fmt/format.h>

namespace lantern {

enum class LogType { Info, Warning, Error, Exception };
const char* to_string(LogType t);

namespace log {

using Listener = std::function<void(const std::string& text, const std::string& stack, LogType type)>;

// A log line is one line whatever it quotes: control characters in the text
// are written as escapes ("\\n", "\\x1b"), so quoted content cannot forge lines.
void write(LogType type, std::string text, std::string stack = {});
std::string escape_control(std::string_view text);
int add_listener(Listener l);
void remove_listener(int id);

// Console output (stderr for warnings and errors); on by default.
void set_console(bool on);
bool console();
// Opens "Player.log" in `folder`, first renaming last run's file to
// "Player-prev.log". Later messages are appended to it.
bool open_file(const std::filesystem::path& folder);
void close_file();
std::filesystem::path file_path();

// "{0}" placeholders filled from the arguments; a text that does not format
// is logged as written, followed by its arguments.
std::string format_args(std::string_view pattern, fmt::format_args args);
template <class... A>
std::string format(std::string_view pattern, const A&... a) {
  if constexpr (sizeof...(A) == 0) return std::string(pattern);
  else return format_args(pattern, fmt::make_format_args(a...));
}

template <class... A>
void info(std::string_view pattern, const A&... a) { write(LogType::Info, format(pattern, a...)); }
template <class... A>
void warning(std::string_view pattern, const A&... a) { write(LogType::Warning, format(pattern, a...)); }
template <class... A>
void error(std::string_view pattern, const A&... a) { write(LogType::Error, format(pattern, a...)); }
template <class... A>
void exception(std::string_view pattern, const A&... a) { write(LogType::Exception, format(pattern, a...)); }

}  // namespace log
}  // namespace lantern
