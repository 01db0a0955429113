/*
 * Stores record trees as files named after a slot and loads them again. Both ways of saving check
 * the name and turn the record into bytes, then either write at once or hand the bytes to
 * save_writer; Load() lets a queued write for its path finish before it looks at the file. The
 * byte form itself comes from save_stream.
 */
#include "saves/save_manager.h"

#include "platform/store/files.h"
#include "platform/store/log.h"
#include "saves/save_writer.h"

#ifndef LANTERN_SAVE_LIBRARY
// Ends up in each file as the library of the record classes; a build may define its own.
#define LANTERN_SAVE_LIBRARY "Lantern, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
#endif

namespace lantern {

const char* SaveManager::library_name() { return LANTERN_SAVE_LIBRARY; }

// Does not check the name: callers that take one from outside run the file name check first.
std::filesystem::path SaveManager::path_for(const std::filesystem::path& folder, std::string_view name) {
  return folder / (std::string(name) + ".save");
}

std::string SaveManager::to_bytes(const lantern::Save& save) { return save_stream::write(save, library_name()); }

save_stream::ReadResult SaveManager::from_bytes(std::string_view bytes) { return save_stream::read(bytes); }

namespace {
// Names come from slots and the menu: never let one reach outside the folder.
bool plain_name(std::string_view fileName, std::string* error) {
  if (files::is_safe_file_name(std::string(fileName) + ".save")) return true;
  if (error) *error = "'" + std::string(fileName) + "' is not a plain save name";
  return false;
}
}  // namespace

bool SaveManager::Save(const std::filesystem::path& folder, const lantern::Save& newSave, std::string_view fileName,
                       std::string* error) {
  if (!plain_name(fileName, error)) return false;
  const auto path = path_for(folder, fileName);
  // A queued older write must not land over this one.
  save_writer::wait(path);
  return files::write_atomic(path, to_bytes(newSave), error);
}

bool SaveManager::SaveLater(const std::filesystem::path& folder, const lantern::Save& newSave,
                            std::string_view fileName, std::string* error) {
  if (!plain_name(fileName, error)) return false;
  // to_bytes() runs here on the calling thread, so the caller may change the record as soon as
  // this returns.
  save_writer::write_later(path_for(folder, fileName), to_bytes(newSave));
  return true;
}

std::shared_ptr<lantern::Save> SaveManager::Load(const std::filesystem::path& folder,
                                                const std::optional<std::string>& saveName, std::string* error) {
  if (!saveName) return nullptr;
  // Moves the reason out to the caller or logs it, and answers null, so that a refusal can be one
  // return statement.
  auto refuse = [&](std::string why) -> std::shared_ptr<lantern::Save> {
    if (error) *error = std::move(why);
    else log::error("Save: {0}", why);
    return nullptr;
  };
  log::info("LOAD FILE: {0}", folder.string() + "/" + *saveName + ".save");
  if (!files::is_safe_file_name(*saveName + ".save")) return refuse("'" + *saveName + "' is not a plain save name");
  const auto path = path_for(folder, *saveName);
  save_writer::wait(path);  // the newest record asked for, not the one before it
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    log::info("Save: {0} not Found", path.string());
    return nullptr;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return refuse("cannot read " + path.string() + ": " + ec.message());
  // Compared before read_all(), so an oversized file is turned down without being loaded into
  // memory.
  if (size > save_stream::kMaxStreamBytes) return refuse(path.string() + " is larger than any save file");
  std::string read_error;
  auto bytes = files::read_all(path, &read_error);  // opens, reads and closes on every path
  if (!bytes) return refuse(read_error);
  auto result = save_stream::read(*bytes);
  if (!result) return refuse(path.string() + ": " + result.error);
  log::info("Save: {0} loaded!", *saveName);
  return result.root;
}

}  // namespace lantern
