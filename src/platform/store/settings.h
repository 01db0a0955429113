#pragma once
// The persistent key-value settings store: integers, floats and texts by key,
// kept in "settings.json" in the data folder. A key holds one kind at a time;
// reading it as another kind gives the default.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace lantern {

class Settings {
 public:
  explicit Settings(std::filesystem::path file);

  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;
  void set_int(std::string_view key, int v);
  void set_float(std::string_view key, float v);
  void set_string(std::string_view key, std::string_view v);
  bool has_key(std::string_view key) const;
  // Whether the key holds an integer (not a float or a text).
  bool has_int(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();
  // Writes the store atomically. False (logged) when it cannot.
  bool save();
  const std::filesystem::path& file() const { return file_; }
  std::size_t size() const { return values_.size(); }

 private:
  void load();
  using Value = std::variant<int, float, std::string>;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  // What the file holds as far as this store knows: a save that would write
  // the same text again is skipped (each write is a flush to disk).
  std::string written_;
};

}  // namespace lantern
