/*
 * Plays the part of a games platform from a JSON file and settings keys, and chooses which service
 * a world uses. Requests with a completion are queued by later and run from frame_begin, so
 * settings, file and sign-in state are read when the answer is due, not when the call is made.
 * Authenticate fills the user that ReportProgress and LoadAchievements require. Both read the file
 * afresh each time, so it is the only store of achievements.
 */
#include "platform/services/play_games.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/services/json_file.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

#ifndef LANTERN_PLAY_GAMES_SERVICE
// Used when the build defines no choice of its own.
#define LANTERN_PLAY_GAMES_SERVICE "local"
#endif

namespace lantern {
namespace {

// Per-world state: the installed service, not owned, where null means the local one, and whether
// the host reported a window.
struct PlayGamesHub {
  PlayGamesService* installed = nullptr;
  bool windowed = false;
};

// The file's document: an empty object when there is none yet; nullopt (with
// the reason) when it exists but is no document of ours.
std::optional<nlohmann::json> read_document(const std::filesystem::path& file, std::string* error) {
  // Unlike read_json_object, this function needs a non-null error, since the shape check below
  // writes through it.
  auto read = read_json_object(file, "Play Games", error);
  if (!read) return std::nullopt;
  nlohmann::json& doc = *read;
  bool usable = (!doc.contains("player") || doc["player"].is_object()) &&
                (!doc.contains("achievements") || doc["achievements"].is_object());
  // One value that is not a boolean rejects the whole document; the later get<bool>() calls rely
  // on this, as they throw on other types.
  if (usable && doc.contains("achievements"))
    for (const auto& [id, completed] : doc["achievements"].items()) usable = usable && completed.is_boolean();
  if (!usable) {
    *error = file.string() + " is not a Play Games document";
    return std::nullopt;
  }
  return read;
}

// A missing key and a value of another type both give an empty text, which Authenticate replaces
// with its defaults.
std::string text_of(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

LocalPlayGames::LocalPlayGames(World& w) : world_(w) {}

std::filesystem::path LocalPlayGames::file() const { return world_.data_folder() / "play_games.json"; }

void LocalPlayGames::later(std::function<void()> f) {
  // A negative setting counts as no delay.
  const double latency = std::max(0.0f, world_.settings().get_float("PlayGames.Latency", 0));
  pending_.push_back({world_.time().unscaled_time() + latency, world_.time().frame_count(), std::move(f)});
}

void LocalPlayGames::frame_begin(World& w) {
  const double now = w.time().unscaled_time();
  const std::int64_t frame = w.time().frame_count();
  // Completions may call again; those wait for a later frame.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The time alone would let a call with no latency complete in its own frame. Queued in frame
    // 10 with latency 0, it is due at once but runs in frame 11 at the earliest.
    if (it->at <= now && it->after_frame < frame) {
      // Moved out before any of them runs, because a completion that calls later() grows pending_
      // and would invalidate the iterators. Those due together keep their call order.
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : due) p.f();
}

void LocalPlayGames::Authenticate(bool, SignInDone done) {
  later([this, done = std::move(done)] {
    const Settings& s = world_.settings();
    if (s.get_int("PlayGames.SignInRefused", 0) == 1) {
      // A refusal also signs out a player who was signed in before.
      user_ = {};
      done(false, user_, "sign-in refused");
      return;
    }
    std::string error;
    auto doc = read_document(file(), &error);
    nlohmann::json player = doc && doc->contains("player") ? (*doc)["player"] : nlohmann::json::object();
    // A setting goes before the file's value, and the fixed defaults fill whatever is still empty.
    // With neither, the player becomes "Player" with the id "local-player".
    std::string name = s.get_string("PlayGames.PlayerName", text_of(player, "name"));
    std::string id = s.get_string("PlayGames.PlayerId", text_of(player, "id"));
    if (name.empty()) name = "Player";
    if (id.empty()) id = "local-player";
    // Writes only when the name or id differs from the file. A failed write is logged and the
    // sign-in still succeeds.
    if (doc && (text_of(player, "name") != name || text_of(player, "id") != id)) {
      (*doc)["player"] = {{"name", name}, {"id", id}};
      if (!files::write_atomic(file(), doc->dump(2), &error)) log::warning("Play Games (local): {0}", error);
    } else if (!doc) {
      // An unusable file is left as it is, and the player signs in without it.
      log::warning("Play Games (local): {0}", error);
    }
    user_ = {name, id, true, "Online"};
    done(true, user_, "");
  });
}

void LocalPlayGames::ReportProgress(const std::string& id, double percent, ReportDone done) {
  later([this, id, percent, done = std::move(done)] {
    if (!user_.authenticated) return done(false, "not signed in");
    if (id.empty()) return done(false, "no achievement id");
    std::string error;
    auto doc = read_document(file(), &error);
    if (!doc) {
      log::warning("Play Games (local): {0}", error);
      return done(false, error);
    }
    // Indexing adds a null when the key is missing, and the next line turns that into an object;
    // read_document has already refused other types.
    nlohmann::json& list = (*doc)["achievements"];
    if (!list.is_object()) list = nlohmann::json::object();
    // Completion is never taken back: 100 followed by 40 stays true, while 40 alone stores false.
    // The percentage itself is not kept.
    const bool before = list.contains(id) && list[id].get<bool>();
    list[id] = before || percent >= 100;
    if (!files::write_atomic(file(), doc->dump(2), &error)) return done(false, error);
    done(true, "");
  });
}

void LocalPlayGames::LoadAchievements(LoadDone done) {
  later([this, done = std::move(done)] {
    if (!user_.authenticated) return done(std::nullopt, "not signed in");
    std::string error;
    auto doc = read_document(file(), &error);
    if (!doc) {
      log::warning("Play Games (local): {0}", error);
      return done(std::nullopt, error);
    }
    std::vector<PlayGamesAchievement> list;
    // No list in the file means an empty list, not an error.
    if (doc->contains("achievements"))
      for (const auto& [id, completed] : (*doc)["achievements"].items()) list.push_back({id, completed.get<bool>()});
    done(list, "");
  });
}

void LocalPlayGames::ShowAchievementsUI() { log::info("Play Games (local): no achievements screen here"); }

void LocalPlayGames::RequestReviewFlow(ReviewDone done) {
  // The setting's text is passed on as the error, so an empty one reports success.
  later([this, done = std::move(done)] { done(world_.settings().get_string("PlayGames.ReviewRequestError")); });
}

void LocalPlayGames::LaunchReviewFlow(ReviewDone done) {
  later([this, done = std::move(done)] { done(world_.settings().get_string("PlayGames.ReviewLaunchError")); });
}

std::string play_games_choice(World& w) {
  const std::string key = w.settings().get_string("PlayGames.Service");
  if (key == "local" || key == "backend") return key;
  if (!key.empty()) log::warning("PlayGames.Service '{0}' is neither local nor backend; using local", key);
  // Asked only when the setting gives no valid choice, so "backend" in the settings works without
  // a window too.
  if (!w.attachment<PlayGamesHub>().windowed) return "local";
  return std::string(LANTERN_PLAY_GAMES_SERVICE) == "backend" ? "backend" : "local";
}

void set_play_games_windowed(World& w, bool windowed) { w.attachment<PlayGamesHub>().windowed = windowed; }

PlayGamesService& play_games_service(World& w) {
  // Looked up on each call, so a newly installed service is used from the next call on.
  if (PlayGamesService* s = w.attachment<PlayGamesHub>().installed) return *s;
  return LocalPlayGames::of(w);
}

// The caller must keep the service alive until another one or null is installed.
void set_play_games_service(World& w, PlayGamesService* service) { w.attachment<PlayGamesHub>().installed = service; }

}  // namespace lantern
