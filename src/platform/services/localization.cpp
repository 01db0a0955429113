/*
 * Loads keyed text tables from JSON, answers lookups in the current language and calls listeners
 * when that language is set. A table's text goes to the simdjson reader first and to the nlohmann
 * one if that refuses it; both fill the same TableText, which add_table checks before it touches
 * the stored tables. Reading a folder neither picks a language nor notifies, so labels follow new
 * tables only after set_current_language. The locale functions stand apart: they turn an override
 * or environment variables into a SystemLanguage and change no Localization.
 */
#include "platform/services/localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {
// One override for the whole process, not one per world; while it is empty, the environment
// decides.
std::optional<SystemLanguage>& overridden_language() {
  static std::optional<SystemLanguage> l;
  return l;
}

struct LocaleCode {
  const char* code;
  SystemLanguage language;
};
// Codes must be lower case, because language_of_locale lowers its input before it compares.
constexpr LocaleCode kCodes[] = {
    {"en", SystemLanguage::English},   {"ru", SystemLanguage::Russian},  {"uk", SystemLanguage::Ukrainian},
    {"de", SystemLanguage::German},    {"fr", SystemLanguage::French},   {"es", SystemLanguage::Spanish},
    {"it", SystemLanguage::Italian},   {"pl", SystemLanguage::Polish},   {"pt", SystemLanguage::Portuguese},
    {"zh", SystemLanguage::Chinese},   {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},
    {"tr", SystemLanguage::Turkish},   {"nl", SystemLanguage::Dutch},
};
}  // namespace

const std::vector<std::string>& system_language_names() {
  static const std::vector<std::string> names = [] {
    // Sized by the highest enum value: Ukrainian is 38, so there are 39 slots, and 13 to 29 and 31
    // to 37 stay empty. A language with a higher number needs this size changed too.
    std::vector<std::string> n(static_cast<int>(SystemLanguage::Ukrainian) + 1);
    n[0] = "Unknown";
    n[1] = "German";
    n[2] = "French";
    n[3] = "Spanish";
    n[4] = "Italian";
    n[5] = "Polish";
    n[6] = "Portuguese";
    n[7] = "Chinese";
    n[8] = "Japanese";
    n[9] = "Korean";
    n[10] = "English";
    n[11] = "Turkish";
    n[12] = "Dutch";
    n[30] = "Russian";
    n[38] = "Ukrainian";
    return n;
  }();
  return names;
}

std::string to_string(SystemLanguage l) {
  const auto& names = system_language_names();
  const int v = static_cast<int>(l);
  // Covers values outside the list as well as its gaps: 39 and 20 both give "Unknown".
  if (v < 0 || v >= static_cast<int>(names.size()) || names[v].empty()) return "Unknown";
  return names[v];
}

SystemLanguage language_of_locale(std::string_view locale) {
  // "language[_territory][.codeset][@modifier]"
  const std::size_t end = locale.find_first_of("_.@");
  // "pt_BR.UTF-8" is cut at index 2 to "pt". Without any of the three marks, end is npos and
  // substr takes the whole text.
  std::string code(locale.substr(0, end));
  // The unsigned char parameter matters: tolower is undefined for negative char values other than
  // EOF.
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& c : kCodes)
    if (code == c.code) return c.language;
  return SystemLanguage::Unknown;
}

SystemLanguage device_language() {
  if (overridden_language()) return *overridden_language();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // The first variable with a value decides, even if it names no known language: LC_ALL=C with
    // LANG=de_DE gives Unknown, not German.
    if (v && *v) return language_of_locale(v);
  }
  return SystemLanguage::Unknown;
}

void set_device_language(std::optional<SystemLanguage> l) { overridden_language() = l; }

Localization& Localization::of(World& w) { return w.attachment<Localization>(); }

bool Localization::add_table(std::string_view json_text, const std::string& where) {
  return add_table(json_text, where, [](const std::string& message) { log::error("Localization: {0}", message); });
}

namespace {
// What a table file says, from either reader: of a repeated key the last
// wins, and entries come in key order, as the plain parse gives them.
struct TableText {
  bool object = false;
  std::optional<std::string> language;  // when it is a text
  // Whether the key "texts" is there, and whether it holds an object. Both are kept because a
  // missing key gives an empty table, while a wrong type rejects the file.
  bool texts = false, texts_object = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> entries;  // a value that is not a text: none
};

// False when simdjson refuses the text; the plain parse then decides.
bool read_fast(std::string_view json_text, TableText& out) {
  // Owns the memory behind every element and string_view below, so whatever goes into out is
  // copied to a std::string.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(json_text.data(), json_text.size()).get(root) != simdjson::SUCCESS) return false;
  simdjson::dom::object top;
  // Valid JSON with another root is a final answer: object stays false and no second parse is
  // needed.
  if (root.get_object().get(top) != simdjson::SUCCESS) return true;
  out.object = true;
  std::optional<simdjson::dom::element> texts;
  for (auto field : top) {
    std::string_view text;
    // Assigned on each occurrence, so a later "language" that is not a text clears an earlier one
    // that was.
    if (field.key == "language") out.language = field.value.get_string().get(text) == simdjson::SUCCESS
                                                     ? std::optional<std::string>(text) : std::nullopt;
    else if (field.key == "texts") texts = field.value;
  }
  simdjson::dom::object entries;
  out.texts = texts.has_value();
  out.texts_object = texts && texts->get_object().get(entries) == simdjson::SUCCESS;
  if (!out.texts_object) return true;
  // Assignment keeps the last value of a repeated key, and the map puts keys in byte order,
  // matching the other reader.
  std::map<std::string_view, simdjson::dom::element> sorted;
  for (auto field : entries) sorted[field.key] = field.value;
  out.entries.reserve(sorted.size());
  for (auto& [key, value] : sorted) {
    std::string_view text;
    out.entries.emplace_back(std::string(key), value.get_string().get(text) == simdjson::SUCCESS
                                                   ? std::optional<std::string>(text) : std::nullopt);
  }
  return true;
}

// A parse failure covers invalid UTF-8 too: the reader refuses it.
void read_plain(std::string_view json_text, TableText& out) {
  const nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return;
  out.object = true;
  if (auto lang = doc.find("language"); lang != doc.end() && lang->is_string()) out.language = lang->get<std::string>();
  auto texts = doc.find("texts");
  out.texts = texts != doc.end();
  out.texts_object = out.texts && texts->is_object();
  if (!out.texts_object) return;
  for (auto& [key, value] : texts->items())
    out.entries.emplace_back(key, value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt);
}
}  // namespace

bool Localization::add_table(std::string_view json_text, const std::string& where, const Report& report) {
  TableText t;
  // read_fast returns false only before it writes to t, so read_plain starts from an untouched
  // TableText.
  if (!read_fast(json_text, t)) read_plain(json_text, t);
  if (!t.object) {
    report(where + " is not a JSON object; table skipped");
    return false;
  }
  if (!t.language || t.language->empty()) {
    report(where + " names no \"language\"; table skipped");
    return false;
  }
  if (t.texts && !t.texts_object) {
    report(where + ": \"texts\" is not an object; table skipped");
    return false;
  }
  // Reached only after all checks, so a rejected text leaves the language's earlier table as it
  // was.
  auto& table = tables_[*t.language];
  // Tables of one language are not merged: if a.json and b.json both say "Russian", only the texts
  // of b.json remain.
  table.clear();
  for (auto& [key, value] : t.entries) {
    if (!value) {
      report(where + ": \"" + key + "\" is not a text; entry skipped");
      continue;
    }
    table.insert_or_assign(std::move(key), std::move(*value));
  }
  return true;
}

std::vector<fs::path> Localization::table_files(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  // If the folder cannot be opened, ec is set and the iterator is already at its end, so the list
  // comes back empty.
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting fixes which of two files for one language wins.
  std::sort(files.begin(), files.end());
  return files;
}

int Localization::read_tables(const fs::path& folder) {
  tables_.clear();
  // Forgotten along with the tables, so a key still missing after a reload is warned about again.
  warned_.clear();
  int read = 0;
  for (const auto& f : table_files(folder)) {
    // An unreadable file is reported as no table, like any other.
    if (add_table(files::read_all(f).value_or(""), std::string(Folder) + "/" + f.filename().string())) ++read;
  }
  return read;
}

bool Localization::has_table(std::string_view language) const { return tables_.find(language) != tables_.end(); }

std::vector<std::string> Localization::languages() const {
  std::vector<std::string> out;
  for (const auto& [l, t] : tables_) out.push_back(l);
  return out;
}

std::size_t Localization::size(std::string_view language) const {
  auto it = tables_.find(language);
  return it == tables_.end() ? 0 : it->second.size();
}

void Localization::set_current_language(const std::string& language) {
  current_ = language;
  // A listener may remove itself or others (a label destroyed by another's
  // change): only those still listening are called.
  std::vector<int> ids;
  // Ids are collected in ascending order, which is the order of subscription. A listener added
  // during the calls is not in this list and waits for the next change.
  ids.reserve(listeners_.size());
  for (const auto& [id, l] : listeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    Listener call = it->second;  // the entry may go while it runs
    call();
  }
}

std::string Localization::translate(std::string_view key) const {
  auto table = tables_.find(current_);
  if (table != tables_.end()) {
    auto it = table->second.find(key);
    if (it != table->second.end()) return it->second;
  }
  // emplace reports true only for a new pair, which limits the warning to the first miss. A
  // current language without a table ends up here too.
  if (warned_.emplace(current_, std::string(key)).second)
    log::warning("Localization: no \"{0}\" text for \"{1}\"", current_, std::string(key));
  return std::string(key);
}

int Localization::add_listener(Listener l) {
  listeners_.emplace(next_id_, std::move(l));
  // Ids start at 1 and are not reused, so an old id cannot remove a newer listener.
  return next_id_++;
}

void Localization::remove_listener(int id) {
  listeners_.erase(id);
}

}  // namespace lantern
