#pragma once
// What one frame shows, in drawing order and in screen points (pixels, origin
// bottom-left): the main camera's view of sprite and line renderers, the
// post-exposure that lightens it, then the UI canvases on top. A drawing
// back-end turns it into pixels; building it needs no window, so the rules of
// order, clipping and placement are tested headless.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/canvas.h"

namespace lantern {

class World;
class Sprite;
class SpriteRenderer;
class LineRenderer;

// Pixel size of a picture file, 0 x 0 when it is missing or unreadable (the
// back-end answers from the pictures it has loaded).
using PictureSize = std::function<Vec2(const std::string& path)>;

// A sprite (or the labelled box that stands in for a missing picture).
struct SpriteDraw {
  const SpriteRenderer* renderer = nullptr;
  std::string picture;              // file path; empty with `missing`
  std::string label;                // names the missing picture
  bool missing = false;
  std::array<Vec2, 4> corners;      // bottom-left, bottom-right, top-right, top-left of the sprite
  Vec2 uv_min, uv_max;              // region of the picture, fractions from its bottom-left
  Color color;
  // Drawn once inside each clip rectangle; empty: drawn unclipped.
  std::vector<ScreenRect> clips;
};

struct LineDraw {
  std::vector<Vec2> points;  // a closed loop repeats its first point at the end
  float start_width = 1, end_width = 1;  // pixels
  Color start_color, end_color;
};

struct WorldItem {
  int sorting_order = 0;
  float depth = 0;  // distance from the camera: the farther is drawn first
  bool is_line = false;
  SpriteDraw sprite;
  LineDraw line;
};

struct WorldView {
  bool has_camera = false;
  Color background{0, 0, 0, 1};
  ScreenRect viewport;       // the camera's part of the screen
  float exposure_gain = 1;   // the picture's light is multiplied by this
  std::vector<WorldItem> items;
};

// One UI element; `rect` in screen points.
struct UiDraw {
  // Caret: the typing point of a selected input field, after `text` as
  // written in `rect` at `font_pixels`.
  enum Kind { Box, Picture, Label, MissingPicture, Caret };
  Kind kind = Box;
  ScreenRect rect;
  Color color;
  std::string picture;   // Picture: file path
  Vec2 uv_min{0, 0}, uv_max{1, 1};
  std::string text;      // Label: its text; MissingPicture: the label
  float font_pixels = 0;
  bool centred = false;  // labels of boxes and list entries; texts start at the top left
  std::string font;      // Label: a font file (a content path, or a system font's file name); empty: the default face
  bool rich = false;     // Label: its colour tags are drawn, not shown (platform/render/rich_text.h)
};

struct FrameDraw {
  int width = 0, height = 0;
  WorldView world;
  std::vector<UiDraw> ui;
};

// Builds the frame for a screen of width x height.
FrameDraw collect_frame(World& w, int width, int height, const PictureSize& picture_size);

// Height of the entries of an open drop-down list, in screen points per UI
// scale unit; where the list is drawn is where a tap chooses.
inline constexpr float kDropdownEntryHeight = 30;
// The rectangle of entry `index` of an open drop-down whose own rectangle is `r`.
ScreenRect dropdown_entry_rect(const ScreenRect& r, float scale, int index);

}  // namespace lantern
