#pragma once
// Save files: one progress record tree per file, "<data folder>/<name>.save"
// (the game passes its world's data folder).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "saves/save_data.h"
#include "saves/save_stream.h"

namespace lantern {

class SaveManager {
 public:
  // Replaces the file `fileName` by one holding `newSave`. The old file stays
  // whole until the new one is complete on disk. False with `error` set when
  // the file cannot be written or the name is not a plain file name.
  static bool Save(const std::filesystem::path& folder, const lantern::Save& newSave, std::string_view fileName,
                   std::string* error = nullptr);
  // The same, but the record is put in its byte form now and written on the
  // save writer's thread (saves/save_writer.h; its outcome is taken there by
  // the file's path). False, with `error` set, only for a name that is not a
  // plain file name.
  static bool SaveLater(const std::filesystem::path& folder, const lantern::Save& newSave, std::string_view fileName,
                        std::string* error = nullptr);

  // The record tree of the file `saveName`, or null: for no name (silently),
  // for a missing file (logged), or for a file that is refused, whose reason
  // goes to `error` (logged as an error when `error` is null).
  static std::shared_ptr<lantern::Save> Load(const std::filesystem::path& folder, const std::optional<std::string>& saveName,
                                            std::string* error = nullptr);

  static std::filesystem::path path_for(const std::filesystem::path& folder, std::string_view name);

  // The byte form used for uploads and downloads.
  static std::string to_bytes(const lantern::Save& save);
  static save_stream::ReadResult from_bytes(std::string_view bytes);

  // The code library the files name for the record classes (a build setting).
  static const char* library_name();
};

}  // namespace lantern
