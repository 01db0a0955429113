#pragma once
// The persistent data folder and safe file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lantern::files {

// The usual folder for saves, settings and logs (each world keeps its own,
// see World::data_folder): $XDG_DATA_HOME/lantern, else ~/.local/share/lantern.
std::filesystem::path default_data_folder();

// Writes through a temporary file that is flushed to disk and then renamed
// over the target, so a crash leaves either the old file or the new one.
bool write_atomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
std::optional<std::string> read_all(const std::filesystem::path& path, std::string* error = nullptr);

// A plain file name (no folder part, no "..", nothing the file system
// refuses), safe to join to the data folder.
bool is_safe_file_name(std::string_view name);

}  // namespace lantern::files
