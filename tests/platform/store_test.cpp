// Settings store, atomic writes, the data folder and the log file.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

using namespace lantern;
namespace fs = std::filesystem;
using lantern::testing::LogCapture;
using lantern::testing::TempDir;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Settings, RoundTripKindsAndDeletion) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  {
    Settings s(file);
    s.set_int("Music", 1);
    s.set_float("BrightnessStatus", 0.75f);
    s.set_string("Language", "ru");
    s.set_string("Слот", "Сохранение 1");
    s.set_float("Whole", 2.0f);  // stays a float although it has no fraction
    EXPECT_TRUE(s.save());
  }
  Settings s(file);
  EXPECT_EQ(s.get_int("Music"), 1);
  EXPECT_FLOAT_EQ(s.get_float("BrightnessStatus"), 0.75f);
  EXPECT_EQ(s.get_string("Language"), "ru");
  EXPECT_EQ(s.get_string("Слот"), "Сохранение 1");
  EXPECT_FLOAT_EQ(s.get_float("Whole"), 2.0f);
  EXPECT_EQ(s.get_int("Whole", -1), -1);        // read as another kind: the default
  EXPECT_EQ(s.get_string("Music", "none"), "none");
  EXPECT_EQ(s.get_int("Missing", 7), 7);
  EXPECT_TRUE(s.has_key("Language"));
  s.delete_key("Language");
  EXPECT_FALSE(s.has_key("Language"));
  s.delete_all();
  EXPECT_EQ(s.size(), 0u);
}

TEST(Settings, CorruptFileGivesOneWarningAndIsKeptUntilTheNextSave) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  for (const char* bad : {"{\"Music\": 1", "[1, 2, 3]", "\xff\xfe garbage", ""}) {
    { std::ofstream(file, std::ios::binary) << bad; }
    LogCapture cap;
    Settings s(file);
    EXPECT_EQ(s.size(), 0u) << bad;
    ASSERT_EQ(cap.lines().size(), 1u) << bad;
    EXPECT_EQ(cap.lines()[0].type, LogType::Warning);
    EXPECT_EQ(slurp(file), bad);  // untouched
    s.set_int("Sound", 0);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).get_int("Sound", 5), 0);
  }
}

TEST(Files, AtomicWriteReplacesWholeOrNothing) {
  TempDir dir;
  const auto file = dir.path() / "AutoSave.save";
  ASSERT_TRUE(files::write_atomic(file, "first version"));
  ASSERT_TRUE(files::write_atomic(file, "second"));
  EXPECT_EQ(slurp(file), "second");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  // A write that cannot happen leaves the old file as it was.
  std::string why;
  EXPECT_FALSE(files::write_atomic(dir.path() / "missing-folder" / "x.save", "data", &why));
  EXPECT_NE(why.find("missing-folder"), std::string::npos);
  EXPECT_EQ(slurp(file), "second");
}

TEST(Files, SafeFileNames) {
  struct Case {
    const char* name;
    bool safe;
  };
  for (auto c : std::initializer_list<Case>{{"AutoSave", true}, {"Slot 1", true}, {"Игра", true}, {"", false},
                                            {"..", false}, {"../x", false}, {"a/b", false}, {"a\\b", false},
                                            {"x..y", false}, {"tab\tname", false}, {"c:", false}})
    EXPECT_EQ(files::is_safe_file_name(c.name), c.safe) << c.name;
}

TEST(Files, DataFolderFollowsTheEnvironment) {
  TempDir dir;
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const std::string keep = old_xdg ? old_xdg : "";
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(files::default_data_folder(), dir.path() / "lantern");
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(files::default_data_folder(), fs::path(home) / ".local" / "share" / "lantern");
  }
  if (old_xdg) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  World world;
  world.set_data_folder(dir.path() / "made" / "here");
  EXPECT_TRUE(fs::is_directory(dir.path() / "made" / "here"));
  world.settings().set_int("k", 1);
  ASSERT_TRUE(world.settings().save());
  EXPECT_TRUE(fs::exists(dir.path() / "made" / "here" / "settings.json"));
}

TEST(Log, FormatsListensAndRotatesTheFile) {
  TempDir dir;
  LogCapture cap;
  ASSERT_TRUE(log::open_file(dir.path()));
  log::info("Load Level: {0} of {1}", 3, "Level_2");
  log::warning("plain {text} stays as written");
  log::error("failed: {0}", std::string("no file"));
  log::close_file();
  ASSERT_EQ(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[0].text, "Load Level: 3 of Level_2");
  EXPECT_EQ(cap.lines()[1].text, "plain {text} stays as written");
  EXPECT_EQ(cap.lines()[2].type, LogType::Error);
  const std::string first = slurp(dir.path() / "Player.log");
  EXPECT_NE(first.find("Load Level: 3 of Level_2"), std::string::npos);
  EXPECT_NE(first.find("[Error] failed: no file"), std::string::npos);

  ASSERT_TRUE(log::open_file(dir.path()));  // next run
  log::info("second run");
  log::close_file();
  EXPECT_EQ(slurp(dir.path() / "Player-prev.log"), first);
  EXPECT_EQ(slurp(dir.path() / "Player.log"), "second run\n");
}

// The shared test helpers: a folder goes with everything in it even when the
// test leaves early, and nested captures hand the console and the lines back
// as they found them.
TEST(TestHelpers, FoldersAndCapturesLeaveNothingBehind) {
  fs::path kept;
  auto leaves_early = [&] {
    const TempDir dir("lantern-helper");
    kept = dir.path();
    dir.write("deep/down/file.txt", "text");
    ASSERT_EQ(slurp(dir / "deep/down/file.txt"), "text");
    ASSERT_TRUE(false) << "a failure that leaves the test early";
  };
  ::testing::TestPartResultArray failures;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    leaves_early();
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
  EXPECT_FALSE(kept.empty());
  EXPECT_FALSE(fs::exists(kept));

  const bool console = log::console();
  {
    LogCapture outer;
    log::warning("outer");
    {
      LogCapture inner;
      log::info("both");
      EXPECT_EQ(inner.typed(), (std::vector<std::string>{"Log: both"}));
    }
    EXPECT_FALSE(log::console()) << "the inner capture gives back the outer one's silence";
    log::error("after");
    EXPECT_EQ(outer.of(LogType::Warning), std::vector<std::string>{"outer"});
    EXPECT_EQ(outer.texts(), (std::vector<std::string>{"outer", "both", "after"}));
    EXPECT_TRUE(outer.contains("aft", LogType::Error));
    EXPECT_FALSE(outer.contains("both", LogType::Warning));
  }
  EXPECT_EQ(log::console(), console);
  log::info("heard by no capture");  // a listener left behind would touch a capture that is gone
}
