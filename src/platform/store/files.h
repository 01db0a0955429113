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
// Reads a regular file of at most `limit` bytes; a device, a folder or a
// larger file is refused rather than read without end. `spare` zero bytes
// follow the text inside the string's own storage, for a parser that reads
// a little past the end.
constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;
std::optional<std::string> read_all(const std::filesystem::path& path, std::string* error = nullptr,
                                    std::size_t limit = kMaxReadBytes, std::size_t spare = 0);

// Building, copying and walking a JSON document recurses once per level, so
// every JSON text is checked against this depth before it is parsed.
constexpr int kMaxJsonDepth = 256;
// Empty when `text` nests no deeper than kMaxJsonDepth, else why not.
std::string json_nesting_problem(std::string_view text);

// A plain file name (no folder part, no "..", nothing the file system
// refuses), safe to join to the data folder.
bool is_safe_file_name(std::string_view name);

}  // namespace lantern::files
