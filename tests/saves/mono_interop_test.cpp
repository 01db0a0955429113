// Save files against a real peer: the C# record classes under Mono's
// BinaryFormatter. The helper is compiled here, at test time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/temp_dir.h"
#include "platform/store/files.h"
#include "saves/save_json.h"
#include "saves/save_manager.h"

using namespace lantern;
namespace fs = std::filesystem;

namespace {
// Runs a shell command and returns its output with the error stream merged in, so that a failing
// test can show the compiler's or the helper's own message.
std::string run(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  char buf[8192];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // The wait status has to be decoded before it means anything. A command that ended in some way
  // other than a normal exit is reported as -1, which callers treat like any other non-zero
  // failure.
  const int st = ::pclose(p);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Compiles the helper and has it write its sample files once for the whole suite. The tests then
// read those files or hand the helper ours. Setup trouble is kept in error_ and turned into a
// failure of each test by SetUp.
class MonoPeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int st = 0;
    // The second lookup runs only if the first succeeds, so a zero status means that both tools
    // were found.
    run("command -v mcs && command -v mono", &st);
    if (st != 0) {
      error_ = "mcs and mono are not installed (scripts/deps.sh installs mono-mcs and mono-runtime)";
      return;
    }
    tmp_ = std::make_unique<lantern::testing::TempDir>("lantern-mono");
    dir_ = tmp_->path();
    // The helper's assembly carries the library name our files give.
    std::string lib = SaveManager::library_name();
    exe_ = dir_ / (lib.substr(0, lib.find(',')) + ".exe");
    const auto out = run("mcs -out:" + exe_.string() + " " + LANTERN_SOURCE_DIR "/tests/saves/interop/SaveInterop.cs", &st);
    if (st != 0) error_ = "mcs failed: " + out;
    else if (run("mono " + exe_.string() + " write " + dir_.string(), &st); st != 0) error_ = "the helper failed to write";
  }
  // The folder is held by a static member, which outlives the tests, so it is let go here and not
  // at program exit.
  static void TearDownTestSuite() {
    tmp_.reset();
  }
  // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on the
  // sample files having been written.
  void SetUp() override {
    if (!error_.empty()) FAIL() << error_;
  }

  // An unreadable file becomes empty text, so it shows up as a failed comparison or parse in the
  // caller.
  static std::string text(const fs::path& p) { return files::read_all(p).value_or(""); }
  // Gives null when the bytes are refused or the root is another record class. Callers must check
  // before they dereference.
  static std::shared_ptr<GameProgressData> read_theirs(const std::string& name) {
    auto r = SaveManager::from_bytes(text(dir_ / (name + ".save")));
    EXPECT_TRUE(r) << name << ": " << r.error;
    return std::dynamic_pointer_cast<GameProgressData>(r.root);
  }
  // What the peer reads from our bytes: its JSON form and its list capacity.
  static std::string peer_reads(const GameProgressData& g, const std::string& name) {
    const auto file = dir_ / (name + ".ours");
    EXPECT_TRUE(files::write_atomic(file, SaveManager::to_bytes(g)));
    int st = 0;
    auto out = run("mono " + exe_.string() + " read " + file.string(), &st);
    EXPECT_EQ(st, 0) << out;
    return out;
  }

  static inline std::unique_ptr<lantern::testing::TempDir> tmp_;
  static inline fs::path dir_;
  static inline fs::path exe_;
  static inline std::string error_;
};

// Base names shared with the helper: it leaves a .save file and a .json file for each of them.
const char* const kCases[] = {"empty", "spare_capacity", "lost_entries", "repeated", "texts"};
}  // namespace

TEST_F(MonoPeer, TheirFilesReadAsTheyMeantThem) {
  for (const char* c : kCases) {
    auto g = read_theirs(c);
    ASSERT_TRUE(g) << c;
    EXPECT_EQ(save_json::dump(*g), text(dir_ / (std::string(c) + ".json"))) << c;
  }
  auto spare = read_theirs("spare_capacity");
  // The JSON form does not show the capacity, so it is checked separately, as is the null scene in
  // slot 1.
  EXPECT_EQ(spare->ScenesProgress->capacity(), 4u);
  EXPECT_EQ((*spare->ScenesProgress)[1], nullptr);
  auto lost = read_theirs("lost_entries");
  // An empty map can still own storage if it once held entries. JSON shows no such difference, yet
  // the stream does, so the flag has to survive reading.
  EXPECT_TRUE((*lost->ScenesProgress)[0]->ObjectStates->has_storage());
  EXPECT_TRUE((*lost->ScenesProgress)[1]->ObjectStates->has_storage());
  EXPECT_FALSE((*lost->ScenesProgress)[2]->ObjectStates->has_storage());
  auto rep = read_theirs("repeated");
  EXPECT_EQ((*rep->ScenesProgress)[0], (*rep->ScenesProgress)[1]) << "one instance stays one record";
}

TEST_F(MonoPeer, OurFilesReadBackIntoEqualRecords) {
  for (const char* c : kCases) {
    const std::string json = text(dir_ / (std::string(c) + ".json"));
    // Both a record read from their file and one made from the JSON alone.
    auto theirs = read_theirs(c);
    ASSERT_TRUE(theirs);
    std::string error;
    auto made = save_json::parse(json, &error);
    ASSERT_TRUE(made) << error;
    // The two records may differ in list capacity even though their JSON is equal, so the expected
    // capacity is taken from the record being written.
    for (auto* g : {theirs.get(), made.get()}) {
      const auto out = peer_reads(*g, c);
      EXPECT_EQ(out, json + "\ncapacity " + std::to_string(g->ScenesProgress->capacity()) + "\n") << c;
    }
  }
}

TEST_F(MonoPeer, ARecordWeChangedReadsBackTheSame) {
  auto g = read_theirs("lost_entries");
  ASSERT_TRUE(g);
  auto& states = *(*g->ScenesProgress)[1]->ObjectStates;
  // The removal comes before the additions so that a new key can reuse a freed slot, which affects
  // the order the peer reports.
  states.remove("y");
  states.set("w", "new");
  states.set("z", std::nullopt);
  // The file holds at least three scenes, so three more exceed a capacity of 4, and doubling gives
  // the 8 expected below.
  for (int i = 0; i < 3; ++i) g->ScenesProgress->push_back(std::make_shared<SceneSaveData>(100 + i));
  g->PlayerProgress->Inventory->push_back("Coin");
  const auto out = peer_reads(*g, "changed");
  EXPECT_EQ(out, save_json::dump(*g) + "\ncapacity 8\n");
}
