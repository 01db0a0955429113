#pragma once
// Draws a frame (platform/render/draw_list.h) with an SDL renderer: the world
// into its own picture so the post-exposure can lighten or darken it, then the
// UI on top. Pictures are loaded once per file; texts use DejaVu Sans (it has
// Cyrillic). The last frame stays readable for screenshots.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "platform/render/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace lantern {

// The first DejaVu Sans found among the usual font folders (or $LANTERN_FONT);
// empty when there is none.
std::string find_ui_font();
// A font file by path, else by file name among the usual font folders
// ("DejaVuSerif.ttf"); empty when there is none.
std::string find_font_file(const std::string& file);

class SdlRenderer {
 public:
  // Does not own the renderer.
  explicit SdlRenderer(SDL_Renderer* r);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Pixel size of a picture (loading it on first use); 0 x 0 when missing.
  Vec2 picture_size(const std::string& path);
  PictureSize picture_sizes() {
    return [this](const std::string& p) { return picture_size(p); };
  }

  // Whether the face a label with `file` is drawn with (the default one when
  // `file` cannot be used) has a glyph for every character of the UTF-8 `text`.
  bool provides_glyphs(const std::string& text, const std::string& file = {});

  // Draws the frame into the renderer's frame picture (not yet shown).
  void draw(const FrameDraw& f);
  // Copies the last frame to the renderer's own output.
  void present();
  // The last frame as an RGBA surface (caller frees it); null on failure.
  SDL_Surface* read_frame(std::string* why);
  bool save_png(const std::string& path, std::string* why);

 private:
  SDL_Texture* picture(const std::string& path);
  // `file` empty: the default face; a file that cannot be opened falls back to it.
  TTF_Font* font(int pixels, const std::string& file = {});
  SDL_Texture* text_texture(const std::string& text, int pixels, int wrap, const std::string& file, int& w, int& h);
  bool ensure_targets(int w, int h);
  void draw_world(const FrameDraw& f);
  void draw_sprite(const SpriteDraw& s, int height);
  void draw_line(const LineDraw& l, int height);
  void draw_ui(const UiDraw& u, int height);
  void draw_label(const std::string& text, const ScreenRect& r, Color c, float pixels, bool centred, int height,
                  const std::string& file = {});
  // A label with colour tags: each run in its colour, lines from the top left
  // (runs are not word-wrapped).
  void draw_rich_label(const UiDraw& u, int height);
  void draw_missing(const ScreenRect& r, const std::string& label, Color tint, int height);
  void apply_exposure(float gain);

  SDL_Renderer* r_;
  SDL_Texture* world_ = nullptr;
  SDL_Texture* frame_ = nullptr;
  int w_ = 0, h_ = 0;
  struct Picture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  std::map<std::string, Picture> pictures_;
  std::string font_path_;
  bool font_missing_logged_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // by file ("" default) and size
  std::set<std::string> unusable_fonts_;
  struct TextKey {
    std::string text;
    int pixels, wrap;
    std::string font;
    bool operator<(const TextKey& o) const {
      return std::tie(pixels, wrap, text, font) < std::tie(o.pixels, o.wrap, o.text, o.font);
    }
  };
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    unsigned used = 0;
  };
  std::map<TextKey, TextEntry> texts_;
  unsigned frame_no_ = 0;
};

}  // namespace lantern
