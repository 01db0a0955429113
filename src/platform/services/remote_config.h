#pragma once
// Remote configuration sources: where the game's remotely tuned values come
// from. A fetch completes on the main thread with an outcome, a status, the
// fetch time and the values of a document {"values": {"Key": value, ...}}
// (docs/remote-config.md). Which source a world uses: the file named by
// RemoteConfigSettings (the host's --remote-config, else the setting
// "RemoteConfig.File"), else the back-end's GET /v1/config when an address
// is set, else a stand-in whose every fetch fails.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace lantern {

class World;

struct RemoteFetch {
  enum class Outcome { Completed, Failed, Cancelled };
  enum class Status { Success, Throttled, Failure, Pending };
  Outcome outcome = Outcome::Failed;
  Status status = Status::Failure;
  std::string fetch_time;       // UTC, ISO 8601; empty before any answer
  std::string throttled_until;  // UTC, ISO 8601; set with Throttled
  std::string error;            // why a failed fetch failed
  nlohmann::json values = nlohmann::json::object();
};
// The status as the game's log names it: "Success", "Failure", "Pending";
// a throttled fetch is a "Failure".
const char* status_name(RemoteFetch::Status s);

// Reads a configuration document into `fetch`: a completed success with its
// values, or a failed fetch saying why (not JSON, no "values" object).
void read_config_document(const std::string& text, RemoteFetch& fetch);

class RemoteConfigSource {
 public:
  virtual ~RemoteConfigSource() = default;
  using Done = std::function<void(const RemoteFetch&)>;
  // Starts a fetch; `done` runs once on the main thread, now or in a later
  // frame. With an owner, `done` is skipped when the owner has gone by then.
  virtual void fetch(Done done, std::weak_ptr<const void> owner) = 0;
  // "file", "backend" or "none", for the log.
  virtual const char* kind() const = 0;
};

struct RemoteConfigSettings {
  std::filesystem::path file;  // empty: the setting "RemoteConfig.File", then the back-end
};
RemoteConfigSettings& remote_config_settings(World& w);

// The source the world's settings name, made anew (a source keeps nothing
// between fetches).
std::unique_ptr<RemoteConfigSource> make_remote_config_source(World& w);

// Every fetch fails: nothing is configured.
class NoRemoteConfig : public RemoteConfigSource {
 public:
  void fetch(Done done, std::weak_ptr<const void> owner) override;
  const char* kind() const override { return "none"; }
};

// A configuration document on disk, read at each fetch.
class FileRemoteConfig : public RemoteConfigSource {
 public:
  explicit FileRemoteConfig(std::filesystem::path file) : file_(std::move(file)) {}
  void fetch(Done done, std::weak_ptr<const void> owner) override;
  const char* kind() const override { return "file"; }

 private:
  std::filesystem::path file_;
};

// The back-end's document, GET {base}/v1/config. A 429 is a throttled fetch
// until now + Retry-After; any other failure is a failed fetch.
class HttpRemoteConfig : public RemoteConfigSource {
 public:
  HttpRemoteConfig(World& w, std::string base_url) : world_(w), base_(std::move(base_url)) {}
  void fetch(Done done, std::weak_ptr<const void> owner) override;
  const char* kind() const override { return "backend"; }

 private:
  World& world_;
  std::string base_;
};

}  // namespace lantern
