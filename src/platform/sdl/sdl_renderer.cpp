/*
 * Draws a frame in two off-screen steps: draw_world fills world_, then draw copies it into frame_
 * at the exposure gain and lays the UI over it. present and read_frame work from frame_ alone, so
 * a draw has to come first. Positions arrive with y up and are flipped late, by at or to_pixels.
 * Pictures, fonts and text textures are kept by key between frames; unused texts age out by
 * frame_no_, the others stay until the destructor. A picture that cannot be loaded becomes a
 * labelled box, and a text without a usable font is skipped.
 */
#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/render/rich_text.h"
#include "platform/render/sprite.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
// The clamp comes first because a value past 255 would not fit the byte; 0.5 gives 128.
Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color sdl(Color c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Screen rectangle (y up) to renderer pixels (y down); false when empty.
bool to_pixels(const ScreenRect& r, int height, SDL_Rect& out) {
  // Rounds the edges and not the size, so rectangles that share an edge meet without a gap or
  // overlap. At height 100, y from 10 to 30.4 becomes rows 70 to 90.
  const int x0 = static_cast<int>(std::lround(r.min.x)), x1 = static_cast<int>(std::lround(r.max().x));
  const int y0 = static_cast<int>(std::lround(static_cast<float>(height) - r.max().y));
  const int y1 = static_cast<int>(std::lround(static_cast<float>(height) - r.min.y));
  out = {x0, y0, x1 - x0, y1 - y0};
  return out.w > 0 && out.h > 0;
}

// Flips y like to_pixels but keeps the fractions, so slanted shapes are not snapped to whole
// pixels.
SDL_FPoint at(Vec2 screen, int height) { return {screen.x, static_cast<float>(height) - screen.y}; }

// The corners must follow the outline in order: the two triangles share the diagonal from c[0] to
// c[2], and a mixed order would fold the shape.
void fill_quad(SDL_Renderer* r, const std::array<Vec2, 4>& c, Color color, int height) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {at(c[static_cast<std::size_t>(i)], height), sdl(color), {0, 0}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
}

// An unrotated quad as a plain copy: SDL's software triangle filler shears
// large textured triangles (a screen-sized background tears along its diagonal).
bool copy_upright(SDL_Renderer* r, SDL_Texture* t, const std::array<Vec2, 4>& c, Vec2 uv_min, Vec2 uv_max, Color color,
                  int height) {
  // The four tests accept only a quad whose first edge is horizontal and whose sides follow the
  // axes, within a hundredth of a pixel. A quarter turn fails them and goes to the triangles; a
  // half turn passes and is drawn with both flips.
  auto same = [](float a, float b) { return std::abs(a - b) < 0.01f; };
  if (!same(c[0].y, c[1].y) || !same(c[1].x, c[2].x) || !same(c[2].y, c[3].y) || !same(c[3].x, c[0].x)) return false;
  int w = 0, h = 0;
  // Empty or reversed regions cannot be a source rectangle, so they are left to the triangles as
  // well.
  if (uv_max.x <= uv_min.x || uv_max.y <= uv_min.y || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0) return false;
  // Regions count from the picture's bottom, SDL's rectangles from its top: in a picture 64 high,
  // 0.25 to 1 becomes row 0 with height 48.
  const SDL_Rect src{static_cast<int>(std::lround(uv_min.x * w)), static_cast<int>(std::lround((1 - uv_max.y) * h)),
                     static_cast<int>(std::lround((uv_max.x - uv_min.x) * w)),
                     static_cast<int>(std::lround((uv_max.y - uv_min.y) * h))};
  // Opposite corners are enough for the target. With y now down, an unmirrored quad has a to the
  // left of b and below it.
  const SDL_FPoint a = at(c[0], height), b = at(c[2], height);
  const SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return false;
  // The picture's bottom left belongs at c[0]: mirrored when c[0] is not the screen's bottom left.
  const int flip = (a.x > b.x ? SDL_FLIP_HORIZONTAL : 0) | (a.y < b.y ? SDL_FLIP_VERTICAL : 0);
  const SDL_Color k = sdl(color);
  SDL_SetTextureColorMod(t, k.r, k.g, k.b);
  SDL_SetTextureAlphaMod(t, k.a);
  SDL_RenderCopyExF(r, t, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  // The tint stays on the texture, which is shared by everything that shows this picture, so it
  // goes back to plain white and opaque.
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return true;
}

// A picture's region (fractions from its bottom left) over four screen corners.
void textured_quad(SDL_Renderer* r, SDL_Texture* t, const std::array<Vec2, 4>& c, Vec2 uv_min, Vec2 uv_max, Color color,
                   int height) {
  if (copy_upright(r, t, c, uv_min, uv_max, color, height)) return;
  // Listed in the order of the corners: bottom left, bottom right, top right, top left. SDL's
  // texture coordinates start at the top, hence the 1 - y below.
  const Vec2 uv[4] = {uv_min, {uv_max.x, uv_min.y}, uv_max, {uv_min.x, uv_max.y}};
  SDL_Vertex v[4];
  for (std::size_t i = 0; i < 4; ++i) v[i] = {at(c[i], height), sdl(color), {uv[i].x, 1 - uv[i].y}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, t, v, 4, idx, 6);
}

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Runs from the bottom left along the bottom and round, the order that textured_quad pairs with
// its picture fractions.
std::array<Vec2, 4> corners(const ScreenRect& r) {
  return {r.min, {r.max().x, r.min.y}, r.max(), {r.min.x, r.max().y}};
}

const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                    "/usr/share/fonts/dejavu", "/usr/local/share/fonts"};
}  // namespace

std::string find_ui_font() {
  // The variable wins without a look at the file; a wrong path shows only when font tries to open
  // it.
  if (const char* env = std::getenv("LANTERN_FONT"); env && *env) return env;
  std::error_code ec;
  for (const char* dir : kFontFolders) {
    const auto p = std::filesystem::path(dir) / "DejaVuSans.ttf";
    // The form with an error code returns false for a folder that is not there instead of
    // throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::string find_font_file(const std::string& file) {
  std::error_code ec;
  if (file.empty()) return {};
  if (std::filesystem::is_regular_file(file, ec)) return file;
  // Only the last part of the path is searched for, so "fonts/DejaVuSerif.ttf" can still be found
  // as "DejaVuSerif.ttf" in a system folder.
  const auto name = std::filesystem::path(file).filename();
  for (const char* dir : kFontFolders) {
    const auto p = std::filesystem::path(dir) / name;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

SdlRenderer::SdlRenderer(SDL_Renderer* r) : r_(r), font_path_(find_ui_font()) {
  if (!TTF_WasInit()) TTF_Init();
}

// Needs the SDL renderer and SDL_ttf still alive, since textures and fonts are released through
// them. Texts and fonts are stored only once made, so just the pictures need a null test.
SdlRenderer::~SdlRenderer() {
  for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  for (auto& [k, p] : pictures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  if (world_) SDL_DestroyTexture(world_);
  if (frame_) SDL_DestroyTexture(frame_);
}

// `lantern check` decodes pictures with the same loader that draws them.
[[maybe_unused]] static const bool g_picture_decoder = [] {
  // Runs during static initialisation; the constant exists only to trigger it. The decoder answers
  // whether the file loads and keeps nothing of it.
  set_picture_decoder([](const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s) SDL_FreeSurface(s);
    return s != nullptr;
  });
  return true;
}();

// A failure is stored too, as an entry without a texture, so a bad file is read and warned about
// once and not on each frame. An empty path gives null without a warning. The texture belongs to
// the cache, so callers must not destroy it.
SDL_Texture* SdlRenderer::picture(const std::string& path) {
  auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second.texture;
  Picture p;
  if (!path.empty()) {
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
      p.w = s->w;
      p.h = s->h;
      p.texture = SDL_CreateTextureFromSurface(r_, s);
      SDL_FreeSurface(s);
      if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    }
    if (!p.texture) {
      log::warning("Picture {0} could not be loaded ({1}); a labelled box stands in", path, IMG_GetError());
      p = {};
    }
  }
  return pictures_.emplace(path, p).first->second.texture;
}

Vec2 SdlRenderer::picture_size(const std::string& path) {
  if (!picture(path)) return {};
  // The call above has made the entry, so this lookup finds it and adds nothing.
  const Picture& p = pictures_[path];
  return {static_cast<float>(p.w), static_cast<float>(p.h)};
}

// Tries the named file, then the default face, and returns null when neither opens. The size is
// clamped before it becomes part of the key, so sizes 2 and 4 share one font. The fonts stay owned
// by the cache.
TTF_Font* SdlRenderer::font(int pixels, const std::string& file) {
  pixels = std::clamp(pixels, 4, 400);
  // One failure at any size bars the file for all sizes, and later calls go straight to the
  // default face.
  if (!file.empty() && !unusable_fonts_.count(file)) {
    if (auto it = fonts_.find({file, pixels}); it != fonts_.end()) return it->second;
    const std::string path = find_font_file(file);
    if (TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixels)) {
      fonts_[{file, pixels}] = f;
      return f;
    }
    // Warned once; its labels are drawn with the default face.
    unusable_fonts_.insert(file);
    log::warning("Font {0} cannot be used ({1}); DejaVu Sans stands in", file,
                 path.empty() ? std::string("not found") : std::string(TTF_GetError()));
  }
  if (auto it = fonts_.find({std::string(), pixels}); it != fonts_.end()) return it->second;
  TTF_Font* f = font_path_.empty() ? nullptr : TTF_OpenFont(font_path_.c_str(), pixels);
  if (!f && !font_missing_logged_) {
    font_missing_logged_ = true;
    log::warning("No font for UI texts ({0}); texts are not drawn",
                 font_path_.empty() ? std::string("DejaVuSans.ttf not found") : std::string(TTF_GetError()));
  }
  // A failed open is not stored: the next call tries again, but the flag keeps the log to one
  // line.
  if (f) fonts_[{std::string(), pixels}] = f;
  return f;
}

namespace {
// The next code point of UTF-8 `s` at `i`; 0xFFFD for a malformed sequence.
Uint32 next_code_point(const std::string& s, std::size_t& i) {
  // The caller makes sure that i is inside the text. At least one byte is consumed per call, so a
  // loop over broken text still ends.
  const auto b = static_cast<unsigned char>(s[i++]);
  // The lead byte tells how many bytes follow, and the mask strips its length bits. For D0 96, one
  // follows: D0 & 1F is 10, and shifted by six with 16 added it gives 0x416, a Cyrillic letter.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (b >= 0x80 && extra == 0) return 0xFFFD;
  Uint32 cp = extra == 0 ? b : b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The byte that breaks a sequence is not consumed, so it is read next as a start of its own.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}
}  // namespace

// Goes through font, so it judges the face that would really draw, fallback included. Malformed
// bytes are looked up as 0xFFFD, and an empty text passes as long as there is a face.
bool SdlRenderer::provides_glyphs(const std::string& text, const std::string& file) {
  TTF_Font* f = font(24, file);
  if (!f) return false;
  for (std::size_t i = 0; i < text.size();)
    if (!TTF_GlyphIsProvided32(f, next_code_point(text, i))) return false;
  return true;
}

// Colour is not part of the key: texts are rendered white and tinted when copied, so one texture
// serves every colour. w and h are set only on success, and callers start them at 0.
SDL_Texture* SdlRenderer::text_texture(const std::string& text, int pixels, int wrap, const std::string& file, int& w,
                                       int& h) {
  const TextKey key{text, pixels, wrap, file};
  if (auto it = texts_.find(key); it != texts_.end()) {
    // Marks the text as in use, which keeps it from the sweep at the end of draw.
    it->second.used = frame_no_;
    w = it->second.w;
    h = it->second.h;
    return it->second.texture;
  }
  TTF_Font* f = font(pixels, file);
  if (!f) return nullptr;
  // A wrap of 0 breaks lines only at line feeds; otherwise it is the widest a line may be, in
  // pixels.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(std::max(0, wrap)));
  if (!s) return nullptr;
  TextEntry e;
  e.w = s->w;
  e.h = s->h;
  e.texture = SDL_CreateTextureFromSurface(r_, s);
  SDL_FreeSurface(s);
  if (!e.texture) return nullptr;
  SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  e.used = frame_no_;
  texts_[key] = e;
  w = e.w;
  h = e.h;
  return e.texture;
}

// Keeps both targets while the size holds. A new size replaces them and loses the last frame. If
// either could not be made, the next call tries both again, because the early return needs the
// two.
bool SdlRenderer::ensure_targets(int w, int h) {
  if (world_ && frame_ && w == w_ && h == h_) return true;
  if (world_) SDL_DestroyTexture(world_);
  if (frame_) SDL_DestroyTexture(frame_);
  world_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  frame_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  w_ = w;
  h_ = h;
  if (!world_ || !frame_) {
    log::error("The renderer cannot draw into pictures of {0} x {1}: {2}", w, h, SDL_GetError());
    return false;
  }
  return true;
}

void SdlRenderer::draw(const FrameDraw& f) {
  ++frame_no_;
  if (f.width <= 0 || f.height <= 0 || !ensure_targets(f.width, f.height)) return;
  // The world has to be complete before the target changes, because apply_exposure copies from it.
  draw_world(f);

  SDL_SetRenderTarget(r_, frame_);
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  // Without a camera the world is not copied, and the UI stands on black.
  if (f.world.has_camera) apply_exposure(f.world.exposure_gain);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  for (const UiDraw& u : f.ui) draw_ui(u, f.height);
  SDL_RenderSetClipRect(r_, nullptr);

  // Texts not drawn for a few seconds are let go.
  for (auto it = texts_.begin(); it != texts_.end();) {
    // At 60 frames a second, 300 frames are five seconds. The unsigned difference stays right when
    // the counter wraps.
    if (frame_no_ - it->second.used > 300) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// Draws items in list order, later ones over earlier ones.
void SdlRenderer::draw_world(const FrameDraw& f) {
  SDL_SetRenderTarget(r_, world_);
  SDL_RenderSetClipRect(r_, nullptr);
  const Color bg = f.world.background;
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  // Black goes over the whole target first, so what lies outside the camera's viewport stays
  // black.
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  SDL_Rect vp;  // the camera's background only inside its viewport
  if (!to_pixels(f.world.viewport, f.height, vp)) return;
  SDL_SetRenderDrawColor(r_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
  SDL_RenderFillRect(r_, &vp);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  for (const WorldItem& item : f.world.items) {
    if (item.is_line) {
      // Set for each line, since a sprite before it may have left a narrower clip.
      SDL_RenderSetClipRect(r_, &vp);
      draw_line(item.line, f.height);
      continue;
    }
    const SpriteDraw& s = item.sprite;
    // A sprite without clips gets the whole viewport; one with several is drawn once through each.
    std::vector<ScreenRect> clips = s.clips;
    if (clips.empty()) clips.push_back(f.world.viewport);
    for (const ScreenRect& c : clips) {
      // Clip rectangles never reach past the camera's viewport.
      const Vec2 lo{std::max(c.min.x, f.world.viewport.min.x), std::max(c.min.y, f.world.viewport.min.y)};
      const Vec2 hi{std::min(c.max().x, f.world.viewport.max().x), std::min(c.max().y, f.world.viewport.max().y)};
      SDL_Rect px;
      // A clip beside the viewport ends up with hi below lo and is skipped. One from x 100 to 300
      // in a viewport from 0 to 200 keeps 100 to 200.
      if (hi.x <= lo.x || hi.y <= lo.y || !to_pixels({lo, hi - lo}, f.height, px)) continue;
      SDL_RenderSetClipRect(r_, &px);
      draw_sprite(s, f.height);
    }
  }
  SDL_RenderSetClipRect(r_, nullptr);
}

void SdlRenderer::draw_sprite(const SpriteDraw& s, int height) {
  SDL_Texture* t = s.missing ? nullptr : picture(s.picture);
  if (!t) {
    // A picture that fails to load draws as the box too.
    const std::array<Vec2, 4>& c = s.corners;
    fill_quad(r_, c, mul({0.75f, 0.2f, 0.75f, 1}, s.color), height);
    SDL_SetRenderDrawColor(r_, 40, 0, 40, byte(s.color.a));
    for (std::size_t i = 0; i < 4; ++i) {
      const SDL_FPoint a = at(c[i], height), b = at(c[(i + 1) % 4], height);
      SDL_RenderDrawLineF(r_, a.x, a.y, b.x, b.y);
    }
    // The quad may be turned but the label is drawn upright, so it gets the box around all four
    // corners.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    draw_label(s.label, {lo, hi - lo}, {1, 1, 1, s.color.a}, 14, true, height);
    return;
  }
  textured_quad(r_, t, s.corners, s.uv_min, s.uv_max, s.color, height);
}

void SdlRenderer::draw_line(const LineDraw& l, int height) {
  float total = 0;
  for (std::size_t i = 1; i < l.points.size(); ++i) total += distance(l.points[i - 1], l.points[i]);
  float done = 0;
  for (std::size_t i = 1; i < l.points.size(); ++i) {
    const Vec2 a = l.points[i - 1], b = l.points[i];
    const float len = distance(a, b);
    // Two equal points have no direction, and the normal below would divide by zero.
    if (len <= 0) continue;
    const float t0 = total > 0 ? done / total : 0, t1 = total > 0 ? (done + len) / total : 1;
    done += len;
    const Vec2 n{-(b.y - a.y) / len, (b.x - a.x) / len};
    // Held to one pixel before it is halved, so a thin line does not vanish. Half goes to each
    // side along the normal.
    const float w0 = std::max(1.0f, l.start_width + (l.end_width - l.start_width) * t0) * 0.5f;
    const float w1 = std::max(1.0f, l.start_width + (l.end_width - l.start_width) * t1) * 0.5f;
    const SDL_Color c0 = sdl(lerp(l.start_color, l.end_color, t0)), c1 = sdl(lerp(l.start_color, l.end_color, t1));
    SDL_Vertex v[4] = {{at(a + n * w0, height), c0, {0, 0}},
                       {at(b + n * w1, height), c1, {0, 0}},
                       {at(b - n * w1, height), c1, {0, 0}},
                       {at(a - n * w0, height), c0, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, v, 4, idx, 6);
  }
}

// Draws into the current target, which must be frame_ by now. A gain of 2.5 takes one plain copy,
// one added at full strength and one added at half.
void SdlRenderer::apply_exposure(float gain) {
  // Darker: the world once, dimmed. Lighter: once as it is, then added again
  // at the remaining strength (light saturates at white, as it does on screen).
  SDL_Rect all{0, 0, w_, h_};
  // A gain that is not a finite number counts as 1 and leaves the world as it is.
  gain = std::isfinite(gain) ? std::max(0.0f, gain) : 1.0f;
  const Uint8 first = byte(std::min(1.0f, gain));
  SDL_SetTextureColorMod(world_, first, first, first);
  // The first copy replaces what is there; only the later ones add.
  SDL_SetTextureBlendMode(world_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(r_, world_, &all, &all);
  float rest = gain - 1;
  SDL_SetTextureBlendMode(world_, SDL_BLENDMODE_ADD);
  // A rest below about 0.002 would round to a strength of 0. Eight added passes cap the gain at 9.
  for (int pass = 0; rest > 0.002f && pass < 8; ++pass, rest -= 1) {
    const Uint8 k = byte(std::min(1.0f, rest));
    SDL_SetTextureColorMod(world_, k, k, k);
    SDL_RenderCopy(r_, world_, &all, &all);
  }
  SDL_SetTextureColorMod(world_, 255, 255, 255);
}

void SdlRenderer::draw_ui(const UiDraw& u, int height) {
  SDL_Rect px;
  // An element that covers no whole pixel is skipped, whatever its kind.
  if (!to_pixels(u.rect, height, px)) return;
  switch (u.kind) {
    case UiDraw::Box:
      fill_quad(r_, corners(u.rect), u.color, height);
      return;
    case UiDraw::MissingPicture:
      draw_missing(u.rect, u.text, u.color, height);
      return;
    case UiDraw::Picture: {
      SDL_Texture* t = picture(u.picture);
      if (!t) {
        // The path serves as the label, so the screen shows which picture failed.
        draw_missing(u.rect, u.picture, u.color, height);
        return;
      }
      textured_quad(r_, t, corners(u.rect), u.uv_min, u.uv_max, u.color, height);
      return;
    }
    case UiDraw::Label:
      if (u.rich) {
        draw_rich_label(u, height);
        return;
      }
      draw_label(u.text, u.rect, u.color, u.font_pixels, u.centred, height, u.font);
      return;
    case UiDraw::Caret: {
      // After the text on its first line, as tall as the font's line.
      TTF_Font* f = font(static_cast<int>(std::lround(u.font_pixels)));
      int tw = 0;
      if (f && !u.text.empty()) TTF_SizeUTF8(f, u.text.c_str(), &tw, nullptr);
      const int line = f ? TTF_FontHeight(f) : static_cast<int>(u.font_pixels);
      // Keeps the two-pixel caret inside its box: at x 10 and width 100, a text 120 wide puts it
      // at 108 and not at 130.
      const int x = std::min(px.x + tw, px.x + px.w - 2);
      SDL_Rect caret{x, px.y, 2, std::min(line, px.h)};
      const SDL_Color c = sdl(u.color);
      SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(r_, &caret);
      return;
    }
  }
}

// x and y carry over from run to run, so a change of colour goes on where the last piece ended,
// and only a line feed returns to the left edge.
void SdlRenderer::draw_rich_label(const UiDraw& u, int height) {
  const int pixels = static_cast<int>(std::lround(u.font_pixels));
  SDL_Rect box;
  if (u.text.empty() || pixels < 1 || !to_pixels(u.rect, height, box)) return;
  TTF_Font* f = font(pixels, u.font);
  if (!f) return;
  const int line_skip = TTF_FontLineSkip(f);
  SDL_Rect clip_before;
  // The clip in force is remembered, since the label's own box replaces it until the end.
  const bool clipped = SDL_RenderIsClipEnabled(r_);
  SDL_RenderGetClipRect(r_, &clip_before);
  SDL_RenderSetClipRect(r_, &box);
  int x = box.x, y = box.y;
  for (const TextRun& run : colour_runs(u.text)) {
    // A tag sets the colour, but its alpha is multiplied by the label's, so tagged words fade with
    // the rest.
    const Color c = run.coloured ? Color{run.color.r, run.color.g, run.color.b, run.color.a * u.color.a} : u.color;
    std::size_t from = 0;
    // Equality is let in for a run that ends in a line feed: after "ab\n" the last piece is empty,
    // and the next run starts one line down.
    while (from <= run.text.size()) {
      const std::size_t feed = run.text.find('\n', from);
      const std::string piece = run.text.substr(from, feed == std::string::npos ? std::string::npos : feed - from);
      int w = 0, h = 0;
      // Lines that start below the box are not rendered at all, which also saves their textures.
      if (!piece.empty() && y < box.y + box.h) {
        if (SDL_Texture* t = text_texture(piece, pixels, 0, u.font, w, h)) {
          const SDL_Rect dst{x, y, w, h};
          SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
          SDL_SetTextureAlphaMod(t, byte(c.a));
          SDL_RenderCopy(r_, t, nullptr, &dst);
        }
      }
      // w is still 0 for an empty or failed piece, so x then stays put.
      x += w;
      if (feed == std::string::npos) break;
      x = box.x;
      y += line_skip;
      from = feed + 1;
    }
  }
  SDL_RenderSetClipRect(r_, clipped ? &clip_before : nullptr);
}

void SdlRenderer::draw_missing(const ScreenRect& r, const std::string& label, Color tint, int height) {
  SpriteDraw s;
  s.missing = true;
  s.corners = corners(r);
  s.color = tint;
  s.label = label;
  draw_sprite(s, height);
}

void SdlRenderer::draw_label(const std::string& text, const ScreenRect& r, Color c, float pixels, bool centred, int height,
                             const std::string& file) {
  if (text.empty() || pixels < 1) return;
  SDL_Rect box;
  if (!to_pixels(r, height, box)) return;
  int w = 0, h = 0;
  // The box width is the wrap width, so long texts break into lines; what is too tall is cut by
  // the clip below.
  SDL_Texture* t = text_texture(text, static_cast<int>(std::lround(pixels)), box.w, file, w, h);
  if (!t) return;
  SDL_Rect clip_before;
  const bool clipped = SDL_RenderIsClipEnabled(r_);
  SDL_RenderGetClipRect(r_, &clip_before);
  SDL_RenderSetClipRect(r_, &box);
  SDL_Rect dst{box.x, box.y, w, h};
  // A text larger than its box gets a negative offset and loses the same on both sides: 140 high
  // in a box of 100 starts 20 above it.
  if (centred) dst = {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
  // The tint is not put back afterwards, because both label methods set it before each copy.
  SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
  SDL_SetTextureAlphaMod(t, byte(c.a));
  SDL_RenderCopy(r_, t, nullptr, &dst);
  SDL_RenderSetClipRect(r_, clipped ? &clip_before : nullptr);
}

// Leaves the window as the target, which is fine for the next draw, as it sets its own. The frame
// is stretched over the whole output, whatever its size.
void SdlRenderer::present() {
  if (!frame_) return;
  SDL_SetRenderTarget(r_, nullptr);
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(r_, frame_, nullptr, nullptr);
  SDL_RenderPresent(r_);
}

SDL_Surface* SdlRenderer::read_frame(std::string* why) {
  if (!frame_) {
    if (why) *why = "nothing has been drawn yet";
    return nullptr;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  SDL_Texture* before = SDL_GetRenderTarget(r_);
  // SDL reads pixels from the current target, so frame_ becomes the target for the read and the
  // earlier one is put back before the result is checked.
  SDL_SetRenderTarget(r_, frame_);
  const int rc = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
  SDL_SetRenderTarget(r_, before);
  if (rc != 0) {
    if (why) *why = SDL_GetError();
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlRenderer::save_png(const std::string& path, std::string* why) {
  SDL_Surface* s = read_frame(why);
  if (!s) return false;
  // Through a temporary file, so a failed write leaves no half picture.
  const std::string tmp = path + ".part";
  const bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
  SDL_FreeSurface(s);
  std::error_code ec;
  // The temporary file lies in the same folder, so the rename only has to swap names and replaces
  // an older picture.
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    // If the write went well, the rename is what failed. The message is taken before the removal
    // below overwrites ec.
    if (why) *why = ok ? ec.message() : std::string(IMG_GetError());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace lantern
