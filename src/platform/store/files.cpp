/*
 * Finds the data folder, reads and replaces whole files through POSIX calls, and vets JSON texts
 * and file names before they are used. The functions share no state. Reading and writing report
 * failure through the return value, and put a reason in `error` when the caller passes one. For
 * JSON the order is read_all, then json_nesting_problem, then the parser: the nesting check is a
 * plain loop, so a deeply nested text cannot exhaust the stack there.
 */
#include "platform/store/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantern::files {
std::filesystem::path default_data_folder() {
  // A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME falls through to
  // HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lantern";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "lantern";
  return std::filesystem::current_path() / "lantern-data";
}

bool write_atomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
    return false;
  };
  // The temporary file sits in the target's own folder because rename replaces a file in one step
  // only within one file system.
  const std::filesystem::path tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  std::size_t done = 0;
  // A call to write may take fewer bytes than asked; `done` marks where the next one resumes. An
  // interrupted call wrote nothing and is repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes must be on disk before the rename, or a crash could leave the target's name on
  // contents that were never stored.
  if (::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("cannot flush");
  }
  ::close(fd);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail("cannot replace");
  }
  // Make the rename itself durable.
  const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // A failure from here on is not reported, since the target already holds the new bytes.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> read_all(const std::filesystem::path& path, std::string* error, std::size_t limit,
                                    std::size_t spare) {
  auto refuse = [&](std::string why, int fd) -> std::optional<std::string> {
    if (fd >= 0) ::close(fd);
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse("cannot open " + path.string() + ": " + std::strerror(errno), -1);
  // Asked of the open file, so what is checked is what is read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse(path.string() + " is not a regular file", fd);
  if (static_cast<std::size_t>(st.st_size) > limit)
    return refuse(path.string() + " is larger than " + std::to_string(limit) + " bytes", fd);
  // Read straight into the result, one byte more than the file holds, so a
  // file that keeps its size ends after two reads.
  std::string out(static_cast<std::size_t>(st.st_size) + 1 + spare, '\0');
  std::size_t have = 0;
  // A full buffer grows before the next read, because a read of zero bytes would look like the end
  // of the file. With limit 10, no spare and a 4-byte file that grows, the 5-byte buffer becomes
  // min(10, 10) + 1 = 11 bytes; an eleventh byte read proves the file too large.
  for (;;) {
    // The size may grow while it is read; the limit holds regardless.
    if (have == out.size()) out.resize(std::min(out.size() * 2, limit) + 1);
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse("cannot read " + path.string(), fd);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have > limit) return refuse(path.string() + " is larger than " + std::to_string(limit) + " bytes", fd);
  }
  ::close(fd);
  out.resize(have + spare);  // zeroes what a grown buffer adds
  // Shrinking keeps the storage, so the spare zeros stay just past the text.
  out.resize(have);
  return out;
}

std::string json_nesting_problem(std::string_view text) {
  int depth = 0;
  int line = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (in_string) {
      // Skips the escaped character, so the quote in \" does not end the string and brackets after
      // it still count as text.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Level 256 passes and the 257th open bracket is reported. Bracket kinds are not matched up
      // here; malformed text is left for the parser to refuse.
      if (++depth > kMaxJsonDepth)
        return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (line " + std::to_string(line) + ")";
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return {};
}

bool is_safe_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      return false;
  }
  // Two dots in a row are refused anywhere in the name: "a..b" fails, "a.b" passes.
  return name.find("..") == std::string_view::npos;
}

}  // namespace lantern::files
