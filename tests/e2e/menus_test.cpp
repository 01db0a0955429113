// The options panel's languages across runs, headless: the choice is stored,
// outlives the device's locale, and a Ukrainian device starts in Ukrainian
// without the Russian button.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run.h"

namespace {

// LC_ALL and LC_MESSAGES outrank LANG, so both are unset to let `lang` decide; the display
// variables are cleared so that the run takes nothing from the tester's desktop session.
RunResult play_with_locale(const std::string& lang, const std::string& args) {
  return run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u LC_ALL -u LC_MESSAGES LANG=" + lang + " " +
                     std::string(LANTERN_BIN) + " play --headless " + args);
}

// A missing or malformed settings file makes the parse throw, which fails the calling test.
nlohmann::json stored(const std::filesystem::path& data) {
  std::ifstream in(data / "settings.json");
  return nlohmann::json::parse(in);
}

// Lit pixels of the options title (bottom left), as a bit pattern.
std::string title_pixels(const std::filesystem::path& png) {
  // An unreadable picture gives an empty string, which the caller must check for before comparing.
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  if (!raw) return {};
  // RGBA32 fixes the byte order, so p[0] to p[2] below are red, green and blue whatever format the
  // PNG was loaded in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  std::string bits;
  // Rows count from the top of a picture 720 high: 450 to 489, the band from 230 to 270 above the
  // bottom. Over 240 columns that makes 9600 characters, and the picture must be large enough to
  // hold the area.
  for (int y = 720 - 270; y < 720 - 230; ++y)
    for (int x = 0; x < 240; ++x) {
      const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      bits += (p[0] > 200 && p[1] > 200 && p[2] > 200) ? '1' : '0';
    }
  SDL_FreeSurface(s);
  return bits;
}

}  // namespace

// The first two runs share a data folder, so the Russian of the second, under a German locale, has
// to come from the stored choice. The third has a folder of its own and gives the English title to
// compare with.
TEST(Menus, TheChosenLanguageIsStoredAndOutlivesTheLocale) {
  const TempDir tmp("lantern-e2e");
  const auto data = tmp / "data";
  const RunResult first = play_with_locale("en_US.UTF-8", "--data-dir " + data.string() + " --script " +
                                                              std::string(LANTERN_DEMO_DIR) + "/menu.script --screenshot " +
                                                              (tmp / "russian.png").string());
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_EQ(first.out.find("[Error]"), std::string::npos) << first.out;
  expect_in_order(first.out, {"!!! SET ACTIVE: EnglishButton", "SET UN ACTIVE: EnglishButton",
                              "SET UN ACTIVE: UkrainianButton", "!!! SET ACTIVE: RussianButton",
                              "menu: Russian chosen", "Lantern demo: lighter", "menu: brighter",
                              "menu: zoom on", "menu: level 1", "Try Click Menu: False",
                              "In-game menu shown", "menu: the in-game menu", "In-game menu: exit",
                              "menu: back in the menu"});
  // The defaults, an empty string and -1, differ from the expected values, so a missing key fails
  // the comparison.
  EXPECT_EQ(stored(data).value("Language", ""), "Russian");
  EXPECT_EQ(stored(data).value("ZoomStatus", -1), 1);
  EXPECT_EQ(stored(data).value("BrightnessStatus", -1), 0) << "the value before the latest switch";

  const RunResult second =
      play_with_locale("de_DE.UTF-8", "--seconds 1 --data-dir " + data.string() + " --screenshot " + (tmp / "again.png").string());
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_NE(second.out.find("!!! SET ACTIVE: RussianButton"), std::string::npos) << second.out;
  EXPECT_EQ(stored(data).value("Language", ""), "Russian");

  const RunResult english = play_with_locale("en_US.UTF-8", "--seconds 1 --data-dir " + (tmp / "fresh").string() +
                                                                " --screenshot " + (tmp / "english.png").string());
  ASSERT_EQ(english.code, 0) << english.out;
  const std::string in_russian = title_pixels(tmp / "again.png");
  const std::string in_english = title_pixels(tmp / "english.png");
  ASSERT_FALSE(in_russian.empty());
  // Without a lit pixel required here, a blank title would also differ from the English one and
  // pass the last check.
  EXPECT_NE(in_russian.find('1'), std::string::npos) << "the title is drawn";
  EXPECT_TRUE(in_russian != in_english) << "the Russian title is not the English one";
}

TEST(Menus, AUkrainianDeviceStartsInUkrainianWithoutTheRussianButton) {
  const TempDir tmp("lantern-e2e");
  // The tap goes by screen position because there is no Russian button to name.
  std::ofstream(tmp / "tap.script") << "wait 1\ntap 100 132\nwait 1\n";
  const RunResult r =
      play_with_locale("uk_UA.UTF-8", "--data-dir " + (tmp / "data").string() + " --script " + (tmp / "tap.script").string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("!!! SET ACTIVE: UkrainianButton"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("RussianButton"), std::string::npos) << "no Russian button to press\n" << r.out;
  std::ifstream in(tmp / "data" / "settings.json");
  // The language taken from the locale is not written either, so the key is absent altogether.
  EXPECT_FALSE(nlohmann::json::parse(in).contains("Language")) << "a tap where the Russian button was chose nothing";
}
