/*
 * Keeps typed values in memory and mirrors them to one JSON file. The constructor loads the file
 * once; after that getters and setters touch only the map, and changes reach the disk when save is
 * called. The text last read or written is remembered, which lets save skip a write that would
 * change nothing.
 */
#include "platform/store/settings.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern {

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { load(); }

void Settings::load() {
  std::error_code ec;
  // A missing file is the normal first start: the store stays empty and nothing is logged.
  if (!std::filesystem::exists(file_, ec)) return;
  std::string why;
  auto text = files::read_all(file_, &why);
  nlohmann::json doc;
  const std::string deep = text ? files::json_nesting_problem(*text) : std::string();
  // With exceptions turned off, a syntax error yields a discarded document, which the next test
  // catches. The depth check has to come first because the parsed document is walked recursively.
  if (text && deep.empty()) doc = nlohmann::json::parse(*text, nullptr, false);
  if (!text || !deep.empty() || doc.is_discarded() || !doc.is_object()) {
    // Keep the damaged file as it is until the next save replaces it.
    log::warning("Settings: {0} is unreadable ({1}); starting with empty settings", file_.string(),
                 !text ? why : !deep.empty() ? deep : std::string("not a settings document"));
    return;
  }
  // Set only for a readable document. After a damaged one it stays empty, which no saved text
  // equals, so the next save does write.
  written_ = *text;
  for (auto& [k, v] : doc.items()) {
    if (v.is_number_integer()) {
      const auto n = v.get<long long>();
      // A number such as 3000000000 does not fit an int and is skipped. Booleans, nulls, arrays
      // and objects are skipped too, and the next save that writes leaves them out of the file.
      if (n >= INT32_MIN && n <= INT32_MAX) values_[k] = static_cast<int>(n);
    } else if (v.is_number_float()) {
      values_[k] = v.get<float>();
    } else if (v.is_string()) {
      values_[k] = v.get<std::string>();
    }
  }
}

int Settings::get_int(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // Kinds are not converted: a key holding 2.0 gives the fallback here, as a key holding 2 does in
  // get_float.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

float Settings::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return fallback;
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

// Assigning replaces the kind along with the value, so a key that held a text holds an integer
// afterwards.
void Settings::set_int(std::string_view key, int v) { values_[std::string(key)] = v; }
void Settings::set_float(std::string_view key, float v) { values_[std::string(key)] = v; }
void Settings::set_string(std::string_view key, std::string_view v) { values_[std::string(key)] = std::string(v); }
bool Settings::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }
bool Settings::has_int(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<int>(it->second);
}
void Settings::delete_key(std::string_view key) {
  // Found first and erased by iterator, since erasing by a string_view key needs C++23.
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}
void Settings::delete_all() { values_.clear(); }

bool Settings::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : values_) {
    // A float goes through double, which holds it exactly, and 1.0 is written with its decimal
    // point, so it loads as a float again and not as an integer.
    if (auto* i = std::get_if<int>(&v)) doc[k] = *i;
    else if (auto* f = std::get_if<float>(&v)) doc[k] = static_cast<double>(*f);
    else doc[k] = std::get<std::string>(v);
  }
  std::string text = doc.dump(1);
  std::error_code ec;
  // Keys are kept sorted, so equal values give equal text. The file must also still exist; one
  // deleted meanwhile is written again.
  if (text == written_ && std::filesystem::exists(file_, ec)) return true;
  std::string why;
  if (!files::write_atomic(file_, text, &why)) {
    log::error("Settings: cannot save: {0}", why);
    return false;
  }
  // Updated only after a successful write, so a failed save is tried again in full next time.
  written_ = std::move(text);
  return true;
}

}  // namespace lantern
