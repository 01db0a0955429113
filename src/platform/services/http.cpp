#include "platform/services/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "platform/store/settings.h"

#ifndef LANTERN_BACKEND_URL
#define LANTERN_BACKEND_URL ""
#endif

namespace lantern {

NetworkSettings& network_settings(World& w) { return w.attachment<NetworkSettings>(); }

bool valid_base_url(const std::string& url, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::string rest;
  if (url.rfind("http://", 0) == 0) rest = url.substr(7);
  else if (url.rfind("https://", 0) == 0) rest = url.substr(8);
  else return fail("the address must start with http:// or https://");
  const std::string host_port = rest.substr(0, rest.find('/'));
  if (host_port.empty()) return fail("the address names no host");
  const auto colon = host_port.rfind(':');
  const std::string host = colon == std::string::npos ? host_port : host_port.substr(0, colon);
  if (host.empty()) return fail("the address names no host");
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':'))
      return fail("the host name holds a character no host name has");
  if (colon != std::string::npos) {
    const std::string port = host_port.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit) || std::stoi(port) == 0 ||
        std::stoi(port) > 65535)
      return fail("the port is not a number from 1 to 65535");
  }
  for (char c : rest)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '?' || c == '#')
      return fail("the address holds a blank, a control character, a query or a fragment");
  return true;
}

bool load_network_settings(World& w, std::string* why) {
  NetworkSettings& s = network_settings(w);
  Settings& keys = w.settings();
  if (s.backend_url.empty() && keys.has_key("network.backend")) s.backend_url = keys.get_string("network.backend");
  if (s.backend_url.empty()) s.backend_url = LANTERN_BACKEND_URL;
  if (keys.get_int("network.offline", 0) != 0) s.offline = true;
  if (keys.has_key("network.connect_timeout"))
    s.connect_timeout = std::max(0.1f, keys.get_float("network.connect_timeout", 5));
  if (keys.has_key("network.timeout")) s.total_timeout = std::max(0.1f, keys.get_float("network.timeout", 15));
  while (!s.backend_url.empty() && s.backend_url.back() == '/') s.backend_url.pop_back();
  if (!s.backend_url.empty() && !valid_base_url(s.backend_url, why)) return false;
  return true;
}

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::post_json(std::string url, const std::string& json) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = json;
  r.headers.push_back("Content-Type: application/json");
  return r;
}

HttpRequest HttpRequest::post_multipart(std::string url, std::vector<HttpPart> parts) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.parts = std::move(parts);
  return r;
}

std::string HttpResponse::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  HttpRequest request;
  HttpResponse response;
  Done done;
  std::weak_ptr<const void> owner;
  bool has_owner = false;
  std::size_t limit = 0;
  bool too_large = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
    if (mime) curl_mime_free(mime);
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t bytes = size * n;
    if (t->response.body.size() + bytes > t->limit) {
      t->too_large = true;
      return 0;  // curl ends the transfer with a write error
    }
    t->response.body.append(data, bytes);
    return bytes;
  }
  static std::size_t on_header(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string line(data, size * n);
    if (line.rfind("HTTP/", 0) == 0) t->response.headers.clear();  // a new answer after a 100 or a redirect
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      std::string value = line.substr(colon + 1);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.erase(0, 1);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
      t->response.headers[name] = value;
    }
    return size * n;
  }
};

HttpClient::HttpClient(World& w) : world_(w) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::of(World& w) { return w.ensure_system<HttpClient>(); }

std::size_t HttpClient::in_flight() const { return transfers_.size(); }

void HttpClient::send(HttpRequest request, Done done, std::weak_ptr<const void> owner) {
  const NetworkSettings& net = network_settings(world_);
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  const std::weak_ptr<const void> none;
  t->has_owner = owner.owner_before(none) || none.owner_before(owner);
  t->owner = std::move(owner);
  const HttpRequest& r = t->request;
  t->limit = r.max_answer ? r.max_answer : net.max_answer;
  const double connect = r.connect_timeout > 0 ? r.connect_timeout : net.connect_timeout;
  const double total = r.total_timeout > 0 ? r.total_timeout : net.total_timeout;

  CURL* e = curl_easy_init();
  t->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  // Only web addresses: a redirect or a setting must not reach files or other protocols.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(total * 1000));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  for (const auto& h : r.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  // No "Expect: 100-continue" pause before larger bodies.
  t->headers = curl_slist_append(t->headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (r.method == "POST") {
    if (!r.parts.empty()) {
      t->mime = curl_mime_init(e);
      for (const auto& p : r.parts) {
        curl_mimepart* part = curl_mime_addpart(t->mime);
        curl_mime_name(part, p.name.c_str());
        curl_mime_data(part, p.data.data(), p.data.size());
        if (!p.filename.empty()) curl_mime_filename(part, p.filename.c_str());
        if (!p.content_type.empty()) curl_mime_type(part, p.content_type.c_str());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    } else {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
  }
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  transfers_.push_back(std::move(t));
}

Async<HttpResponse> HttpClient::fetch(HttpRequest request) {
  Async<HttpResponse> result;
  send(std::move(request), [result](const HttpResponse& r) mutable { result.complete(r); });
  return result;
}

void HttpClient::pump(bool block) {
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  while (block && running > 0) {
    curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    curl_multi_perform(multi, &running);
  }
  std::vector<std::unique_ptr<Transfer>> finished;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &raw);
    const CURLcode code = m->data.result;
    curl_multi_remove_handle(multi, m->easy_handle);
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t.get() == raw; });
    if (it == transfers_.end()) continue;
    Transfer& t = **it;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    if (t.too_large) t.response.error = "the answer is larger than " + std::to_string(t.limit) + " bytes";
    else if (code != CURLE_OK) t.response.error = t.error[0] ? t.error : curl_easy_strerror(code);
    if (!t.response.error.empty()) t.response.body.clear();
    finished.push_back(std::move(*it));
    transfers_.erase(it);
  }
  // Completions may start new transfers: they run after the list is settled.
  for (auto& t : finished) {
    if (t->has_owner && t->owner.expired()) continue;
    if (t->done) t->done(t->response);
  }
}

void HttpClient::frame_begin(World&) {
  if (transfers_.empty()) return;
  pump(wait_in_frame_);
}

void HttpClient::wait_all(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto* multi = static_cast<CURLM*>(multi_);
  while (!transfers_.empty() && std::chrono::steady_clock::now() < until) {
    curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    pump(false);
  }
}

}  // namespace lantern
