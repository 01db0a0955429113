/*
 * Answers the game's HTTP requests out of the store. install_routes() binds each path to a method
 * of one shared Routes object, wrapped by guarded() so that an exception becomes an error
 * document. A request for a player's data first goes through player(), which hashes the bearer
 * token and asks the store whose it is; sign_in() issues those tokens. The methods check the JSON
 * body before they write anything, then answer through send_json() or send_error(). The read
 * history in Throttle is kept in memory, so its limit counts per process.
 */
#include "server.h"

#include <curl/curl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace lantern::backend {
namespace {

using nlohmann::json;

// Wall-clock time, because token expiry is stored in a database that several back-ends may share;
// a steady clock has no meaning outside its own machine.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The one shape for errors: {"error": {"code": ..., "message": ...}}. It replaces whatever body
// was set before.
void send_error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  res.status = status;
  res.set_content(json{{"error", {{"code", code}, {"message", message}}}}.dump(), "application/json");
}

void send_json(httplib::Response& res, const json& body) { res.set_content(body.dump(), "application/json"); }

// The request body as a JSON object; false (with the answer sent) otherwise.
bool parse_object(const httplib::Request& req, httplib::Response& res, json& out) {
  // With exceptions off, bad JSON arrives as a discarded value. A list or a bare number parses
  // well but is refused too, since the callers look up members by name.
  out = json::parse(req.body, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    send_error(res, 400, "bad_request", "the body is not a JSON object");
    return false;
  }
  return true;
}

// Posts `text` to a chat webhook; true when the chat took it. Mentions are
// disabled so a relayed text cannot ping anyone.
bool relay(const std::string& webhook, const std::string& text, double timeout) {
  CURL* c = curl_easy_init();
  if (!c) return false;
  // curl does not copy CURLOPT_POSTFIELDS, so this text must live until curl_easy_perform() has
  // returned.
  const std::string body = json{{"content", text}, {"allowed_mentions", {{"parse", json::array()}}}}.dump();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_URL, webhook.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its timeouts, which is required when several threads make
  // requests.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
  // Limits the whole exchange, connecting included: 0.5 seconds becomes 500 ms. The request thread
  // that called relay() is held for that long at most.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
  // Drops the answer's body, which curl would otherwise write to standard output. Returning less
  // than size * n would make the transfer fail.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION,
                   +[](char*, std::size_t size, std::size_t n, void*) -> std::size_t { return size * n; });
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  // An HTTP refusal such as 404 is still CURLE_OK, so the status has to be tested as well.
  return rc == CURLE_OK && status >= 200 && status < 300;
}

json record_json(const StoredRecord& r, bool registered_now, bool old_version) {
  return {{"Build", r.build},       {"IsDev", r.is_dev},   {"IsRegistration", registered_now},
          {"IsDiscord", r.is_discord}, {"IsTemp", r.is_temp}, {"IsOldVersion", old_version},
          {"IsMagic", r.is_magic}};
}

// The fallback serves both for a setting that was never made and for one that is not a number or
// does not fit an int.
int setting_int(Store& store, const std::string& name, int fallback) {
  auto v = store.setting(name);
  if (!v) return fallback;
  try {
    return std::stoi(*v);
  } catch (...) {
    return fallback;
  }
}

// Reads per client address in the last minute, for the configuration document.
class Throttle {
 public:
  // Zero when the read may go ahead, else the seconds to wait.
  int admit(const std::string& who, int per_minute) {
    // Held for the whole method, since request threads share the table and cleaning, counting and
    // adding must not mix. per_minute must be at least 1, or times.front() below could be read
    // from an empty queue.
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Addresses quiet for a minute are forgotten, so the table cannot grow without end.
    if (seen_.size() > 4096)
      std::erase_if(seen_, [&](const auto& e) { return e.second.empty() || now - e.second.back() >= std::chrono::minutes(1); });
    auto& times = seen_[who];
    while (!times.empty() && now - times.front() >= std::chrono::minutes(1)) times.pop_front();
    // With a limit of 120, the 121st read inside a minute is refused. Refused reads are not
    // recorded, so a client that keeps trying does not lengthen its own wait.
    if (static_cast<int>(times.size()) >= per_minute) {
      // The wait lasts until the oldest read is a minute old: read at 0 s and asked at 45.5 s,
      // 14.5 is cut to 14. At 59.5 s it would be cut to 0, which means "admitted", hence the
      // minimum of 1.
      auto wait = std::chrono::duration_cast<std::chrono::seconds>(times.front() + std::chrono::minutes(1) - now);
      return std::max<int>(1, static_cast<int>(wait.count()));
    }
    times.push_back(now);
    return 0;
  }

 private:
  std::mutex mutex_;
  // Times of admitted reads by address, oldest first; both the expiry at the front and the quiet
  // test at the back rely on that order.
  std::unordered_map<std::string, std::deque<std::chrono::steady_clock::time_point>> seen_;
};

// One object serves all requests, possibly from several threads at once, so what belongs to a
// single request stays in local variables. The store is only referenced and must outlive it; the
// options are a copy.
struct Routes {
  Routes(Store& s, const ServerOptions& o) : store(s), options(o) {}
  Store& store;
  ServerOptions options;
  Throttle throttle;

  // The player behind the request's access token; else the answer is sent.
  std::optional<std::string> player(const httplib::Request& req, httplib::Response& res) {
    // "Bearer " is 7 characters long, so a header of 7 or fewer holds no token and substr(7) is
    // the token itself. The store is asked by hash, matching what sign_in() saved.
    const std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) != 0 || auth.size() <= 7) {
      send_error(res, 401, "invalid_token", "no access token");
      return std::nullopt;
    }
    bool expired = false;
    auto id = store.player_by_access(sha256_hex(auth.substr(7)), now_seconds(), &expired);
    if (!id) send_error(res, 401, expired ? "expired_token" : "invalid_token",
                        expired ? "the access token has expired" : "the access token is not known");
    return id;
  }

  // Without a session token a new player is made; with one, its player is found again, and an
  // unknown token is refused rather than replaced by a new player. Both ways end with a fresh
  // access token. The store gets only hashes of the two tokens, so this answer is where the client
  // obtains them in plain form.
  void sign_in(const httplib::Request& req, httplib::Response& res) {
    json body = json::object();
    if (!req.body.empty() && !parse_object(req, res, body)) return;
    std::string session;
    std::string id;
    if (body.contains("session_token")) {
      if (!body["session_token"].is_string() || body["session_token"].get<std::string>().empty())
        return send_error(res, 400, "bad_request", "session_token must be a text");
      session = body["session_token"].get<std::string>();
      auto found = store.player_by_session(sha256_hex(session));
      if (!found) return send_error(res, 401, "unknown_session", "the session token is not known");
      id = *found;
    } else {
      session = random_hex(32);
      id = random_hex(12);
      store.create_player(id, sha256_hex(session), now_seconds());
    }
    const std::string access = random_hex(32);
    const std::int64_t now = now_seconds();
    // Signed in at 1000 with a lifetime of 3600, the token expires at 4600. The client is told the
    // lifetime, not the moment, so its own clock need not agree with the server's.
    store.add_access_token(sha256_hex(access), id, now, now + options.token_lifetime);
    send_json(res, {{"player_id", id},
                    {"access_token", access},
                    {"session_token", session},
                    {"expires_in", options.token_lifetime}});
  }

  // Calls one server function by the name in the path. The token is checked first, then the body,
  // then the name, so an unknown function without a valid token answers 401, not 404.
  void function(const httplib::Request& req, httplib::Response& res) {
    auto id = player(req, res);
    if (!id) return;
    json body = json::object();
    if (!req.body.empty() && !parse_object(req, res, body)) return;
    // A missing or null "params" counts as an empty object, so functions without arguments can be
    // called with no body at all.
    json params = body.value("params", json::object());
    if (params.is_null()) params = json::object();
    if (!params.is_object()) return send_error(res, 400, "bad_request", "params must be an object");
    const std::string name = req.matches[1];
    if (name == "FirstRegistration") return first_registration(*id, params, res);
    if (name == "SetDeviceInfo") {
      if (!params.contains("deviceInfo") || !params["deviceInfo"].is_object())
        return send_error(res, 400, "bad_request", "deviceInfo must be an object");
      for (const auto& [k, v] : params["deviceInfo"].items())
        if (!v.is_string()) return send_error(res, 400, "bad_request", "deviceInfo values must be texts");
      store.set_device_info(*id, params["deviceInfo"].dump());
      return send_json(res, {{"output", true}});
    }
    if (name == "SendToDiscord") {
      // A missing Data becomes a null value, which fails the test below and gets the same 400 as a
      // malformed one.
      const json& data = params.contains("Data") ? params["Data"] : json();
      if (!data.is_object() || !data.contains("msg") || !data["msg"].is_string() || !data.contains("type") ||
          !data["type"].is_string())
        return send_error(res, 400, "bad_request", "Data needs the texts msg and type");
      const std::string type = data["type"];
      if (type != "main" && type != "error") return send_error(res, 400, "bad_request", "type is main or error");
      auto hook = store.setting("webhook." + type);
      // False covers an unset or empty webhook as well as a failed or refused post. The request
      // itself still answers 200, so the client reads the outcome from "output".
      const bool taken = hook && !hook->empty() && relay(*hook, data["msg"].get<std::string>(), options.relay_timeout);
      return send_json(res, {{"output", taken}});
    }
    send_error(res, 404, "unknown_function", "no server function is called " + name);
  }

  void first_registration(const std::string& id, const json& params, httplib::Response& res) {
    std::optional<int> build;
    if (params.contains("buildVersion")) {
      if (!params["buildVersion"].is_number_integer())
        return send_error(res, 400, "bad_request", "buildVersion must be a whole number");
      build = params["buildVersion"].get<int>();
    }
    auto record = store.record(id);
    // Whether this is the registration follows from the missing record. Since it is stored below
    // even without a build, a second call reports IsRegistration as false.
    const bool created = !record;
    if (!record) {
      record = StoredRecord{};
      record->is_discord = setting_int(store, "default_discord", 0) != 0;
    }
    if (build) record->build = *build;
    // An existing player who sends no build changes nothing, so nothing is written.
    if (created || build) store.put_record(id, *record);
    // With min_build 42, build 41 is old and 42 is not. Without the setting the limit is 0.
    const bool old = record->build < setting_int(store, "min_build", 0);
    send_json(res, {{"output", record_json(*record, created, old)}});
  }

  void save(const httplib::Request& req, httplib::Response& res) {
    auto id = player(req, res);
    if (!id) return;
    json body;
    if (!parse_object(req, res, body)) return;
    if (!body.contains("data") || !body["data"].is_object())
      return send_error(res, 400, "bad_request", "data must be an object");
    // Gathered in full before the store is called, so one bad value means that none of the request
    // is saved.
    std::map<std::string, std::string> values;
    for (const auto& [k, v] : body["data"].items()) {
      if (!v.is_number() && !v.is_string()) return send_error(res, 400, "bad_request", "values are numbers or texts");
      // Kept as JSON text, so the type survives: the number 5 is stored as 5 and the text "5" with
      // its quotes. load() parses it back.
      values[k] = v.dump();
    }
    store.put_values(*id, values);
    send_json(res, {{"ok", true}});
  }

  void load(const httplib::Request& req, httplib::Response& res) {
    auto id = player(req, res);
    if (!id) return;
    json body;
    if (!parse_object(req, res, body)) return;
    if (!body.contains("keys") || !body["keys"].is_array())
      return send_error(res, 400, "bad_request", "keys must be a list of texts");
    std::vector<std::string> keys;
    for (const auto& k : body["keys"]) {
      if (!k.is_string()) return send_error(res, 400, "bad_request", "keys must be a list of texts");
      keys.push_back(k);
    }
    json data = json::object();
    // Only keys the store returns appear in the answer; the others are left out, not sent as null.
    for (const auto& [k, v] : store.values(*id, keys)) data[k] = json::parse(v, nullptr, false);
    send_json(res, {{"data", data}});
  }

  // The games platform's side of the player: a profile, the completed
  // achievements among those the game knows, progress reports.
  void play_profile(const httplib::Request& req, httplib::Response& res) {
    auto id = player(req, res);
    if (!id) return;
    // The id's first six characters make the name: an id starting a1b2c3 gives "Player a1b2c3".
    send_json(res, {{"id", *id}, {"name", "Player " + id->substr(0, 6)}});
  }

  void play_achievements(const httplib::Request& req, httplib::Response& res) {
    auto id = player(req, res);
    if (!id) return;
    const std::vector<std::string> done = store.completed_achievements(*id);
    json list = json::array();
    // The list follows the configured ids, so an achievement completed earlier but since taken off
    // the list is not shown.
    for (const auto& a : store.achievement_ids())
      list.push_back({{"id", a}, {"completed", std::find(done.begin(), done.end(), a) != done.end()}});
    send_json(res, {{"achievements", list}});
  }

  void play_report(const httplib::Request& req, httplib::Response& res) {
    auto id = player(req, res);
    if (!id) return;
    json body;
    if (!parse_object(req, res, body)) return;
    if (!body.contains("id") || !body["id"].is_string() || !body.contains("percent") || !body["percent"].is_number())
      return send_error(res, 400, "bad_request", "a report needs an id and a percent");
    const std::string achievement = body["id"];
    if (!store.has_achievement_id(achievement))
      return send_error(res, 404, "unknown_achievement", "no achievement is called " + achievement);
    // Partial progress is accepted but not kept: 99.9 answers ok and stores nothing, 100 marks the
    // achievement completed.
    if (body["percent"].get<double>() >= 100) store.complete_achievement(*id, achievement);
    send_json(res, {{"ok", true}});
  }

  // A page naming the game's achievements (no player's data: a browser has no token).
  void achievements_page(const httplib::Request&, httplib::Response& res) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Achievements</title></head><body>"
                       "<h1>Achievements</h1><ul>";
    for (const auto& a : store.achievement_ids()) {
      std::string text;
      // Ids are plain text and may hold these characters; unescaped, the browser would read them
      // as markup.
      for (char c : a) text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
      html += "<li>" + text + "</li>";
    }
    res.set_content(html + "</ul></body></html>", "text/html; charset=utf-8");
  }

  void config(const httplib::Request& req, httplib::Response& res) {
    // A non-zero wait means refused. Clients behind one shared address use up the same allowance.
    if (int wait = throttle.admit(req.remote_addr, options.config_per_minute)) {
      res.set_header("Retry-After", std::to_string(wait));
      return send_error(res, 429, "throttled", "too many reads, try again later");
    }
    // A setting never made, or text that does not parse, both end as an empty "values" object, so
    // the client gets a document of the usual shape.
    json doc = json::parse(store.setting("config").value_or("{\"values\": {}}"), nullptr, false);
    if (doc.is_discarded()) doc = {{"values", json::object()}};
    send_json(res, doc);
  }

  // Needs no access token: a batch is tied to the installation text it carries, not to a player.
  void events(const httplib::Request& req, httplib::Response& res) {
    json body;
    if (!parse_object(req, res, body)) return;
    if (!body.contains("installation") || !body["installation"].is_string() ||
        body["installation"].get<std::string>().empty() || !body.contains("events") || !body["events"].is_array())
      return send_error(res, 400, "bad_request", "a batch needs installation and events");
    if (static_cast<int>(body["events"].size()) > options.max_events)
      return send_error(res, 413, "too_large", "at most " + std::to_string(options.max_events) + " events a batch");
    std::vector<std::pair<std::int64_t, std::string>> batch;
    for (const auto& e : body["events"]) {
      if (!e.is_object() || !e.contains("seq") || !e["seq"].is_number_integer())
        return send_error(res, 400, "bad_request", "every event needs a whole-number seq");
      batch.emplace_back(e["seq"].get<std::int64_t>(), e.dump());
    }
    // Events the store did not add are reported as duplicates: 10 sent and 7 stored gives accepted
    // 7, duplicates 3.
    const int stored = store.add_events(body["installation"], batch);
    send_json(res, {{"accepted", stored}, {"duplicates", static_cast<int>(batch.size()) - stored}});
  }
};

// Runs a route, turning any failure into an error document.
template <class F>
httplib::Server::Handler guarded(F f) {
  return [f](const httplib::Request& req, httplib::Response& res) {
    // StoreError is caught ahead of the general clause, so a database failure answers 503 and is
    // not reported as the client's mistake.
    try {
      f(req, res);
    } catch (const StoreError&) {
      send_error(res, 503, "store_unavailable", "the database could not be reached");
    } catch (const std::exception&) {
      send_error(res, 400, "bad_request", "the request could not be read");
    }
  };
}

}  // namespace

// Each byte becomes two digits, so 32 bytes give 64 characters. The byte 0xAF splits into 10 and
// 15, which index "a" and "f".
std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bytes");
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// No salt is mixed in, so the same token gives the same 64 digits each time; the token lookups in
// the store depend on that.
std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 15];
  }
  return out;
}

void install_routes(httplib::Server& server, Store& store, const ServerOptions& options) {
  // Each handler below holds a copy of this pointer, so the routes live as long as the server
  // keeps its handlers.
  auto routes = std::make_shared<Routes>(store, options);
  server.set_payload_max_length(options.max_body);
  // An idle client connection is let go soon, so a stopping back-end is not
  // held up by games that keep theirs open.
  server.set_keep_alive_timeout(1);
  // Small answers go out at once rather than waiting on the peer's ACK.
  server.set_tcp_nodelay(true);
  server.Post("/v1/auth/anonymous", guarded([routes](auto& q, auto& s) { routes->sign_in(q, s); }));
  // The bracketed group is the function's name, read as matches[1]. A name with other characters
  // matches no route and gets "not_found" instead of "unknown_function".
  server.Post(R"(/v1/functions/([A-Za-z0-9_]+))", guarded([routes](auto& q, auto& s) { routes->function(q, s); }));
  server.Post("/v1/cloud-save/save", guarded([routes](auto& q, auto& s) { routes->save(q, s); }));
  server.Post("/v1/cloud-save/load", guarded([routes](auto& q, auto& s) { routes->load(q, s); }));
  server.Post("/v1/play-games/profile", guarded([routes](auto& q, auto& s) { routes->play_profile(q, s); }));
  server.Post("/v1/play-games/achievements", guarded([routes](auto& q, auto& s) { routes->play_achievements(q, s); }));
  server.Post("/v1/play-games/report", guarded([routes](auto& q, auto& s) { routes->play_report(q, s); }));
  server.Get("/achievements", guarded([routes](auto& q, auto& s) { routes->achievements_page(q, s); }));
  server.Get("/v1/config", guarded([routes](auto& q, auto& s) { routes->config(q, s); }));
  server.Post("/v1/analytics/events", guarded([routes](auto& q, auto& s) { routes->events(q, s); }));
  // Whatever httplib refuses itself (an unknown path, an oversized body) also
  // answers with an error document.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // httplib calls this for the routes' own error answers too; a body already set by send_error()
    // must stay.
    if (!res.body.empty()) return;
    const int status = res.status;
    send_error(res, status, status == 413 ? "too_large" : status == 404 ? "not_found" : "bad_request",
               status == 413 ? "the request is too large" : status == 404 ? "no such address" : "bad request");
  });
}

}  // namespace lantern::backend
