/*
 * Works out how long a sound file plays from its headers, without decoding the samples.
 * read_sound_length() loads the file, tells WAV from Ogg by the leading bytes and hands over to
 * the matching parser; 0 means the length could not be found. seconds() prefers the designer's
 * length and otherwise probes once, while validate() reads the file anew each time.
 */
#include "platform/audio/sound_clip.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/content/content.h"

namespace lantern {

LANTERN_REGISTER(SoundClip) {
  LANTERN_FIELD(file);
  LANTERN_FIELD(length);
  LANTERN_FIELD(frequency);
  LANTERN_FIELD(channels);
}

namespace {
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

float wav_length(const std::vector<unsigned char>& b) {
  std::uint32_t byte_rate = 0;
  // Chunks follow the 12-byte RIFF header, each with a 4-byte tag and a 4-byte size.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le32(&b[at + 4]);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 8 + 12 <= b.size()) byte_rate = le32(&b[at + 8 + 8]);
    if (std::memcmp(&b[at], "data", 4) == 0) {
      if (byte_rate == 0) return 0;
      // A streamed file may give an oversized data chunk; the file ends first.
      const std::uint64_t have = b.size() - (at + 8);
      // Data bytes over bytes per second: 352800 at 176400 give 2 seconds.
      return static_cast<float>(static_cast<double>(std::min<std::uint64_t>(size, have)) / byte_rate);
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + static_cast<std::size_t>(size) + (size & 1);
  }
  return 0;
}

float ogg_length(const std::vector<unsigned char>& b) {
  // Sample rate from the Vorbis identification header in the first page.
  static const unsigned char kId[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
  std::uint32_t rate = 0;
  for (std::size_t i = 0; i + 16 <= b.size() && i < 512; ++i)
    if (std::memcmp(&b[i], kId, sizeof kId) == 0) {
      // The rate follows 7 bytes of id, 4 of version and 1 of channel count, hence offset 12.
      rate = le32(&b[i + 12]);
      break;
    }
  if (rate == 0) return 0;
  // The last page's granule position counts the samples.
  for (std::size_t i = b.size() >= 14 ? b.size() - 14 : 0;; --i) {
    // The search runs backwards from the last place where the tag and the 8-byte position at
    // offset 6 still fit, so the first match is the latest page.
    if (std::memcmp(&b[i], "OggS", 4) == 0) {
      const std::uint64_t samples = le64(&b[i + 6]);
      // All bits set means that no packet ends on this page, so the search goes on to an earlier
      // one.
      if (samples != ~std::uint64_t{0}) return static_cast<float>(static_cast<double>(samples) / rate);
    }
    if (i == 0) break;
  }
  return 0;
}
}  // namespace

float read_sound_length(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  // One read of the whole file: a character-wise copy of a clip was most of
  // the time a level took to start.
  const std::streamoff size = in.tellg();
  if (size <= 0) return 0;
  std::vector<unsigned char> b(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(b.data()), size)) return 0;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(&b[8], "WAVE", 4) == 0)
    return wav_length(b);
  if (b.size() >= 28 && std::memcmp(b.data(), "OggS", 4) == 0) return ogg_length(b);
  return 0;
}

std::string SoundClip::file_path() const {
  if (file.empty() || std::filesystem::path(file).is_absolute()) return file;
  if (Content* c = Content::running()) return (c->root() / file).string();
  return file;
}

float SoundClip::seconds() const {
  if (length > 0) return length;
  if (!probed_) {
    // Set before reading, so a failed probe is remembered as 0 and the file is not read again on
    // each call. A later change of `file` is not noticed either.
    probed_ = true;
    probed_length_ = file.empty() ? 0.0f : read_sound_length(file_path());
  }
  return probed_length_;
}

void SoundClip::validate(const Reporter& report) const {
  if (file.empty()) return;
  const std::string path = file_path();
  // With an error code, a path that cannot be queried is reported as missing instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) report("file", "sound file '" + file + "' does not exist");
  else if (!(read_sound_length(path) > 0)) report("file", "sound file '" + file + "' does not decode");
}

}  // namespace lantern
