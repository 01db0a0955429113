#pragma once
// The cloud back-end's key-value save for the signed-in player. The back-end
// client implements CloudSaveService; until one is installed, a local service
// keeps the map in "cloud_save.json" in the data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace lantern {

class World;

// A stored value: a whole number, a number or a text.
using CloudValue = std::variant<std::int64_t, double, std::string>;
using CloudMap = std::map<std::string, CloudValue, std::less<>>;

class CloudSaveService {
 public:
  virtual ~CloudSaveService() = default;
  // Stores each value under its key, replacing what the player had there,
  // whatever the service holds (a forced save). `done` is called once on the
  // main thread: true, or false with the reason.
  using SaveDone = std::function<void(bool ok, const std::string& error)>;
  virtual void ForceSave(const CloudMap& data, SaveDone done) = 0;
  // The stored values of those of `keys` that the player has; nullopt when the
  // service could not answer. Called once on the main thread.
  using LoadDone = std::function<void(std::optional<CloudMap> found)>;
  virtual void Load(const std::set<std::string, std::less<>>& keys, LoadDone done) = 0;
};

// Keeps the map in a JSON file, written atomically on every save.
class LocalCloudSave : public CloudSaveService {
 public:
  explicit LocalCloudSave(std::filesystem::path file);
  void ForceSave(const CloudMap& data, SaveDone done) override;
  void Load(const std::set<std::string, std::less<>>& keys, LoadDone done) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  // The file's map; nullopt (with the reason) when it exists but cannot be read.
  std::optional<CloudMap> read(std::string* error) const;
  std::filesystem::path file_;
};

// The service installed in `w`; by default a LocalCloudSave on
// "<data folder>/cloud_save.json", made on first use.
CloudSaveService& cloud_save_service(World& w);
// Installs a service (not owned); null goes back to the local one.
void set_cloud_save_service(World& w, CloudSaveService* service);

}  // namespace lantern
