/*
 * Keeps the player's key-value map in a JSON file and chooses which save service a world uses.
 * Saving and loading both start by reading the whole document from disk, so no copy of the map is
 * held between calls, and both call their callback before they return. A world's slot holds a
 * borrowed installed service, which wins, and an owned local one that is made when needed.
 */
#include "platform/services/cloud_save.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/world.h"
#include "platform/services/json_file.h"
#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern {
namespace {

// Booleans, nulls, arrays and objects give nullopt, and read then leaves them out of its map. 3
// stays an integer, while 3.0 is a double.
std::optional<CloudValue> to_value(const nlohmann::json& v) {
  if (v.is_number_integer()) return CloudValue(v.get<std::int64_t>());
  if (v.is_number_float()) return CloudValue(v.get<double>());
  if (v.is_string()) return CloudValue(v.get<std::string>());
  return std::nullopt;
}

nlohmann::json to_json(const CloudValue& v) {
  return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

}  // namespace

LocalCloudSave::LocalCloudSave(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<CloudMap> LocalCloudSave::read(std::string* error) const {
  auto doc = read_json_object(file_, "cloud save", error);
  if (!doc) return std::nullopt;
  CloudMap out;
  for (auto& [k, v] : doc->items())
    if (auto value = to_value(v)) out.emplace(k, std::move(*value));
  return out;
}

void LocalCloudSave::ForceSave(const CloudMap& data, SaveDone done) {
  std::string error;
  auto doc = read_json_object(file_, "cloud save", &error);
  bool ok = false;
  if (doc) {
    // Entries of other kinds stay as they are.
    for (const auto& [k, v] : data) (*doc)[k] = to_json(v);
    ok = files::write_atomic(file_, doc->dump(2), &error);
  } else {
    // A damaged file is kept for inspection rather than replaced by a map
    // that has lost the player's other entries.
    error = "cloud save not written: " + error;
  }
  if (done) done(ok, ok ? std::string() : error);
}

void LocalCloudSave::Load(const std::set<std::string, std::less<>>& keys, LoadDone done) {
  std::string error;
  auto all = read(&error);
  if (!done) return;
  if (!all) {
    log::warning("Local cloud save: {0}", error);
    done(std::nullopt);
    return;
  }
  // Keys without a usable entry are left out, so an empty map is still an answer, unlike the
  // nullopt above.
  CloudMap found;
  for (const auto& key : keys)
    if (auto it = all->find(key); it != all->end()) found.emplace(it->first, it->second);
  done(std::move(found));
}

namespace {
struct CloudSaveSlot {
  CloudSaveService* installed = nullptr;
  std::unique_ptr<LocalCloudSave> local;
};
}  // namespace

CloudSaveService& cloud_save_service(World& w) {
  auto& slot = w.attachment<CloudSaveSlot>();
  if (slot.installed) return *slot.installed;
  // Made on first use so that it sees the data folder chosen at start-up.
  const auto file = w.data_folder() / "cloud_save.json";
  // A changed data folder replaces the local service, which ends the references returned earlier;
  // fetch the service again rather than keeping it.
  if (!slot.local || slot.local->file() != file) slot.local = std::make_unique<LocalCloudSave>(file);
  return *slot.local;
}

void set_cloud_save_service(World& w, CloudSaveService* service) { w.attachment<CloudSaveSlot>().installed = service; }

}  // namespace lantern
