// lantern atlas pack: the packed picture holds every input at its region,
// and the atlas it writes checks clean in a content tree.
#include <fstream>
#include <nlohmann/json.hpp>

#include "pictures.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {
const fs::path kArt = fs::path(LANTERN_DEMO_DIR) / "Art";
}  // namespace

// Packs three pictures through the command line, then compares the written JSON and PNG with the
// originals. The same output is finally laid out as a small content tree, so `lantern check`
// judges what the packer really wrote and not a hand-made sample.
TEST(AtlasPack, EveryPictureLandsInItsRegionAndTheAtlasChecksClean) {
  TempDir tmp;
  const std::vector<std::string> names{"bucket", "valve", "tube"};
  std::string args = "atlas pack --tag Props --picture pictures/Props.png --out " + (tmp / "content/pictures").string();
  for (auto& n : names) args += " " + (kArt / (n + ".png")).string();
  const RunResult r = run_lantern(args);
  ASSERT_EQ(r.code, 0) << r.out;

  std::ifstream in(tmp / "content/pictures/Props.json");
  const auto doc = nlohmann::json::parse(in);
  EXPECT_EQ(doc["tag"], "Props");
  EXPECT_EQ(doc["picture"], "pictures/Props.png");
  // Asserted, not just expected, because the loop below indexes the sprites by position in
  // `names`. Regions must also keep the order of the arguments.
  ASSERT_EQ(doc["sprites"].size(), names.size());
  const Picture sheet(tmp / "content/pictures/Props.png");
  ASSERT_TRUE(sheet);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& region = doc["sprites"][i];
    EXPECT_EQ(region["name"], names[i]);
    const Picture original(kArt / (names[i] + ".png"));
    ASSERT_TRUE(original);
    const int x = region["rect"][0], y = region["rect"][1], w = region["rect"][2], h = region["rect"][3];
    EXPECT_EQ(w, original.width());
    EXPECT_EQ(h, original.height());
    // `raw` is addressed here with rows counted from the top, so the rect has to be flipped. In a
    // sheet 256 high, a region with y 10 and h 50 starts at row 256 - 10 - 50 = 196.
    const int top = sheet.height() - y - h;  // the rect counts from the bottom-left
    // Opposite corners catch a region that is shifted or cut short. A 30 by 20 picture is sampled
    // at (0,0), (15,10), (29,19) and (10,19).
    for (auto [px, py] : {std::pair{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}, {w / 3, h - 1}})
      EXPECT_EQ(sheet.raw(x + px, top + py), original.raw(px, py)) << names[i] << " at " << px << "," << py;
  }

  // In a tree, with a sprite bound late to one of its regions.
  fs::create_directories(tmp / "content/Resources/Atlases");
  // Only the JSON moves. The picture stays in `content/pictures`, where the recorded path
  // `pictures/Props.png` finds it from the root of the tree.
  fs::rename(tmp / "content/pictures/Props.json", tmp / "content/Resources/Atlases/Props.json");
  fs::create_directories(tmp / "content/Resources/Sprites");
  std::ofstream(tmp / "content/Resources/Sprites/Valve.json") << R"({"type": "Sprite", "atlas": "Props", "region": "valve"})";
  std::ofstream(tmp / "content/catalog.json") << R"({"name": "t", "version": 1, "entries": {}})";
  const RunResult check = run_lantern("check " + (tmp / "content").string());
  EXPECT_EQ(check.code, 0) << check.out;
}

TEST(AtlasPack, BadInputIsRefusedAndWritesNothing) {
  TempDir tmp;
  const std::string out = (tmp / "out").string();
  struct Case {
    std::string args, says;
    int code;
  } cases[] = {
      {"atlas pack --tag P --out " + out + " " + (tmp / "none.png").string(), "none.png", 1},
      {"atlas pack --tag P --out " + out + " " + (kArt / "tube.png").string() + " " + (kArt / "tube.png").string(),
       "two pictures are named 'tube'", 1},
      {"atlas pack --tag ../x --out " + out + " " + (kArt / "tube.png").string(), "--tag", 2},
      {"atlas pack --tag P " + (kArt / "tube.png").string(), "--out", 2},
  };
  // The cases share one output folder, so a P.json written by an earlier case would fail the later
  // ones too.
  for (auto& c : cases) {
    const RunResult r = run_lantern(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(tmp / "out/P.json")) << c.args;
  }
}
