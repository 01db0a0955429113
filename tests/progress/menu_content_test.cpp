// The demo's save menu, loaded from its content file and driven by its
// buttons.
#include <gtest/gtest.h>

#include "platform/anim/state_machine.h"
#include "../support/content_scene.h"
#include "platform/content/content.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "saves/save_manager.h"
#include "slots_fixture.h"

using namespace lantern;
using lantern::testing::SlotsFixture;

namespace {

// Settings, save files and the current scene are put in place before open_menu(), as the menu's
// objects read them while they are created and started.
class DemoMenu : public SlotsFixture {
 protected:
  // The slot prefix then comes from the content's own controller, which is why the keys in these
  // tests end in "_demo" and not in the fixture's "_p".
  bool with_controller() const override { return false; }
  void SetUp() override {
    SlotsFixture::SetUp();
    content = lantern::testing::open_content(LANTERN_SOURCE_DIR "/content/demo", *world);
    ASSERT_TRUE(content);
    // The fake starts in scene 3. Scene 0 is not playable, so a menu opened here must refuse to
    // save into a slot.
    scenes.current = 0;
    // A slot shows its saved scene only if that scene has an entry. This one has no preview
    // picture.
    scenes.entries[3] = {3, nullptr};
  }
  void TearDown() override {
    world->run_frames(1);
    content.reset();  // leaves the world before it goes
    SlotsFixture::TearDown();
  }
  // The step after loading lets the start hooks run. A failed assertion leaves only this helper,
  // not the test that called it.
  void open_menu() {
    ASSERT_TRUE(content->load_scene("SaveMenu"));
    world->step();
  }
  // A null result is how these tests see that an object is hidden.
  GameObject* find(const std::string& path) { return world->find(path); }
  // The object must carry a Button, as only the object itself is checked for null.
  void press(const std::string& path) {
    GameObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    o->get_component<Button>()->press();
  }

  std::unique_ptr<Content> content;
};

TEST_F(DemoMenu, AFirstRunOffersOnlyANewGame) {
  open_menu();
  EXPECT_EQ(find("Canvas/Resume"), nullptr);  // hidden
  EXPECT_EQ(find("Canvas/Load"), nullptr);
  press("Canvas/New game");
  EXPECT_TRUE(logged("Log: Nop KEY"));
  EXPECT_TRUE(logged("Log: Menu: leaving for the game"));
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"fast 1"}));
  EXPECT_EQ(count_logged("Error: ") + count_logged("Warning: "), 0);
}

TEST_F(DemoMenu, ASavedSlotIsShownResumedAndKeptThroughANewGame) {
  // What a slot save in scene 3 left behind.
  GameProgressData record;
  // The file's scene and the Slot2_demo entry agree on 3, so the menu and the resume request tell
  // the same story.
  record.LastScene = 3;
  ASSERT_TRUE(SaveManager::Save(dir, record, "Slot2_demo"));
  settings().set_int("Slot_demo", 1);
  // The resume point holds the name of a save file, which is also the slot's own settings key.
  settings().set_string("LastFileName_demo", "Slot2_demo");
  settings().set_int("Slot2_demo", 3);
  settings().set_string("SaveDate_Slot2_demo", "03.03, 09:05");
  open_menu();
  ASSERT_NE(find("Canvas/Resume"), nullptr);
  press("Canvas/Load");
  GameObject* slot2 = find("Canvas/Slot panel/Slot 2");
  ASSERT_NE(slot2, nullptr);
  EXPECT_NE(find("Canvas/Slot panel/Slot 1/Empty slot"), nullptr);
  EXPECT_EQ(find("Canvas/Slot panel/Slot 2/Empty slot"), nullptr);
  GameObject* date = slot2->find_child("Date");
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(date->active_self());
  EXPECT_EQ(date->get_component<Text>()->text(), "03.03, 09:05");
  EXPECT_FALSE(slot2->find_child("Save")->get_component<Button>()->interactable());  // scene 0

  press("Canvas/Resume");
  EXPECT_TRUE(logged("Log: File to load: Slot2_demo"));
  // The fake only notes the request, so the menu stays up and the test can go on pressing its
  // buttons.
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"save 3"}));

  press("Canvas/New game");
  EXPECT_TRUE(logged("Log: HAS KEY"));
  ASSERT_NE(find("Canvas/Confirm new game"), nullptr);
  press("Canvas/Confirm new game/Yes");
  // A new game drops the resume point alone; the slot keeps its entry and can still be loaded.
  EXPECT_FALSE(settings().has_key("LastFileName_demo"));
  EXPECT_TRUE(settings().has_key("Slot2_demo"));
  EXPECT_EQ(find("Canvas/Confirm new game"), nullptr);
  // The whole list is compared, so this also proves that New game asked for no scene until Yes was
  // pressed.
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"save 3", "fast 1"}));
}

TEST_F(DemoMenu, SavingASlotFromALevelShowsItAndPlaysItsPreview) {
  scenes.current = 3;
  settings().set_int("Slot_demo", 1);  // the panel's button shows
  // The fixed clock is what makes the date text below come out as 03.03, 09:05; tear-down releases
  // it.
  device_clock::set_now(device_clock::LocalDateTime{2027, 3, 3, 9, 5});
  open_menu();
  press("Canvas/Load");
  press("Canvas/Slot panel/Slot 1/Save");
  EXPECT_EQ(settings().get_string("LastFileName_demo"), "Slot1_demo");
  EXPECT_TRUE(save_exists("Slot1_demo"));
  GameObject* preview = find("Canvas/Slot panel/Slot 1/Preview");
  ASSERT_NE(preview, nullptr);
  // No step lies between the save and this check: the preview must enter Appear at once.
  EXPECT_EQ(preview->get_component<StateMachine>()->current_state_name(), "Appear");
  EXPECT_EQ(find("Canvas/Slot panel/Slot 1/Date")->get_component<Text>()->text(), "03.03, 09:05");
  EXPECT_EQ(count_logged("Error: ") + count_logged("Warning: "), 0);
  // One second is long enough for Appear to finish and hand over to Idle.
  world->run_seconds(1);
  EXPECT_EQ(preview->get_component<StateMachine>()->current_state_name(), "Idle");
}

}  // namespace
