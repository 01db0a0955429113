#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/dev_overlay.h"
#include "platform/render/post_process.h"
#include "platform/render/renderers.h"
#include "platform/render/rich_text.h"
#include "platform/render/sprite.h"
#include "platform/ui/camera.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace lantern {

namespace {

struct SpriteGeometry {
  std::array<Vec2, 4> corners;
  Vec2 uv_min, uv_max;
  bool missing = false;
  float depth = 0;
};

// A sprite's four corners on the screen and its region of the picture. A
// missing picture keeps the sprite's rect, or else one world unit square.
SpriteGeometry place_sprite(const Sprite& s, const GameObject& o, const Camera& cam, const PictureSize& picture_size) {
  SpriteGeometry g;
  // Without a callback each picture counts as missing.
  const Vec2 picture = picture_size ? picture_size(s.picture_path()) : Vec2{};
  g.missing = picture.x <= 0 || picture.y <= 0;
  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
  Vec2 px = s.rectSize.x > 0 && s.rectSize.y > 0 ? s.rectSize : picture;
  if (px.x <= 0 || px.y <= 0) px = {ppu, ppu};
  const Vec2 size = px / ppu;
  // The pivot becomes the local origin: 200 x 100 pixels at 100 per unit make 2 x 1 units, and
  // pivot (0.5, 0) then spans x from -1 to 1 and y from 0 to 1.
  const float x0 = -s.pivot.x * size.x, x1 = x0 + size.x;
  const float y0 = -s.pivot.y * size.y, y1 = y0 + size.y;
  const Vec3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) g.corners[static_cast<std::size_t>(i)] = cam.world_to_screen_point(o.transform_point(local[i])).xy();
  g.depth = o.position().z - cam.game_object()->position().z;
  if (!g.missing) {
    const Vec2 at = s.rectSize.x > 0 && s.rectSize.y > 0 ? s.rectPosition : Vec2{};
    // A 64 x 64 region at (64, 0) of a 256 x 128 picture runs from (0.25, 0) to (0.5, 0.5). A
    // missing picture skips this, as its size would divide by zero.
    g.uv_min = {at.x / picture.x, at.y / picture.y};
    g.uv_max = {(at.x + px.x) / picture.x, (at.y + px.y) / picture.y};
  }
  return g;
}

// The smallest upright box round the corners; for a turned sprite it is larger than the sprite
// itself, and masks clip by this box.
ScreenRect bounds(const std::array<Vec2, 4>& c) {
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo, hi - lo};
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The parts of `area` outside `hole`: up to four rectangles.
std::vector<ScreenRect> outside(const ScreenRect& area, const ScreenRect& hole) {
  std::vector<ScreenRect> out;
  // The hole's edges are clamped into the area, so a hole outside it removes nothing. An area of
  // 100 x 100 with a hole from 40 to 60 both ways gives bands of 100 x 40 below and above and
  // pieces of 40 x 20 at the left and right.
  const float top = std::min(area.max().y, std::max(area.min.y, hole.max().y));
  const float bottom = std::max(area.min.y, std::min(area.max().y, hole.min.y));
  if (bottom > area.min.y) out.push_back({area.min, {area.size.x, bottom - area.min.y}});
  if (area.max().y > top) out.push_back({{area.min.x, top}, {area.size.x, area.max().y - top}});
  const float left = std::max(area.min.x, std::min(area.max().x, hole.min.x));
  const float right = std::min(area.max().x, std::max(area.min.x, hole.max().x));
  if (top > bottom) {
    if (left > area.min.x) out.push_back({{area.min.x, bottom}, {left - area.min.x, top - bottom}});
    if (area.max().x > right) out.push_back({{right, bottom}, {area.max().x - right, top - bottom}});
  }
  return out;
}

// Takes the gain from one volume: among the global ones with an active adjustment the highest
// priority wins, and on a tie the one found first. Volumes are not blended with one another.
float exposure_of(World& w) {
  PostProcessVolume* best = nullptr;
  for (PostProcessVolume* v : w.find_objects_of_type<PostProcessVolume>()) {
    ColorAdjustments* c = v->color_adjustments();
    if (!v->isGlobal || !c || !c->active) continue;
    if (!best || v->priority > best->priority) best = v;
  }
  if (!best) return 1;
  const float weight = std::clamp(best->weight, 0.0f, 1.0f);
  // The weight scales the stops, not the gain: 2 stops at weight 0.5 give 2^1 = 2, and weight 0
  // gives 1.
  return std::exp2(best->color_adjustments()->postExposure * weight);
}

void collect_world(World& w, int width, int height, const PictureSize& picture_size, WorldView& view) {
  Camera* cam = Camera::main(w);
  // The view keeps its defaults, has_camera false and no items; the UI is still collected.
  if (!cam) return;
  view.has_camera = true;
  view.background = cam->background_color_;
  const Vec2 vp = cam->viewport_position();
  view.viewport = {{vp.x * static_cast<float>(width), vp.y * static_cast<float>(height)},
                   {cam->pixel_width(), cam->pixel_height()}};
  view.exposure_gain = exposure_of(w);
  // The orthographic size is half the visible height: 720 pixels at size 5 make 720 / 10 = 72
  // pixels per world unit.
  const float world_to_px = cam->orthographic_size() > 0 ? cam->pixel_height() / (2 * cam->orthographic_size()) : 1;

  std::vector<std::pair<const SpriteMask*, ScreenRect>> masks;
  for (SpriteMask* m : w.find_objects_of_type<SpriteMask>())
    if (m->sprite) masks.emplace_back(m, bounds(place_sprite(*m->sprite, *m->game_object(), *cam, picture_size).corners));

  for (SpriteRenderer* r : w.find_objects_of_type<SpriteRenderer>()) {
    if (!r->sprite) continue;
    const SpriteGeometry g = place_sprite(*r->sprite, *r->game_object(), *cam, picture_size);
    const ScreenRect box = bounds(g.corners);
    if (!overlaps(box, view.viewport)) continue;
    WorldItem item;
    item.sorting_order = r->sortingOrder;
    item.depth = g.depth;
    SpriteDraw& d = item.sprite;
    d.renderer = r;
    d.missing = g.missing;
    d.picture = g.missing ? std::string() : r->sprite->picture_path();
    d.label = r->sprite->name().empty() ? r->sprite->picture : r->sprite->name();
    d.corners = g.corners;
    d.uv_min = g.uv_min;
    d.uv_max = g.uv_max;
    // Flipping swaps the ends of the picture region; the corners, and with them the box used for
    // culling, stay as they are.
    if (r->flipX) std::swap(d.uv_min.x, d.uv_max.x);
    if (r->flipY) std::swap(d.uv_min.y, d.uv_max.y);
    d.color = r->color;
    // An empty clip list means unclipped, so a sprite that no mask takes in has to be dropped here
    // instead of being passed on.
    if (r->maskInteraction == MaskInteraction::VisibleInsideMask) {
      for (auto& [m, rect] : masks)
        if (m->masks(*r)) d.clips.push_back(rect);
      if (d.clips.empty()) continue;  // no mask: nothing of it shows
    } else if (r->maskInteraction == MaskInteraction::VisibleOutsideMask) {
      for (auto& [m, rect] : masks)
        if (m->masks(*r)) {
          d.clips = outside(view.viewport, rect);
          if (d.clips.empty()) d.clips.push_back({});  // covered whole: an empty clip hides it
          break;
        }
    }
    view.items.push_back(std::move(item));
  }

  for (LineRenderer* l : w.find_objects_of_type<LineRenderer>()) {
    if (l->positions.size() < 2) continue;
    WorldItem item;
    item.is_line = true;
    item.sorting_order = l->sortingOrder;
    // The object's own position sets the depth, even when the points are in world space.
    item.depth = l->game_object()->position().z - cam->game_object()->position().z;
    LineDraw& d = item.line;
    for (const Vec3& p : l->positions)
      d.points.push_back(cam->world_to_screen_point(l->useWorldSpace ? p : l->game_object()->transform_point(p)).xy());
    if (l->loop) d.points.push_back(d.points.front());
    d.start_width = l->startWidth * world_to_px;
    d.end_width = l->endWidth * world_to_px;
    d.start_color = l->startColor;
    d.end_color = l->endColor;
    view.items.push_back(std::move(item));
  }

  // Lower sorting order first; at equal order the farther first; else the
  // order the scenes hold them in.
  std::stable_sort(view.items.begin(), view.items.end(), [](const WorldItem& a, const WorldItem& b) {
    // On a full tie sprites come before lines, because they were gathered first and the sort is
    // stable.
    if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
    return a.depth > b.depth;
  });
}

void add_image(const Image& img, const ScreenRect& rect, const PictureSize& picture_size, std::vector<UiDraw>& out) {
  UiDraw d;
  d.rect = rect;
  d.color = img.color();
  // No sprite, or an asset of another type, ends as a plain box in the image's colour.
  const auto* sprite = dynamic_cast<const Sprite*>(img.sprite().get());
  if (!sprite) {
    d.kind = UiDraw::Box;
    out.push_back(d);
    return;
  }
  const Vec2 picture = picture_size ? picture_size(sprite->picture_path()) : Vec2{};
  if (picture.x <= 0 || picture.y <= 0) {
    d.kind = UiDraw::MissingPicture;
    d.text = sprite->name().empty() ? sprite->picture : sprite->name();
    d.font_pixels = 14;
    d.centred = true;
    out.push_back(d);
    return;
  }
  d.kind = UiDraw::Picture;
  d.picture = sprite->picture_path();
  const bool region = sprite->rectSize.x > 0 && sprite->rectSize.y > 0;
  const Vec2 at = region ? sprite->rectPosition : Vec2{};
  const Vec2 px = region ? sprite->rectSize : picture;
  d.uv_min = {at.x / picture.x, at.y / picture.y};
  d.uv_max = {(at.x + px.x) / picture.x, (at.y + px.y) / picture.y};
  if (img.preserve_aspect_ && px.x > 0 && px.y > 0 && rect.size.x > 0 && rect.size.y > 0) {
    // Scales by the tighter side and centres the result: 200 x 100 in a rect of 300 x 300 gives k
    // = 1.5, a size of 300 x 150 and 75 free above and below.
    const float k = std::min(rect.size.x / px.x, rect.size.y / px.y);
    const Vec2 fit = px * k;
    d.rect = {rect.min + (rect.size - fit) * 0.5f, fit};
  }
  out.push_back(d);
}

// Remembered while the canvas is walked, so that the list is drawn over elements that come after
// its control.
struct OpenList {
  const Dropdown* dropdown;
  ScreenRect rect;
  float scale;
};

// Drawn after the canvas's elements: open lists, the caret.
struct Overlays {
  std::vector<OpenList> lists;
  std::vector<UiDraw> carets;
};

// A content font by its path under the content root; any other name is left
// for the window back-end to find among the system's fonts.
std::string font_file(GameObject& o, const std::shared_ptr<Asset>& asset) {
  const auto* font = dynamic_cast<const Font*>(asset.get());
  if (!font || font->file.empty()) return {};
  if (const Content* content = Content::of(o.world())) {
    // With an error code the check does not throw; a failure reads as no such file, and the plain
    // name is returned.
    std::error_code ec;
    const auto in_content = content->root() / font->file;
    if (std::filesystem::is_regular_file(in_content, ec)) return in_content.string();
  }
  return font->file;
}

void add_caret(InputField& field, Overlays& over) {
  Text* t = field.text_component_.get();
  auto* rt = t ? t->game_object()->get_component<RectTransform>() : nullptr;
  if (!rt || !t->game_object()->active_in_hierarchy()) return;
  UiDraw d;
  d.kind = UiDraw::Caret;
  d.rect = rt->screen_rect();
  d.color = t->color();
  // The text is the field's own; place, colour and font size come from the text component.
  d.text = field.text();
  d.font_pixels = t->font_size() * std::fabs(t->game_object()->lossy_scale().y);
  over.carets.push_back(d);
}

// Adds an element before its children, so children cover their parent, and siblings follow in list
// order. An inactive object ends the walk for its whole subtree; one without a RectTransform adds
// nothing itself, but its children are still visited.
void collect_element(GameObject& o, const PictureSize& picture_size, std::vector<UiDraw>& out, Overlays& over) {
  if (!o.active_in_hierarchy() || o.is_destroying()) return;
  auto* rt = o.get_component<RectTransform>();
  if (rt) {
    const ScreenRect rect = rt->screen_rect();
    const float scale = std::fabs(o.lossy_scale().y);
    for (Graphic* g : o.get_components<Graphic>()) {
      if (!g->is_active_and_enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(g)) {
        add_image(*img, rect, picture_size, out);
      } else if (auto* t = dynamic_cast<Text*>(g); t && !t->text().empty()) {
        UiDraw d;
        d.kind = UiDraw::Label;
        d.rect = rect;
        d.color = t->color();
        d.text = t->text();
        d.font_pixels = t->font_size() * scale;
        d.centred = t->centred();
        d.font = font_file(o, t->font());
        d.rich = has_colour_tags(d.text);
        out.push_back(d);
      }
    }
    if (auto* dd = o.get_component<Dropdown>(); dd && dd->is_active_and_enabled() && dd->is_expanded())
      over.lists.push_back({dd, rect, scale});
    if (auto* field = o.get_component<InputField>(); field && field->is_interactable() && field->is_selected())
      add_caret(*field, over);
  }
  for (auto& ch : o.children()) collect_element(*ch, picture_size, out, over);
}

// The open list of a drop-down: a box per option under the control.
void add_list(const OpenList& l, std::vector<UiDraw>& out) {
  for (int i = 0; i < static_cast<int>(l.dropdown->options().size()); ++i) {
    const ScreenRect r = dropdown_entry_rect(l.rect, l.scale, i);
    const bool chosen = i == l.dropdown->value();
    // The values follow the order of UiDraw's fields, so a field inserted among them shifts the
    // ones behind it; `rich` keeps its default.
    out.push_back({UiDraw::Box, r, chosen ? Color{0.78f, 0.85f, 1, 1} : Color{1, 1, 1, 1}, {}, {0, 0}, {1, 1}, {}, 0, false, {}});
    out.push_back({UiDraw::Label, r, {0.1f, 0.1f, 0.1f, 1}, {}, {0, 0}, {1, 1},
                   l.dropdown->options()[static_cast<std::size_t>(i)].text, 18 * l.scale, true, {}});
  }
}

void collect_ui(World& w, const PictureSize& picture_size, std::vector<UiDraw>& out) {
  std::vector<Canvas*> canvases = w.find_objects_of_type<Canvas>();
  // A canvas under a plain scene object still starts a UI tree (a template's
  // overlay carries one), as the pointer sees it; one inside another canvas is
  // drawn with it.
  std::erase_if(canvases, [](const Canvas* cv) { return !cv->is_active_and_enabled() || !cv->is_root(); });
  // Same order as the pointer sees them: by sorting order, later on top.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sorting_order() < b->sorting_order(); });
  for (Canvas* cv : canvases) {
    Overlays over;
    collect_element(*cv->game_object(), picture_size, out, over);
    // Added per canvas, so a later canvas covers these carets and lists too.
    out.insert(out.end(), over.carets.begin(), over.carets.end());
    for (const OpenList& l : over.lists) add_list(l, out);
  }
}

}  // namespace

ScreenRect dropdown_entry_rect(const ScreenRect& r, float scale, int index) {
  const float h = kDropdownEntryHeight * scale;
  // y grows upward, so entries run down from the control's lower edge: with that edge at 200 and
  // scale 1, entry 0 spans 170 to 200 and entry 1 spans 140 to 170.
  return {{r.min.x, r.min.y - h * static_cast<float>(index + 1)}, {r.size.x, h}};
}

FrameDraw collect_frame(World& w, int width, int height, const PictureSize& picture_size) {
  FrameDraw f;
  f.width = width;
  f.height = height;
  collect_world(w, width, height, picture_size, f.world);
  collect_ui(w, picture_size, f.ui);
  DevOverlay::of(w).draw(f);  // over everything the game draws
  return f;
}

}  // namespace lantern
