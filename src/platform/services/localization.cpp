#include "platform/services/localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {
std::optional<SystemLanguage>& overridden_language() {
  static std::optional<SystemLanguage> l;
  return l;
}

struct LocaleCode {
  const char* code;
  SystemLanguage language;
};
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
  if (v < 0 || v >= static_cast<int>(names.size()) || names[v].empty()) return "Unknown";
  return names[v];
}

SystemLanguage language_of_locale(std::string_view locale) {
  // "language[_territory][.codeset][@modifier]"
  const std::size_t end = locale.find_first_of("_.@");
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& c : kCodes)
    if (code == c.code) return c.language;
  return SystemLanguage::Unknown;
}

SystemLanguage device_language() {
  if (overridden_language()) return *overridden_language();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return language_of_locale(v);
  }
  return SystemLanguage::Unknown;
}

void set_device_language(std::optional<SystemLanguage> l) { overridden_language() = l; }

Localization& Localization::of(World& w) { return w.attachment<Localization>(); }

bool Localization::add_table(std::string_view json_text, const std::string& where) {
  return add_table(json_text, where, [](const std::string& message) { log::error("Localization: {0}", message); });
}

bool Localization::add_table(std::string_view json_text, const std::string& where, const Report& report) {
  nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
  // A parse failure covers invalid UTF-8 too: the reader refuses it.
  if (doc.is_discarded() || !doc.is_object()) {
    report(where + " is not a JSON object; table skipped");
    return false;
  }
  auto lang = doc.find("language");
  if (lang == doc.end() || !lang->is_string() || lang->get_ref<const std::string&>().empty()) {
    report(where + " names no \"language\"; table skipped");
    return false;
  }
  auto texts = doc.find("texts");
  if (texts != doc.end() && !texts->is_object()) {
    report(where + ": \"texts\" is not an object; table skipped");
    return false;
  }
  auto& table = tables_[lang->get<std::string>()];
  table.clear();
  if (texts == doc.end()) return true;
  for (auto& [key, value] : texts->items()) {
    if (!value.is_string()) {
      report(where + ": \"" + key + "\" is not a text; entry skipped");
      continue;
    }
    table[key] = value.get<std::string>();
  }
  return true;
}

std::vector<fs::path> Localization::table_files(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

int Localization::read_tables(const fs::path& folder) {
  tables_.clear();
  warned_.clear();
  int read = 0;
  for (const auto& f : table_files(folder)) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (add_table(ss.str(), std::string(Folder) + "/" + f.filename().string())) ++read;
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
  if (warned_.emplace(current_, std::string(key)).second)
    log::warning("Localization: no \"{0}\" text for \"{1}\"", current_, std::string(key));
  return std::string(key);
}

int Localization::add_listener(Listener l) {
  listeners_.emplace(next_id_, std::move(l));
  return next_id_++;
}

void Localization::remove_listener(int id) {
  listeners_.erase(id);
}

}  // namespace lantern
