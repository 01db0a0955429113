#pragma once
// Keyed text tables, one per language, and the current language. Tables are
// JSON files of the content's resource folder "Localization":
//
//   {"type": "LocalizationTable", "language": "Russian",
//    "texts": {"Menu.Play": "Играть"}}
//
// Labels subscribe to the change notification and translate again when the
// language changes. The device's language comes from the system locale.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lantern {

class World;

// The device languages content can name. English, Russian and Ukrainian keep
// their fixed numbers; Unknown is a locale that names no language.
enum class SystemLanguage : int {
  Unknown = 0,
  German = 1,
  French = 2,
  Spanish = 3,
  Italian = 4,
  Polish = 5,
  Portuguese = 6,
  Chinese = 7,
  Japanese = 8,
  Korean = 9,
  English = 10,
  Turkish = 11,
  Dutch = 12,
  Russian = 30,
  Ukrainian = 38,
};
// Names by value, for content ("German"); unused values are empty.
const std::vector<std::string>& system_language_names();
std::string to_string(SystemLanguage l);  // "Unknown" for a value without a name
// "uk_UA.UTF-8" -> Ukrainian; "C", "POSIX", empty or unknown -> Unknown.
SystemLanguage language_of_locale(std::string_view locale);
// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
SystemLanguage device_language();
// Overrides the system locale; nullopt goes back to it.
void set_device_language(std::optional<SystemLanguage> l);

class Localization {
 public:
  static constexpr const char* Folder = "Localization";

  // The world's tables, made on first use.
  static Localization& of(World& w);

  // Replaces the tables with the *.json files of `folder` (not recursive, in
  // file name order). A file that does not parse or names no language is
  // skipped; so is an entry whose value is not text. One logged error each.
  // Returns the number of tables read.
  int read_tables(const std::filesystem::path& folder);
  // The same from a JSON text; false (logged) when it is not a table.
  bool add_table(std::string_view json_text, const std::string& where);
  // With each problem given to `report` instead of the log.
  using Report = std::function<void(const std::string& message)>;
  bool add_table(std::string_view json_text, const std::string& where, const Report& report);
  // The *.json files of `folder` in file name order.
  static std::vector<std::filesystem::path> table_files(const std::filesystem::path& folder);

  bool has_table(std::string_view language) const;
  std::vector<std::string> languages() const;
  std::size_t size(std::string_view language) const;

  const std::string& current_language() const { return current_; }
  // Makes `language` current and notifies every listener, even when it was
  // current already (fonts are applied again).
  void set_current_language(const std::string& language);

  // The current language's text for `key`; the key itself when there is no
  // such text, warned once per key and language.
  std::string translate(std::string_view key) const;

  using Listener = std::function<void()>;
  int add_listener(Listener l);
  void remove_listener(int id);
  std::size_t listener_count() const { return listeners_.size(); }

 private:
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables_;
  std::string current_;
  std::map<int, Listener> listeners_;
  int next_id_ = 1;
  mutable std::set<std::pair<std::string, std::string>> warned_;
};

}  // namespace lantern
