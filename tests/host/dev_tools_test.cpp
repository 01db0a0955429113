// Developer mode of a hosted game: asked for by the config, or by the game's
// own IsDev; the overlay shows only then, yet hears the log from the start.
#include <gtest/gtest.h>

#include <algorithm>

#include "../content/content_fixture.h"
#include "../support/log_capture.h"
#include "host/game_host.h"
#include "platform/render/dev_overlay.h"

namespace lantern {
namespace {

TEST(DevMode, TheOverlayShowsWhenTheConfigOrTheGameAsks) {
  struct Case {
    const char* is_dev;
    bool dev, watch, shown;
  };
  const Case cases[] = {
      {"false", false, false, false},
      {"true", false, false, true},
      {"false", true, false, true},
      {"false", false, true, true},
  };
  for (const Case& c : cases) {
    const lantern::testing::LogCapture quiet;
    ContentDir content;
    content.write("scenes/Main.json", std::string(R"({"name": "Main", "objects": [
      {"id": "core", "name": "Core", "components": [{"type": "GameProgressManager", "IsDev": )") +
                                          c.is_dev + R"(, "bogus": 1}]}]})");
    GameConfig config;
    config.content = content.path();
    config.data_folder = content.path();
    config.dev = c.dev;
    config.watch = c.watch;
    GameHost host(std::move(config));
    std::string why;
    ASSERT_TRUE(host.start(&why)) << why;
    const DevOverlay& overlay = DevOverlay::of(host.world());
    EXPECT_EQ(overlay.visible(), c.shown) << "IsDev " << c.is_dev << ", dev " << c.dev << ", watch " << c.watch;
    // The first scene's own problem, logged before it could say it is IsDev.
    const auto lines = overlay.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const DevOverlay::Line& l) {
      return l.text.find("GameProgressManager has no field 'bogus'") != std::string::npos;
    }));
  }
}

}  // namespace
}  // namespace lantern
