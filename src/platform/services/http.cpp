/*
 * Runs HTTP transfers on a curl library opened at run time, and checks the settings they use. send
 * builds a Transfer and hands its handle to the shared multi handle; no data moves until pump
 * drives it. pump is called from frame_begin or wait_all, collects what has finished and then runs
 * the completions. A transfer that could not start takes the same route, so callers hear of it
 * through their completion as well. The transfer list and the multi handle are unlocked, so all of
 * this belongs on one thread.
 */
#include "platform/services/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <type_traits>

#include "platform/store/settings.h"

#ifndef LANTERN_BACKEND_URL
#define LANTERN_BACKEND_URL ""
#endif

namespace lantern {

namespace {

// libcurl is opened on the first transfer, not linked: its library and the
// thirty it pulls in would otherwise be loaded and bound at every start,
// also by runs that never go online.
struct CurlLibrary {
  CURLcode (*global_init)(long);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  curl_mime* (*mime_init)(CURL*);
  void (*mime_free)(curl_mime*);
  curl_mimepart* (*mime_addpart)(curl_mime*);
  CURLcode (*mime_name)(curl_mimepart*, const char*);
  CURLcode (*mime_data)(curl_mimepart*, const char*, size_t);
  CURLcode (*mime_filename)(curl_mimepart*, const char*);
  CURLcode (*mime_type)(curl_mimepart*, const char*);
};

struct LoadedCurl {
  CurlLibrary api{};
  std::string error;  // why it could not be opened; empty once it is
};

// The static initialiser runs once per process. A failure is remembered too: later transfers
// report the same error without another attempt to open the library.
const LoadedCurl& load_curl() {
  static const LoadedCurl loaded = [] {
    LoadedCurl l;
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      l.error = std::string("the HTTP library cannot be opened: ") + (why ? why : "libcurl.so.4");
      return l;
    }
    bool complete = true;
    // The slot's own type gives the cast, so the declarations in CurlLibrary must match curl's
    // real signatures. A missing symbol just clears the flag, and the check after the last bind
    // reports it.
    auto bind = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
      if (!slot) complete = false;
    };
    CurlLibrary& a = l.api;
    bind(a.global_init, "curl_global_init");
    bind(a.multi_init, "curl_multi_init");
    bind(a.multi_cleanup, "curl_multi_cleanup");
    bind(a.multi_add_handle, "curl_multi_add_handle");
    bind(a.multi_remove_handle, "curl_multi_remove_handle");
    bind(a.multi_perform, "curl_multi_perform");
    bind(a.multi_poll, "curl_multi_poll");
    bind(a.multi_info_read, "curl_multi_info_read");
    bind(a.easy_init, "curl_easy_init");
    bind(a.easy_cleanup, "curl_easy_cleanup");
    bind(a.easy_setopt, "curl_easy_setopt");
    bind(a.easy_getinfo, "curl_easy_getinfo");
    bind(a.easy_strerror, "curl_easy_strerror");
    bind(a.slist_append, "curl_slist_append");
    bind(a.slist_free_all, "curl_slist_free_all");
    bind(a.mime_init, "curl_mime_init");
    bind(a.mime_free, "curl_mime_free");
    bind(a.mime_addpart, "curl_mime_addpart");
    bind(a.mime_name, "curl_mime_name");
    bind(a.mime_data, "curl_mime_data");
    bind(a.mime_filename, "curl_mime_filename");
    bind(a.mime_type, "curl_mime_type");
    if (!complete) {
      l.error = "the HTTP library lacks functions this game uses (libcurl 7.66 or later is needed)";
      return l;
    }
    // curl wants its global set-up done once and before other calls; inside the static initialiser
    // it comes ahead of any handle.
    a.global_init(CURL_GLOBAL_DEFAULT);
    return l;
  }();
  return loaded;
}

// Only reached once a transfer exists, that is once the library is open.
const CurlLibrary& curl() { return load_curl().api; }

}  // namespace

NetworkSettings& network_settings(World& w) { return w.attachment<NetworkSettings>(); }

// Splits the address step by step: after the scheme is cut, "host:8080/api" gives the host_port
// "host:8080", then the host "host" and the port "8080". The path is checked just for forbidden
// characters.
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
    // The length and digit tests come first, so stoi sees one to five digits, 99999 at most, and
    // can neither throw nor overflow.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit) || std::stoi(port) == 0 ||
        std::stoi(port) > 65535)
      return fail("the port is not a number from 1 to 65535");
  }
  // The cast keeps bytes above 127 from turning negative where char is signed, which would make
  // them count as control characters.
  for (char c : rest)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '?' || c == '#')
      return fail("the address holds a blank, a control character, a query or a fragment");
  return true;
}

// An address already set in the world wins over the settings key, and that wins over the build's.
// The offline key can switch offline on but not back off.
bool load_network_settings(World& w, std::string* why) {
  NetworkSettings& s = network_settings(w);
  Settings& keys = w.settings();
  if (s.backend_url.empty() && keys.has_key("network.backend")) s.backend_url = keys.get_string("network.backend");
  if (s.backend_url.empty()) s.backend_url = LANTERN_BACKEND_URL;
  if (keys.get_int("network.offline", 0) != 0) s.offline = true;
  if (keys.has_key("network.connect_timeout"))
    s.connect_timeout = std::max(0.1f, keys.get_float("network.connect_timeout", 5));
  // curl reads a total timeout of 0 as no limit, so 0 or a negative setting becomes 0.1 seconds,
  // which send passes on as 100 ms.
  if (keys.has_key("network.timeout")) s.total_timeout = std::max(0.1f, keys.get_float("network.timeout", 15));
  while (!s.backend_url.empty() && s.backend_url.back() == '/') s.backend_url.pop_back();
  // A refused address is already stored at this point, so the caller has to act on the result.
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

// The match is exact and the stored names are lower-cased, so "Content-Type" finds nothing where
// "content-type" does. An absent header and an empty one both give an empty string.
std::string HttpResponse::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

// One request with all that curl needs while it runs. curl keeps raw pointers to this object, its
// error buffer and the request's body, so it must stay at one address; the list holds it by
// unique_ptr, and growing the list does not move it.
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

  // The easy handle still refers to the header list and the form, so it goes first. It must have
  // left the multi handle by then.
  ~Transfer() {
    if (easy) curl().easy_cleanup(easy);
    if (headers) curl().slist_free_all(headers);
    if (mime) curl().mime_free(mime);
  }

  // The size is checked before appending. With a limit of 10 and 8 bytes held, a chunk of 2 fits
  // exactly, while a chunk of 4 would make 12 and stops the transfer.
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
  // curl passes one header line per call, so "Content-Type: text/html" is stored as "content-type"
  // with the value "text/html". A repeated name keeps its last value, and lines without a colon,
  // such as the closing blank one, are skipped.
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
    // Any other count would make curl abort the transfer.
    return size * n;
  }
};

HttpClient::HttpClient(World& w) : world_(w) {}

// Handles leave the multi handle first, then the transfers free them, and the multi handle goes
// last. Completions still waiting are not called.
HttpClient::~HttpClient() {
  if (multi_)
    for (auto& t : transfers_)
      if (t->easy) curl().multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  if (multi_) curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::of(World& w) { return w.ensure_system<HttpClient>(); }

std::size_t HttpClient::in_flight() const { return transfers_.size(); }

void HttpClient::send(HttpRequest request, Done done, std::weak_ptr<const void> owner) {
  const NetworkSettings& net = network_settings(world_);
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  const std::weak_ptr<const void> none;
  // expired() is true both for an owner that has gone and for no owner at all. Comparing with an
  // empty weak_ptr in both directions tells them apart, so that a request sent without an owner
  // still gets its completion.
  t->has_owner = owner.owner_before(none) || none.owner_before(owner);
  t->owner = std::move(owner);
  const HttpRequest& r = t->request;
  t->limit = r.max_answer ? r.max_answer : net.max_answer;
  const double connect = r.connect_timeout > 0 ? r.connect_timeout : net.connect_timeout;
  const double total = r.total_timeout > 0 ? r.total_timeout : net.total_timeout;

  const LoadedCurl& lib = load_curl();
  if (lib.error.empty() && !multi_) multi_ = lib.api.multi_init();
  CURL* e = lib.error.empty() && multi_ ? lib.api.easy_init() : nullptr;
  if (!e) {
    // Reported like any failed transfer: at the start of the next frame.
    t->response.error = !lib.error.empty() ? lib.error : "the HTTP library cannot start a transfer";
    // With no easy handle, the next pump recognises it as never started. The completion thus does
    // not run inside send, before the caller has finished its own set-up.
    transfers_.push_back(std::move(t));
    return;
  }
  t->easy = e;
  curl().easy_setopt(e, CURLOPT_URL, r.url.c_str());
  // Only web addresses: a redirect or a setting must not reach files or other protocols.
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its timeouts, which would be a hazard in a process with
  // several threads.
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // curl takes whole milliseconds as a long: 2.5 seconds become 2500.
  curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000));
  curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(total * 1000));
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  // Lets pump find the Transfer again from the bare handle in curl's completion message.
  curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
  for (const auto& h : r.headers) t->headers = curl().slist_append(t->headers, h.c_str());
  // No "Expect: 100-continue" pause before larger bodies.
  t->headers = curl().slist_append(t->headers, "Expect:");
  curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  // Any method other than POST goes out as curl's default, a GET. For a POST, parts win and the
  // body is then ignored.
  if (r.method == "POST") {
    if (!r.parts.empty()) {
      t->mime = curl().mime_init(e);
      for (const auto& p : r.parts) {
        curl_mimepart* part = curl().mime_addpart(t->mime);
        curl().mime_name(part, p.name.c_str());
        // The explicit size lets the data hold zero bytes.
        curl().mime_data(part, p.data.data(), p.data.size());
        if (!p.filename.empty()) curl().mime_filename(part, p.filename.c_str());
        if (!p.content_type.empty()) curl().mime_type(part, p.content_type.c_str());
      }
      curl().easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    } else {
      curl().easy_setopt(e, CURLOPT_POST, 1L);
      // curl does not copy these bytes; they live in t->request until the transfer is destroyed.
      curl().easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
  }
  curl().multi_add_handle(static_cast<CURLM*>(multi_), e);
  transfers_.push_back(std::move(t));
}

Async<HttpResponse> HttpClient::fetch(HttpRequest request) {
  Async<HttpResponse> result;
  // No owner is passed, so the result is also completed when nobody else holds on to it.
  send(std::move(request), [result](const HttpResponse& r) mutable { result.complete(r); });
  return result;
}

// Works in three stages: takes out transfers that never started, drives curl and collects those
// that ended, then runs the completions. With block set, the middle stage lasts until curl reports
// none running.
void HttpClient::pump(bool block) {
  std::vector<std::unique_ptr<Transfer>> finished;
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if ((*it)->easy) {
      ++it;
      continue;
    }
    finished.push_back(std::move(*it));  // never started
    it = transfers_.erase(it);
  }
  // Null when the library could not be opened; the calls below are then skipped, and just the
  // never-started transfers are reported.
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  if (multi) curl().multi_perform(multi, &running);
  while (block && running > 0) {
    // Sleeps until there is network activity or 50 ms have passed, so the loop does not spin.
    curl().multi_poll(multi, nullptr, 0, 50, nullptr);
    curl().multi_perform(multi, &running);
  }
  int left = 0;
  while (CURLMsg* m = multi ? curl().multi_info_read(multi, &left) : nullptr) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    curl().easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &raw);
    // Copied now because removing the handle from the multi handle invalidates the message.
    const CURLcode code = m->data.result;
    curl().multi_remove_handle(multi, m->easy_handle);
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t.get() == raw; });
    if (it == transfers_.end()) continue;
    Transfer& t = **it;
    // curl writes a long through this pointer, so an int would not do. It stays 0 when no answer
    // came.
    long status = 0;
    curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    // Tested first, because curl itself would report the refused chunk as a mere write error.
    if (t.too_large) t.response.error = "the answer is larger than " + std::to_string(t.limit) + " bytes";
    else if (code != CURLE_OK) t.response.error = t.error[0] ? t.error : curl().easy_strerror(code);
    // A partial body is dropped so it cannot pass for a whole one; status and headers stay.
    if (!t.response.error.empty()) t.response.body.clear();
    finished.push_back(std::move(*it));
    transfers_.erase(it);
  }
  // Completions may start new transfers: they run after the list is settled.
  for (auto& t : finished) {
    // Checked right before each call, since an earlier completion in this loop may have released
    // the owner.
    if (t->has_owner && t->owner.expired()) continue;
    if (t->done) t->done(t->response);
  }
}

// With nothing in flight, curl is not touched, so an idle world does not cause the library to be
// opened.
void HttpClient::frame_begin(World&) {
  if (transfers_.empty()) return;
  pump(wait_in_frame_);
}

// Requests started by completions are waited for too. The deadline is tested between rounds, so a
// poll of up to 20 ms or a slow completion can overrun it; what is left then stays in flight.
void HttpClient::wait_all(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto* multi = static_cast<CURLM*>(multi_);
  while (!transfers_.empty() && std::chrono::steady_clock::now() < until) {
    if (multi) curl().multi_poll(multi, nullptr, 0, 20, nullptr);
    pump(false);
  }
}

}  // namespace lantern
