/*
 * Turns a command's option list into help text and checks the command line against the same list.
 * parse goes through the arguments once and returns either a full result or an error text for the
 * caller to print. Values stay strings; commands convert them with the number functions.
 */
#include "cli.h"

#include <cerrno>
#include <cstdlib>

namespace lantern::cli {

std::string help_text(const Command& c) {
  std::string out = "Usage: " + c.usage + "\n\n" + c.summary + "\n";
  if (!c.options.empty()) out += "\nOptions:\n";
  for (auto& o : c.options) {
    std::string left = "  --" + o.name + (o.value.empty() ? "" : " " + o.value);
    // Help texts line up at column 26; a longer left side is followed by two spaces instead.
    if (left.size() < 26) left.resize(26, ' ');
    else left += "  ";
    out += left + o.help + "\n";
  }
  out += "  --help                  show this help\n";
  return out;
}

std::optional<Parsed> parse(const Command& c, int argc, char** argv, std::string& error) {
  Parsed p;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0 || a == "--") {
      p.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    bool inline_value = false;
    // Only the first '=' splits, so "--a=b=c" gives a the value "b=c".
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inline_value = true;
    }
    const Option* opt = nullptr;
    for (auto& o : c.options)
      if (o.name == name) opt = &o;
    if (!opt) {
      error = "unknown option --" + name;
      return std::nullopt;
    }
    if (opt->value.empty()) {
      if (inline_value) {
        error = "--" + name + " takes no value";
        return std::nullopt;
      }
      p.values[name] = "1";
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= argc) {
        error = "--" + name + " needs a value (" + opt->value + ")";
        return std::nullopt;
      }
      // The next argument is taken as it is, even if it starts with "--".
      value = argv[++i];
    }
    p.values[name] = value;
  }
  return p;
}

std::optional<double> to_number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // Parsing must reach the end of the string: "10x" stops at the x and is refused.
  if (errno != 0 || *end != '\0') return std::nullopt;
  return v;
}

std::optional<long long> to_integer(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return v;
}

}  // namespace lantern::cli
