#pragma once
// Save files written on a thread of their own, so a frame never waits for the
// disk. Writes of one file land in the order they were asked for; a write
// still waiting when a newer one of the same file comes is dropped, as the
// newer record holds all it held. SaveManager's reads and writes of a file
// wait for its queued writes first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace lantern::save_writer {

// What the latest finished write of a file came to: empty error when it is
// on disk whole.
struct Outcome {
  std::uint64_t ticket = 0;
  std::string error;
};

// Queues `bytes` to replace `path` (written as files::write_atomic does);
// returns the write's ticket, larger than every earlier one.
std::uint64_t write_later(const std::filesystem::path& path, std::string bytes);
// Whether a write of `path` is queued or under way.
bool busy(const std::filesystem::path& path);
// Returns once no write of `path` is queued or under way.
void wait(const std::filesystem::path& path);
// The latest outcome of `path` not taken yet (one per finished ticket that was
// not dropped; only the newest is kept).
std::optional<Outcome> take(const std::filesystem::path& path);
// Returns once every queued write is done (the writer stops at process exit
// only after this).
void wait_all();

}  // namespace lantern::save_writer
