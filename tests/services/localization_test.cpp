/*
 * Checks how the game's language is chosen and how texts are looked up in it. The first group
 * turns locale names and environment variables into a language; it changes the environment and an
 * override that outlast a test, so it clears them at the end. The second group builds its own
 * Localization in each test, feeds it JSON tables and reads results, errors and warnings back. A
 * table has to be added and its language made current before translate finds a text.
 */
#include "platform/services/localization.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"

namespace lantern {
namespace {

using testing::LogCapture;
using testing::TempDir;

TEST(LocalizationLocale, LocaleNamesTheLanguage) {
  struct Case {
    const char* locale;
    SystemLanguage expected;
  };
  // The part before the underscore, dot or at sign decides, in capitals or not: de_DE.UTF-8@euro
  // gives German and RU gives Russian. C, POSIX and unlisted names give Unknown.
  const Case cases[] = {
      {"uk_UA.UTF-8", SystemLanguage::Ukrainian}, {"ru_RU.UTF-8", SystemLanguage::Russian},
      {"en_GB", SystemLanguage::English},         {"de_DE.UTF-8@euro", SystemLanguage::German},
      {"RU", SystemLanguage::Russian},            {"C", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},         {"C.UTF-8", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},              {"xx_YY", SystemLanguage::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(language_of_locale(c.locale), c.expected) << c.locale;
  // The numbers are pinned, so moving one of these enumerators fails here. A number without a
  // name, such as 20, prints as Unknown.
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Russian), 30);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Ukrainian), 38);
  EXPECT_EQ(to_string(SystemLanguage::Ukrainian), "Ukrainian");
  EXPECT_EQ(to_string(static_cast<SystemLanguage>(20)), "Unknown");
}

TEST(LocalizationLocale, VariablesAreReadInOrderAndTheOverrideWins) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    SystemLanguage expected;
  };
  // The first variable that holds a value decides, even when it names no language: in the last row
  // C in LC_ALL gives Unknown and the Russian LANG is not asked.
  const Case cases[] = {
      {"uk_UA.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8", SystemLanguage::Ukrainian},
      {"", "ru_RU.UTF-8", "en_US.UTF-8", SystemLanguage::Russian},
      {nullptr, nullptr, "de_DE.UTF-8", SystemLanguage::German},
      {nullptr, nullptr, nullptr, SystemLanguage::Unknown},
      {"C", nullptr, "ru_RU.UTF-8", SystemLanguage::Unknown},
  };
  // A null removes the variable, so a row does not inherit a value from the row before it or from
  // the shell.
  auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
  for (const auto& c : cases) {
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(device_language(), c.expected) << (c.lang ? c.lang : "-");
  }
  // The last row left the variables at Unknown, so Russian can come from the override alone.
  set_device_language(SystemLanguage::Russian);
  EXPECT_EQ(device_language(), SystemLanguage::Russian);
  set_device_language(std::nullopt);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
}

TEST(LocalizationTables, BadTablesAndEntriesAreSkippedWithOneErrorEach) {
  TempDir dir;
  dir.write("Russian.json", R"({"type": "LocalizationTable", "language": "Russian",
      "texts": {"Menu.Play": "Играть", "Menu.Count": 3, "Menu.Exit": "Выход"}})");
  dir.write("Broken.json", R"({"language": "German", "texts": {)");
  dir.write("Nameless.json", R"({"texts": {"A": "a"}})");
  dir.write("BadUtf8.json", std::string("{\"language\": \"French\", \"texts\": {\"A\": \"\xff\xfe\"}}"));
  dir.write("notes.txt", "not a table");
  LogCapture log;
  Localization tables;
  EXPECT_EQ(tables.read_tables(dir.path()), 1);
  EXPECT_EQ(tables.languages(), std::vector<std::string>{"Russian"});
  EXPECT_EQ(tables.size("Russian"), 2u);
  // The four errors are Menu.Count, Broken, Nameless and BadUtf8; notes.txt is passed over without
  // one. A bad entry costs just itself, so Russian keeps 2 of its 3 texts.
  EXPECT_EQ(log.of(LogType::Error).size(), 4u);
  EXPECT_TRUE(log.contains("\"Menu.Count\" is not a text", LogType::Error));
  EXPECT_TRUE(log.contains("Nameless.json names no", LogType::Error));
}

// Of a repeated key the last counts, errors come in key order, and a text
// after a byte-order mark or with a number beyond 64 bits is still a table.
TEST(LocalizationTables, RepeatedKeysMarksAndHugeNumbersReadOneWay) {
  struct Case {
    std::string text;
    std::string language, key, value;
    std::vector<std::string> errors;
  };
  // The 1 of the first B brings no error because the later "b" replaces it. In the second row Z
  // stands before A, yet the error for A comes first. An empty language in a row means the table
  // is refused.
  const Case cases[] = {
      {R"({"language": "German", "language": "English", "texts": {"B": 1, "A": "a", "B": "b"}})", "English", "B", "b", {}},
      {R"({"language": "English", "texts": {"Z": 1, "A": [], "M": "m"}})", "English", "M", "m",
       {"t: \"A\" is not a text; entry skipped", "t: \"Z\" is not a text; entry skipped"}},
      {"\xEF\xBB\xBF{\"language\": \"English\", \"texts\": {\"K\": \"k\"}}", "English", "K", "k", {}},
      {R"({"language": "English", "texts": {"N": 123456789012345678901234567890, "K": "k"}})", "English", "K", "k",
       {"t: \"N\" is not a text; entry skipped"}},
      {R"({"language": "English", "texts": {"K": "k"}, "language": ""})", "", "", "", {"t names no \"language\"; table skipped"}},
  };
  for (const auto& c : cases) {
    Localization tables;
    std::vector<std::string> errors;
    const bool added = tables.add_table(c.text, "t", [&](const std::string& m) { errors.push_back(m); });
    EXPECT_EQ(errors, c.errors) << c.text;
    EXPECT_EQ(added, !c.language.empty()) << c.text;
    if (!added) continue;
    EXPECT_EQ(tables.languages(), std::vector<std::string>{c.language}) << c.text;
    tables.set_current_language(c.language);
    EXPECT_EQ(tables.translate(c.key), c.value) << c.text;
  }
}

TEST(LocalizationTables, MissingKeyShowsTheKeyWarnedOncePerLanguage) {
  LogCapture log;
  Localization tables;
  ASSERT_TRUE(tables.add_table(R"({"language": "English", "texts": {"Menu.Play": "Play"}})", "English"));
  ASSERT_TRUE(tables.add_table(R"({"language": "Russian", "texts": {"Menu.Play": "Играть"}})", "Russian"));
  tables.set_current_language("Russian");
  EXPECT_EQ(tables.translate("Menu.Play"), "Играть");
  EXPECT_EQ(tables.translate("Menu.{0}"), "Menu.{0}");
  EXPECT_EQ(tables.translate("Menu.{0}"), "Menu.{0}");
  tables.set_current_language("English");
  EXPECT_EQ(tables.translate("Menu.Play"), "Play");
  EXPECT_EQ(tables.translate("Menu.{0}"), "Menu.{0}");
  // Three misses give two warnings: Russian is asked twice and warned once, English once. The
  // braces in the key pass through unchanged, in the result and in the message.
  ASSERT_EQ(log.of(LogType::Warning).size(), 2u);
  EXPECT_EQ(log.of(LogType::Warning)[0], "Localization: no \"Russian\" text for \"Menu.{0}\"");
}

TEST(LocalizationTables, AListenerRemovedDuringANotificationIsNotCalled) {
  Localization tables;
  std::vector<int> calls;
  int second = 0;
  // The id in second is captured by reference, since it is known only after this listener has been
  // added. The listener it names must be skipped in the round already under way, while the third
  // is still called.
  tables.add_listener([&] {
    calls.push_back(1);
    tables.remove_listener(second);
  });
  second = tables.add_listener([&] { calls.push_back(2); });
  tables.add_listener([&] { calls.push_back(3); });
  tables.set_current_language("Russian");
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_EQ(tables.listener_count(), 2u);
  EXPECT_EQ(tables.current_language(), "Russian");
}

}  // namespace
}  // namespace lantern
