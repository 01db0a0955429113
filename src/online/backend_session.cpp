/*
 * Keeps one anonymous player signed in to the back-end and sends JSON POST requests for that
 * player. call and post sign in first when there is no player or the access token's time is up,
 * then go out through authorised with the bearer token. Sign-in requests share one waiter list, so
 * a single HTTP exchange answers whoever asked while it ran. The session token is read from disk
 * for each sign-in request and rewritten when the server returns a different one. Delayed
 * callbacks wait in a timer list that frame_begin empties as they fall due.
 */
#include "online/backend_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/services/http.h"
#include "platform/store/log.h"

namespace lantern {

using nlohmann::json;

namespace {

// The answer's error document: its message, or empty when it has none.
std::string error_message(const json& doc) {
  // Two shapes are understood: {"error": {"message": "x"}} and {"error": "x"} both give "x". An
  // error object without a string message gives an empty text.
  if (!doc.is_object() || !doc.contains("error")) return {};
  const json& e = doc["error"];
  if (e.is_object() && e.contains("message") && e["message"].is_string()) return e["message"];
  if (e.is_string()) return e;
  return {};
}

// Only the object form of the error carries a code, so a plain string error can neither drop the
// stored session nor trigger the refresh in authorised.
std::string error_code(const json& doc) {
  if (!doc.is_object() || !doc.contains("error") || !doc["error"].is_object()) return {};
  const json& e = doc["error"];
  return e.contains("code") && e["code"].is_string() ? e["code"].get<std::string>() : std::string();
}

// What an answer without a usable body says, for the log.
std::string describe(const HttpResponse& r) {
  if (!r.transferred()) return r.error;
  return "the server answered " + std::to_string(r.status) + " without a readable result";
}

}  // namespace

BackendSession::BackendSession(World& w) : world_(w) {}

BackendSession& BackendSession::of(World& w) { return w.ensure_system<BackendSession>(); }

bool BackendSession::reachable() const {
  const NetworkSettings& s = network_settings(world_);
  return s.reachable() && !s.backend_url.empty();
}

std::filesystem::path BackendSession::session_file() const { return world_.data_folder() / "cloud_session.json"; }

std::string BackendSession::stored_session() const {
  std::ifstream in(session_file());
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, unreadable text parses to a value that is not an object, so a
  // damaged file counts as no stored session.
  json doc = json::parse(text.str(), nullptr, false);
  if (!doc.is_object() || !doc.contains("session_token") || !doc["session_token"].is_string()) return {};
  return doc["session_token"];
}

// The token goes to a temporary file beside the target and is renamed over it, so a failed write
// leaves the previous session file as it was. The fchmod is needed because the mode given to open
// applies only when the file is created, not to a leftover temporary file.
void BackendSession::store_session(const std::string& token) {
  const auto file = session_file();
  const auto temp = file.string() + ".tmp";
  if (token.empty()) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return;
  }
  // Made private before the token is written, then moved into place.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    log::warning("The cloud session could not be kept: {0} cannot be written", temp);
    return;
  }
  ::fchmod(fd, 0600);
  const std::string text = json{{"session_token", token}}.dump();
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  std::error_code ec;
  if (written) std::filesystem::rename(temp, file, ec);
  if (!written || ec) {
    std::filesystem::remove(temp, ec);
    log::warning("The cloud session could not be kept in {0}", file.string());
  }
}

bool BackendSession::usable(bool anyway) const {
  return anyway ? !network_settings(world_).backend_url.empty() : reachable();
}

void BackendSession::sign_in(std::function<void(const SignInResult&)> done, bool anyway) {
  if (!usable(anyway)) {
    SignInResult r;
    r.kind = SignInResult::Kind::NoNetwork;
    r.message = "No internet connection";
    if (done) done(r);
    return;
  }
  sign_in_waiters_.push_back(std::move(done));
  // The first caller sends the request; the second finds the list 2 long and returns here, to be
  // answered by finish_sign_in.
  if (sign_in_waiters_.size() > 1) return;  // joins the one in flight

  const std::string session = stored_session();
  json body = json::object();
  if (!session.empty()) body["session_token"] = session;
  std::weak_ptr<int> alive = alive_;
  HttpClient::of(world_).send(
      HttpRequest::post_json(network_settings(world_).backend_url + "/v1/auth/anonymous", body.dump()),
      [this, session](const HttpResponse& answer) {
        SignInResult r;
        r.code = answer.status;
        const json doc = answer.transferred() ? json::parse(answer.body, nullptr, false) : json();
        if (answer.ok() && doc.is_object() && doc.contains("player_id") && doc["player_id"].is_string() &&
            doc.contains("access_token") && doc["access_token"].is_string() && doc.contains("session_token") &&
            doc["session_token"].is_string()) {
          player_id_ = doc["player_id"];
          access_token_ = doc["access_token"];
          // Without a numeric expires_in the token is taken to last 3600 seconds, so the first
          // call after 3600 * 0.9 = 3240 seconds signs in again.
          const double lifetime = doc.contains("expires_in") && doc["expires_in"].is_number()
                                      ? doc["expires_in"].get<double>()
                                      : 3600.0;
          // A little early, so a call never leaves with a token about to lapse.
          access_until_ = world_.time().unscaled_time() + lifetime * 0.9;
          if (doc["session_token"].get<std::string>() != session) store_session(doc["session_token"]);
          r.kind = SignInResult::Kind::SignedIn;
        } else if (answer.transferred() && answer.status >= 400 && answer.status < 500 &&
                   !error_message(doc).empty()) {
          // A 4xx answer with an error message lands here, while a 500 with the same message
          // counts as RequestFailed below. Only the code unknown_session erases the stored token;
          // other refusals keep it for the next attempt.
          r.kind = SignInResult::Kind::AuthenticationFailed;
          r.message = error_message(doc);
          if (error_code(doc) == "unknown_session") store_session({});
        } else {
          r.kind = SignInResult::Kind::RequestFailed;
          r.message = answer.transferred() && !error_message(doc).empty() ? error_message(doc) : describe(answer);
        }
        finish_sign_in(r);
      },
      alive);
}

void BackendSession::finish_sign_in(const SignInResult& r) {
  // The list is emptied before the callbacks run, so signing_in() is already false inside them and
  // a callback that signs in again starts a new request instead of joining the finished one.
  auto waiters = std::move(sign_in_waiters_);
  sign_in_waiters_.clear();
  for (auto& w : waiters)
    if (w) w(r);
}

void BackendSession::call(const std::string& function, const json& params,
                          std::function<void(const FunctionResult&)> done, bool anyway) {
  post("/v1/functions/" + function, json{{"params", params.is_null() ? json::object() : params}}, std::move(done),
       anyway);
}

void BackendSession::post(const std::string& path, const json& body, std::function<void(const FunctionResult&)> done,
                          bool anyway) {
  if (!usable(anyway)) {
    FunctionResult r;
    r.message = "No internet connection";
    if (done) done(r);
    return;
  }
  if (!signed_in() || world_.time().unscaled_time() >= access_until_) {
    // Not yet signed in, or the token ran out: sign in first (joining any in flight).
    sign_in([this, path, body, done = std::move(done)](const SignInResult& s) mutable {
      if (s.kind != SignInResult::Kind::SignedIn) {
        if (signed_in()) log::info("Player session could not be refreshed and expired.");
        FunctionResult r;
        r.message = "not signed in: " + s.message;
        if (done) done(r);
        return;
      }
      // may_refresh is false right after a sign-in: if the new token is refused as expired too,
      // the error goes to the caller instead of looping between sign-in and request.
      authorised(path, body, false, std::move(done));
    }, anyway);
    return;
  }
  authorised(path, body, true, std::move(done));
}

void BackendSession::authorised(const std::string& path, const json& body, bool may_refresh,
                                std::function<void(const FunctionResult&)> done) {
  HttpRequest request = HttpRequest::post_json(network_settings(world_).backend_url + path, body.dump());
  request.headers.push_back("Authorization: Bearer " + access_token_);
  std::weak_ptr<int> alive = alive_;
  HttpClient::of(world_).send(
      std::move(request),
      [this, path, body, may_refresh, done = std::move(done)](const HttpResponse& answer) mutable {
        FunctionResult r;
        const json doc = answer.transferred() ? json::parse(answer.body, nullptr, false) : json();
        if (answer.status == 401 && may_refresh && error_code(doc) == "expired_token") {
          // Zero makes the time check in post succeed, so the repeated request signs in first.
          access_until_ = 0;
          post(path, body, std::move(done));
          return;
        }
        if (answer.ok() && doc.is_object() && !doc.contains("error")) {
          r.kind = FunctionResult::Kind::Ok;
          // A result wrapped as {"output": 5} yields 5; a document without output is passed on
          // whole.
          r.output = doc.contains("output") ? doc["output"] : doc;
        } else if (answer.transferred() && !error_message(doc).empty()) {
          r.kind = FunctionResult::Kind::CloudError;
          r.message = error_message(doc);
        } else {
          r.message = describe(answer);
        }
        if (done) done(r);
      },
      alive);
}

void BackendSession::after(double seconds, std::function<void()> f) {
  timers_.push_back({world_.time().unscaled_time() + seconds, std::move(f)});
}

void BackendSession::frame_begin(World&) {
  if (timers_.empty()) return;
  const double now = world_.time().unscaled_time();
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->at <= now) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  // Due timers have left the list before any of them runs, because a callback may call after() and
  // grow timers_. Such a new timer waits for a later frame, even with zero delay.
  for (auto& t : due) t.f();
}

}  // namespace lantern
