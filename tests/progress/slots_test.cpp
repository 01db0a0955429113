// Save slots, the resume point, new game, the resume and load buttons, typed
// developer save names and one-time flags.
#include <gtest/gtest.h>

#include "navigation/character_movement.h"
#include "navigation/map_point.h"
#include "navigation/point_system.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/asset.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "progress/new_game.h"
#include "progress/save_buttons.h"
#include "progress/slot_controller_ui.h"
#include "progress/slot_support.h"
#include "saves/save_manager.h"
#include "slots_fixture.h"

using namespace lantern;
using lantern::testing::SlotsFixture;

namespace {

// Stands at the far end of designer events and keeps the labels it is called with, in order.
struct Probe : Component {
  LANTERN_TYPE(Probe, Component)

 public:
  std::vector<std::string> heard;
  void Hit(std::string s) { heard.push_back(std::move(s)); }
};
// Stored calls name their operation as text, so "Hit" has to be registered under that name to be
// found.
LANTERN_REGISTER(Probe) { t.op("Hit", &Probe::Hit); }

// Plain pointers to the parts of one slot panel; the world owns them all.
struct SlotUi {
  SlotControllerUI* slot;
  Text *time, *main, *level, *number;
  Button *save, *load;
  Image* image;
  StateMachine* animation;
};

class Slots : public SlotsFixture {
 protected:
  void SetUp() override {
    SlotsFixture::SetUp();
    probe = world->create_object("Probe", menu)->add_component<Probe>();
    preview = std::make_shared<Asset>();
    // Idle comes first, and a slot whose preview was never started is found in it; Appear is
    // entered when a save is shown.
    preview_set = std::make_shared<AnimationSet>();
    preview_set->states.resize(2);
    preview_set->states[0].name = "Idle";
    preview_set->states[0].loop = true;
    preview_set->states[1].name = "Appear";
    // The numbers 12, 13 and 14 differ from the scene ids 2, 3 and 4, so a test can tell whether a
    // panel shows the level number or the id by mistake.
    scenes.entries[2] = {12, preview};
    scenes.entries[3] = {13, preview};
    scenes.entries[4] = {14, nullptr};
    device_clock::set_now(device_clock::LocalDateTime{2027, 3, 3, 9, 5});
  }
  // Binds the way a designer would, by component and operation name, with the label as the stored
  // argument.
  void bind(Event& e, const std::string& label) {
    PersistentCall c;
    c.target.reset(probe);
    c.component = "Probe";
    c.operation = "Hit";
    c.argument = Argument::of(label);
    e.add_persistent_call(c);
  }
  // The slot reads its settings as soon as it is created, so entries it should show must be stored
  // before this call. The texts and buttons are made first, all visible, and the slot then decides
  // which of them to hide.
  SlotUi slot(const std::string& base) {
    SlotUi u{};
    u.time = child(base + " time")->add_component<Text>();
    u.main = child(base + " main")->add_component<Text>();
    u.level = child(base + " level")->add_component<Text>();
    u.number = child(base + " number")->add_component<Text>();
    u.save = child(base + " save")->add_component<Button>();
    u.load = child(base + " load")->add_component<Button>();
    u.image = child(base + " image")->add_component<Image>();
    // The state machine sits on the image's own object, which is how the slot reaches it: it is
    // not among the fields filled in below.
    u.animation = u.image->game_object()->add_component<StateMachine>();
    u.animation->set_animation_set(preview_set);
    u.slot = make<SlotControllerUI>(base, [&](SlotControllerUI& s) {
      s.slotName = base;
      s.timeSlot.reset(u.time);
      s.mainText.reset(u.main);
      s.levelText.reset(u.level);
      s.levelTextLevel.reset(u.number);
      s.saveButtoon.reset(u.save);
      s.loadButton.reset(u.load);
      s.imageScene.reset(u.image);
      bind(s.onLoadLevel, base + " loaded");
    });
    return u;
  }
  // Looks at the object's own switch, not at its parents.
  static bool shown(const Graphic* g) { return g->game_object()->active_self(); }
  LoadButton* load_button() { return make<LoadButton>("Load", [](LoadButton&) {}); }

  Probe* probe = nullptr;
  std::shared_ptr<Asset> preview;
  std::shared_ptr<AnimationSet> preview_set;
};

TEST_F(Slots, SlotDateTextHasTwoDigitsPerField) {
  struct Case {
    device_clock::LocalDateTime at;
    const char* text;
  };
  // Day comes before month, which 31.12 and 07.10 make plain; the year is left out, and 12:30:59
  // gives 12:30, cut and not rounded.
  for (const Case& c : {Case{{2027, 3, 3, 9, 5}, "03.03, 09:05"}, Case{{2027, 12, 31, 23, 59}, "31.12, 23:59"},
                        Case{{2028, 1, 1, 0, 0}, "01.01, 00:00"}, Case{{2028, 10, 7, 12, 30, 59}, "07.10, 12:30"}})
    EXPECT_EQ(slot_date_text(c.at), c.text);
}

TEST_F(Slots, SavingASlotWritesItsFileAndEntriesAndShowsIt) {
  SlotUi a = slot("A");
  EXPECT_EQ(a.slot->SlotName(), "A_p");
  EXPECT_EQ(a.slot->GetSaveName(), "SaveDate_A_p");
  // Nothing saved yet: the slot shows its empty face.
  EXPECT_TRUE(shown(a.main));
  EXPECT_FALSE(shown(a.level) || shown(a.number) || shown(a.time) || shown(a.image));
  EXPECT_FALSE(a.load->interactable());
  EXPECT_TRUE(a.save->interactable());  // scene 3

  // Set in the live game data just before saving, to show that the file takes the current state.
  state().PlayerData().LastPoint = "p7";
  a.slot->SaveSlot();
  EXPECT_TRUE(logged("Log: SAVE SLOT"));
  EXPECT_EQ(settings().get_int("Slot_p"), 1);
  EXPECT_EQ(settings().get_string("LastFileName_p"), "A_p");
  // The slot's entry is the scene id 3; the panel turns it into level number 13 through the
  // scene's entry.
  EXPECT_EQ(settings().get_int("A_p"), 3);
  EXPECT_EQ(settings().get_string("SaveDate_A_p"), "03.03, 09:05");
  // The slot's file also becomes the save file in use.
  EXPECT_EQ(state().SaveFile(), "A_p");
  auto saved = std::dynamic_pointer_cast<GameProgressData>(SaveManager::Load(dir, std::string("A_p")));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->LastScene, 3);
  EXPECT_EQ(saved->PlayerProgress->LastPoint, "p7");

  EXPECT_FALSE(shown(a.main));
  EXPECT_TRUE(shown(a.level) && shown(a.number) && shown(a.time) && shown(a.image));
  EXPECT_EQ(a.number->text(), "13");
  EXPECT_EQ(a.time->text(), "03.03, 09:05");
  EXPECT_EQ(a.image->sprite(), preview);
  EXPECT_TRUE(a.load->interactable());
  // Saving must start the preview, not only show the picture.
  EXPECT_EQ(a.animation->current_state_name(), "Appear");
}

TEST_F(Slots, TheSaveButtonIsUsableOnlyInAPlayableScene) {
  // The start scene, the "no scene yet" id and no id at all must each lock the button. The 99 only
  // gives the last case a name to print.
  for (std::optional<int> scene : {std::optional<int>(0), std::optional<int>(-1), std::optional<int>()}) {
    scenes.current = scene;
    SlotUi u = slot("S" + std::to_string(scene.value_or(99)));
    EXPECT_FALSE(u.save->interactable()) << scene.value_or(99);
  }
  // Scene 1 is the lowest id that counts as playable.
  scenes.current = 1;
  EXPECT_TRUE(slot("S1").save->interactable());
}

TEST_F(Slots, ASlotShowsWhatWasStoredWhenEnabledAndNothingForAnUnknownScene) {
  settings().set_int("B_p", 4);  // saved before this run, without a date
  SlotUi b = slot("B");
  EXPECT_TRUE(shown(b.number));
  EXPECT_EQ(b.number->text(), "14");
  EXPECT_FALSE(shown(b.time));
  EXPECT_TRUE(b.load->interactable());

  settings().set_int("C_p", 77);  // no scene-list entry: the panel stays as it was
  // With no entry for scene 77 neither face is chosen, so the text for an empty slot and the texts
  // for a filled one are still visible together.
  SlotUi c = slot("C");
  EXPECT_TRUE(shown(c.main) && shown(c.time) && shown(c.number));  // as built
  // An unknown scene must not wipe a panel that already shows something: the 14 of scene 4 stays.
  b.slot->ShowSlotInfo(77);
  EXPECT_EQ(b.number->text(), "14");
  EXPECT_TRUE(b.load->interactable());
}

TEST_F(Slots, ResumeFollowsTheLastSaveAcrossTwoSlotsAndTheAutosave) {
  SlotUi a = slot("A");
  SlotUi b = slot("B");
  LoadButton* resume = load_button();
  // Each save is made from a different scene, so the number in the request tells which file was
  // resumed.
  scenes.current = 2;
  a.slot->SaveSlot();
  scenes.current = 3;
  b.slot->SaveSlot();
  // B was saved last, so it is the resume point, although A holds a save as well.
  resume->LoadLastSave();
  EXPECT_TRUE(logged("Log: File to load: B_p"));
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"save 3"}));
  EXPECT_EQ(state().SaveFile(), "B_p");

  scenes.current = 4;
  // An autosave moves the resume point to itself and leaves the slots' own entries alone.
  state().AutoSave();
  resume->LoadLastSave();
  EXPECT_TRUE(logged("Log: File to load: AutoSave"));
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"save 3", "save 4"}));
  EXPECT_EQ(state().SaveFile(), "AutoSave");
  // The slots still hold their own saves.
  EXPECT_EQ(settings().get_int("A_p"), 2);
  EXPECT_EQ(settings().get_int("B_p"), 3);
}

TEST_F(Slots, AWriteThatFailsLeavesTheResumePointAndTheSlotAsTheyWere) {
  SlotUi a = slot("A");
  // The typed name "Dev" gives this button a file of its own, so it fails independently of slot B.
  auto* button = make<SaveButton>("Save", [](SaveButton& s) { s.FileName = "Dev"; });
  a.slot->SaveSlot();
  // One good save comes first, so there is a resume point that the failures could damage.
  const auto before = settings().get_string("LastFileName_p");
  ASSERT_EQ(before, "A_p");
  // A folder where each file should go makes every write fail.
  for (const char* name : {"B_p.save", "Dev.save", "AutoSave.save"}) std::filesystem::create_directories(dir / name);
  // The folder B_p.save is already in place, but the slot goes by its settings entry and still
  // shows as empty.
  SlotUi b = slot("B");
  b.slot->SaveSlot();
  button->Save();
  state().AutoSave();
  // This second autosave call is checked as well as the first, since both must leave the resume
  // point alone.
  state().ImmidatlyAutoSave();
  EXPECT_EQ(settings().get_string("LastFileName_p"), "A_p");
  EXPECT_FALSE(settings().has_key("B_p"));
  EXPECT_FALSE(settings().has_key("SaveDate_B_p"));
  EXPECT_EQ(state().SaveFile(), "A_p");
  EXPECT_TRUE(shown(b.main));
  EXPECT_FALSE(b.load->interactable());
  // One error for each attempt: slot B, the button and the two autosaves.
  EXPECT_EQ(count_logged("Error: "), 4);
  // The preview must not play for a save that did not happen.
  EXPECT_EQ(b.animation->current_state_name(), "Idle");
}

TEST_F(Slots, LoadingASlotRaisesItsEventOrHidesTheSlotWhenTheFileIsGone) {
  SlotUi a = slot("A");
  a.slot->SaveSlot();
  // A good load does two things: it raises the slot's event and asks for the scene in the save.
  a.slot->LoadSlot();
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"A loaded"}));
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"save 3"}));
  EXPECT_FALSE(a.load->interactable());  // locked while the load goes on

  std::filesystem::remove(dir / "A_p.save");
  // The first load left the button locked. Unlocking it means that the locked button below can
  // only come from the missing file.
  a.slot->UnLockLoadButton();
  a.slot->LoadSlot();
  // No second event: a failed load must not tell listeners that a level is coming.
  EXPECT_EQ(probe->heard.size(), 1u);
  EXPECT_TRUE(shown(a.main));
  EXPECT_FALSE(shown(a.number) || shown(a.image) || shown(a.time));
  EXPECT_FALSE(a.load->interactable());
  EXPECT_EQ(settings().get_int("A_p"), 3);  // slots are never deleted
}

TEST_F(Slots, StartGameAsksFirstWhenThereIsSomethingToResume) {
  auto* c = make<NewGameController>("NewGame", [&](NewGameController& n) {
    bind(n.onShowNotif, "notif");
    bind(n.onStart, "start");
    bind(n.onNewGame, "new");
    bind(n.onResume, "resume");
  });
  SlotUi a = slot("A");
  a.slot->SaveSlot();
  // Kept to compare identity later: asking first must leave this very record in use, while a new
  // game must replace it.
  const auto record = state().ProgressData();
  // With a resume point present, only the notice is raised; nothing is reset until NewGame() is
  // called.
  c->StartGame();
  EXPECT_TRUE(logged("Log: HAS KEY"));
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"notif"}));
  EXPECT_EQ(state().ProgressData(), record);
  EXPECT_TRUE(settings().has_key("LastFileName_p"));

  c->NewGame();
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"notif", "start", "new"}));
  EXPECT_FALSE(settings().has_key("LastFileName_p"));
  EXPECT_NE(state().ProgressData(), record);
  // The new record starts at scene 0, where the old one had been saved in scene 3.
  EXPECT_EQ(state().ProgressData()->LastScene, 0);
  // The slot's entry, the mark that slots exist and the file itself all outlive a new game.
  EXPECT_TRUE(settings().has_key("A_p") && settings().has_key("Slot_p") && save_exists("A_p"));

  probe->heard.clear();
  // The resume point is gone now, so StartGame() skips the notice and does at once what NewGame()
  // did above.
  c->StartGame();
  EXPECT_TRUE(logged("Log: Nop KEY"));
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"start", "new"}));
  // Resuming shares the start event with a new game and differs in the second one.
  c->ResumeGame();
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"start", "new", "start", "resume"}));
}

TEST_F(Slots, WithNothingSavedResumeGoesToSceneZeroAtOnce) {
  LoadButton* b = load_button();
  // With no resume point the button does not fail but asks for scene 0 by the fast route.
  b->LoadLastSave();
  EXPECT_TRUE(logged("Log: Last file save is NOT enable"));
  EXPECT_TRUE(logged("Log: Загрузка сцены LoadFromSceneAutoStartFast"));
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"fast 0"}));

  b->LoadSceneAsync(5);
  b->LoadFromSceneAutoStart(6);
  b->ActivateSwitchScene();
  // Each button method must reach its own kind of request; the words before the numbers come from
  // the fake.
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"fast 0", "scene 5", "auto 6", "enable"}));
  EXPECT_TRUE(logged("Log: Загрузка сцены LoadSceneAsync") && logged("Log: Загрузка сцены LoadFromSceneAutoStart"));
  // Without scene switching the requests are logged and go nowhere.
  scenes_token.reset();
  b->LoadFromSceneAutoStartFast(1);
  b->ActivateSwitchScene();
  // Still the four requests from before: neither call got through, and neither crashed.
  EXPECT_EQ(scenes.requests.size(), 4u);
}

TEST_F(Slots, ResumeButtonsFollowTheStoredKeys) {
  int disclaimers = 0;
  auto channel = std::make_shared<GameEvent>();
  channel->set_name("ShowAdsDisclamer");
  channel->listeners.add(nullptr, "count", [&] { ++disclaimers; });
  // Replaces the folder loader with one that knows this single channel. It must be set before
  // EventInstance is added, or the component would not get the counted channel.
  EventInstance::set_folder_loader(*world, [channel](std::string_view folder) {
    return folder == "Events" ? std::vector<std::shared_ptr<Asset>>{channel} : std::vector<std::shared_ptr<Asset>>{};
  });
  world->create_object("Events", menu)->add_component<EventInstance>();
  GameObject* resume = child("Resume");
  GameObject* load = child("LoadSlots");
  // Each call builds new checkers, because a checker looks at the keys when it is created or
  // started, not each time they change.
  auto check = [&] {
    make<CheckResumeButton>("CheckResume", [&](CheckResumeButton& c) { c.resumeBtn.reset(resume); });
    make<CheckLoadSaveButton>("CheckLoad", [&](CheckLoadSaveButton& c) { c.loadsavebtn.reset(load); });
    world->step();  // the resume check runs at start
  };
  state().IsAds = true;
  check();
  EXPECT_TRUE(logged("Log: >>> СТАРТ ПРОВЕРКИ КНОПКИ РЕЗЮМ"));
  EXPECT_FALSE(resume->active_self());
  EXPECT_FALSE(load->active_self());
  // The channel is raised when ads are on and there is nothing to resume. The next two rounds take
  // away one condition each: first ads are off, then a save exists, and the count stays at 1.
  EXPECT_EQ(disclaimers, 1);

  state().IsAds = false;
  check();
  EXPECT_EQ(disclaimers, 1);

  slot("A").slot->SaveSlot();
  state().IsAds = true;
  check();
  // The checkers hid both objects earlier, so they must also be able to show them again.
  EXPECT_TRUE(resume->active_self());
  EXPECT_TRUE(load->active_self());
  EXPECT_EQ(disclaimers, 1);

  // Drops the resume point but leaves the mark that slots exist, so the load button would still
  // have something to offer.
  make<DevTest>("Dev", [](DevTest&) {})->DeleteLastFileName();
  EXPECT_FALSE(settings().has_key("LastFileName_p"));
  EXPECT_TRUE(settings().has_key("Slot_p"));
}

TEST_F(Slots, TypedSaveNamesStayInsideTheDataFolder) {
  auto* save = make<SaveButton>("Save", [](SaveButton&) {});
  LoadButton* load = load_button();
  // A known name to compare with, so a refused name that still replaced it would be noticed.
  state().SetFileName("Before");
  // Refused are both kinds of slash, a colon, a control character and two dots in a row, even
  // inside a name such as x..y.
  for (const char* bad : {"../outside", "sub/inside", "..", "a\\b", "c:d", "x..y", "tab\there"}) {
    // Cleared for each name, so the count of 2 below is one refusal from saving and one from
    // loading.
    captured.clear();
    save->FileName = bad;
    save->Save();
    load->FileName = bad;
    load->LoadSave();
    EXPECT_EQ(count_logged("Error: "), 2) << bad;
    EXPECT_FALSE(settings().has_key("LastFileName_p")) << bad;
    EXPECT_EQ(state().SaveFile(), "Before") << bad;
  }
  // This is where "../outside" would have landed: one level above the data folder.
  EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "outside.save"));
  EXPECT_TRUE(scenes.requests.empty());

  // No name: nothing at all.
  captured.clear();
  // An empty name is not an error but a request to do nothing, so not even a log line may appear.
  save->FileName.clear();
  save->Save();
  load->FileName.clear();
  load->LoadSave();
  EXPECT_TRUE(captured.lines().empty());
}

TEST_F(Slots, TheDeveloperPanelTypesTheNameForSaveAndLoad) {
  auto* input = child("Input")->add_component<InputField>();
  auto* save = make<SaveButton>("Save", [](SaveButton&) {});
  LoadButton* load = load_button();
  auto* points = child("Graph")->add_component<PointSystem>();
  MapPoint* from = child("From")->add_component<MapPoint>();
  MapPoint* to = child("To")->add_component<MapPoint>();
  // Eight units apart, so the walk is still going on after the single step taken in walk().
  to->game_object()->set_position({8, 0, 0});
  for (MapPoint* p : {from, to}) points->AddPoint(p);
  // Points are joined in one direction at a time, so the pair needs both calls to be linked both
  // ways.
  from->Add(to);
  to->Add(from);
  auto* walker = child("Player")->add_component<CharacterMovement>();
  // Starts a walk and proves that it runs; otherwise the later checks that the character stopped
  // would pass without meaning anything.
  auto walk = [&] {
    walker->SetToPoint(from);
    walker->Move(points->GetPath(from, to));
    world->step();
    ASSERT_TRUE(walker->IsMoving());
  };
  // A name no file has, stored directly, so the panel's text can only have come from the settings.
  settings().set_string("LastFileName_p", "FromSettings");
  auto panel = [&] {
    make<SetLoadSaveName>("Panel", [&](SetLoadSaveName& p) {
      p.inputField.reset(input);
      p.saveButton.reset(save);
      p.loadButton.reset(load);
    });
    world->step();
  };
  panel();  // no save file in use yet: the resume point's name
  EXPECT_EQ(input->text(), "FromSettings");
  EXPECT_EQ(save->FileName, "FromSettings");
  EXPECT_EQ(load->FileName, "FromSettings");

  input->set_text("Mine");
  // UpdateName() is called before any step. The panel fills the field from the stored name only
  // later, so "Mine" is still there to be passed on to both buttons.
  make<SetLoadSaveName>("Typed", [&](SetLoadSaveName& p) {
    p.inputField.reset(input);
    p.saveButton.reset(save);
    p.loadButton.reset(load);
  })->UpdateName();
  // Scene 8 goes into the file, and its number comes back in the load request below.
  scenes.current = 8;
  save->Save();
  // The log line names the settings key, not the file that was written.
  EXPECT_TRUE(logged("Log: CLICK SAVE: LastFileName_p"));
  EXPECT_EQ(settings().get_string("LastFileName_p"), "Mine");
  EXPECT_EQ(state().SaveFile(), "Mine");
  ASSERT_TRUE(save_exists("Mine"));

  panel();  // the save file in use wins over the stored name
  EXPECT_EQ(input->text(), "Mine");

  // The character found at start is stopped after the load, whether it worked or not.
  walk();
  load->LoadSaveDev();
  EXPECT_EQ(scenes.requests, (std::vector<std::string>{"save 8"}));
  // Stopping is not enough: the path has to be dropped too, or the character would still hold a
  // route from before the load.
  EXPECT_FALSE(walker->IsMoving());
  EXPECT_EQ(walker->CurrentPath(), nullptr);
  walk();
  // No such file exists, so this load fails and adds no request, yet the character must stop all
  // the same.
  load->FileName = "Missing";
  load->LoadSave();
  EXPECT_FALSE(walker->IsMoving());
  EXPECT_EQ(scenes.requests.size(), 1u);

  // Called once outside developer mode, where it must be harmless, and once inside, where it must
  // switch the mode off.
  save->ExitFromDev();
  state().IsDev = true;
  save->ExitFromDev();
  EXPECT_FALSE(state().IsDev);
}

TEST_F(Slots, OneTimeFlagsRaiseTheirEventOnceSet) {
  // The label serves both as the object's name and as what the probe hears, so the list shows
  // which controller raised its event.
  auto flag = [&](const std::string& label) {
    return make<SettingsFlagController>(label, [&](SettingsFlagController& f) {
      f.namePrefs = "TutorialSeen";
      bind(f.onAwakeIfEnable, label);
    });
  };
  SettingsFlagController* first = flag("first");
  // The key is not set yet, so creating the controller raises nothing.
  EXPECT_TRUE(probe->heard.empty());
  // The argument is not the value stored: false still writes 1 and only keeps the event quiet.
  first->SetPref(false);
  EXPECT_TRUE(probe->heard.empty());
  EXPECT_EQ(settings().get_int("TutorialSeen"), 1);
  first->SetPref(true);
  // A controller created after the flag is set raises its event on creation, with no call to
  // SetPref(). The list below thus holds "first" from SetPref(true) and "second" from creation.
  flag("second");
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
