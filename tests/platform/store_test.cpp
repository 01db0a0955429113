// Settings store, atomic writes, the data folder and the log file.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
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

// Reads raw bytes, so comparisons are exact. A file that cannot be opened gives an empty text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Settings, RoundTripKindsAndDeletion) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  {
    // This store ends with the block, so the one built after it can know the values only from the
    // file.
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

TEST(Settings, ASaveThatChangesNothingLeavesTheFileAlone) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  // An hour in the past, so that a rewrite shows in the file's time however coarse the file
  // system's clock is.
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  {
    Settings s(file);
    s.set_int("Music", 1);
    ASSERT_TRUE(s.save());
    std::filesystem::last_write_time(file, old_time);
    // Setting a key to the value it already has must not count as a change.
    s.set_int("Music", 1);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(std::filesystem::last_write_time(file), old_time) << "rewritten with the same values";
  }
  // Read back, the same values are not written again either; a change is.
  Settings s(file);
  // This store has written nothing itself, so it must take what it loaded as the state already on
  // disk.
  EXPECT_TRUE(s.save());
  EXPECT_EQ(std::filesystem::last_write_time(file), old_time);
  s.set_int("Music", 0);
  EXPECT_TRUE(s.save());
  EXPECT_NE(std::filesystem::last_write_time(file), old_time);
  // A file removed behind the store's back comes back at the next save.
  std::filesystem::remove(file);
  // No value changed since the last save, so comparing values alone would skip this write. The
  // store also has to notice that the file is gone.
  EXPECT_TRUE(s.save());
  EXPECT_EQ(Settings(file).get_int("Music", 5), 0);
}

TEST(Settings, CorruptFileGivesOneWarningAndIsKeptUntilTheNextSave) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  // Balanced brackets, but with the outer object they nest 301 deep, beyond the 256 levels that
  // the nesting check allows.
  const std::string deep = "{\"Music\": " + std::string(300, '[') + std::string(300, ']') + "}";
  // In order: an object cut short, a list where an object is expected, bytes that are not UTF-8,
  // an empty file, and nesting that is too deep. Each must end in an empty store and one warning.
  for (const std::string& bad : {std::string("{\"Music\": 1"), std::string("[1, 2, 3]"), std::string("\xff\xfe garbage"),
                                std::string(), deep}) {
    { std::ofstream(file, std::ios::binary) << bad; }
    // Starts before the store is built, so that a warning given while loading is caught.
    LogCapture cap;
    Settings s(file);
    EXPECT_EQ(s.size(), 0u) << bad;
    ASSERT_EQ(cap.lines().size(), 1u) << bad;
    EXPECT_EQ(cap.lines()[0].type, LogType::Warning);
    EXPECT_EQ(slurp(file), bad);  // untouched
    // A damaged file does not block the store: the next save replaces it, and a fresh store reads
    // the new value.
    s.set_int("Sound", 0);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).get_int("Sound", 5), 0);
  }
}

TEST(Files, JsonNestingIsCountedOutsideTexts) {
  const std::string at_limit = std::string(256, '[') + std::string(256, ']');
  const std::pair<std::string, std::string> cases[] = {
      {at_limit, ""},
      {"[" + at_limit + "]", "nested deeper than 256 levels (line 1)"},
      {"\n\n" + std::string(257, '{'), "nested deeper than 256 levels (line 3)"},
      // Brackets inside texts, escaped quotes included, are not nesting.
      {"[\"" + std::string(300, '[') + "\\\"" + std::string(300, '{') + "\"]", ""},
      {std::string(300, ']') + "[]", ""},
  };
  for (const auto& [text, problem] : cases) EXPECT_EQ(files::json_nesting_problem(text), problem) << text.substr(0, 40);
}

TEST(Files, ReadAllRefusesDevicesFoldersAndFilesBeyondTheLimit) {
  TempDir dir;
  dir.write("ten", "0123456789");
  std::string why;
  // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
  EXPECT_EQ(files::read_all(dir / "ten", &why, 10), "0123456789");
  EXPECT_FALSE(files::read_all(dir / "ten", &why, 9));
  EXPECT_EQ(why, (dir / "ten").string() + " is larger than 9 bytes");
  // Reading /dev/zero would never reach an end, so the kind of file has to be checked before its
  // content is read.
  for (const fs::path& p : {fs::path("/dev/zero"), dir.path()}) {
    EXPECT_FALSE(files::read_all(p, &why)) << p;
    EXPECT_EQ(why, p.string() + " is not a regular file");
  }
}

// Files whose size says nothing of their content (the kernel's, size 0) and
// files of many reads come back whole, and the limit still holds for them.
TEST(Files, ReadAllReadsWhateverTheSizeSays) {
  TempDir dir;
  dir.write("empty", "");
  std::string big(300000, 'x');
  // Changes a byte every 997 places. With uniform content, a block read twice or out of order
  // would go unnoticed. Since 997 is odd and prime, the marks do not line up with buffers sized in
  // powers of two.
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  dir.write("big", big);
  EXPECT_EQ(files::read_all(dir / "empty"), "");
  EXPECT_EQ(files::read_all(dir / "big"), big);
  // The last argument asks for spare room behind the content: 64 bytes more capacity, while the
  // text itself stays the same.
  const auto spared = files::read_all(dir / "big", nullptr, files::kMaxReadBytes, 64);
  ASSERT_TRUE(spared);
  EXPECT_EQ(*spared, big);
  EXPECT_GE(spared->capacity(), big.size() + 64);
  const auto status = files::read_all("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->rfind("Name:", 0), 0u);
  EXPECT_NE(status->find("\nPid:"), std::string::npos);
  std::string why;
  // A reported size of 0 would pass any check made up front, so the limit must also be applied to
  // the bytes actually read.
  EXPECT_FALSE(files::read_all("/proc/self/status", &why, 10));
  EXPECT_EQ(why, "/proc/self/status is larger than 10 bytes");
}

TEST(Files, AtomicWriteReplacesWholeOrNothing) {
  TempDir dir;
  const auto file = dir.path() / "AutoSave.save";
  ASSERT_TRUE(files::write_atomic(file, "first version"));
  ASSERT_TRUE(files::write_atomic(file, "second"));
  EXPECT_EQ(slurp(file), "second");
  // The temporary file beside the target must be gone once the write succeeds.
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  // A write that cannot happen leaves the old file as it was.
  std::string why;
  // Parent folders are not created here, so a missing one makes the write fail, and the reason
  // names the path.
  EXPECT_FALSE(files::write_atomic(dir.path() / "missing-folder" / "x.save", "data", &why));
  EXPECT_NE(why.find("missing-folder"), std::string::npos);
  EXPECT_EQ(slurp(file), "second");
}

TEST(Files, SafeFileNames) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Refused are the empty name, separators of both kinds, a colon, control characters, and two
  // dots in a row even inside a name. Spaces and letters beyond ASCII are allowed.
  for (auto c : std::initializer_list<Case>{{"AutoSave", true}, {"Slot 1", true}, {"Игра", true}, {"", false},
                                            {"..", false}, {"../x", false}, {"a/b", false}, {"a\\b", false},
                                            {"x..y", false}, {"tab\tname", false}, {"c:", false}})
    EXPECT_EQ(files::is_safe_file_name(c.name), c.safe) << c.name;
}

TEST(Files, DataFolderFollowsTheEnvironment) {
  TempDir dir;
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  // Copied because changing the environment may invalidate the pointer from getenv. After that the
  // pointer serves only to tell whether the variable was set.
  const std::string keep = old_xdg ? old_xdg : "";
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // XDG_DATA_HOME wins when it is set; otherwise the folder lies under .local/share in the home
  // folder.
  EXPECT_EQ(files::default_data_folder(), dir.path() / "lantern");
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(files::default_data_folder(), fs::path(home) / ".local" / "share" / "lantern");
  }
  if (old_xdg) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  World world;
  // Neither folder exists yet: setting the data folder creates the whole chain, and the settings
  // file then lands inside it.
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
  // Braces around something other than an argument number are kept as text.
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
  // Opening the log again moves the earlier file aside whole, so the previous run is compared byte
  // for byte and the new file holds only its own line. Information lines carry no label, unlike
  // the error line above.
  EXPECT_EQ(slurp(dir.path() / "Player-prev.log"), first);
  EXPECT_EQ(slurp(dir.path() / "Player.log"), "second run\n");
}

// The shared test helpers: a folder goes with everything in it even when the
// test leaves early, and nested captures hand the console and the lines back
// as they found them.
TEST(TestHelpers, FoldersAndCapturesLeaveNothingBehind) {
  fs::path kept;
  // A failed ASSERT returns from the enclosing function. Inside a lambda it leaves only the
  // lambda, so the test can go on and look at what remains.
  auto leaves_early = [&] {
    const TempDir dir("lantern-helper");
    kept = dir.path();
    dir.write("deep/down/file.txt", "text");
    ASSERT_EQ(slurp(dir / "deep/down/file.txt"), "text");
    ASSERT_TRUE(false) << "a failure that leaves the test early";
  };
  ::testing::TestPartResultArray failures;
  {
    // Collects this thread's failures instead of reporting them, so the deliberate one does not
    // fail the test. It must end before the checks below, or their failures would be swallowed
    // too.
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    leaves_early();
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
  // An empty path does not exist either, so without this check the next one could pass without a
  // folder ever having been made.
  EXPECT_FALSE(kept.empty());
  EXPECT_FALSE(fs::exists(kept));

  const bool console = log::console();
  {
    LogCapture outer;
    log::warning("outer");
    {
      LogCapture inner;
      // Nested captures both hear this line: the inner one holds it alone, while the outer one
      // lists it between its own two.
      log::info("both");
      EXPECT_EQ(inner.typed(), (std::vector<std::string>{"Log: both"}));
    }
    EXPECT_FALSE(log::console()) << "the inner capture gives back the outer one's silence";
    log::error("after");
    EXPECT_EQ(outer.of(LogType::Warning), std::vector<std::string>{"outer"});
    EXPECT_EQ(outer.texts(), (std::vector<std::string>{"outer", "both", "after"}));
    // A search matches part of a line and must agree in type: "aft" is found in the error, but
    // "both" was logged as information and not as a warning.
    EXPECT_TRUE(outer.contains("aft", LogType::Error));
    EXPECT_FALSE(outer.contains("both", LogType::Warning));
  }
  EXPECT_EQ(log::console(), console);
  log::info("heard by no capture");  // a listener left behind would touch a capture that is gone
}
