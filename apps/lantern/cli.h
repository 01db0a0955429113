#pragma once
// A small option parser shared by the subcommands: "--name value" or
// "--name=value", flags without values, and positional arguments.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lantern::cli {

struct Option {
  std::string name;     // without the leading dashes
  std::string value;    // placeholder shown in help ("DIR"); empty for a flag
  std::string help;
};

struct Command {
  std::string name;
  std::string summary;
  std::string usage;    // "lantern play [options]"
  std::vector<Option> options;
  int (*run)(const struct Parsed&);
};

struct Parsed {
  std::map<std::string, std::string> values;
  std::vector<std::string> positional;
  bool has(const std::string& n) const { return values.count(n) != 0; }
  std::string get(const std::string& n, const std::string& fallback = {}) const {
    auto it = values.find(n);
    return it == values.end() ? fallback : it->second;
  }
};

std::string help_text(const Command& c);
// Parses argv after the subcommand; on error prints a message and the usage
// and returns nullopt. --help is handled by the caller.
std::optional<Parsed> parse(const Command& c, int argc, char** argv, std::string& error);
// Number parsing that rejects trailing junk.
std::optional<double> to_number(const std::string& s);
std::optional<long long> to_integer(const std::string& s);

}  // namespace lantern::cli
