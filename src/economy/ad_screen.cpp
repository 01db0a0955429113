#include "economy/ad_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/store/settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace lantern {

LANTERN_REGISTER(AdScreen) {}

namespace {

// A picture of the demo's art, when the content has it; else the plain colour.
void picture(World& w, Image* image, const char* sprite) {
  Content* content = Content::of(w);
  if (content && content->resource_exists(sprite)) image->set_sprite(content->asset(sprite));
}

RectTransform* place(GameObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto* rt = o->add_component<RectTransform>();
  rt->set_anchors(anchor, anchor);
  rt->set_size_delta(size);
  rt->set_anchored_position(position);
  return rt;
}

Text* label(World& w, GameObject* parent, const char* name, Vec2 anchor, Vec2 position, float size,
            std::string text) {
  GameObject* o = w.create_object(name, parent);
  // Text starts at its rectangle's left edge: a rectangle about as wide as
  // the text centres it on the anchor.
  const float width = std::min(1100.0f, size + 0.6f * size * static_cast<float>(text.size()));
  place(o, anchor, position, {width, size * 1.5f});
  auto* t = o->add_component<Text>();
  t->set_font_size(size);
  t->set_color({1, 0.96f, 0.86f, 1});
  // Labels must not hide the panel from the pointer: a tap on them is a click.
  t->set_raycast_target(false);
  t->set_text(std::move(text));
  return t;
}

}  // namespace

AdScreen* AdScreen::open(World& w, AdShow show, std::function<void()> clicked) {
  GameObject* root = w.create_object("AdScreen", &w.persistent_scene());
  root->set_active(false);
  auto* canvas = root->add_component<Canvas>();
  canvas->set_sorting_order(kSortingOrder);
  canvas->reference_resolution_ = {1280, 720};
  canvas->match_width_or_height_ = 0.5f;

  GameObject* body = w.create_object("AdBody", root);
  auto* body_rt = body->add_component<RectTransform>();
  body_rt->set_anchors({0, 0}, {1, 1});
  body_rt->set_size_delta({0, 0});
  auto* panel = body->add_component<Image>();
  panel->set_color({1, 1, 1, 1});
  picture(w, panel, "Sprites/AdPanel");
  if (!panel->sprite()) panel->set_color({0.06f, 0.05f, 0.08f, 0.97f});
  auto* tap = body->add_component<Button>();

  label(w, body, "AdName", {0.5f, 0.5f}, {0, -20}, 48, show.name);
  label(w, body, "AdKind", {0.5f, 0.5f}, {0, -80}, 32, show.kind + " advertisement");
  Text* countdown = label(w, body, "AdCountdown", {1, 1}, {-70, -60}, 40, "");

  GameObject* close = w.create_object("AdClose", body);
  place(close, {1, 1}, {-60, -60}, {80, 80});
  auto* close_image = close->add_component<Image>();
  picture(w, close_image, "Sprites/AdClose");
  auto* close_button = close->add_component<Button>();
  close->set_active(false);

  auto* screen = root->add_component<AdScreen>();
  screen->show_ = std::move(show);
  screen->clicked_ = std::move(clicked);
  screen->wait_for_close_ = Screen::of(w).watched() || w.settings().get_int("Ads.WaitForClose", 0) != 0;
  screen->countdown_ = countdown;
  screen->close_ = close;
  tap->on_click().add_listener([screen] {
    if (screen->state_ == State::Showing || screen->waiting_for_close())
      if (screen->clicked_) screen->clicked_();
  });
  close_button->on_click().add_listener([screen] { screen->close(); });
  screen->tick();
  root->set_active(true);
  return screen;
}

const std::string& AdScreen::countdown() const { return countdown_->text(); }
bool AdScreen::close_shown() const { return close_->active_self(); }

void AdScreen::close() {
  if (state_ == State::Showing) state_ = State::ClosedEarly;
  closed_ = true;
  tick();
}

void AdScreen::dismiss() {
  // The adapter that shows the ad may be going: no click reaches it any more.
  clicked_ = nullptr;
  world().destroy(game_object());
}

void AdScreen::update() {
  if (state_ != State::Showing) return;
  elapsed_ += world().time().unscaled_delta_time();
  tick();
}

void AdScreen::tick() {
  if (state_ == State::Showing) {
    // A tiny margin so that a length of whole frames ends on its last frame.
    if (elapsed_ + 1e-6 >= show_.length)
      state_ = State::Watched;
    else if (show_.close_after >= 0 && elapsed_ + 1e-6 >= show_.close_after)
      state_ = State::ClosedEarly;
  }
  const bool ran = state_ == State::Watched;
  close_->set_active(ran && !closed_);
  countdown_->set_text(state_ == State::Showing
                           ? std::to_string(static_cast<int>(std::ceil(show_.length - elapsed_ - 1e-6)))
                           : std::string());
}

}  // namespace lantern
