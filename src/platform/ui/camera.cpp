/*
 * Picks the camera in use and converts points between world, viewport and screen. Viewport space
 * is the hub: conversions between world and screen chain two steps through it. The sizes come from
 * the world's Screen and the camera's viewport at each call, so a resized screen takes effect
 * without any notification.
 */
#include "platform/ui/camera.h"

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/ui/event_system.h"

namespace lantern {

LANTERN_REGISTER(Camera) {
  // Registered through its setter, unlike the plain fields below.
  t.property("orthographicSize", &Camera::orthographic_size_, &Camera::set_orthographic_size);
  t.field("backgroundColor", &Camera::background_color_);
  t.field("depth", &Camera::depth_);
  t.field("viewportPosition", &Camera::viewport_position_);
  t.field("viewportSize", &Camera::viewport_size_);
}

Camera* Camera::main(World& w) {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  for (Component* c : w.all_of_type(Camera::static_type())) {
    auto* cam = static_cast<Camera*>(c);
    // Disabled cameras are passed over even when tagged. The first enabled one is remembered as
    // the fallback until a tagged one ends the search.
    if (!cam->is_active_and_enabled()) continue;
    if (!first) first = cam;
    if (cam->game_object()->compare_tag("MainCamera")) {
      tagged = cam;
      break;
    }
  }
  return tagged ? tagged : first;
}

// Pointer events over colliders need the event system running.
void Camera::awake() { EventSystem::of(world()); }

void Camera::set_viewport(Vec2 position, Vec2 size) {
  viewport_position_ = position;
  viewport_size_ = size;
}

float Camera::pixel_width() const { return static_cast<float>(Screen::of(world()).width()) * viewport_size_.x; }
float Camera::pixel_height() const { return static_cast<float>(Screen::of(world()).height()) * viewport_size_.y; }

float Camera::aspect() const {
  // Zero means no override, and a negative value is treated the same way. A view without height
  // gives 1 instead of dividing by zero.
  if (aspect_override_ > 0) return aspect_override_;
  const float h = pixel_height();
  return h > 0 ? pixel_width() / h : 1.0f;
}

Vec3 Camera::world_to_viewport_point(Vec3 w) const {
  const Vec3 c = game_object()->position();
  // Orthographic size is half the visible height. With size 5, aspect 2 and the camera at the
  // origin the box is 20 by 10, so world (5, 2.5) gives 5/20 + 0.5 = 0.75 and 2.5/10 + 0.5 = 0.75.
  // A box without extent maps everything to the middle, 0.5.
  const float half_h = orthographic_size_, half_w = orthographic_size_ * aspect();
  return {half_w != 0 ? (w.x - c.x) / (2 * half_w) + 0.5f : 0.5f, half_h != 0 ? (w.y - c.y) / (2 * half_h) + 0.5f : 0.5f,
          w.z - c.z};
}

Vec3 Camera::viewport_to_world_point(Vec3 v) const {
  const Vec3 c = game_object()->position();
  const float half_h = orthographic_size_, half_w = orthographic_size_ * aspect();
  // The inverse of world_to_viewport_point: 0.75 across a box 20 wide is 0.25 * 20 = 5 to the
  // right of the camera. z is a distance from the camera and is added back to its position.
  return {c.x + (v.x - 0.5f) * 2 * half_w, c.y + (v.y - 0.5f) * 2 * half_h, c.z + v.z};
}

Vec3 Camera::screen_to_viewport_point(Vec3 s) const {
  const float sw = static_cast<float>(Screen::of(world()).width()), sh = static_cast<float>(Screen::of(world()).height());
  const float pw = pixel_width(), ph = pixel_height();
  // Removes the viewport's offset, then divides by its pixel size. On a screen 800 wide with the
  // viewport on the right half, x = 600 gives (600 - 400) / 400 = 0.5. Points outside the viewport
  // fall outside 0..1 and are not clamped.
  return {pw != 0 ? (s.x - viewport_position_.x * sw) / pw : 0, ph != 0 ? (s.y - viewport_position_.y * sh) / ph : 0, s.z};
}

Vec3 Camera::viewport_to_screen_point(Vec3 v) const {
  const float sw = static_cast<float>(Screen::of(world()).width()), sh = static_cast<float>(Screen::of(world()).height());
  return {viewport_position_.x * sw + v.x * pixel_width(), viewport_position_.y * sh + v.y * pixel_height(), v.z};
}

Vec3 Camera::world_to_screen_point(Vec3 w) const { return viewport_to_screen_point(world_to_viewport_point(w)); }
Vec3 Camera::screen_to_world_point(Vec3 s) const { return viewport_to_world_point(screen_to_viewport_point(s)); }

}  // namespace lantern
