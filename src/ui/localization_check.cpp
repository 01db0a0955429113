// `lantern check` for the game's languages: every table must read, and every
// language an entry offers must have one.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/content/check.h"
#include "platform/content/content.h"
#include "platform/content/schema.h"
#include "platform/services/localization.h"
#include "ui/localization_singleton.h"

namespace lantern {
namespace {
namespace fs = std::filesystem;

// Works in two passes. The tables are read first, because the second pass asks has_table() whether
// each offered language has one. The second pass picks out language entries by their raw JSON type
// and only then loads those through the content system.
void check_languages(Content& content, const std::vector<CheckedAsset>&, ContentProblems& problems) {
  const fs::path tables_dir = content.root() / "Resources" / Localization::Folder;
  Localization tables;
  for (const auto& f : Localization::table_files(tables_dir)) {
    const std::string file = std::string("Resources/") + Localization::Folder + "/" + f.filename().string();
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // An unreadable file reaches add_table as empty text, and whatever add_table reports is filed
    // under this table's path.
    tables.add_table(ss.str(), file, [&](const std::string& message) { problems.add(file, "", message); });
  }
  std::error_code ec;
  std::vector<std::string> assets;
  const fs::path resources = content.root() / "Resources";
  // With the error code, a Resources folder that cannot be opened gives an empty walk instead of
  // an exception.
  for (auto& e : fs::recursive_directory_iterator(resources, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string rel = fs::relative(e.path(), resources).generic_string();
    // rfind from position 0 is a starts-with test; the tables were already read above.
    if (rel.rfind(std::string(Localization::Folder) + "/", 0) == 0) continue;
    // Only language entries: reading another asset again would report its
    // problems twice.
    std::ifstream in(e.path(), std::ios::binary);
    // Parsing without exceptions turns malformed JSON into a discarded value, which the
    // is_object() test then skips.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) continue;
    const auto type = doc.find("type");
    if (type == doc.end() || !type->is_string() || *type != LanguageFontPairSO::static_type().name) continue;
    // Drops the five characters of ".json": "Languages/en.json" becomes the asset path
    // "Languages/en".
    assets.push_back(rel.substr(0, rel.size() - 5));
  }
  // Directory order is unspecified, so sorting keeps the order of the reports stable.
  std::sort(assets.begin(), assets.end());
  for (const auto& path : assets) {
    auto entry = std::dynamic_pointer_cast<LanguageFontPairSO>(content.asset(path));
    // An empty lang is passed over here because LanguageFontPairSO::validate reports it.
    if (!entry || !entry->isEnables || entry->lang.empty() || tables.has_table(entry->lang)) continue;
    problems.add("Resources/" + path + ".json", "lang",
                 "offered language '" + entry->lang + "' has no table in Resources/" + Localization::Folder);
  }
}

constexpr const char* kTableSchema = R"schema({
  "type": "object",
  "description": "a language's texts by key (docs/menus.md)",
  "required": ["type", "language"],
  "properties": {
    "$schema": {"type": "string"},
    "type": {"const": "LocalizationTable"},
    "language": {"type": "string", "minLength": 1},
    "texts": {"type": "object", "additionalProperties": {"type": "string"}}
  },
  "additionalProperties": false
})schema";

// The comma expression runs both registrations during static initialisation and ends in true,
// which gives the constant its value.
[[maybe_unused]] const bool registered = (add_tree_check(&check_languages, Localization::Folder),
                                          add_asset_schema("LocalizationTable", kTableSchema), true);
}  // namespace
}  // namespace lantern
