#pragma once
// HTTP for the online services: GET, JSON POST and multipart POST over
// libcurl's multi interface. Transfers never block the frame: the world's
// HttpClient system drives them at the start of each frame and calls their
// completions there, on the main thread. In a simulated-clock run (minutes in
// milliseconds) a frame instead waits for the transfers in flight, each up to
// its own timeouts, so a server's answer arrives in the game time it would
// have taken at most; a real clock never waits.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/world.h"

namespace lantern {

// Where the online services are and whether the network may be used. Each
// world has one; the host fills it from the command line, the settings and
// the build.
struct NetworkSettings {
  std::string backend_url;       // empty: no back-end (no request, no error line)
  std::string upload_url;        // error reports' upload server; empty: the settings' or the build's
  bool offline = false;          // the device reports no network reachability
  double connect_timeout = 5;    // seconds
  double total_timeout = 15;     // seconds, the whole transfer
  std::size_t max_answer = 4u << 20;  // bytes; a longer answer fails
  bool reachable() const { return !offline; }
};
NetworkSettings& network_settings(World& w);
// Fills `s` from the settings keys "network.backend", "network.offline",
// "network.connect_timeout", "network.timeout" (those present), then from the
// build's address where none is set yet. False with `why` when the address is
// malformed.
bool load_network_settings(World& w, std::string* why);
// "http://host[:port][/path]" or https: true, or false with the reason.
bool valid_base_url(const std::string& url, std::string* why);

struct HttpPart {
  std::string name;
  std::string filename;      // empty: a plain field
  std::string content_type;  // empty: curl's default
  std::string data;
};

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // POST: sent as is
  std::vector<HttpPart> parts;       // POST: multipart/form-data when not empty
  // Zero: the world's NetworkSettings.
  double connect_timeout = 0;
  double total_timeout = 0;
  std::size_t max_answer = 0;

  static HttpRequest get(std::string url);
  static HttpRequest post_json(std::string url, const std::string& json);
  static HttpRequest post_multipart(std::string url, std::vector<HttpPart> parts);
};

struct HttpResponse {
  // Empty when an answer arrived (whatever its status); otherwise why none
  // did: no connection, a timeout, an answer over the size limit, a cut body.
  std::string error;
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names lower-cased
  bool transferred() const { return error.empty(); }
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  std::string header(const std::string& lower_name) const;
};

class HttpClient : public WorldSystem {
 public:
  explicit HttpClient(World& w);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The world's client, made on first use.
  static HttpClient& of(World& w);

  using Done = std::function<void(const HttpResponse&)>;
  // Starts the transfer; `done` runs once on the main thread in a later frame.
  // With an owner, `done` is skipped when the owner has gone by then.
  void send(HttpRequest request, Done done, std::weak_ptr<const void> owner = {});
  // The same as an awaitable result; it never fails (see HttpResponse::error).
  Async<HttpResponse> fetch(HttpRequest request);

  std::size_t in_flight() const;
  // Whether a frame waits for the transfers in flight (simulated clocks).
  void set_wait_in_frame(bool on) { wait_in_frame_ = on; }
  bool wait_in_frame() const { return wait_in_frame_; }
  // Drives the transfers until none is left or `seconds` of real time passed
  // (tests and tools without a frame loop).
  void wait_all(double seconds);

  void frame_begin(World&) override;

 private:
  struct Transfer;
  void pump(bool block);
  World& world_;
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  bool wait_in_frame_ = false;
};

}  // namespace lantern
