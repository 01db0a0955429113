#pragma once
// Pictures as content. A texture is a picture file; a sprite is a region of
// one with a pivot and a scale (pixels per world unit).
//
//   Resources/Sprites/Door.json:
//     { "type": "Sprite", "picture": "pictures/door.png", "pivot": [0.5, 0] }
//
// Picture paths are relative to the content folder (the current Content).
#include <string>

#include "platform/engine/asset.h"
#include "platform/engine/math.h"

namespace lantern {

// Width and height of a PNG picture read from its header; false when the file
// is missing or no PNG.
bool read_picture_size(const std::string& path, int& width, int& height);

// Whether a picture file decodes the way the game will draw it. The window
// back-end installs its decoder; without one only the PNG header is read.
using PictureDecoder = bool (*)(const std::string& path);
void set_picture_decoder(PictureDecoder decoder);
bool picture_decodes(const std::string& path);

class Texture : public Asset {
  LANTERN_TYPE(Texture, Asset)

 public:
  std::string picture;  // file, relative to the content folder
  int width = 0;        // pixels; 0: read from the picture
  int height = 0;

  // The picture's size, from the fields or else its file (0 x 0 if unknown).
  Vec2 pixel_size() const;
  std::string picture_path() const;
  // A named picture file that is missing or does not decode.
  void validate(const Reporter& report) const override;
};

class Sprite : public Asset {
  LANTERN_TYPE(Sprite, Asset)

 public:
  std::string picture;
  Vec2 pivot{0.5f, 0.5f};      // fraction of the rect, from its bottom left
  float pixelsPerUnit = 100;
  // Region of the picture in pixels; a zero size means the whole picture.
  Vec2 rectPosition;
  Vec2 rectSize;
  // Instead of a picture, a region of the atlas registered under the tag
  // (see sprite_atlas.h): bound when that atlas registers.
  std::string atlas;
  std::string region;

  // Names an atlas region that has not been bound yet.
  bool awaits_atlas() const { return !atlas.empty() && picture.empty(); }

  Vec2 pixel_size() const;
  // Size in world units.
  Vec2 size() const;
  std::string picture_path() const;
  void validate(const Reporter& report) const override;
};

}  // namespace lantern
