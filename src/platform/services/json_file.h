#pragma once
// The services' own JSON files in the data folder (cloud save, Play Games).
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lantern {

// The file's JSON object: an empty object when there is no file yet; nullopt,
// with the reason in `error` (if given), when it cannot be read, nests too
// deep or is no JSON object ("<file> is not a <what> document").
std::optional<nlohmann::json> read_json_object(const std::filesystem::path& file, const std::string& what,
                                               std::string* error);

}  // namespace lantern
