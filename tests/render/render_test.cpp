/*
 * Checks the sizes, ranges and state changes that rendering objects report, without comparing
 * drawn pixels. Sprite sizes come from a content folder built on the spot, with a PNG header
 * written by hand, and then pass on to a UI image through the same shared sprite. The remaining
 * tests build their objects in a fresh World or directly on the stack, change a field or call a
 * setter, and read the result back, so no state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/log_capture.h"
#include "../support/content_scene.h"
#include "../content/content_fixture.h"
#include "platform/content/content.h"
#include "platform/engine/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/engine/world.h"
#include "platform/render/cursor.h"
#include "platform/render/post_process.h"
#include "platform/render/renderers.h"

using namespace lantern;
using lantern::testing::LogCapture;

namespace {
// The first bytes of a PNG file: signature and header chunk.
void write_png_header(const std::filesystem::path& p, std::uint32_t w, std::uint32_t h) {
  // An output stream does not create missing folders, so without this the open would fail and no
  // picture would exist.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  // The last eight bytes are the chunk length, 13 in big-endian order, and the chunk name. That
  // makes 16 bytes, so the width lands at offset 16 and the height at offset 20.
  const unsigned char sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  out.write(reinterpret_cast<const char*>(sig), sizeof sig);
  for (std::uint32_t v : {w, h}) {
    // PNG stores numbers with the high byte first. Shifting gives that order on any host: 250
    // becomes 00 00 00 FA.
    const unsigned char be[] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    out.write(reinterpret_cast<const char*>(be), 4);
  }
  // Five bytes finish the 13-byte header chunk (bit depth 8, colour type 6, then three zeros) and
  // four zeros fill the checksum field. No image data follows, so the file can answer for its size
  // but not for its pixels.
  const unsigned char rest[] = {8, 6, 0, 0, 0, 0, 0, 0, 0};
  out.write(reinterpret_cast<const char*>(rest), sizeof rest);
}
}  // namespace

TEST(SpriteTest, SizeComesFromThePictureOrTheRect) {
  ContentDir dir;
  write_png_header(dir.path() / "pictures" / "arm.png", 40, 250);
  dir.write("pictures/fake.png", "not a picture at all, really");
  dir.write("Resources/Sprites/Arm.json", R"({"type": "Sprite", "picture": "pictures/arm.png", "pixelsPerUnit": 50})");
  World w;
  auto content = lantern::testing::open_content(dir.path(), w);
  ASSERT_TRUE(content);

  auto arm = content->asset_as<Sprite>("Sprites/Arm");
  ASSERT_TRUE(arm);
  EXPECT_EQ(arm->pixel_size(), Vec2(40, 250)) << "picture paths start at the content folder";
  // Pixels divided by pixelsPerUnit: 40 / 50 = 0.8 and 250 / 50 = 5.
  EXPECT_EQ(arm->size(), Vec2(0.8f, 5));
  // A rectangle that has been set takes the place of the picture's size: 20 / 50 = 0.4 and 100 /
  // 50 = 2.
  arm->rectSize = {20, 100};
  EXPECT_EQ(arm->size(), Vec2(0.4f, 2));

  // A sprite whose picture gives no size reports zero in both pixels and units, so callers must
  // expect an empty size.
  Sprite bad;
  bad.picture = "pictures/fake.png";
  EXPECT_EQ(bad.pixel_size(), Vec2());
  bad.picture = "missing.png";
  EXPECT_EQ(bad.size(), Vec2());

  // UI images size themselves by the same rule.
  GameObject* icon = w.create_object("Icon");
  auto* rt = icon->add_component<RectTransform>();
  auto* image = icon->add_component<Image>();
  // The sprite is shared and still carries the 20 x 100 rectangle set above, so the native size is
  // that and not the picture's 40 x 250.
  image->set_sprite(arm);
  image->set_native_size();
  EXPECT_EQ(rt->size_delta(), Vec2(20, 100));
}

TEST(RenderersTest, SpriteSizeFollowsScaleAndMasksHonourTheirRange) {
  World w;
  GameObject* o = w.create_object("Door");
  o->set_local_scale({-2, 3, 1});
  auto* r = o->add_component<SpriteRenderer>();
  EXPECT_EQ(r->world_size(), Vec2());
  auto s = std::make_shared<Sprite>();
  s->rectSize = {100, 50};
  r->set_sprite(s);
  // 100 x 50 pixels at 100 pixels per unit is 1 x 0.5, and the scale of -2 and 3 turns that into 2
  // x 1.5 once the sign is dropped.
  EXPECT_EQ(r->world_size(), Vec2(2, 1.5f)) << "a flipped scale still has a positive size";

  auto* mask = o->add_component<SpriteMask>();
  EXPECT_FALSE(mask->masks(*r)) << "renderers ignore masks unless they interact";
  r->maskInteraction = MaskInteraction::VisibleInsideMask;
  EXPECT_TRUE(mask->masks(*r));
  mask->isCustomRange = true;
  mask->backSortingOrder = 0;
  mask->frontSortingOrder = 5;
  // The back order is excluded and the front order included: with a range of 0 to 5, order 0 is
  // not masked while 1 and 5 are.
  for (auto [order, masked] : {std::pair{0, false}, {1, true}, {5, true}, {6, false}}) {
    r->sortingOrder = order;
    EXPECT_EQ(mask->masks(*r), masked) << order;
  }
}

TEST(RenderersTest, LinePointsAreCheckedAndGrowFromTheLast) {
  LogCapture logs;
  World w;
  auto* line = w.create_object("Pen")->add_component<LineRenderer>();
  line->add_position({1, 2, 0});
  // Points added by raising the count copy the last existing point, so index 2 reads back as (1,
  // 2, 0).
  line->set_position_count(3);
  EXPECT_EQ(line->get_position(2), Vec3(1, 2, 0));
  line->set_position(1, {5, 5, 0});
  // Three points have indices 0 to 2. Writing to index 3 logs a warning and does not grow the
  // line, as the count of 2 after the removal below confirms.
  line->set_position(3, {9, 9, 9});
  EXPECT_TRUE(logs.contains("no point 3 of 3", LogType::Warning));
  line->remove_position(0);
  EXPECT_EQ(line->position_count(), 2);
  EXPECT_EQ(line->get_position(0), Vec3(5, 5, 0));
  // A negative count empties the line.
  line->set_position_count(-1);
  EXPECT_EQ(line->position_count(), 0);
}

TEST(PostProcessTest, PostExposureIsInStops) {
  World w;
  auto* volume = w.create_object("Volume")->add_component<PostProcessVolume>();
  EXPECT_EQ(volume->color_adjustments(), nullptr);
  volume->profile = std::make_shared<VolumeProfile>();
  EXPECT_EQ(volume->color_adjustments(), nullptr) << "a profile without the override offers none";
  volume->profile->hasColorAdjustments = true;
  ColorAdjustments* c = volume->color_adjustments();
  ASSERT_NE(c, nullptr);
  c->postExposure = 1;
  // The gain is two to the power of postExposure: 1 gives 2 and -1 gives 0.5. An inactive override
  // gives the neutral gain of 1 whatever its exposure holds.
  EXPECT_FLOAT_EQ(c->exposure_gain(), 2);
  c->postExposure = -1;
  EXPECT_FLOAT_EQ(c->exposure_gain(), 0.5f);
  c->active = false;
  EXPECT_FLOAT_EQ(c->exposure_gain(), 1);
}

TEST(ScreenTest, ModesAndResolutions) {
  Screen s;
  // The entry without a size is dropped, which leaves three of the four, and the rest are ordered
  // by size whatever order they came in.
  s.set_resolutions({{2560, 1440, 60}, {0, 0, 60}, {1024, 768, 60}, {1920, 1080, 144}});
  ASSERT_EQ(s.resolutions().size(), 3u);
  EXPECT_EQ(s.resolutions().back(), (Resolution{2560, 1440, 60})) << "largest last";
  EXPECT_EQ(s.resolutions().front().width, 1024);

  const unsigned v = s.version();
  s.set_full_screen(true);
  EXPECT_EQ(s.mode(), FullScreenMode::FullScreenWindow);
  EXPECT_EQ(s.width(), 1280) << "switching the mode keeps the size";
  s.set_resolution(1920, 1080, false);
  EXPECT_FALSE(s.full_screen());
  // The rate stays at 60 although the listed 1920 x 1080 entry runs at 144.
  EXPECT_EQ(s.current_resolution(), (Resolution{1920, 1080, 60}));
  EXPECT_GT(s.version(), v);
  EXPECT_EQ(to_string(s.current_resolution()), "1920 x 1080 @ 60Hz");
}

TEST(CursorTest, SetAndBackToTheArrow) {
  Cursor c;
  auto tex = std::make_shared<Texture>();
  c.set(tex, {0, 0});
  EXPECT_EQ(c.texture(), tex);
  // Clearing the texture counts as a change too, so two calls leave the version at 2.
  c.set(nullptr);
  EXPECT_EQ(c.texture(), nullptr);
  EXPECT_EQ(c.version(), 2u);
}
