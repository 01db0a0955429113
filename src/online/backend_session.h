#pragma once
// The game's side of the back-end: one anonymous player per installation,
// its access token, and calls to the server functions. Per world; all
// completions run on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace lantern {

struct SignInResult {
  enum class Kind { SignedIn, NoNetwork, RequestFailed, AuthenticationFailed };
  Kind kind = Kind::RequestFailed;
  int code = 0;  // the HTTP status, 0 when no answer came
  std::string message;
};

struct FunctionResult {
  enum class Kind { Ok, CloudError, Failed };
  Kind kind = Kind::Failed;
  nlohmann::json output;  // Ok: the function's result
  std::string message;    // CloudError: the server's message; Failed: what went wrong
};

class BackendSession : public WorldSystem {
 public:
  explicit BackendSession(World& w);
  static BackendSession& of(World& w);

  // Whether there is an address and the device reports the network reachable.
  bool reachable() const;
  bool signed_in() const { return !player_id_.empty(); }
  bool signing_in() const { return !sign_in_waiters_.empty(); }
  const std::string& player_id() const { return player_id_; }

  // Signs in, or joins the sign-in in flight: one player per installation.
  // The session token kept in the data folder names the player again on the
  // next run; once the back-end refuses it (a reset database), it is dropped
  // so the next sign-in makes a new player instead of failing for ever.
  // `anyway`: tried even while the device reports no network (an address is
  // still needed).
  void sign_in(std::function<void(const SignInResult&)> done, bool anyway = false);
  // Calls a server function with its arguments; signs in again first when
  // the access token has run out.
  void call(const std::string& function, const nlohmann::json& params, std::function<void(const FunctionResult&)> done,
            bool anyway = false);
  // An authorised POST to the back-end's `path` with a JSON body, for the
  // services built on the session (the cloud save).
  void post(const std::string& path, const nlohmann::json& body, std::function<void(const FunctionResult&)> done,
            bool anyway = false);

  // Runs `f` after `seconds` of unscaled time, on the main thread.
  void after(double seconds, std::function<void()> f);

  // The file keeping the session token (private to the user).
  std::filesystem::path session_file() const;

  void frame_begin(World&) override;

 private:
  void finish_sign_in(const SignInResult& r);
  bool usable(bool anyway) const;
  void authorised(const std::string& path, const nlohmann::json& body, bool may_refresh,
                  std::function<void(const FunctionResult&)> done);
  std::string stored_session() const;
  void store_session(const std::string& token);

  World& world_;
  std::string player_id_;
  std::string access_token_;
  double access_until_ = 0;  // unscaled world time
  std::vector<std::function<void(const SignInResult&)>> sign_in_waiters_;
  struct Timer {
    double at;
    std::function<void()> f;
  };
  std::vector<Timer> timers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lantern
