/*
 * Builds the world that the menu tests run in, driven by a simulated clock so that timing is exact
 * and repeatable. The fixture prepares three language entries, and its helpers create the
 * localization object and labels inside a construction block, so that their fields are set before
 * the components come to life. A test that needs texts calls add_tables first, then
 * make_singleton, then adds labels. The device language is shared beyond one world, so the fixture
 * sets it at the start and withdraws it at the end.
 */
#pragma once
// A bare world at 50 frames a second with its own data folder, and the three
// languages the demo offers, each with a table and a font of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/services/localization.h"
#include "ui/localization_singleton.h"

namespace menustest {

// Each entry gets its own font object named after its language, for example EnglishFont with the
// file English.ttf, so a test can tell from a label's font which language was applied.
inline std::shared_ptr<lantern::LanguageFontPairSO> entry(const std::string& lang, lantern::SystemLanguage device,
                                                          bool offered = true) {
  auto e = std::make_shared<lantern::LanguageFontPairSO>();
  e->set_name(lang);
  e->lang = lang;
  e->systemLanguage = device;
  e->isEnables = offered;
  e->font = std::make_shared<lantern::Font>();
  e->font->set_name(lang + "Font");
  e->font->file = lang + ".ttf";
  return e;
}

class MenusTest : public ::testing::Test {
 public:
  static constexpr float kFrame = 0.02f;
  MenusTest() : w(std::make_unique<lantern::SimulatedClock>(kFrame)) {
    w.set_data_folder(dir_.path());
    lantern::set_device_language(lantern::SystemLanguage::English);
    english = entry("English", lantern::SystemLanguage::English);
    russian = entry("Russian", lantern::SystemLanguage::Russian);
    ukrainian = entry("Ukrainian", lantern::SystemLanguage::Ukrainian);
  }
  // Withdraws the override, otherwise the language chosen by one test would carry over into the
  // next one.
  ~MenusTest() override { lantern::set_device_language(std::nullopt); }

  // The tables the chooser reads at its start come from the content; a bare
  // world has none, so they are added to the service beforehand.
  void add_tables() {
    auto& t = lantern::Localization::of(w);
    t.add_table(R"({"language": "English", "texts": {"Menu.Play": "Play", "Menu.Exit": "Exit"}})", "English");
    t.add_table(R"({"language": "Russian", "texts": {"Menu.Play": "Играть", "Menu.Exit": "Выход"}})", "Russian");
    t.add_table(R"({"language": "Ukrainian", "texts": {"Menu.Play": "Грати", "Menu.Exit": "Вихід"}})", "Ukrainian");
  }

  // The language list, the button and the listener are in place before construction ends, so the
  // first choice of language is already counted in east_raised. Passing false leaves the button
  // reference empty.
  lantern::LocalizationSingleton* make_singleton(bool with_russian_button = true) {
    w.begin_construction();
    auto* s = w.create_object("Localization")->add_component<lantern::LocalizationSingleton>();
    s->languageFontPairs = {english, russian, ukrainian};
    if (with_russian_button) {
      russian_button = w.create_object("RusLang");
      s->rusLang.reset(russian_button.get());
    }
    s->onRuUkrLang.add_listener([this] { ++east_raised; });
    w.end_construction();
    return s;
  }

  // The text component is added before the localizing one on the same object, and key and initial
  // text are set before construction ends. The initial text shows later whether it was replaced or
  // kept.
  lantern::LocalizeTextTMP* label(const std::string& key, const std::string& shown = {}) {
    w.begin_construction();
    auto* o = w.create_object("Label " + key);
    auto* text = o->add_component<lantern::Text>();
    text->set_text(shown);
    auto* l = o->add_component<lantern::LocalizeTextTMP>();
    l->LocalizationKey = key;
    w.end_construction();
    return l;
  }
  static std::string text_of(lantern::LocalizeTextTMP* l) {
    return l->game_object()->get_component<lantern::Text>()->text();
  }

  lantern::testing::TempDir dir_{"lantern-menus"};  // outlives the world
  lantern::testing::LogCapture logs;
  lantern::World w;
  // Shared with the singleton's list, so a test can change an entry before calling make_singleton.
  std::shared_ptr<lantern::LanguageFontPairSO> english, russian, ukrainian;
  lantern::Handle<lantern::GameObject> russian_button;
  int east_raised = 0;
};

}  // namespace menustest
