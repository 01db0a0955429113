#pragma once
// Visible UI elements. A graphic that is a raycast target (the default) is
// what the pointer hits: it takes pointer events for its object and its
// parents, and hides whatever lies behind it, whatever its alpha.
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class Canvas;
class RectTransform;

class Graphic : public Component {
  LANTERN_TYPE(Graphic, Component)

 public:
  Graphic() = default;
  Graphic(const Graphic& o) : Component(o), color_(o.color_), raycast_target_(o.raycast_target_) {}
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  float alpha() const { return color_.a; }
  void set_alpha(float a) { color_.a = a; }
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool r) { raycast_target_ = r; }

  RectTransform* rect_transform() const;
  Canvas* canvas() const;
  // True when the pointer at this screen point would hit this graphic.
  bool raycast(Vec2 screen) const;

  // Designer fields.
  Color color_;
  bool raycast_target_ = true;

 private:
  // The element, looked up again only when the world's objects changed.
  mutable std::uint64_t rect_seen_ = 0;
  mutable RectTransform* rect_ = nullptr;
};

// The values a graphic's shader reads, by name. Shared by the graphics that
// use it unless one is given its own copy.
struct MaterialFloat {
  LANTERN_STRUCT(MaterialFloat)
  std::string name;
  float value = 0;
};

class Material : public Asset {
  LANTERN_TYPE(Material, Asset)

 public:
  std::vector<MaterialFloat> floats;
  // Adds the value when the material has none of that name.
  void set_float(std::string_view name, float v);
  float get_float(std::string_view name) const;  // 0 when absent
};

class Image : public Graphic {
  LANTERN_TYPE(Image, Graphic)

 public:
  // The size in pixels of a sprite; the rendering layer installs this. Without
  // it, native size leaves the element as it is.
  using SpriteSize = std::function<bool(const Asset& sprite, Vec2& size)>;
  static void set_sprite_size_source(SpriteSize f);

  const std::shared_ptr<Asset>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Asset> s) { sprite_ = std::move(s); }
  // Sizes the element to its sprite's pixel size (anchors closed to a point).
  void set_native_size();

  const std::shared_ptr<Material>& material() const { return material_; }
  void set_material(std::shared_ptr<Material> m) { material_ = std::move(m); }
  // Marks the material's values as changed since the image was last drawn.
  void set_material_dirty() { ++material_version_; }
  std::uint64_t material_version() const { return material_version_; }

  // Designer fields.
  std::shared_ptr<Asset> sprite_;
  bool preserve_aspect_ = false;
  std::shared_ptr<Material> material_;

 private:
  std::uint64_t material_version_ = 0;
};

class Text : public Graphic {
  LANTERN_TYPE(Text, Graphic)

 public:
  const std::string& text() const { return text_; }
  void set_text(std::string t) { text_ = std::move(t); }
  const std::shared_ptr<Asset>& font() const { return font_; }
  void set_font(std::shared_ptr<Asset> f) { font_ = std::move(f); }
  float font_size() const { return font_size_; }
  void set_font_size(float s) { font_size_ = s; }
  bool centred() const { return centred_; }

  // Designer fields.
  std::string text_;
  std::shared_ptr<Asset> font_;
  float font_size_ = 36;
  bool centred_ = false;  // in the middle of its box, as a button's caption; else from the top left
};

}  // namespace lantern
