/*
 * Finds picture files, measures them and checks that they can be drawn. Textures and sprites turn
 * their picture name into a path under the running content's root, and take their size from their
 * own fields or else from the file's PNG header. At start-up the file also hands UI images a
 * callback that sizes them from a sprite.
 */
#include "platform/render/sprite.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/content/content.h"
#include "platform/ui/graphic.h"

namespace lantern {

LANTERN_REGISTER(Texture) {
  LANTERN_FIELD(picture);
  LANTERN_FIELD(width);
  LANTERN_FIELD(height);
}

LANTERN_REGISTER(Sprite) {
  LANTERN_FIELD(picture);
  LANTERN_FIELD(pivot);
  LANTERN_FIELD(pixelsPerUnit);
  LANTERN_FIELD(rectPosition);
  LANTERN_FIELD(rectSize);
  LANTERN_FIELD(atlas);
  LANTERN_FIELD(region);
}

// Reads the first 24 bytes: 8 of signature, 4 of chunk length, "IHDR", then width and height. On
// failure the two outputs are left untouched.
bool read_picture_size(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> h{};
  if (!in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(h.size()))) return false;
  static constexpr unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[static_cast<std::size_t>(i)] != kSig[i]) return false;
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
  // PNG numbers are big-endian: bytes 0, 0, 5, 0 make 5 * 256 = 1280. Widening before the shift
  // keeps a high top byte from overflowing int.
  auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(h[at]) << 24 | static_cast<std::uint32_t>(h[at + 1]) << 16 |
           static_cast<std::uint32_t>(h[at + 2]) << 8 | static_cast<std::uint32_t>(h[at + 3]);
  };
  const std::uint32_t w = be32(16), hh = be32(20);
  // Anything above 0x7fffffff would not fit the int outputs.
  if (w == 0 || hh == 0 || w > 0x7fffffff || hh > 0x7fffffff) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(hh);
  return true;
}

namespace {
// Picture files are named from the content folder's root.
std::string resolve(const std::string& picture) {
  if (picture.empty() || std::filesystem::path(picture).is_absolute()) return picture;
  // With no content running, the relative name is returned as it is.
  if (Content* c = Content::running()) return (c->root() / picture).string();
  return picture;
}

PictureDecoder g_decoder = nullptr;

// The labelled box the game draws for a bad picture stays the fallback at run
// time; the check names the file so it is mended before that.
void check_picture(const std::string& picture, const Asset::Reporter& report) {
  // No picture is not a fault here: a sprite bound to an atlas later starts without one.
  if (picture.empty()) return;
  const std::string path = resolve(picture);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) report("picture", "picture file '" + picture + "' does not exist");
  else if (!picture_decodes(path)) report("picture", "picture file '" + picture + "' does not decode");
}

Vec2 file_size(const std::string& path) {
  int w = 0, h = 0;
  if (!read_picture_size(path, w, h)) return {};
  return {static_cast<float>(w), static_cast<float>(h)};
}
}  // namespace

void set_picture_decoder(PictureDecoder decoder) { g_decoder = decoder; }

bool picture_decodes(const std::string& path) {
  // An installed decoder replaces the header test entirely; a null one brings the header test
  // back.
  if (g_decoder) return g_decoder(path);
  int w = 0, h = 0;
  return read_picture_size(path, w, h);
}

std::string Texture::picture_path() const { return resolve(picture); }
void Texture::validate(const Reporter& report) const { check_picture(picture, report); }

Vec2 Texture::pixel_size() const {
  // Both fields must be set; with one missing, the file decides both. That path opens the file on
  // each call.
  if (width > 0 && height > 0) return {static_cast<float>(width), static_cast<float>(height)};
  return file_size(picture_path());
}

std::string Sprite::picture_path() const { return resolve(picture); }
void Sprite::validate(const Reporter& report) const { check_picture(picture, report); }

Vec2 Sprite::pixel_size() const {
  if (rectSize.x > 0 && rectSize.y > 0) return rectSize;
  return file_size(picture_path());
}

// UI images size themselves to their sprite's pixels.
[[maybe_unused]] static const bool g_image_sizes = [] {
  // Runs during static initialisation. The callback returns false for an asset that is no sprite
  // or whose size is unknown.
  Image::set_sprite_size_source([](const Asset& a, Vec2& size) {
    const auto* sprite = dynamic_cast<const Sprite*>(&a);
    if (!sprite) return false;
    size = sprite->pixel_size();
    return size.x > 0 && size.y > 0;
  });
  return true;
}();

Vec2 Sprite::size() const {
  // A scale of zero or less counts as 100, which avoids dividing by zero: 64 x 128 pixels become
  // 0.64 x 1.28 units.
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  return pixel_size() / ppu;
}

}  // namespace lantern
