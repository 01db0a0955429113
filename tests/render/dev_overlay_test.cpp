// The developer overlay: which log lines it keeps, and how it draws them on
// top of the frame.
#include <gtest/gtest.h>

#include "../support/log_capture.h"
#include "platform/engine/world.h"
#include "platform/render/dev_overlay.h"
#include "platform/render/draw_list.h"

using namespace lantern;

namespace {

FrameDraw frame_of(World& w) {
  return collect_frame(w, 800, 600, [](const std::string&) { return Vec2{}; });
}

TEST(DevOverlay, KeepsTheNewestWarningsAndErrorsOfTheLog) {
  lantern::testing::LogCapture quiet;
  World world;
  DevOverlay& overlay = DevOverlay::of(world);
  overlay.set_capacity(3);
  overlay.listen_to_log(LogType::Warning);
  log::info("an ordinary line");
  log::warning("first {0}", 1);
  log::error("second\nline");
  log::exception("third");
  log::warning("fourth");
  overlay.stop_listening();
  log::error("after it stopped listening");
  const std::vector<DevOverlay::Line> want = {
      {LogType::Error, "second\\nline"}, {LogType::Exception, "third"}, {LogType::Warning, "fourth"}};
  EXPECT_EQ(overlay.lines(), want);
}

TEST(DevOverlay, DrawsOnTopOnlyWhenShownNewestLineLowest) {
  World world;
  DevOverlay& overlay = DevOverlay::of(world);
  overlay.post(LogType::Warning, "older");
  overlay.post(LogType::Error, "newer");
  EXPECT_TRUE(frame_of(world).ui.empty()) << "hidden until shown";

  overlay.set_visible(true);
  const FrameDraw f = frame_of(world);
  ASSERT_EQ(f.ui.size(), 3u);
  EXPECT_EQ(f.ui[0].kind, UiDraw::Box);
  EXPECT_FLOAT_EQ(f.ui[0].rect.max().y, 600) << "a band across the top";
  EXPECT_FLOAT_EQ(f.ui[0].rect.size.x, 800);
  EXPECT_EQ(f.ui[1].text, "older");
  EXPECT_EQ(f.ui[2].text, "newer");
  EXPECT_GT(f.ui[1].rect.min.y, f.ui[2].rect.min.y);
  EXPECT_GE(f.ui[2].rect.min.y, f.ui[0].rect.min.y) << "inside the band";
  EXPECT_NE(f.ui[1].color, f.ui[2].color) << "warnings and errors tinted apart";

  overlay.clear();
  EXPECT_TRUE(frame_of(world).ui.empty());
}

}  // namespace
