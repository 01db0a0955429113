// The binary as a user meets it: subcommands, help, exit codes, headless play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run.h"

namespace fs = std::filesystem;

// Each row is run as its own process and must give both the exit code and a piece of the output.
// Code 2 stands for a command line that can't be understood, 1 for a well-formed one whose work
// fails, such as a content folder that does not exist. Asking for help is a success, while giving
// no command prints the usage with 2.
TEST(Cli, UsageHelpAndExitCodes) {
  struct Case {
    const char* args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"", 2, "Usage: lantern COMMAND"},
      {"bogus", 2, "unknown command 'bogus'"},
      {"--help", 0, "Commands:"},
      {"play --help", 0, "--script FILE"},
      {"check --help", 0, "lantern check [DIR]"},
      {"play --bogus", 2, "unknown option --bogus"},
      {"play --frames", 2, "--frames needs a value"},
      {"play --frames ten", 2, "--frames needs a whole number"},
      {"play --content /nonexistent/content", 1, "does not exist"},
  };
  for (const Case& c : cases) {
    RunResult r = run_lantern(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(Cli, PlaysTheDemoHeadlessAndWritesTheLog) {
  TempDir data;
  RunResult r = run_lantern("play --headless --frames 5 --data-dir " + data.path().string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Lantern demo: the first scene has started"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(data.path() / "Player.log"));
  // The second run must use the same data folder: it finds the Player.log of the first, which is
  // kept as Player-prev.log.
  RunResult again = run_lantern("play --headless --frames 1 --data-dir " + data.path().string());
  ASSERT_EQ(again.code, 0);
  EXPECT_TRUE(fs::exists(data.path() / "Player-prev.log"));
}

TEST(Cli, CheckPassesTheDemoAndFailsBrokenContent) {
  RunResult demo = run_lantern("check " LANTERN_SOURCE_DIR "/content/demo");
  EXPECT_EQ(demo.code, 0) << demo.out;
  TempDir broken;
  fs::create_directories(broken.path() / "scenes");
  // The catalog and the scene are well formed, leaving the component type as the one thing to
  // report. The expected message is built as file, object, component: `scenes/Main.json`, then
  // `A/NoSuchThing`.
  std::ofstream(broken.path() / "catalog.json") << R"({"firstScene": "Main", "entries": {"Main": "scenes/Main.json"}})";
  std::ofstream(broken.path() / "scenes" / "Main.json") << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})";
  RunResult bad = run_lantern("check " + broken.path().string());
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("scenes/Main.json:A/NoSuchThing: unknown component type 'NoSuchThing'"), std::string::npos) << bad.out;
  // The tree that `check` has just failed with 1 still plays to its frame limit and exits with 0.
  RunResult play = run_lantern("play --frames 2 --data-dir " + broken.path().string() + "/data --content " + broken.path().string());
  EXPECT_EQ(play.code, 0) << "bad content is logged, not fatal\n" << play.out;
}

TEST(Cli, PlaysAScriptToItsEnd) {
  TempDir tmp;
  const auto script = tmp.path() / "walk.script";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the binary reads it. Its two log lines bracket a tap by position, a wait, a tap by
  // object name and a key, so seeing both in order shows that the steps between them did not end
  // the run.
  std::ofstream(script) << "log script begins\ntap 640 360\nwait 0.5\ntap Greeter\nkey Escape\nlog script ends\n";
  RunResult r = run_lantern("play --headless --data-dir " + (tmp.path() / "data").string() + " --script " + script.string());
  ASSERT_EQ(r.code, 0) << r.out;
  const auto begins = r.out.find("script begins"), ends = r.out.find("script ends");
  ASSERT_NE(begins, std::string::npos) << r.out;
  ASSERT_NE(ends, std::string::npos) << r.out;
  EXPECT_LT(begins, ends);
  EXPECT_NE(r.out.find("Stopped after"), std::string::npos);

  // An object that is not there fails the run; a bad line stops it before it starts.
  std::ofstream(script) << "tap Nobody\n";
  // The line parses, but its target is looked up only when the tap is played, so this failure
  // comes from the run itself.
  RunResult missing = run_lantern("play --data-dir " + (tmp.path() / "data").string() + " --script " + script.string());
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("no object 'Nobody' on screen to tap"), std::string::npos) << missing.out;
  // Opening the file again truncates it, which makes the bad line the first one and gives the
  // `:1:` in the message. Both failures exit with 1, so only the text tells them apart.
  std::ofstream(script) << "wait soon\n";
  RunResult bad = run_lantern("play --data-dir " + (tmp.path() / "data").string() + " --script " + script.string());
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("walk.script:1: wait takes seconds"), std::string::npos) << bad.out;
}
