// The cloud key-value save client and the local service behind it.
#include <gtest/gtest.h>

#include <fstream>

#include "progress/cloud_save_controller.h"
#include "slots_fixture.h"

using namespace lantern;
using lantern::testing::SlotsFixture;

namespace {

// Calls go through the controller, while the store's file is written and read directly, so a test
// can check the answer and the disk separately.
class CloudSave : public SlotsFixture {
 protected:
  CloudLoadResult load(const std::string& key) {
    auto result = CloudSaveController::Instance().LoadData(key);
    EXPECT_TRUE(result.ready());  // the local service answers at once
    // A result without a value becomes a default one, so callers can read its members without a
    // check.
    return result.value().value_or(CloudLoadResult{});
  }
  void write_file(const std::string& text) { std::ofstream(dir / "cloud_save.json") << text; }
  std::string read_file() {
    std::ifstream in(dir / "cloud_save.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(CloudSave, ValuesComeBackByKeyAndOtherEntriesSurviveASave) {
  // The client never saves "flag", so finding it at the end shows that a save merges into the
  // file. "countPlay" starts at 1 to show that a saved key is replaced.
  write_file(R"({"flag": true, "countPlay": 1})");
  CloudSaveController::Instance().SaveData(
      {{SettingsStoreKey::countPlay, CloudValue(std::int64_t{3})}, {SettingsStoreKey::totalTimePlay, CloudValue(12.5)}});
  // Saves one key alone; the two saved before it must still load.
  CloudSaveController::Instance().SaveData({{"name", CloudValue(std::string("Ann"))}});
  EXPECT_EQ(load("countPlay").value, CloudValue(std::int64_t{3}));
  EXPECT_EQ(load("totalTimePlay").value, CloudValue(12.5));
  EXPECT_EQ(load("name").value, CloudValue(std::string("Ann")));
  const CloudLoadResult missing = load("nothing");
  // A key that is not there is a successful load without a value, unlike the damaged store below,
  // where the load itself fails.
  EXPECT_TRUE(missing.success);
  EXPECT_FALSE(missing.value);
  EXPECT_NE(read_file().find("\"flag\": true"), std::string::npos);
  EXPECT_EQ(count_logged("Error: "), 0);
}

TEST_F(CloudSave, ADamagedStoreIsReportedAndKept) {
  write_file("{not json");
  const CloudLoadResult r = load("countPlay");
  EXPECT_FALSE(r.success);
  EXPECT_FALSE(r.value);
  EXPECT_TRUE(logged("Error: Load Cloud Data is not loading"));
  CloudSaveController::Instance().SaveData({{"countPlay", CloudValue(std::int64_t{1})}});
  // A save must not replace a store it cannot read: the text stays as it was and only a warning is
  // logged.
  EXPECT_EQ(read_file(), "{not json");
  EXPECT_EQ(count_logged("Warning: Cloud save failed: "), 1);
}

TEST_F(CloudSave, AnInstalledServiceTakesTheCalls) {
  struct Remote : CloudSaveService {
    std::vector<std::string> saved;
    LoadDone pending;
    void ForceSave(const CloudMap& data, SaveDone done) override {
      for (auto& [k, v] : data) saved.push_back(k);
      done(true, "");
    }
    // Keeps the callback instead of calling it, so the test decides when the answer arrives.
    void Load(const std::set<std::string, std::less<>>&, LoadDone done) override { pending = std::move(done); }
  } remote;
  set_cloud_save_service(*world, &remote);
  CloudSaveController::Instance().SaveData({{"countPlay", CloudValue(std::int64_t{2})}});
  auto result = CloudSaveController::Instance().LoadData("countPlay");
  EXPECT_FALSE(result.ready());  // waits for the back-end
  remote.pending(CloudMap{{"countPlay", CloudValue(std::int64_t{2})}});
  // Uninstalled before the next ASSERT, which could leave the test early with the world still
  // pointing at a local object.
  set_cloud_save_service(*world, nullptr);
  ASSERT_TRUE(result.ready());
  EXPECT_TRUE(result.value()->success);
  EXPECT_EQ(result.value()->value, CloudValue(std::int64_t{2}));
  EXPECT_EQ(remote.saved, (std::vector<std::string>{"countPlay"}));
  // No file appeared, so neither call also reached the local service.
  EXPECT_FALSE(std::filesystem::exists(dir / "cloud_save.json"));
}

}  // namespace
