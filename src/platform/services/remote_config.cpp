/*
 * Fetches a configuration document from a file or the back-end and turns it, or the reason it
 * failed, into a RemoteFetch. make_remote_config_source picks the source for a world, and its
 * fetch passes the result to the given callback. File and HTTP sources share read_config_document,
 * so both accept the same form: an object with a "values" object. Without a source or a network,
 * and with a file, the callback runs before fetch returns, so callers must be ready for that.
 */
#include "platform/services/remote_config.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "platform/engine/world.h"
#include "platform/services/http.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"

namespace lantern {

namespace {

// Formats in UTC, to which the closing Z refers: the epoch gives "1970-01-01T00:00:00Z", 20
// characters in a buffer of 32.
std::string utc_text(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

RemoteFetch failed(std::string why) {
  RemoteFetch f;
  f.error = std::move(why);
  return f;
}

// Whole seconds, as the back-end sends them; anything else is no number.
std::optional<long long> retry_after_seconds(const std::string& header) {
  // Nine digits give at most 999999999, so the sum cannot overflow. A sign, a space or the
  // header's date form is refused by the digit check.
  if (header.empty() || header.size() > 9) return std::nullopt;
  long long v = 0;
  for (char c : header) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// Throttled shares the name "Failure", so the two can be told apart only by the status itself.
const char* status_name(RemoteFetch::Status s) {
  switch (s) {
    case RemoteFetch::Status::Success: return "Success";
    case RemoteFetch::Status::Pending: return "Pending";
    case RemoteFetch::Status::Throttled:
    case RemoteFetch::Status::Failure: break;
  }
  return "Failure";
}

void read_config_document(const std::string& text, RemoteFetch& fetch) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  // Failure is set first so that each early return leaves a consistent result; only the end of the
  // function turns it into success. The fetch time is left to the caller.
  fetch.outcome = RemoteFetch::Outcome::Failed;
  fetch.status = RemoteFetch::Status::Failure;
  if (doc.is_discarded()) {
    fetch.error = "the configuration is not JSON";
    return;
  }
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    fetch.error = "the configuration has no \"values\" object";
    return;
  }
  fetch.values = std::move(doc["values"]);
  fetch.outcome = RemoteFetch::Outcome::Completed;
  fetch.status = RemoteFetch::Status::Success;
  fetch.error.clear();
}

RemoteConfigSettings& remote_config_settings(World& w) { return w.attachment<RemoteConfigSettings>(); }

std::unique_ptr<RemoteConfigSource> make_remote_config_source(World& w) {
  // The first that is set wins: the world's own file, the RemoteConfig.File setting, the back-end
  // URL, and last a source that only reports failure.
  std::filesystem::path file = remote_config_settings(w).file;
  if (file.empty()) file = w.settings().get_string("RemoteConfig.File");
  if (!file.empty()) return std::make_unique<FileRemoteConfig>(file);
  const NetworkSettings& network = network_settings(w);
  if (!network.backend_url.empty()) return std::make_unique<HttpRemoteConfig>(w, network.backend_url);
  return std::make_unique<NoRemoteConfig>();
}

void NoRemoteConfig::fetch(Done done, std::weak_ptr<const void> owner) {
  done(failed("no remote configuration is set up"));
}

void FileRemoteConfig::fetch(Done done, std::weak_ptr<const void> owner) {
  std::string why;
  const std::optional<std::string> text = files::read_all(file_, &why);
  if (!text) {
    done(failed("cannot read " + file_.string() + ": " + why));
    return;
  }
  RemoteFetch f;
  f.fetch_time = utc_text(std::chrono::system_clock::now());
  read_config_document(*text, f);
  // read_config_document clears the error on success, so a text here means failure and gets the
  // file's name in front.
  if (!f.error.empty()) f.error = file_.string() + ": " + f.error;
  done(f);
}

void HttpRemoteConfig::fetch(Done done, std::weak_ptr<const void> owner) {
  const NetworkSettings& network = network_settings(world_);
  if (!network.reachable()) {
    done(failed("the device has no network"));
    return;
  }
  // Trailing slashes are dropped, since the path added below begins with its own.
  std::string url = base_;
  while (!url.empty() && url.back() == '/') url.pop_back();
  HttpClient::of(world_).send(
      HttpRequest::get(url + "/v1/config"),
      [done = std::move(done)](const HttpResponse& r) {
        // Taken once, so that fetch_time and throttled_until count from the same moment: a
        // Retry-After of 120 puts them 120 seconds apart. The callback holds only done, not this
        // source.
        const auto now = std::chrono::system_clock::now();
        if (!r.transferred()) {
          done(failed("the configuration could not be fetched: " + r.error));
          return;
        }
        RemoteFetch f;
        f.fetch_time = utc_text(now);
        // Tested before the general check, which would report 429 as a plain failure with no time
        // to wait for.
        if (r.status == 429) {
          f.status = RemoteFetch::Status::Throttled;
          f.error = "the back-end throttles configuration reads";
          // Without a usable Retry-After the refusal still stands for a while.
          const long long wait = retry_after_seconds(r.header("retry-after")).value_or(60);
          f.throttled_until = utc_text(now + std::chrono::seconds(wait));
          done(f);
          return;
        }
        if (!r.ok()) {
          f.error = "the back-end answered " + std::to_string(r.status);
          done(f);
          return;
        }
        read_config_document(r.body, f);
        done(f);
      },
      std::move(owner));
}

}  // namespace lantern
