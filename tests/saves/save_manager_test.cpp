/*
 * Saves, loads, converts and prints progress records, and checks what happens when a step is
 * refused. The file tests work in a temporary folder and capture the log, since part of the result
 * of a load is what it logs. A save goes through a temporary file beside the target, so a failed
 * write must leave the old save as it was. The JSON and text tests need no files: they build a
 * record in memory and compare its exact text, or parse faulty documents and look for the reason.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "saves/save_json.h"
#include "saves/save_manager.h"

using namespace lantern;
namespace fs = std::filesystem;

namespace {
// Gives each test its own folder and log capture. Members are set up in declaration order, so tmp_
// has to stand before dir_, which takes its path from it.
class SaveFiles : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the bytes are written
  // out before the test goes on. Binary mode keeps them unchanged.
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  lantern::testing::LogCapture log_;
  lantern::testing::TempDir tmp_{"lantern-save"};
  const fs::path& dir_ = tmp_.path();
};
}  // namespace

TEST_F(SaveFiles, SaveThenLoadGivesTheRecordAndLogsTheSteps) {
  GameProgressData g;
  g.LastScene = 4;
  g.PlayerProgress->LastPoint = "Door";
  std::string error;
  ASSERT_TRUE(SaveManager::Save(dir_, g, "AutoSave", &error)) << error;
  EXPECT_TRUE(fs::exists(dir_ / "AutoSave.save"));
  EXPECT_FALSE(fs::exists(dir_ / "AutoSave.save.tmp"));
  auto back = std::dynamic_pointer_cast<GameProgressData>(SaveManager::Load(dir_, std::string("AutoSave"), &error));
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(*back == g);
  // Both lines come from Load: one before the file is opened and one after success. Save logs
  // nothing when it works.
  ASSERT_EQ(log_.typed().size(), 2u);
  EXPECT_EQ(log_.typed()[0], "Log: LOAD FILE: " + dir_.string() + "/AutoSave.save");
  EXPECT_EQ(log_.typed()[1], "Log: Save: AutoSave loaded!");
}

TEST_F(SaveFiles, NoNameMissingFileAndRefusedFile) {
  std::string error;
  // Without a name there is nothing to look for, so the load ends before even its first log line.
  EXPECT_EQ(SaveManager::Load(dir_, std::nullopt, &error), nullptr);
  EXPECT_TRUE(log_.typed().empty());

  EXPECT_EQ(SaveManager::Load(dir_, std::string("Slot1"), &error), nullptr);
  // A missing file is an ordinary outcome: the result is null and the log says so, but the error
  // text stays empty. That lets a caller tell a missing save from a damaged one.
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(log_.typed().size(), 2u);
  EXPECT_EQ(log_.typed()[1], "Log: Save: " + (dir_ / "Slot1.save").string() + " not Found");

  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once. The five bytes are the start of a 17-byte stream header.
  put("Broken.save", std::string("\0\1\0\0\0", 5));
  EXPECT_EQ(SaveManager::Load(dir_, std::string("Broken"), &error), nullptr);
  EXPECT_NE(error.find("cut short"), std::string::npos) << error;
  // A file far larger than any save is refused before it is read.
  put("Huge.save", "");
  // Extends the empty file to 300 MiB (314,572,800 bytes) without the test having to write that
  // much data.
  fs::resize_file(dir_ / "Huge.save", std::uintmax_t{300} << 20);
  EXPECT_EQ(SaveManager::Load(dir_, std::string("Huge"), &error), nullptr);
  EXPECT_NE(error.find("larger than any save file"), std::string::npos) << error;
  // Without a place for the reason it is logged as an error.
  log_.clear();
  EXPECT_EQ(SaveManager::Load(dir_, std::string("Broken")), nullptr);
  ASSERT_EQ(log_.typed().size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(log_.typed()[1].rfind("Error: Save: ", 0), 0u) << log_.typed()[1];
}

TEST_F(SaveFiles, NamesThatLeaveTheFolderAreRefused) {
  GameProgressData g;
  std::string error;
  // The names cover a step up, a subfolder, the parent itself and an absolute path. Joining an
  // absolute path to a folder with the / operator discards the folder, so that form would leave it
  // without any dots.
  for (const char* name : {"../escape", "a/b", "..", "/etc/x"}) {
    EXPECT_FALSE(SaveManager::Save(dir_, g, name, &error)) << name;
    // Cleared so that the text checked below must come from Load and not be left over from Save.
    error.clear();
    EXPECT_EQ(SaveManager::Load(dir_, std::string(name), &error), nullptr);
    EXPECT_FALSE(error.empty()) << name;
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.save"));
}

TEST_F(SaveFiles, FailedWriteKeepsTheOldFile) {
  GameProgressData g;
  g.LastScene = 1;
  ASSERT_TRUE(SaveManager::Save(dir_, g, "Slot", nullptr));
  const auto before = files::read_all(dir_ / "Slot.save");
  // A folder under that name blocks the open even for a user whom file permissions would not stop,
  // so the failure does not depend on who runs the test.
  fs::create_directory(dir_ / "Slot.save.tmp");  // the temporary file cannot be made
  g.LastScene = 2;
  std::string error;
  EXPECT_FALSE(SaveManager::Save(dir_, g, "Slot", &error));
  EXPECT_FALSE(error.empty());
  // Compares contents: the old bytes, with LastScene 1, must still be there after the attempt to
  // save 2.
  EXPECT_EQ(files::read_all(dir_ / "Slot.save"), before);
}

TEST_F(SaveFiles, UploadByteFormIsTheFileForm) {
  GameProgressData g;
  g.PlayerProgress->Inventory->push_back("Coin");
  ASSERT_TRUE(SaveManager::Save(dir_, g, "Up", nullptr));
  // Upload and file share one byte form, so bytes from either source can go through from_bytes.
  EXPECT_EQ(*files::read_all(dir_ / "Up.save"), SaveManager::to_bytes(g));
  EXPECT_NE(SaveManager::to_bytes(g).find(SaveManager::library_name()), std::string::npos);
  auto r = SaveManager::from_bytes(SaveManager::to_bytes(g));
  ASSERT_TRUE(r);
  // Reading creates new objects, so the comparison has to go by content and not by address.
  EXPECT_TRUE(same_records(r.root.get(), &g));
}

TEST(SaveJson, DumpKeepsStoredOrderAndNulls) {
  GameProgressData g;
  g.LastScene = 2;
  g.PlayerProgress->Inventory = std::vector<SaveText>{"Key", std::nullopt};
  // Null and empty text are different values: LastSide is reset and prints as null, while the
  // untouched LastPoint prints as "".
  g.PlayerProgress->LastSide.reset();
  auto s = std::make_shared<SceneSaveData>(2);
  s->ObjectStates->set("zeta", "1");
  s->ObjectStates->set("alpha", std::nullopt);
  s->ObjectStates->set("mid", "3");
  // Frees slot 0 while alpha and mid keep slots 1 and 2. The new key then goes into slot 0, so the
  // dump lists new, alpha, mid: storage order, neither sorted nor by time of insertion.
  s->ObjectStates->remove("zeta");
  s->ObjectStates->set("new", "4");  // takes the freed first slot, as the peer's dictionary does
  g.ScenesProgress->push_back(s);
  g.ScenesProgress->push_back(nullptr);
  const std::string expected =
      R"({"LastScene":2,"PlayerProgress":{"Inventory":["Key",null],"LastPoint":"","LastSide":null,"Animator":""},)"
      R"("ScenesProgress":[{"SceneIndex":2,"ObjectStates":{"new":"4","alpha":null,"mid":"3"}},null]})";
  EXPECT_EQ(save_json::dump(g), expected);
  std::string error;
  auto back = save_json::parse(expected, &error);
  ASSERT_TRUE(back) << error;
  // Dumping the parsed record again shows that parsing keeps the order and the nulls as well as
  // the values.
  EXPECT_EQ(save_json::dump(*back), expected);
}

TEST(SaveRecords, TextFormForLogs) {
  GameProgressData g;
  g.LastScene = 3;
  g.PlayerProgress->LastPoint = "P";
  auto s = std::make_shared<SceneSaveData>(3);
  s->ObjectStates->set("door", "open");
  g.ScenesProgress->push_back(s);
  g.ScenesProgress->push_back(std::make_shared<SceneSaveData>(4));
  // A scene whose map is empty still gets its line, with {} for the map, and no line break follows
  // the last scene.
  EXPECT_EQ(g.ToString(),
            "LastScene: 3\nPlayerProgress: \nInventory: [] LastPoint: P LastSide:  Animator: \nScenesProgress: \n"
            "SceneIndex: 3 ObjectStates: {door: open}\nSceneIndex: 4 ObjectStates: {}");
}

TEST(SaveJson, BadDocumentsNameTheFault) {
  // Pairs a document with a fragment of the message it must cause. Where the fault lies inside a
  // list or map, the message names the place, such as Inventory[0]. Member names are matched by
  // case, so Lastscene is unknown, and 4294967296 is two to the power of 32, beyond a 32-bit
  // number.
  const std::pair<const char*, const char*> cases[] = {
      {"{", "not valid JSON"},
      {"[]", "must be an object"},
      {R"({"LastScene":"3"})", "LastScene must be a whole number"},
      {R"({"LastScene":4294967296})", "32-bit"},
      {R"({"Lastscene":3})", "unknown member \"Lastscene\""},
      {R"({"PlayerProgress":{"Inventory":[1]}})", "Inventory[0] must be a string"},
      {R"({"ScenesProgress":[{"ObjectStates":{}}]})", "ScenesProgress[0] needs a SceneIndex"},
      {R"({"ScenesProgress":[{"SceneIndex":1,"ObjectStates":{"a":true}}]})", "ObjectStates[\"a\"] must be a string"},
  };
  for (auto& [doc, reason] : cases) {
    std::string error;
    EXPECT_EQ(save_json::parse(doc, &error), nullptr) << doc;
    EXPECT_NE(error.find(reason), std::string::npos) << doc << ": " << error;
  }
}
