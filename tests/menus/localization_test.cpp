// The language chooser, translated labels and language buttons in a bare world.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contracts/localisation.h"
#include "../support/content_scene.h"
#include "achievements/achievements.h"
#include "inventory/item.h"
#include "inventory/item_popup.h"
#include "menus_fixture.h"
#include "platform/store/settings.h"

using namespace lantern;
using menustest::MenusTest;

namespace {

// One start of the chooser: the device language, the stored choice and the languages on offer go
// in, and the remaining fields are what must come out.
struct Choice {
  const char* what;
  SystemLanguage device;
  std::optional<std::string> stored;
  // Wins over stored: the key is then written as the integer 7 and the row's text is not used.
  bool stored_as_number;
  bool russian_offered, ukrainian_offered;
  std::string expected;
  // Follows the device and not the chosen language: it is false in the three rows with a Ukrainian
  // device, even where Russian is stored and chosen.
  bool russian_button_left;
  // True in the rows that end in Russian or Ukrainian, false in those that end in English.
  bool east_raised;
};

}  // namespace

// A stored text settles the matter even when no entry has it: "Klingon" on a Russian device gives
// English, not Russian. Only a missing or unreadable choice lets the device decide, as in the last
// row, where the stored number is passed over and Russian comes from the device.
TEST_F(MenusTest, LanguageAtStartFollowsStoredChoiceThenDeviceThenEnglish) {
  const Choice cases[] = {
      {"Ukrainian device", SystemLanguage::Ukrainian, {}, false, true, true, "Ukrainian", false, true},
      {"German device, no German entry", SystemLanguage::German, {}, false, true, true, "English", true, false},
      {"unknown locale", SystemLanguage::Unknown, {}, false, true, true, "English", true, false},
      {"Russian device", SystemLanguage::Russian, {}, false, true, true, "Russian", true, true},
      {"stored Russian beats the device", SystemLanguage::English, "Russian", false, true, true, "Russian", true, true},
      {"stored Russian on a Ukrainian device", SystemLanguage::Ukrainian, "Russian", false, true, true, "Russian", false,
       true},
      {"stored language withdrawn", SystemLanguage::English, "Russian", false, false, true, "English", true, false},
      {"device language withdrawn", SystemLanguage::Ukrainian, {}, false, true, false, "English", false, false},
      {"stored language no entry has", SystemLanguage::Russian, "Klingon", false, true, true, "English", true, false},
      {"stored number reads as absent", SystemLanguage::Russian, "", true, true, true, "Russian", true, true},
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one world and its settings, so a choice left by the row before would
    // otherwise decide this one.
    w.settings().delete_all();
    if (c.stored_as_number) w.settings().set_int(LocalizationSingleton::LanguageKey, 7);
    else if (c.stored) w.settings().set_string(LocalizationSingleton::LanguageKey, *c.stored);
    set_device_language(c.device);
    russian->isEnables = c.russian_offered;
    ukrainian->isEnables = c.ukrainian_offered;
    east_raised = 0;
    add_tables();
    // Cleared after the tables are added and before the chooser is made, so the warning check
    // below sees only what the start itself logs.
    logs.clear();
    LocalizationSingleton* s = make_singleton();
    w.step();
    EXPECT_EQ(s->GetLanguage(), c.expected);
    EXPECT_EQ(Localization::of(w).current_language(), c.expected);
    EXPECT_EQ(s->Font()->name(), c.expected + "Font");
    EXPECT_EQ(static_cast<bool>(russian_button), c.russian_button_left);
    EXPECT_EQ(east_raised > 0, c.east_raised);
    // Just the stored number deserves a warning; an unknown locale or a withdrawn language falls
    // back quietly.
    EXPECT_EQ(!logs.of(LogType::Warning).empty(), c.stored_as_number);
    // Start reads the choice; only a change stores one.
    EXPECT_EQ(w.settings().has_key(LocalizationSingleton::LanguageKey), c.stored.has_value() || c.stored_as_number);
    // The chooser must be gone before the next row makes its own, or that one would count as a
    // second chooser and be removed. The step lets the destruction take effect.
    w.destroy(s->game_object());
    w.step();
  }
}

// Comparing with the first pointer matters as much as the count: one survivor would also be left
// if the newcomer had replaced the older chooser.
TEST_F(MenusTest, ASecondChooserGoesAndTheFirstStaysRegistered) {
  add_tables();
  LocalizationSingleton* first = make_singleton();
  w.step();
  make_singleton(false);
  w.step();
  EXPECT_EQ(LocalizationSingleton::Instance(), first);
  EXPECT_EQ(w.find_objects_of_type<LocalizationSingleton>(true).size(), 1u);
}

TEST_F(MenusTest, SetLocalizationWarnsFirstThenTranslatesStoresAndRaises) {
  add_tables();
  LocalizationSingleton* s = make_singleton();
  LocalizeTextTMP* play = label("Menu.Play");
  LocalizeTextTMP* fixed = label("Menu.Exit", "LANTERN");
  // Such a label takes the font of the new language but keeps its own text, although its key does
  // have a table entry.
  fixed->onlyFont = true;
  w.step();
  ASSERT_EQ(text_of(play), "Play");
  std::string seen_at_change;
  // The listener records what can be seen while onChangeLang is being raised. It must still find
  // the old language and the old text, so a handler that asks GetLanguage there gets the language
  // being left.
  s->onChangeLang.add_listener([&] { seen_at_change = s->GetLanguage() + "/" + text_of(play); });

  s->SetLocalization("Russian");
  EXPECT_EQ(seen_at_change, "English/Play");
  EXPECT_EQ(text_of(play), "Играть");
  EXPECT_EQ(text_of(fixed), "LANTERN");
  EXPECT_EQ(fixed->game_object()->get_component<Text>()->font(), russian->font);
  EXPECT_EQ(play->game_object()->get_component<Text>()->font(), russian->font);
  EXPECT_EQ(east_raised, 1);
  // A second Settings object on the same file sees what has been written out, not what the world's
  // own settings hold in memory, so the choice must be on disk once SetLocalization returns.
  Settings reread(w.settings().file());
  EXPECT_EQ(reread.get_string(LocalizationSingleton::LanguageKey), "Russian");

  s->SetLocalization("English");
  EXPECT_EQ(text_of(play), "Play");
  // The count stays at 1 because going to English does not raise the event again.
  EXPECT_EQ(east_raised, 1);
}

TEST_F(MenusTest, RepeatedUpdatesKeepOneSubscriptionAndADestroyedLabelIsLeftAlone) {
  add_tables();
  LocalizationSingleton* s = make_singleton();
  LocalizeTextTMP* play = label("Menu.Play");
  LocalizeTextTMP* gone = label("Menu.Exit");
  w.step();
  // Five more updates must not add five more subscriptions: with two labels the count stays at 2,
  // one each.
  for (int i = 0; i < 5; ++i) play->UpdateLocalize();
  EXPECT_EQ(Localization::of(w).listener_count(), 2u);
  w.destroy(gone->game_object());
  w.step();
  EXPECT_EQ(Localization::of(w).listener_count(), 1u);
  int sets = 0;
  // Joins the surviving label as a listener. A single change must call it once, and the destroyed
  // label's callback must no longer be there to run on a dead object.
  Localization::of(w).add_listener([&] { ++sets; });
  s->SetLocalization("Ukrainian");
  EXPECT_EQ(text_of(play), "Грати");
  EXPECT_EQ(sets, 1);
}

// The label is driven through its LocalizedText base, the way a pop-up drives its own labels.
// Being asked to refresh before there is a chooser must leave it untouched and still able to
// initialise later.
TEST_F(MenusTest, TheLinkTranslatesAKeyItIsGivenAndDoesNothingWithoutAChooser) {
  // No chooser: the label stays uninitialised and keeps its text.
  LocalizeTextTMP* lonely = label("Menu.Play", "designer text");
  w.step();
  LocalizedText& link = *lonely;
  link.SetKey("Menu.Exit");
  link.RefreshString();
  EXPECT_FALSE(lonely->isInit);
  EXPECT_EQ(text_of(lonely), "designer text");

  add_tables();
  make_singleton();
  w.step();
  link.SetKey("Menu.Exit");
  link.RefreshString();
  EXPECT_TRUE(lonely->isInit);
  EXPECT_EQ(text_of(lonely), "Exit");
  // A key without an entry is shown as it stands, and the warning names both the language and the
  // key, so a gap can be seen on screen and found in the log.
  link.SetKey("Item.Unknown");
  link.RefreshString();
  EXPECT_EQ(text_of(lonely), "Item.Unknown");
  EXPECT_TRUE(logs.contains("no \"English\" text for \"Item.Unknown\"", LogType::Warning));
}

TEST_F(MenusTest, LanguageButtonsShowTheirEntryAndMarkTheCurrentLanguage) {
  add_tables();
  set_device_language(SystemLanguage::Russian);
  make_singleton();
  // A caption set here, so that finding it on the button shows that it was taken from the entry.
  russian->btntext = "Русский";
  ukrainian->isEnables = false;
  struct Button {
    std::shared_ptr<LanguageFontPairSO> entry;
    const char* name;
    bool stays;
    const char* caption;
    bool active;
  };
  const Button buttons[] = {
      {russian, "RuButton", true, "Русский", true},
      {english, "EnButton", true, "English", false},
      {ukrainian, "UkButton", false, "", false},
      {nullptr, "EmptyButton", false, "", false},
  };
  std::vector<LanguageSwitchButton*> made;
  // Entry, text and both images are set on every button before construction ends and the first
  // step runs.
  w.begin_construction();
  for (const Button& b : buttons) {
    auto* o = w.create_object(b.name);
    auto* button = o->add_component<LanguageSwitchButton>();
    button->languageFontPairSO = b.entry;
    button->textButton.reset(o->add_component<Text>());
    button->imageSprite.reset(o->add_component<Image>());
    button->backGroundSprite.reset(w.create_object("Back", o)->add_component<Image>());
    made.push_back(button);
  }
  w.end_construction();
  logs.clear();
  w.step();
  w.step();
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(buttons[i].name);
    // Looked up by name because the pointers in made are dead for the buttons that went, the one
    // with a withdrawn entry and the one with none. The continue below keeps them from being
    // touched.
    ASSERT_EQ(static_cast<bool>(w.find(buttons[i].name)), buttons[i].stays);
    if (!buttons[i].stays) continue;
    EXPECT_EQ(made[i]->textButton->text(), buttons[i].caption);
    EXPECT_EQ(made[i]->backGroundSprite->color() == (Color{0, 0, 0, 1}), buttons[i].active);
  }
  // The full list is compared, so this also checks that the other buttons log nothing when they
  // find they are not current.
  EXPECT_EQ(logs.of(LogType::Info), std::vector<std::string>{"!!! SET ACTIVE: RuButton"});

  // The change goes through to the world's Localization and the background turns black within the
  // call, with no step in between.
  made[1]->ChangeLanguage();
  EXPECT_EQ(Localization::of(w).current_language(), "English");
  EXPECT_EQ(made[1]->backGroundSprite->color(), (Color{0, 0, 0, 1}));
  made[0]->SetUnActive();
  EXPECT_EQ(made[0]->backGroundSprite->color(), (Color{1, 1, 1, 1}));
  EXPECT_TRUE(logs.contains("SET UN ACTIVE: RuButton"));
}

TEST_F(MenusTest, EveryBootLabelShowsItsTableEntryAndFollowsALanguageChange) {
  // Stored before the scene opens, since the chooser reads the choice when it starts.
  w.settings().set_string(LocalizationSingleton::LanguageKey, "Russian");
  auto content = lantern::testing::open_scene(LANTERN_SOURCE_DIR "/content/demo", w, "Boot");
  ASSERT_TRUE(content);
  w.run_frames(3);
  LocalizationSingleton* s = LocalizationSingleton::Instance();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetLanguage(), "Russian");
  // A separate copy of the tables, read from the demo's own folder, supplies the expected texts,
  // so the labels are not checked against the object they get their texts from.
  Localization tables;
  ASSERT_EQ(tables.read_tables(content->root() / "Resources" / Localization::Folder), 3);
  // The menu's buttons are wordless pictures: every word on them is one of these.
  const std::vector<std::string> captions = {
      "ResumeButton/ResumeButtonCaptionCanvas/ResumeButtonCaption",
      "SendIdButton/SendIdButtonCaptionCanvas/SendIdButtonCaption",
      "DisplayButton/DisplayButtonCaptionCanvas/DisplayButtonCaption",
      "AchievementsButton/AchievementsButtonCaptionCanvas/AchievementsButtonCaption",
      "RateButton/RateButtonCaptionCanvas/RateButtonCaption",
      "StoreButton/StoreButtonCaptionCanvas/StoreButtonCaption",
      "SavedGamesButton/SavedGamesButtonCaptionCanvas/SavedGamesButtonCaption",
      "InfoButton/InfoButtonCaptionCanvas/InfoButtonCaption",
      "MusicOnButton/MusicOnButtonCaptionCanvas/MusicOnButtonCaption/MusicOnButtonName",
      "MusicOnButton/MusicOnButtonCaptionCanvas/MusicOnButtonCaption/MusicOnButtonState",
      "MusicOffButton/MusicOffButtonCaptionCanvas/MusicOffButtonCaption/MusicOffButtonState",
      "SoundOnButton/SoundOnButtonCaptionCanvas/SoundOnButtonCaption/SoundOnButtonName",
      "SoundOffButton/SoundOffButtonCaptionCanvas/SoundOffButtonCaption/SoundOffButtonState",
  };
  // Compares each visible keyed label with the tables in the given language and collects its path.
  // A failed ASSERT in here leaves only the lambda, so the check for the other language still
  // runs.
  auto check = [&](const std::string& language) {
    tables.set_current_language(language);
    std::set<std::string> seen;
    int translated = 0;
    for (LocalizeTextTMP* l : w.find_objects_of_type<LocalizeTextTMP>(true)) {
      // Hidden labels translate when first shown; the pop-ups' get their key when they open.
      if (l->onlyFont || l->LocalizationKey.empty() || !l->game_object()->active_in_hierarchy()) continue;
      ASSERT_TRUE(l->isInit) << l->game_object()->path();
      // translate hands back the key when there is no entry. Without this line a missing entry
      // would go unnoticed, because the label and the table would both give the key and the next
      // check would pass.
      EXPECT_NE(tables.translate(l->LocalizationKey), l->LocalizationKey) << "a table entry for " << l->LocalizationKey;
      EXPECT_EQ(text_of(l), tables.translate(l->LocalizationKey)) << l->game_object()->path();
      seen.insert(l->game_object()->path());
      ++translated;
    }
    EXPECT_GE(translated, 4);
    // A caption that is hidden, has lost its key or is gone from the scene never gets into seen,
    // so the loop above would pass over it in silence; this is what catches it.
    for (const std::string& c : captions) EXPECT_TRUE(seen.contains(c)) << language << ": " << c;
  };
  check("Russian");
  s->SetLocalization("English");
  check("English");
}

// The demo's pop-ups take their texts through the link, and every key its
// items and achievements name has a text in each table.
TEST_F(MenusTest, TheDemosPopUpsShowTheirKeysInTheChosenLanguage) {
  w.settings().set_string(LocalizationSingleton::LanguageKey, "Russian");
  auto content = lantern::testing::open_scene(LANTERN_SOURCE_DIR "/content/demo", w, "Items");
  ASSERT_TRUE(content);
  w.run_frames(3);
  ItemInfoInstance* popup = ItemInfoInstance::Instance();
  ASSERT_NE(popup, nullptr);
  popup->ShowItemInfo(std::dynamic_pointer_cast<Item>(content->asset("Items/Lamp")));
  // The pop-up holds its labels as links, so they are cast to the concrete label that text_of
  // reads.
  auto* title = dynamic_cast<LocalizeTextTMP*>(popup->title.get());
  auto* description = dynamic_cast<LocalizeTextTMP*>(popup->description.get());
  ASSERT_TRUE(title && description) << "the pop-up names its labels' links";
  EXPECT_EQ(text_of(title), "Лампа");
  EXPECT_EQ(text_of(description), "Масляная лампа, пустая.");
  LocalizationSingleton::Instance()->SetLocalization("English");
  EXPECT_EQ(text_of(title), "Lamp") << "an open pop-up follows a language change";

  Localization tables;
  const auto root = content->root() / "Resources";
  ASSERT_EQ(tables.read_tables(root / Localization::Folder), 3);
  std::vector<std::string> keys;
  // Each file name without its extension becomes an asset path, so a file called Lamp gives
  // "Items/Lamp". Assets that are not items cast to null and are skipped, and an item may leave
  // either key empty.
  for (const auto& f : std::filesystem::directory_iterator(root / "Items"))
    if (auto item = std::dynamic_pointer_cast<Item>(content->asset("Items/" + f.path().stem().string())))
      for (const std::string& k : {item->_titleInfo, item->_titleDescription})
        if (!k.empty()) keys.push_back(k);
  const std::size_t item_keys = keys.size();
  for (const auto& f : std::filesystem::directory_iterator(root / "Achievements"))
    if (auto a = std::dynamic_pointer_cast<Achievement>(content->asset("Achievements/" + f.path().stem().string()))) {
      // Achievements name no keys of their own; both are built from the ID, so an ID of "First"
      // needs "First.Title" and "First.Description" in every table.
      keys.push_back(a->achievementID + ".Title");
      keys.push_back(a->achievementID + ".Description");
    }
  // Guards against an empty walk: if the assets failed to load, there would be no keys and the
  // loop below would pass without checking anything. The second bound, 32, stands for 16
  // achievements with two keys each.
  EXPECT_GE(item_keys, 20u);
  EXPECT_GE(keys.size() - item_keys, 32u);
  // No asset walked above names these two, so they are added by hand, spelled exactly as the
  // tables must have them.
  keys.insert(keys.end(), {"Achves.Active", "Achives.Deactive"});
  for (const char* language : {"English", "Russian", "Ukrainian"}) {
    tables.set_current_language(language);
    for (const std::string& k : keys) EXPECT_NE(tables.translate(k), k) << language << ": " << k;
  }
}
