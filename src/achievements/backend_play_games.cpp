/*
 * Signs a player in through the back-end session and serves the achievement calls with JSON posts
 * to it. Authenticate runs two requests in a row, the session sign-in and then the profile, and
 * fills user_ only when both succeed; ReportProgress and LoadAchievements refuse to post until
 * then. Results come back through the done callbacks. Answers can arrive after this object is
 * gone, so the request callbacks hold a weak pointer to alive_ and drop the answer, without
 * calling done, once it has expired.
 */
#include "achievements/backend_play_games.h"

#include <nlohmann/json.hpp>

#include "contracts/shell.h"
#include "online/backend_session.h"
#include "platform/services/http.h"

namespace lantern {
namespace {
using nlohmann::json;

std::string failure(const FunctionResult& r) { return r.message.empty() ? "no answer" : r.message; }
}  // namespace

// The bool is ignored: the same sign-in runs whether or not the caller asked for an interactive
// one.
void BackendPlayGames::Authenticate(bool, SignInDone done) {
  BackendSession& session = BackendSession::of(*world_);
  std::weak_ptr<int> alive = alive_;
  session.sign_in([this, alive, done = std::move(done)](const SignInResult& r) {
    // Must come before any use of this or user_, as the session may outlive this object.
    if (alive.expired()) return;
    if (r.kind != SignInResult::Kind::SignedIn) {
      // A failed attempt also forgets the player of an earlier successful one, so IsAuthenticated
      // turns false.
      user_ = {};
      return done(false, user_, r.message.empty() ? "sign-in failed" : r.message);
    }
    BackendSession::of(*world_).post("/v1/play-games/profile", json::object(),
                                     [this, alive, done](const FunctionResult& p) {
                                       if (alive.expired()) return;
                                       const json& o = p.output;
                                       // The order of the tests matters: on a const json,
                                       // operator[] may only be given a key that exists, so
                                       // contains comes before each type check.
                                       if (p.kind != FunctionResult::Kind::Ok || !o.is_object() ||
                                           !o.contains("id") || !o["id"].is_string() || !o.contains("name") ||
                                           !o["name"].is_string()) {
                                         user_ = {};
                                         return done(false, user_, "profile: " + failure(p));
                                       }
                                       // The player is stored before done runs, so the callback
                                       // may call ReportProgress or LoadAchievements at once.
                                       user_ = {o["name"].get<std::string>(), o["id"].get<std::string>(), true,
                                                "Online"};
                                       done(true, user_, "");
                                     });
  });
}

void BackendPlayGames::ReportProgress(const std::string& id, double percent, ReportDone done) {
  // The refusal goes through the session's after with 0 instead of being called from here, the
  // same route that the review calls below take.
  if (!user_.authenticated)
    return BackendSession::of(*world_).after(0, [done = std::move(done)] { done(false, "not signed in"); });
  std::weak_ptr<int> alive = alive_;
  BackendSession::of(*world_).post("/v1/play-games/report", json{{"id", id}, {"percent", percent}},
                                   [alive, done = std::move(done)](const FunctionResult& r) {
                                     if (alive.expired()) return;
                                     if (r.kind == FunctionResult::Kind::Ok) done(true, "");
                                     else done(false, failure(r));
                                   });
}

void BackendPlayGames::LoadAchievements(LoadDone done) {
  if (!user_.authenticated)
    return BackendSession::of(*world_).after(0, [done = std::move(done)] { done(std::nullopt, "not signed in"); });
  std::weak_ptr<int> alive = alive_;
  BackendSession::of(*world_).post(
      "/v1/play-games/achievements", json::object(), [alive, done = std::move(done)](const FunctionResult& r) {
        if (alive.expired()) return;
        if (r.kind != FunctionResult::Kind::Ok) return done(std::nullopt, failure(r));
        const json& o = r.output;
        // A wrong shape counts as a failure, while an empty array passes and gives a list with no
        // entries.
        if (!o.is_object() || !o.contains("achievements") || !o["achievements"].is_array())
          return done(std::nullopt, "the achievements answer holds no list");
        std::vector<PlayGamesAchievement> list;
        for (const json& a : o["achievements"]) {
          // One bad entry rejects the whole answer; the entries already collected are thrown away,
          // so the caller sees a full list or none.
          if (!a.is_object() || !a.contains("id") || !a["id"].is_string() || !a.contains("completed") ||
              !a["completed"].is_boolean())
            return done(std::nullopt, "an achievement entry is malformed");
          list.push_back({a["id"].get<std::string>(), a["completed"].get<bool>()});
        }
        done(list, "");
      });
}

void BackendPlayGames::ShowAchievementsUI() {
  const std::string base = network_settings(*world_).backend_url;
  if (base.empty()) return;
  world_->get<SystemShell>().open_url(base + "/achievements");
}

void BackendPlayGames::RequestReviewFlow(ReviewDone done) {
  // No alive check is needed, since the callback captures only done and touches nothing of this
  // object.
  BackendSession::of(*world_).after(0, [done = std::move(done)] { done(""); });
}

void BackendPlayGames::LaunchReviewFlow(ReviewDone done) {
  BackendSession::of(*world_).after(0, [done = std::move(done)] { done(""); });
}

}  // namespace lantern
