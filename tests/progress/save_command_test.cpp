// The `lantern save` subcommand, run as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/temp_dir.h"
#include "platform/store/files.h"
#include "saves/save_stream.h"

namespace fs = std::filesystem;

namespace {
// The status is the exit code, or -1 if the program did not end by itself.
struct Run {
  int status;
  std::string out;
};
Run run_lantern(const std::string& args) {
  // The error stream is merged into the output, so tests can look for a refusal's reason there.
  // The line goes through a shell unquoted, so paths in the arguments must hold no spaces.
  const std::string cmd = std::string(LANTERN_BINARY_DIR) + "/apps/lantern/lantern " + args + " 2>&1";
  Run r{0, {}};
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
// One folder for the program's files, removed as the tests end.
fs::path temp(const std::string& name) {
  // Both tests share this folder, so each file name may be used for one purpose only.
  static const lantern::testing::TempDir folder("lantern-cmd");
  return folder / name;
}
}  // namespace

TEST(SaveCommand, BuildThenDumpGivesTheDocumentBack) {
  // The dump is compared byte for byte, so this text must be in the writer's own form: no spaces,
  // this key order, Cyrillic unescaped and a null state kept as null.
  const std::string doc =
      R"({"LastScene":5,"PlayerProgress":{"Inventory":["Key","Ключ"],"LastPoint":"P1","LastSide":"Left","Animator":"Hero"},)"
      R"("ScenesProgress":[{"SceneIndex":5,"ObjectStates":{"b":"1","a":null}}]})";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(temp("in.json")) << doc;
  auto b = run_lantern("save build " + temp("in.json").string() + " " + temp("out.save").string());
  ASSERT_EQ(b.status, 0) << b.out;
  auto d = run_lantern("save dump " + temp("out.save").string());
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.out, doc + "\n");
}

TEST(SaveCommand, RefusalsExitOneWithTheReason) {
  std::ofstream(temp("bad.json")) << R"({"LastScene":[]})";
  auto b = run_lantern("save build " + temp("bad.json").string() + " " + temp("never.save").string());
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.out.find("LastScene must be a whole number"), std::string::npos) << b.out;
  // A refused build must leave no output file behind.
  EXPECT_FALSE(fs::exists(temp("never.save")));

  std::ofstream(temp("junk.save")) << "not a save";
  auto j = run_lantern("save dump " + temp("junk.save").string());
  EXPECT_EQ(j.status, 1);
  EXPECT_NE(j.out.find("serialization header"), std::string::npos) << j.out;

  // This is a well-formed save stream with the wrong kind of root object, so it gets past the
  // header check that stops junk.save.
  lantern::PlayerSaveData p("P");
  lantern::files::write_atomic(temp("player.save"), lantern::save_stream::write(p, "L"));
  auto r = run_lantern("save dump " + temp("player.save").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("PlayerSaveData"), std::string::npos) << r.out;

  EXPECT_EQ(run_lantern("save dump " + temp("absent.save").string()).status, 1);
  // Input that cannot be processed exits with 1, an unknown subcommand with 2.
  EXPECT_EQ(run_lantern("save frobnicate").status, 2);
}
