// What a frame shows (the draw list) and how the SDL renderer turns it into
// pixels, drawn off screen with SDL's software renderer (no display needed).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../content/content_fixture.h"
#include "../support/log_capture.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/post_process.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

using namespace lantern;

namespace {

// Every picture but "missing.png" is 4 x 4.
Vec2 fake_sizes(const std::string& path) {
  // A zero size is how the lookup says that there is no such picture.
  return path.empty() || path.find("missing") != std::string::npos ? Vec2{} : Vec2{4, 4};
}

// 1280 x 720 and a camera 10 units high: 72 pixels a unit, (0, 0) at the centre.
struct Scene2D {
  World w;
  Scene2D() {
    Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);
    GameObject* cam = w.create_object("Main Camera");
    cam->set_tag("MainCamera");
    // The camera looks along positive z from -10, so an object with a larger z is farther away.
    cam->set_position({0, 0, -10});
    cam->add_component<Camera>()->background_color_ = {0, 0, 0.5f, 1};
  }
  // A 4 pixel picture at 4 pixels per unit is one world unit wide, which is 72 pixels on this
  // screen.
  std::shared_ptr<Sprite> sprite(const std::string& picture, float ppu = 4) {
    auto s = std::make_shared<Sprite>();
    s->set_name(picture);
    s->picture = picture;
    s->pixelsPerUnit = ppu;
    return s;
  }
  SpriteRenderer* put(const std::string& name, Vec3 at, int order, Color c = {},
                      const std::string& picture = "white.png") {
    GameObject* o = w.create_object(name);
    o->set_position(at);
    auto* r = o->add_component<SpriteRenderer>();
    r->sprite = sprite(picture);
    r->sortingOrder = order;
    r->color = c;
    return r;
  }
  GameObject* canvas() {
    GameObject* c = w.create_object("Canvas");
    c->add_component<Canvas>();
    return c;
  }
  template <class T>
  T* element(GameObject* parent, const std::string& name, Vec2 center, Vec2 size) {
    GameObject* o = w.create_object(name, parent);
    auto* rt = o->add_component<RectTransform>();
    rt->set_size_delta(size);
    // The centre is given in screen pixels and turned into an offset from the middle of the
    // screen: {200, 600} becomes {-440, 240}. This holds for a parent that is itself centred
    // there.
    rt->set_anchored_position(center - Vec2{640, 360});
    return o->add_component<T>();
  }
  FrameDraw frame(const PictureSize& sizes = fake_sizes) { return collect_frame(w, 1280, 720, sizes); }
};

std::vector<std::string> order_of(const FrameDraw& f) {
  std::vector<std::string> names;
  // An item is either a line or a sprite, so the sprite's renderer is read only after is_line has
  // been ruled out.
  for (const WorldItem& i : f.world.items)
    names.push_back(i.is_line ? "line" : i.sprite.renderer->game_object()->name());
  return names;
}

void expect_near(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 0.01f) << what;
  EXPECT_NEAR(a.y, b.y, 0.01f) << what;
}

}  // namespace

// The line has order 0 and comes first. Of the three sprites with order 1, Far at z 5 is the most
// distant and goes before B and D, which tie and keep the order they were created in. A has order
// 2 and is drawn last, on top.
TEST(DrawListTest, SortingOrderThenDistanceThenSceneOrder) {
  Scene2D s;
  s.put("A", {0, 0, 0}, 2);
  s.put("B", {0, 0, 0}, 1);
  s.put("Far", {0, 0, 5}, 1);
  s.put("D", {0, 0, 0}, 1);
  auto* line = s.w.create_object("Pen")->add_component<LineRenderer>();
  line->set_positions({{-1, 0, 0}, {1, 0, 0}});
  line->sortingOrder = 0;
  // Order -5 would put Hidden and Away at the front of the list if either were drawn.
  s.put("Hidden", {0, 0, 0}, -5)->game_object()->set_active(false);
  s.put("Away", {100, 0, 0}, -5);  // off the camera's view
  EXPECT_EQ(order_of(s.frame()), (std::vector<std::string>{"line", "Far", "B", "D", "A"}));
}

TEST(DrawListTest, SpritesArePlacedByCameraPivotRotationAndFlip) {
  Scene2D s;
  SpriteRenderer* r = s.put("Red", {-3, 0, 0}, 0, {1, 0, 0, 1});
  FrameDraw f = s.frame();
  ASSERT_EQ(f.world.items.size(), 1u);
  // This refers into f and must not be read once f is given the next frame.
  const SpriteDraw& d = f.world.items[0].sprite;
  EXPECT_FALSE(d.missing);
  // x is 640 - 3 * 72 = 424 at the centre, and half a unit is 36 pixels, which gives 388 to 460; y
  // is 360 with the same 36 on each side. Corner 0 is the bottom left and corner 2 the one
  // opposite.
  expect_near(d.corners[0], {388, 324}, "bottom left");
  expect_near(d.corners[2], {460, 396}, "top right");
  EXPECT_EQ(d.color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(f.world.background, (Color{0, 0, 0.5f, 1}));

  // With the pivot at the picture's bottom left, that corner lies on the object at {424, 360}. A
  // quarter turn counter-clockwise takes the bottom right corner from {496, 360} to {424, 432}.
  // The flip changes only the picture coordinates, not the corners.
  r->sprite->pivot = {0, 0};
  r->game_object()->set_local_euler({0, 0, 90});
  r->flipX = true;
  f = s.frame();
  const SpriteDraw& turned = f.world.items[0].sprite;
  expect_near(turned.corners[0], {424, 360}, "the pivot stays at the object");
  expect_near(turned.corners[1], {424, 432}, "the bottom edge now points up");
  EXPECT_EQ(turned.uv_min.x, 1.0f) << "flipped: the picture's right edge on the left";

  // A missing picture keeps the sprite's rect, else one world unit.
  r->sprite->picture = "missing.png";
  // Without rotation the difference between opposite corners is simply the width and height.
  r->game_object()->set_local_euler({0, 0, 0});
  f = s.frame();
  EXPECT_TRUE(f.world.items[0].sprite.missing);
  // Only the picture path was changed above, so the name is still the one given by sprite().
  EXPECT_EQ(f.world.items[0].sprite.label, "white.png") << "labelled with the sprite's name";
  expect_near(f.world.items[0].sprite.corners[2] - f.world.items[0].sprite.corners[0], {72, 72}, "one unit");
  // 8 x 2 at 4 pixels per unit is 2 x 0.5 units, or 144 x 36 screen pixels.
  r->sprite->rectSize = {8, 2};
  f = s.frame();
  expect_near(f.world.items[0].sprite.corners[2] - f.world.items[0].sprite.corners[0], {144, 36}, "its rect");
}

TEST(DrawListTest, MasksClipInsideOrOutsideTheirRectangle) {
  Scene2D s;
  GameObject* m = s.w.create_object("Mask");
  m->add_component<SpriteMask>()->sprite = s.sprite("white.png");  // 388..460 is x of -3; here x 604..676
  SpriteRenderer* in = s.put("In", {0, 0, 0}, 1);
  SpriteRenderer* out = s.put("Out", {0, 0, 0}, 1);
  in->maskInteraction = MaskInteraction::VisibleInsideMask;
  out->maskInteraction = MaskInteraction::VisibleOutsideMask;
  FrameDraw f = s.frame();
  ASSERT_EQ(f.world.items.size(), 2u);
  // The mask sits at the origin and is one unit wide, so its rectangle is 604 to 676 across and
  // 324 to 396 up.
  ASSERT_EQ(f.world.items[0].sprite.clips.size(), 1u);
  expect_near(f.world.items[0].sprite.clips[0].min, {604, 324}, "inside: the mask's rectangle");
  for (const ScreenRect& c : f.world.items[1].sprite.clips)
    EXPECT_FALSE(c.contains({640, 360})) << "outside: nothing over the mask";
  float area = 0;
  // The clips should tile the view around the mask: 921600 - 5184 = 916416 square pixels. An
  // overlap would raise the sum and a gap would lower it.
  for (const ScreenRect& c : f.world.items[1].sprite.clips) area += c.size.x * c.size.y;
  EXPECT_NEAR(area, 1280 * 720 - 72 * 72, 1) << "the rest of the view";

  // An empty clip list means that nothing is cut away. A sprite that needs a mask and has none is
  // therefore left out of the list altogether, not given an empty one.
  m->set_active(false);
  f = s.frame();
  ASSERT_EQ(order_of(f), (std::vector<std::string>{"Out"})) << "no mask: inside shows nothing, outside all";
  EXPECT_TRUE(f.world.items[0].sprite.clips.empty());
}

TEST(DrawListTest, ExposureLinesAndTheUiOnTop) {
  Scene2D s;
  auto* volume = s.w.create_object("Volume")->add_component<PostProcessVolume>();
  volume->profile = std::make_shared<VolumeProfile>();
  volume->profile->hasColorAdjustments = true;
  // Exposure counts in powers of two: 1 gives a gain of 2.
  volume->profile->colorAdjustments.postExposure = 1;
  auto* line = s.w.create_object("Pen")->add_component<LineRenderer>();
  line->set_positions({{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  // Three points with loop set are drawn as four, the last one repeating the first.
  line->loop = true;
  // Half a unit at 72 pixels a unit gives the 36 pixels expected below.
  line->startWidth = 0.5f;

  GameObject* canvas = s.canvas();
  auto* panel = s.element<Image>(canvas, "Panel", {200, 600}, {300, 100});
  panel->set_color({1, 1, 1, 0.5f});
  auto* label = s.element<Text>(panel->game_object(), "Label", {200, 600}, {300, 100});
  label->set_text("Дверь");
  auto* dd = s.element<Dropdown>(canvas, "Choice", {640, 300}, {200, 40});
  dd->add_options(std::vector<std::string>{"One", "Two"});
  // Only the open list adds entries to the frame; the dropdown itself has no graphic here and adds
  // none.
  dd->show();

  FrameDraw f = s.frame();
  EXPECT_FLOAT_EQ(f.world.exposure_gain, 2);
  ASSERT_EQ(f.world.items.size(), 1u);
  const LineDraw& l = f.world.items[0].line;
  EXPECT_EQ(l.points.size(), 4u) << "a loop comes back to its start";
  EXPECT_FLOAT_EQ(l.start_width, 36) << "widths in pixels";

  ASSERT_EQ(f.ui.size(), 6u);  // panel, label, then the open list: two boxes with labels
  EXPECT_EQ(f.ui[0].kind, UiDraw::Box);
  expect_near(f.ui[0].rect.min, {50, 550}, "panel");
  EXPECT_EQ(f.ui[0].color.a, 0.5f);
  EXPECT_EQ(f.ui[1].kind, UiDraw::Label);
  EXPECT_EQ(f.ui[1].text, "Дверь");
  EXPECT_FLOAT_EQ(f.ui[1].font_pixels, 36);
  EXPECT_EQ(f.ui[3].text, "One");
  // The control is centred on {640, 300} and 200 x 40 in size, so its bottom left is {540, 280};
  // the first entry starts 30 pixels below that.
  expect_near(f.ui[2].rect.min, {540, 250}, "first entry under the control");
  EXPECT_EQ(f.ui[5].text, "Two");
  // The expected place is asked of dropdown_entry_rect, so this checks that the drawing agrees
  // with that function and does not fix the numbers.
  expect_near(f.ui[4].rect.min, dropdown_entry_rect({{540, 280}, {200, 40}}, 1, 1).min, "second entry");

  // The weight scales the exponent, not the gain: 2 to the power 0.5 is about 1.414, where
  // blending the gains would give 1.5.
  volume->weight = 0.5f;
  EXPECT_NEAR(s.frame().world.exposure_gain, std::sqrt(2.0f), 1e-5f) << "weighted";
}

// A canvas under a plain scene object starts a UI tree of its own, in front
// by its sorting order; a canvas inside another is drawn once, with it.
TEST(DrawListTest, CanvasesUnderSceneObjectsDrawByTheirOrder) {
  Scene2D s;
  GameObject* carrier = s.w.create_object("Carrier");
  // If the carrier's position counted, the mark would move by 216 and 144 pixels; its expected
  // corner is plainly 100 - 10 = 90.
  carrier->set_position({3, 2, -10});
  GameObject* front = s.w.create_object("Front", carrier);
  front->add_component<Canvas>()->set_sorting_order(5);
  auto* mark = s.element<Image>(front, "Mark", {100, 100}, {20, 20});
  mark->set_color({1, 0, 0, 1});
  GameObject* back = s.canvas();
  s.element<Image>(back, "Panel", {100, 100}, {200, 200});
  GameObject* inner = s.w.create_object("Inner", back);
  inner->add_component<RectTransform>();
  // Order 9 is higher than Front's 5, yet InnerMark is drawn before Mark: a nested canvas takes
  // its place from the outer one.
  inner->add_component<Canvas>()->set_sorting_order(9);
  s.element<Image>(inner, "InnerMark", {300, 300}, {10, 10});

  const FrameDraw f = s.frame();
  ASSERT_EQ(f.ui.size(), 3u);
  expect_near(f.ui[0].rect.min, {0, 0}, "the plain canvas's panel first");
  expect_near(f.ui[1].rect.min, {295, 295}, "the inner canvas with its outer one");
  // Mark is the only image tinted red, so a green of 0 identifies it.
  EXPECT_EQ(f.ui[2].color.g, 0);
  expect_near(f.ui[2].rect.min, {90, 90}, "the carried canvas in front, in screen pixels wherever its carrier is");
}

// ---- pixels -------------------------------------------------------------------

namespace {
// The channels are ints, so a failed check prints them as numbers; a Uint8 would be streamed as a
// character.
struct Rgba {
  int r, g, b, a;
};

struct Offscreen {
  // The members are built in the order they are declared, and each needs the one before it, so
  // this order must stay. The target can be tiny because the frame is read back through read_frame
  // at the full 1280 x 720.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  std::unique_ptr<SdlRenderer> r = std::make_unique<SdlRenderer>(sdl);
  SDL_Surface* shot = nullptr;
  ~Offscreen() {
    if (shot) SDL_FreeSurface(shot);
    // Taken down in reverse: SdlRenderer goes while the SDL_Renderer it was given is still alive,
    // and the surface goes last because the software renderer draws into it.
    r.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
  }
  void draw(World& w) {
    // The sizes come from the renderer, so here the pictures are measured from real files and not
    // by fake_sizes.
    r->draw(collect_frame(w, 1280, 720, r->picture_sizes()));
    // Each draw replaces the last picture, so a test can draw as often as it likes, but at() reads
    // only the newest frame.
    if (shot) SDL_FreeSurface(shot);
    shot = r->read_frame(nullptr);
  }
  // At a screen point (origin bottom-left).
  Rgba at(int x, int y) const {
    // Rows in the surface run from the top down, so y 0 is row 719. Rows are stepped by the pitch,
    // which may be wider than the pixels, and each pixel is four bytes. x and y must lie inside
    // the 1280 x 720 frame.
    const auto* p = static_cast<const Uint8*>(shot->pixels) + (719 - y) * shot->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

void write_png(const std::filesystem::path& p, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  // The folder has to exist first, as IMG_SavePNG does not create it.
  std::filesystem::create_directories(p.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
  IMG_SavePNG(s, p.string().c_str());
  SDL_FreeSurface(s);
}

::testing::AssertionResult is_rgb(Rgba p, int r, int g, int b) {
  // A difference of 3 in each channel allows for rounding, such as half of 255 becoming 127 or
  // 128. Alpha is not compared.
  if (std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the pixel is " << p.r << "," << p.g << "," << p.b;
}
}  // namespace

TEST(SdlRendererTest, DrawsSpritesInOrderWithTintAlphaMasksExposureAndUi) {
  ContentDir dir;
  write_png(dir.path() / "white.png", 255, 255, 255, 255);
  Scene2D s;
  auto abs = [&](const char* f) { return (dir.path() / f).string(); };
  s.put("Red", {-3, 0, 0}, 1, {1, 0, 0, 1}, abs("white.png"));
  // Green covers 424 to 496 across and 360 to 432 up, and Red 388 to 460 and 324 to 396. The point
  // (440, 380) lies in both, and (400, 340) only in Red.
  s.put("Green", {-2.5f, 0.5f, 0}, 2, {0, 1, 0, 1}, abs("white.png"));
  // Half white over the background {0, 0, 128} gives 128 for red and green and about 191 for blue.
  s.put("Glass", {3, 0, 0}, 0, {1, 1, 1, 0.5f}, abs("white.png"));
  s.put("Door", {0, -3, 0}, 0, {}, "missing.png");  // a fixed label: a random folder name could cover the probed pixel
  GameObject* mask = s.w.create_object("Mask");
  // The mask covers 388 to 460 across and Peek 424 to 496, so x 440 lies in both, while 470 is in
  // Peek but outside the mask.
  mask->set_position({-3, 3, 0});
  mask->add_component<SpriteMask>()->sprite = s.sprite(abs("white.png"));
  SpriteRenderer* peek = s.put("Peek", {-2.5f, 3, 0}, 0, {1, 1, 0, 1}, abs("white.png"));
  peek->maskInteraction = MaskInteraction::VisibleInsideMask;
  GameObject* canvas = s.canvas();
  s.element<Image>(canvas, "Panel", {1100, 100}, {100, 100})->set_color({1, 0.5f, 0, 1});

  Offscreen o;
  ASSERT_NE(o.sdl, nullptr);
  o.draw(s.w);
  ASSERT_NE(o.shot, nullptr);
  EXPECT_EQ(o.shot->w, 1280);
  EXPECT_TRUE(is_rgb(o.at(5, 5), 0, 0, 128));       // the camera's background
  EXPECT_TRUE(is_rgb(o.at(400, 340), 255, 0, 0));   // red alone
  EXPECT_TRUE(is_rgb(o.at(440, 380), 0, 255, 0));   // green over red: higher order
  EXPECT_TRUE(is_rgb(o.at(856, 360), 128, 128, 191));  // half-transparent white over the background
  EXPECT_TRUE(is_rgb(o.at(610, 115), 191, 51, 191));   // the box standing in for the missing picture
  EXPECT_TRUE(is_rgb(o.at(440, 576), 255, 255, 0));    // inside the mask
  EXPECT_TRUE(is_rgb(o.at(470, 576), 0, 0, 128));      // outside it: clipped away
  EXPECT_TRUE(is_rgb(o.at(1100, 100), 255, 128, 0));   // UI on top

  auto* volume = s.w.create_object("Volume")->add_component<PostProcessVolume>();
  volume->profile = std::make_shared<VolumeProfile>();
  volume->profile->hasColorAdjustments = true;
  // The gain is a half: the background's 128 falls to 64 and red's 255 to 128.
  volume->profile->colorAdjustments.postExposure = -1;
  o.draw(s.w);
  EXPECT_TRUE(is_rgb(o.at(5, 5), 0, 0, 64));
  EXPECT_TRUE(is_rgb(o.at(400, 340), 128, 0, 0));
  EXPECT_TRUE(is_rgb(o.at(1100, 100), 255, 128, 0)) << "the UI keeps its light";
  volume->profile->colorAdjustments.postExposure = 1;
  o.draw(s.w);
  EXPECT_TRUE(is_rgb(o.at(5, 5), 0, 0, 255));
  // The gain works on the blended result: {128, 128, 191} doubled passes 255 in each channel.
  // Brightening the white glass before blending, with its light capped, would leave red at 128.
  EXPECT_TRUE(is_rgb(o.at(856, 360), 255, 255, 255)) << "light saturates at white";
}

TEST(SdlRendererTest, TextsAndScreenshots) {
  ASSERT_FALSE(find_ui_font().empty()) << "DejaVu Sans is installed with fonts-dejavu-core";
  Scene2D s;
  GameObject* canvas = s.canvas();
  auto* label = s.element<Text>(canvas, "Label", {640, 360}, {400, 100});
  label->set_text("Привет");
  label->set_color({1, 1, 0, 1});
  Offscreen o;
  o.draw(s.w);
  int yellow = 0;
  // The loops cover the label's rectangle, 640 plus and minus 200 across and 360 plus and minus 50
  // up.
  for (int y = 310; y < 410; ++y)
    for (int x = 440; x < 840; ++x) {
      const Rgba p = o.at(x, y);
      // The background has a blue of 128, so the limit of 60 keeps it out of the count.
      if (p.r > 200 && p.g > 200 && p.b < 60) ++yellow;
    }
  EXPECT_GT(yellow, 200) << "Cyrillic glyphs were drawn";
  EXPECT_TRUE(is_rgb(o.at(640, 200), 0, 0, 128)) << "nothing outside the label's rectangle";

  ContentDir dir;
  const std::string png = (dir.path() / "shot.png").string();
  ASSERT_TRUE(o.r->save_png(png, nullptr));
  // Loading the file again shows that it is a readable picture of the whole frame and not of the
  // 16 x 16 target.
  SDL_Surface* back = IMG_Load(png.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, 1280);
  EXPECT_EQ(back->h, 720);
  SDL_FreeSurface(back);
  std::string why;
  // save_png does not create missing folders; it returns false and puts the reason in the string,
  // if one was passed.
  EXPECT_FALSE(o.r->save_png((dir.path() / "no" / "such" / "folder.png").string(), &why));
  EXPECT_FALSE(why.empty());
}

TEST(SdlRendererTest, SelectedInputFieldsShowACaretAfterTheirText) {
  Scene2D s;
  GameObject* canvas = s.canvas();
  auto* field = s.element<InputField>(canvas, "Name", {640, 360}, {400, 40});
  auto* text = s.element<Text>(field->game_object(), "Text", {640, 360}, {400, 40});
  text->set_font_size(24);
  text->set_color({1, 1, 1, 1});
  // The field has to be linked to its text component; being its parent is a separate matter.
  field->text_component_.reset(text);
  field->set_text("Anna");
  const FrameDraw unselected = s.frame();  // one frame: begin and end of the same list
  EXPECT_TRUE(std::none_of(unselected.ui.begin(), unselected.ui.end(), [](const UiDraw& u) { return u.kind == UiDraw::Caret; }))
      << "no caret until the field is selected";
  field->select();
  const FrameDraw f = s.frame();
  ASSERT_FALSE(f.ui.empty());
  EXPECT_EQ(f.ui.back().kind, UiDraw::Caret);
  // The caret entry carries the text that it stands behind.
  EXPECT_EQ(f.ui.back().text, "Anna");

  // In pixels: a white bar right of the text, none at the field's far end.
  Offscreen o;
  o.draw(s.w);
  int caret_x = -1;
  // The scan runs from right to left and stops at the first bright pixel, so it finds the
  // rightmost one. The background has no red. If nothing is lit, caret_x stays -1 and fails the
  // first check below.
  for (int x = 760; x >= 440; --x)
    if (o.at(x, 370).r > 200) {
      caret_x = x;
      break;
    }
  EXPECT_GT(caret_x, 460) << "after four letters";
  EXPECT_LT(caret_x, 560);
}

TEST(SdlRendererTest, TheWorldStaysInsideTheCamerasViewport) {
  ContentDir dir;
  write_png(dir.path() / "white.png", 255, 255, 255, 255);
  Scene2D s;
  Camera::main(s.w)->set_viewport({0.5f, 0}, {0.5f, 1});  // the right half: x 640..1280
  // 640 pixels for 10 units of width... the view keeps the height: 72 pixels a unit.
  SpriteRenderer* wide = s.put("Wide", {0, 0, 0}, 0, {1, 0, 0, 1}, (dir.path() / "white.png").string());
  // The viewport's middle is x 960, and 20 units are 1440 pixels, so unclipped the sprite would
  // reach from 240 to 1680 and cover the probe at x 300. It is still only one unit high, which
  // leaves y 600 to the background.
  wide->game_object()->set_local_scale({20, 1, 1});
  Offscreen o;
  o.draw(s.w);
  EXPECT_TRUE(is_rgb(o.at(300, 360), 0, 0, 0)) << "left of the viewport: no background, no sprite";
  EXPECT_TRUE(is_rgb(o.at(700, 360), 255, 0, 0));
  EXPECT_TRUE(is_rgb(o.at(700, 600), 0, 0, 128)) << "the background fills the viewport";
}

TEST(SdlRendererTest, LabelsDrawWithTheirFontAndFallBackToTheDefaultFace) {
  Scene2D s;
  GameObject* canvas = s.canvas();
  auto* label = s.element<Text>(canvas, "Label", {640, 360}, {400, 100});
  label->set_color({1, 1, 0, 1});
  auto serif = std::make_shared<Font>();
  serif->file = "DejaVuSerif.ttf";  // a system font, by file name
  Offscreen o;
  // Returns one flag for each pixel of the label's rectangle, always in the same order, so two
  // drawings can be compared as a whole and not only by their counts.
  auto yellow_pixels = [&](const std::string& text, const std::shared_ptr<Asset>& font) {
    label->set_text(text);
    label->set_font(font);
    o.draw(s.w);
    std::vector<bool> lit;
    for (int y = 310; y < 410; ++y)
      for (int x = 440; x < 840; ++x) {
        const Rgba p = o.at(x, y);
        lit.push_back(p.r > 200 && p.g > 200 && p.b < 60);
      }
    return lit;
  };
  auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };

  EXPECT_TRUE(o.r->provides_glyphs("Играть", serif->file));
  EXPECT_FALSE(o.r->provides_glyphs("\xF3\xB0\x80\x80", serif->file)) << "a private-use character has no glyph";
  const auto in_serif = yellow_pixels("Играть", serif);
  const auto in_sans = yellow_pixels("Играть", nullptr);
  std::string no_glyphs;
  // Six characters, as many as in "Играть", so that the comparison is between texts of equal
  // length.
  for (int i = 0; i < 6; ++i) no_glyphs += "\xF3\xB0\x80\x80";
  const auto boxes = yellow_pixels(no_glyphs, serif);
  EXPECT_GT(count(in_serif), 200);
  EXPECT_NE(in_serif, in_sans) << "the font was applied";
  EXPECT_NE(in_serif, boxes) << "real glyphs, not missing-glyph boxes";

  // Capturing starts only here, so the count below covers just the drawings with the missing face.
  lantern::testing::LogCapture log;
  auto missing = std::make_shared<Font>();
  missing->file = "NoSuchFace.ttf";
  EXPECT_EQ(yellow_pixels("Играть", missing), in_sans) << "DejaVu Sans stands in";
  // Drawn a second time on purpose: the warning must come once for the face and not with each
  // frame.
  yellow_pixels("Играть", missing);
  EXPECT_EQ(log.of(LogType::Warning).size(), 1u);
}

TEST(SdlRendererTest, ColourTagsAreDrawnNotShown) {
  Scene2D s;
  GameObject* canvas = s.canvas();
  auto* label = s.element<Text>(canvas, "Label", {640, 360}, {400, 100});
  Offscreen o;
  // Each pixel of the label's rectangle: '.' background, 'r' red, 'w' white.
  auto pixels = [&](const std::string& text, Color c) {
    label->set_text(text);
    label->set_color(c);
    o.draw(s.w);
    std::string lit;
    for (int y = 310; y < 410; ++y)
      for (int x = 440; x < 840; ++x) {
        const Rgba p = o.at(x, y);
        // Red is tested first, then white; the dark blue background and the faint edges of letters
        // meet neither limit and become dots.
        lit += p.r > 150 && p.g < 90 && p.b < 90 ? 'r' : p.r > 150 && p.g > 150 && p.b > 150 ? 'w' : '.';
      }
    return lit;
  };
  const std::string tagged = pixels("<color=red>Fire</color>", {1, 1, 1, 1});
  // The strings match pixel for pixel only if the tags add no width and the tagged text gets the
  // same red as a label that is red itself.
  EXPECT_EQ(tagged, pixels("Fire", {1, 0, 0, 1})) << "the tags take no room and colour their text";
  // The label's own colour is white, so a single 'w' would mean that part of the tagged text had
  // missed its colour.
  EXPECT_EQ(tagged.find('w'), std::string::npos);
  EXPECT_EQ(pixels("<color=#FF0000>Fire</color>", {1, 1, 1, 1}), tagged);

  const std::string mixed = pixels("Hot <color=red>Fire</color> out", {1, 1, 1, 1});
  EXPECT_NE(mixed.find('r'), std::string::npos);
  EXPECT_NE(mixed.find('w'), std::string::npos) << "outside the tags: the label's colour";
  // The label is white and the tag is not understood, so its letters are drawn in white along with
  // the word.
  EXPECT_NE(pixels("<color=nope>Fire</color>", {1, 1, 1, 1}).find('w'), std::string::npos)
      << "an unknown colour is text, shown as written";
}
