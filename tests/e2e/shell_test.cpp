// A link the content opens: in a window it goes to the system's opener, so a
// stand-in xdg-open on the PATH records it; headless it is only logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "run.h"

namespace fs = std::filesystem;

namespace {

// A scene with a button that opens the game's web site.
void write_content(const TempDir& tmp) {
  // The catalogue maps the first scene's name to its file. The button's click reaches the
  // controller through the object id "main", and the controller takes the link from the settings
  // asset it refers to, so these three files have to agree on their names.
  tmp.write("content/catalog.json", R"({"name": "s", "version": 1, "firstScene": "Menu", "entries": {"Menu": "scenes/Menu.json"}})");
  tmp.write("content/Resources/Settings/Game.json", R"({"type": "GameSettingsSO", "WebSiteGame": "https://example.org/lantern"})");
  tmp.write("content/scenes/Menu.json", R"({"name": "Menu", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"id": "main", "name": "Main", "components": [{"type": "MainGameController", "gameSettingSO": {"asset": "Settings/Game"}}]},
    {"name": "Site", "transform": {"position": [2, 1]}, "components": [
      {"type": "BoxCollider2D", "size": [2, 1]},
      {"type": "Button", "onClick": [{"target": "main", "call": "OpenWebSite", "component": "MainGameController"}]}]}
  ]})");
}

// A file that cannot be opened reads as an empty string, so a link that was never recorded shows
// up as a failed comparison.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(SystemShell, TheWindowOpensLinksAndHeadlessLogsThem) {
  TempDir tmp;
  write_content(tmp);
  const fs::path opened = tmp / "opened.txt";
  tmp.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> " + opened.string() + "\n");
  ::chmod((tmp / "bin/xdg-open").c_str(), 0755);
  tmp.write("tap.script", "wait 0.5\ntap Site\nwait 1\n");
  const std::string args = std::string(LANTERN_BIN) + " play --content " + (tmp / "content").string() +
                           " --data-dir " + (tmp / "data").string() + " --script " + (tmp / "tap.script").string();
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS PATH=" + (tmp / "bin").string() +
                          ":$PATH SDL_AUDIODRIVER=dummy ";

  // The dummy video driver gives the run a window without needing a display.
  const RunResult window = run_command(env + "SDL_VIDEODRIVER=dummy " + args);
  ASSERT_EQ(window.code, 0) << window.out;
  EXPECT_NE(window.out.find("(window)"), std::string::npos) << window.out;
  EXPECT_NE(window.out.find("Opened URL: https://example.org/lantern"), std::string::npos) << window.out;
  // Comparing the whole file shows the opener was called exactly once, with the unaltered link.
  EXPECT_EQ(read(opened), "https://example.org/lantern\n");

  const RunResult headless = run_command(env + args + " --headless");
  ASSERT_EQ(headless.code, 0) << headless.out;
  // The headless wording is "Open URL", which is not a part of the window run's "Opened URL", so
  // the two messages cannot be mistaken for each other.
  EXPECT_NE(headless.out.find("Open URL: https://example.org/lantern"), std::string::npos) << headless.out;
  // Both runs share the record file, so it must still hold just the window run's single line.
  EXPECT_EQ(read(opened), "https://example.org/lantern\n") << "nothing more was opened";
}
