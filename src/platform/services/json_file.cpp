/*
 * Goes through existence, text, nesting depth, parse and root type in that order, and stops at the
 * first step that fails.
 */
#include "platform/services/json_file.h"

#include "platform/store/files.h"

namespace lantern {

std::optional<nlohmann::json> read_json_object(const std::filesystem::path& file, const std::string& what,
                                               std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nlohmann::json::object();
  auto text = files::read_all(file, error);
  if (!text) return std::nullopt;
  // Must come before the parse, so that text nested too deep never reaches the parser.
  if (std::string deep = files::json_nesting_problem(*text); !deep.empty()) {
    if (error) *error = file.string() + ": " + deep;
    return std::nullopt;
  }
  // With exceptions turned off, bad text comes back as a discarded value.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = file.string() + " is not a " + what + " document";
    return std::nullopt;
  }
  return doc;
}

}  // namespace lantern
