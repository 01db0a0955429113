// `lantern check` on the game's languages.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "../support/log_capture.h"
#include "platform/content/check.h"

using namespace lantern;

// Problems are compared as whole lines in a fixed order, tables before language entries. A line
// reads file, field, message; the table problems name no field, hence the double colon.
TEST(LocalizationCheck, TablesReadAndEveryOfferedLanguageHasOne) {
  lantern::testing::LogCapture quiet;
  ContentDir dir;
  dir.write("scenes/Main.json", R"({"objects": []})");
  dir.write("Resources/Localization/English.json",
            R"({"type": "LocalizationTable", "language": "English", "texts": {"Menu.Play": "Play"}})");
  // A number in place of a text costs only that entry. The table itself still counts, so Russian
  // is not also reported as lacking one.
  dir.write("Resources/Localization/Russian.json",
            R"({"type": "LocalizationTable", "language": "Russian", "texts": {"Menu.Play": 5}})");
  // Cut off in mid-object, so the whole table is skipped, not a single entry.
  dir.write("Resources/Localization/Broken.json", R"({"language": )");
  dir.write("Resources/Languages/English.json", R"({"type": "LanguageFontPairSO", "lang": "English", "systemLanguage": "English"})");
  dir.write("Resources/Languages/Russian.json", R"({"type": "LanguageFontPairSO", "lang": "Russian", "systemLanguage": "Russian"})");
  // With no isEnables the entry counts as offered, which is why German is reported.
  dir.write("Resources/Languages/German.json", R"({"type": "LanguageFontPairSO", "lang": "German", "systemLanguage": "German"})");
  // Has no table either, but it is switched off, so no problem is expected for it.
  dir.write("Resources/Languages/French.json",
            R"({"type": "LanguageFontPairSO", "lang": "French", "systemLanguage": "French", "isEnables": false})");
  CheckResult r = check_content(dir.path());
  std::vector<std::string> lines;
  for (const auto& p : r.problems) lines.push_back(p.line());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Resources/Localization/Broken.json:: Resources/Localization/Broken.json is not a JSON object; "
                       "table skipped",
                       "Resources/Localization/Russian.json:: Resources/Localization/Russian.json: \"Menu.Play\" is not "
                       "a text; entry skipped",
                       "Resources/Languages/German.json:lang: offered language 'German' has no table in "
                       "Resources/Localization",
                   }));
  EXPECT_EQ(r.files, 9);
}
