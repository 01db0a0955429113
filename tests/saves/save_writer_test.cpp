/*
 * Exercises the background save writer on real files in temporary folders: writes are queued,
 * drained with wait or wait_all, and then judged by the file's contents and by the outcome that
 * take hands over. A pile of large writes queued ahead keeps the writes under test pending, so
 * their order really matters. The last test goes through SaveManager, whose saves and loads must
 * fit in with writes still queued for the same file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/temp_dir.h"
#include "platform/store/files.h"
#include "saves/save_manager.h"
#include "saves/save_writer.h"

using namespace lantern;
namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) { return files::read_all(p).value_or("<unreadable>"); }

std::shared_ptr<GameProgressData> record(int scene) {
  auto g = std::make_shared<GameProgressData>();
  g->LastScene = scene;
  for (int i = 0; i < 50; ++i) g->PlayerProgress->Inventory->push_back("Item_" + std::to_string(i));
  return g;
}

// -100 stands for a load that failed or gave another type; no record made here uses that scene.
int scene_in(const fs::path& folder, const std::string& name) {
  auto g = std::dynamic_pointer_cast<GameProgressData>(SaveManager::Load(folder, name));
  return g ? g->LastScene : -100;
}

// Work queued ahead, so a write asked for now is still waiting when the test
// goes on.
void keep_writer_busy(const fs::path& folder) {
  // Forty separate files of 65536 bytes each, about 2.5 MiB of work.
  for (int i = 0; i < 40; ++i) save_writer::write_later(folder / ("busy_" + std::to_string(i)), std::string(1 << 16, 'x'));
}
}  // namespace

TEST(SaveWriter, TheNewestWriteOfAFileLandsLastAndReportsItsTicket) {
  lantern::testing::TempDir tmp{"lantern-writer"};
  const fs::path file = tmp.path() / "AutoSave.save";
  keep_writer_busy(tmp.path());
  std::uint64_t last = 0;
  // Ends up holding the ticket of "version 199", the one the outcome must carry.
  for (int i = 0; i < 200; ++i) last = save_writer::write_later(file, "version " + std::to_string(i));
  save_writer::wait(file);
  EXPECT_FALSE(save_writer::busy(file));
  EXPECT_EQ(slurp(file), "version 199");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  auto outcome = save_writer::take(file);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->ticket, last);
  EXPECT_EQ(outcome->error, "");
  EXPECT_FALSE(save_writer::take(file)) << "an outcome is taken once";
  save_writer::wait_all();
}

TEST(SaveWriter, AFailedWriteReportsWhyAndLeavesNothingBehind) {
  lantern::testing::TempDir tmp{"lantern-writer"};
  const fs::path file = tmp.path() / "Blocked.save";
  // The folder makes the final replacement fail, not the queueing, so the error shows up only in
  // the outcome.
  fs::create_directories(file);  // a folder where the file should go
  save_writer::write_later(file, "data");
  save_writer::wait(file);
  auto outcome = save_writer::take(file);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error, "cannot replace " + file.string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(file));
}

// A save or a load of a file meets the newest record asked for, never one an
// older queued write puts back afterwards.
TEST(SaveWriter, SaveManagerReadsAndWritesWaitForTheFilesQueuedWrites) {
  lantern::testing::TempDir tmp{"lantern-writer"};
  const fs::path& dir = tmp.path();
  keep_writer_busy(dir);
  ASSERT_TRUE(SaveManager::SaveLater(dir, *record(3), "AutoSave"));
  // Loaded with no wait in between: the load itself has to meet the queued record.
  EXPECT_EQ(scene_in(dir, "AutoSave"), 3);

  keep_writer_busy(dir);
  ASSERT_TRUE(SaveManager::SaveLater(dir, *record(4), "AutoSave"));
  ASSERT_TRUE(SaveManager::Save(dir, *record(5), "AutoSave"));
  // Drains the queue first, so a late write of record 4 would have replaced record 5 by the time
  // it is read.
  save_writer::wait_all();
  EXPECT_EQ(scene_in(dir, "AutoSave"), 5);

  std::string error;
  EXPECT_FALSE(SaveManager::SaveLater(dir, *record(6), "../AutoSave", &error));
  EXPECT_EQ(error, "'../AutoSave' is not a plain save name");
}
