#pragma once
// Screen-space UI. A Canvas at the top of a UI tree covers the whole screen;
// every element below it has a RectTransform that places a rectangle relative
// to its parent's: anchors (fractions of the parent), a pivot (fraction of its
// own rectangle), the pivot's offset from the anchors (anchored position) and
// the size beyond the anchors' span (size delta). The object's transform
// carries the result in screen pixels, and its local scale scales the element.
// Code may move an element's transform directly (an element that follows the
// pointer); the anchored position follows it.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class Canvas;
class GameObject;
class HorizontalLayoutGroup;
class Screen;

// A rectangle in screen pixels.
struct ScreenRect {
  Vec2 min, size;
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

class RectTransform : public Component {
  LANTERN_TYPE(RectTransform, Component)

 public:
  RectTransform() = default;
  RectTransform(const RectTransform& o);

  Vec2 anchor_min() const { return anchor_min_; }
  Vec2 anchor_max() const { return anchor_max_; }
  void set_anchors(Vec2 min, Vec2 max);
  Vec2 pivot() const { return pivot_; }
  void set_pivot(Vec2 p);
  Vec2 anchored_position();
  void set_anchored_position(Vec2 p);
  Vec2 size_delta() const { return size_delta_; }
  void set_size_delta(Vec2 s);
  // The rectangle's own size (before scale): size delta plus the anchors' span.
  Vec2 size() const;
  // Sets the size delta so that size() becomes `s` under the current anchors.
  void set_size(Vec2 s);
  Vec2 scale() const;
  void set_scale(Vec2 s);

  // Where the rectangle is on the screen now.
  ScreenRect screen_rect();
  bool contains_screen_point(Vec2 p) { return screen_rect().contains(p); }
  RectTransform* parent_rect() const;
  Canvas* canvas() const;  // the top canvas above (or on) this element

  // Brings this element's transform in line with its layout values (and its
  // parents' first). Queries call it; code rarely needs to.
  void refresh();

  void awake() override;

  // Designer fields.
  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec2 anchored_position_;
  Vec2 size_delta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};

 private:
  friend class Canvas;
  friend class HorizontalLayoutGroup;
  // Whether the element stands where its values put it, as a refresh leaves it.
  bool placed_at(Vec2 anchored) const;
  void refresh_self(const RectTransform* parent, Vec2 parent_size);
  Vec2 refresh_down();
  // The anchors' point for the pivot, in the parent's local space.
  Vec2 reference_point(const RectTransform* parent, Vec2 parent_size) const;
  std::uint64_t local_version() const;
  // Who is above: asked on every query, looked up again only when the world's
  // objects or components changed.
  struct Links {
    std::uint64_t structure = 0;
    RectTransform* parent = nullptr;
    Canvas* canvas = nullptr;  // the top one
    Canvas* own = nullptr;     // on this element
  };
  const Links& links() const;
  mutable Links links_;
  // The world pose behind the last screen rectangle, by transform version.
  std::uint64_t pose_version_ = 0;
  Vec2 pose_position_, pose_scale_;
  std::uint64_t written_ = 0;
  bool placed_ = false;
};

class Canvas : public Component {
  LANTERN_TYPE(Canvas, Component)

 public:
  Canvas() = default;
  Canvas(const Canvas& o);  // a copy fits afresh
  int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int o) { sorting_order_ = o; }
  // Pixels per canvas unit. With a reference resolution the canvas is laid
  // out at that size and scaled to the screen, matching its width (0), its
  // height (1) or a blend of the two.
  float scale_factor() const;
  // Fits the canvas to the screen as it is now (a canvas with no canvas above).
  void fit_screen();
  bool is_root() const;

  void awake() override;

  // Designer fields.
  int sorting_order_ = 0;
  Vec2 reference_resolution_{0, 0};
  float match_width_or_height_ = 0;

 private:
  // What the last fit was made from and what it wrote: an unchanged screen
  // and parent, and an element nobody moved since, need no new fit.
  struct Fit {
    std::uint64_t structure = 0;
    std::uint64_t parent_version = 0;
    std::uint64_t written = 0;
    int width = 0, height = 0;
    Vec2 reference;
    float match = 0;
    Vec2 size, position;
  };
  bool fit_holds(const GameObject& o, const RectTransform& rt, int width, int height) const;
  void relink() const;  // looks up the element and whether a canvas is above, when objects changed
  Fit fit_;
  mutable std::uint64_t seen_ = 0;
  mutable RectTransform* rect_ = nullptr;
  mutable bool root_ = true;
  const Screen* screen_ = nullptr;
};

}  // namespace lantern
