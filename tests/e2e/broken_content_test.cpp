// The corpus of broken content under tests/content/broken: every case is
// reported by `lantern check` naming its file and field, and a headless play
// of it ends with an exit status, never a signal.
#include <fstream>
#include <sstream>

#include "run.h"

namespace fs = std::filesystem;

namespace {
const fs::path kCorpus = fs::path(LANTERN_SOURCE_DIR) / "tests/content/broken";

std::string first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The base tree with the case's files laid over it.
void lay_out(const fs::path& case_dir, const fs::path& to) {
  fs::copy(kCorpus / "base", to, fs::copy_options::recursive);
  fs::copy(case_dir, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(to / "expect");
}
}  // namespace

TEST(BrokenContent, TheBaseTreeChecksClean) {
  const RunResult r = run_lantern("check " + (kCorpus / "base").string());
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST(BrokenContent, EveryCaseIsReportedByCheckAndNeverStopsPlay) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus / "cases")) {
    ++cases;
    const std::string name = entry.path().filename().string();
    const std::string expected = first_line(entry.path() / "expect");
    ASSERT_FALSE(expected.empty()) << name;
    TempDir tmp;
    lay_out(entry.path(), tmp / "content");
    fs::create_directories(tmp / "data");

    const RunResult check = run_lantern("check " + (tmp / "content").string());
    EXPECT_EQ(check.code, 1) << name << "\n" << check.out;
    EXPECT_NE(check.out.find("\n" + expected), std::string::npos) << name << ": wanted\n" << expected << "\n" << check.out;

    const RunResult play = run_lantern("play --headless --frames 30 --content " + (tmp / "content").string() +
                                       " --data-dir " + (tmp / "data").string());
    EXPECT_TRUE(play.code == 0 || play.code == 1) << name << ": ended by a signal\n" << play.out;
    // Files the first scene reads are read by the play as well, and logged alike.
    if (!expected.starts_with("Resources/")) {
      EXPECT_NE(play.out.find(expected), std::string::npos) << name << ": wanted\n" << expected << "\n" << play.out;
    }
  }
  EXPECT_GE(cases, 15);
}

TEST(BrokenContent, AForgedLineInQuotedContentStaysOnItsLine) {
  TempDir tmp;
  lay_out(kCorpus / "cases/control-characters", tmp / "content");
  const RunResult check = run_lantern("check " + (tmp / "content").string());
  EXPECT_EQ(check.out.find("\nscenes/Forged.json"), std::string::npos) << check.out;
}

TEST(BrokenContent, ScriptNumbersBeyondRangeStopPlayNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"frames 3000000000", ":1: frames takes a count"},
      {"wait 1\ndrag 0 0 1 1 1e308", ":2: drag seconds must be above 0"},
      {"key NotAKey", ":1: unknown key 'NotAKey'"},
  };
  for (const auto& [text, message] : cases) {
    TempDir tmp;
    tmp.write("bad.script", std::string(text) + "\n");
    const RunResult r = run_lantern("play --headless --script " + (tmp / "bad.script").string() +
                                    " --data-dir " + tmp.path().string());
    EXPECT_EQ(r.code, 1) << text << "\n" << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << text << "\n" << r.out;
  }
}

TEST(BrokenContent, SaveCommandsRefuseDevicesAndDeepDocuments) {
  TempDir tmp;
  tmp.write("deep.json", "{\"LastScene\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
  const RunResult build = run_lantern("save build " + (tmp / "deep.json").string() + " " + (tmp / "x.save").string());
  EXPECT_EQ(build.code, 1) << build.out;
  EXPECT_NE(build.out.find("nested deeper than 256 levels"), std::string::npos) << build.out;
  EXPECT_FALSE(fs::exists(tmp / "x.save"));
  // A device has no size to guard by; it is refused, not read without end.
  const RunResult dump = run_lantern("save dump /dev/zero");
  EXPECT_EQ(dump.code, 1) << dump.out;
  EXPECT_NE(dump.out.find("/dev/zero is not a regular file"), std::string::npos) << dump.out;
}
