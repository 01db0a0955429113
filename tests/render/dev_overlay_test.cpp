// The developer overlay: which log lines it keeps, and how it draws them on
// top of the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/log_capture.h"
#include "platform/engine/world.h"
#include "platform/render/dev_overlay.h"
#include "platform/render/draw_list.h"
#include "platform/render/rich_text.h"

using namespace lantern;

namespace {

// The tests here draw no pictures, so the size lookup can answer zero for every path.
FrameDraw frame_of(World& w) {
  return collect_frame(w, 800, 600, [](const std::string&) { return Vec2{}; });
}

TEST(DevOverlay, KeepsTheNewestWarningsAndErrorsOfTheLog) {
  lantern::testing::LogCapture quiet;
  World world;
  DevOverlay& overlay = DevOverlay::of(world);
  // With room for three, the info line is below the Warning level and not kept, and "fourth"
  // pushes out "first". The error logged after stop_listening would have pushed out "second" as
  // well.
  overlay.set_capacity(3);
  overlay.listen_to_log(LogType::Warning);
  log::info("an ordinary line");
  log::warning("first {0}", 1);
  log::error("second\nline");
  log::exception("third");
  log::warning("fourth");
  overlay.stop_listening();
  log::error("after it stopped listening");
  // Oldest first. The line feed inside a message is kept as a backslash and an n, so one entry
  // stays one line on screen.
  const std::vector<DevOverlay::Line> want = {
      {LogType::Error, "second\\nline"}, {LogType::Exception, "third"}, {LogType::Warning, "fourth"}};
  EXPECT_EQ(overlay.lines(), want);
}

TEST(DevOverlay, DrawsOnTopOnlyWhenShownNewestLineLowest) {
  World world;
  DevOverlay& overlay = DevOverlay::of(world);
  // Lines posted directly are kept while the overlay is hidden; being visible only decides whether
  // they are drawn.
  overlay.post(LogType::Warning, "older");
  overlay.post(LogType::Error, "newer");
  EXPECT_TRUE(frame_of(world).ui.empty()) << "hidden until shown";

  overlay.set_visible(true);
  const FrameDraw f = frame_of(world);
  // The band's box comes first so that it lies behind the two labels, one for each line.
  ASSERT_EQ(f.ui.size(), 3u);
  EXPECT_EQ(f.ui[0].kind, UiDraw::Box);
  EXPECT_FLOAT_EQ(f.ui[0].rect.max().y, 600) << "a band across the top";
  EXPECT_FLOAT_EQ(f.ui[0].rect.size.x, 800);
  EXPECT_EQ(f.ui[1].text, "older");
  EXPECT_EQ(f.ui[2].text, "newer");
  // Screen y grows upwards, so the older line with the larger y stands above the newer one.
  EXPECT_GT(f.ui[1].rect.min.y, f.ui[2].rect.min.y);
  EXPECT_GE(f.ui[2].rect.min.y, f.ui[0].rect.min.y) << "inside the band";
  EXPECT_NE(f.ui[1].color, f.ui[2].color) << "warnings and errors tinted apart";

  // The overlay is still visible here: with no lines left, the band goes too.
  overlay.clear();
  EXPECT_TRUE(frame_of(world).ui.empty());
}

TEST(DevOverlay, APanelOfItsOwnTextBelowTheBandWithItsTagsDrawn) {
  World world;
  DevOverlay& overlay = DevOverlay::of(world);
  overlay.set_visible(true);
  std::string text;
  // With the tagged line in front this makes 31 lines, more than the panel shows.
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
  overlay.set_panel("<color=red>broken</color>\n" + text);
  FrameDraw f = frame_of(world);
  ASSERT_EQ(f.ui.size(), 2u) << "no band without warnings: the panel's box and label";
  EXPECT_EQ(f.ui[1].kind, UiDraw::Label);
  EXPECT_TRUE(f.ui[1].rich);
  EXPECT_EQ(std::count(f.ui[1].text.begin(), f.ui[1].text.end(), '\n') + 1, DevOverlay::PanelLines);
  EXPECT_EQ(f.ui[1].text.rfind("line 14"), f.ui[1].text.size() - 7) << "the first lines, without the last line feed";
  EXPECT_FLOAT_EQ(f.ui[0].rect.max().y, 600);
  EXPECT_FLOAT_EQ(f.ui[0].rect.max().x, 800) << "on the right";

  overlay.post(LogType::Warning, "<color=red>as written</color>");
  f = frame_of(world);
  // The panel's box and label come first in the list, then the band's box and its one line, hence
  // indices 0 and 2 for the two boxes.
  ASSERT_EQ(f.ui.size(), 4u);
  EXPECT_LE(f.ui[0].rect.max().y, f.ui[2].rect.min.y) << "under the band";
  EXPECT_FALSE(f.ui[3].rich) << "log lines show their tags";

  // An empty text takes away the panel's box as well as its label, leaving the band's two entries.
  overlay.set_panel({});
  EXPECT_EQ(frame_of(world).ui.size(), 2u);
  overlay.set_visible(false);
  overlay.set_panel("hidden");
  EXPECT_TRUE(frame_of(world).ui.empty());
}

// The flag tells whether a run has a colour of its own; a run without one carries a default colour
// so that whole runs can be compared.
TextRun plain(std::string text) { return {std::move(text), false, {}}; }
TextRun tinted(std::string text, Color c) { return {std::move(text), true, c}; }

TEST(RichText, ColourRuns) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const Color half{1, 0, 0, 0x80 / 255.0f};
  struct Case {
    std::string text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", {plain("plain")}},
      {"<color=red>a</color>b", {tinted("a", red), plain("b")}},
      {"a<color=#0000FF>b<color=red>c</color>d</color>e",
       {plain("a"), tinted("b", blue), tinted("c", red), tinted("d", blue), plain("e")}},
      {"<color=#FF000080>x", {tinted("x", half)}},  // unclosed: to the end
      {"a</color>b", {plain("a</color>b")}},        // a stray close is text
      {"<color=mauve>x</color>", {plain("<color=mauve>x</color>")}},
      {"<color=red", {plain("<color=red")}},
      {"<color=\"red\">{0}</color>", {tinted("{0}", red)}},
      {"<color=red></color>", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour_runs(c.text), c.runs) << c.text;
    // Stripping the tags has to give the same text as joining the runs, so one table checks both
    // functions. The nested row joins to "abcde", and the empty coloured text to nothing.
    std::string shown;
    for (const TextRun& r : c.runs) shown += r.text;
    EXPECT_EQ(strip_colour_tags(c.text), shown) << c.text;
  }
}

}  // namespace
