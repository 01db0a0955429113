/*
 * Loads remote settings, keeps the activated ones on disk and hands them to the game.
 * FirebaseManager::start checks a dependency setting and calls Init, which shows the values kept
 * from an earlier run and starts a fetch; FetchComplete announces the result and activates a
 * success, which rewrites the cache file and calls SetNewData to fill KeyStatic. The typed getters
 * share one lookup, active(), which tries the activated JSON first and then the table of defaults.
 * Init does not copy the kept values into KeyStatic; activation does that.
 */
#include "online/remote_settings.h"

#include <limits>
#include <set>
#include <stdexcept>

#include "core/game_progress_manager.h"
#include "economy/key_static.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

LANTERN_REGISTER(FirebaseConfig) {
  LANTERN_OP(Init);
  LANTERN_OP(FetchDataAsync);
  LANTERN_OP(DisplayData);
  LANTERN_OP(DisplayAllKeys);
  LANTERN_OP(SetNewData);
  LANTERN_OP(UpdateStartCoin);
  LANTERN_OP(UpdateAds);
}

LANTERN_REGISTER(FirebaseManager) {
  LANTERN_FIELD(firebaseConfig);
  LANTERN_FIELD(firebaseApp);
}

namespace {

using Kind = nlohmann::json::value_t;

// The kind decides which getter reads the row and which JSON type a remote value must have. A row
// without a fallback is still displayed, but reads as 0 until a remote value arrives, as
// TimerReloadedAds does.
struct Key {
  const char* name;
  Kind kind;  // number_integer, boolean or string
  nlohmann::json fallback;  // null: none registered
};

// In the order the values are shown and copied.
const Key* keys_table(std::size_t* n) {
  // Built once, on the first call, and never changed, so the pointers that find_key and active()
  // hand out into it stay valid.
  static const Key keys[] = {
      {"StartCoin", Kind::number_integer, 3},
      {"TimerBetweenAds", Kind::number_integer, 15},
      {"UseKeyOnMainHelp", Kind::boolean, true},
      {"FirstInterstisial", Kind::boolean, false},
      {"BorgCanBe", Kind::number_integer, 0},
      {"TimerReloadedAds", Kind::number_integer, nullptr},
      {"IsAppodealOn", Kind::boolean, true},
      {"IsAdMobOn", Kind::boolean, true},
      {"IsAdmobInterstisialOn", Kind::boolean, true},
      {"IsAppodealInterstisial", Kind::boolean, true},
      {"IsAds", Kind::boolean, true},
      {"SortOrderString", Kind::string, "0,1,2,3,4,5,6,7"},
      {"AppodealCacheController", Kind::boolean, false},
  };
  *n = std::size(keys);
  return keys;
}

const Key* find_key(const std::string& name) {
  std::size_t n = 0;
  const Key* keys = keys_table(&n);
  for (std::size_t i = 0; i < n; ++i)
    if (name == keys[i].name) return &keys[i];
  return nullptr;
}

// The JSON library stores a parsed 15 as an unsigned number, whose type differs from
// number_integer, so comparing types alone would reject ordinary counts. is_number_integer()
// accepts both signed and unsigned; 15.0 is a float and does not pass.
bool of_kind(const nlohmann::json& v, Kind kind) {
  if (kind == Kind::number_integer) return v.is_number_integer();
  return v.type() == kind;
}

const char* kind_name(Kind kind) {
  return kind == Kind::number_integer ? "whole number" : kind == Kind::boolean ? "boolean" : "text";
}

}  // namespace

// ---- FirebaseStatic ----

FirebaseStatic& FirebaseStatic::of(World& w) { return w.attachment<FirebaseStatic>(); }

// Throws when no world is running; code that already holds a world can use of() and avoid that
// case.
FirebaseStatic& FirebaseStatic::Get() {
  World* w = World::running();
  if (!w) throw std::logic_error("FirebaseStatic: no world is running");
  return of(*w);
}

// ---- FirebaseConfig ----

void FirebaseConfig::awake() { alive_ = std::make_shared<int>(0); }

std::filesystem::path FirebaseConfig::cache_file() { return world().data_folder() / "RemoteConfig.json"; }

void FirebaseConfig::Init() {
  // Must come before DisplayData: until this is set, active() ignores the table and a key without
  // an activated value reads as 0, false or empty.
  defaults_ = true;
  log::info("RemoteConfig configured and ready!");
  // The values activated on an earlier run stay active until a fetch succeeds.
  std::error_code ec;
  // With the error code passed in, a failed check counts as "no file" instead of throwing. A
  // missing file is normal on a first start and is not logged.
  if (std::filesystem::exists(cache_file(), ec)) {
    RemoteFetch cached;
    std::string why;
    const auto text = files::read_all(cache_file(), &why);
    if (text) read_config_document(*text, cached);
    // The kept values are taken over only when the file was read and its document parsed without
    // error; otherwise active_ stays as it was and the log names whichever step failed.
    if (text && cached.error.empty()) active_ = std::move(cached.values);
    else log::warning("FirebaseConfig: the kept values in {0} are unusable ({1}); the defaults apply",
                      cache_file().string(), text ? cached.error : why);
  }
  DisplayData();
  FetchDataAsync();
}

void FirebaseConfig::FetchDataAsync() {
  log::info("Fetching data...");
  std::unique_ptr<RemoteConfigSource> source = make_remote_config_source(world());
  // The callback holds a bare this, which does not keep the component alive, so the alive_ token
  // made in awake goes along with it. Awake therefore has to run before the first fetch.
  source->fetch([this](const RemoteFetch& f) { FetchComplete(f); }, alive_);
}

// Outcome (how this call ended) and status (what the service reports) are handled separately. The
// event fires before activation, so a Config_Success listener that calls a getter still sees the
// earlier values.
void FirebaseConfig::FetchComplete(const RemoteFetch& fetch) {
  FirebaseStatic& events = FirebaseStatic::of(world());
  switch (fetch.outcome) {
    case RemoteFetch::Outcome::Cancelled:
      log::info("Fetch canceled.");
      events.Config_Cancel.invoke();
      break;
    case RemoteFetch::Outcome::Failed:
      log::info("Fetch encountered an error.");
      if (!fetch.error.empty()) log::warning("FirebaseConfig: {0}", fetch.error);
      events.Config_Failure.invoke();
      break;
    case RemoteFetch::Outcome::Completed:
      log::info("Fetch completed successfully!");
      events.Config_Success.invoke();
      break;
  }
  log::info("FB CONFIG -> info.LastFetchStatus: {0}", status_name(fetch.status));
  switch (fetch.status) {
    case RemoteFetch::Status::Success:
      // Both have to agree: a cancelled or failed call activates nothing, even if the status reads
      // Success.
      if (fetch.outcome == RemoteFetch::Outcome::Completed) activate(fetch);
      break;
    case RemoteFetch::Status::Throttled: log::info("Fetch throttled until {0}", fetch.throttled_until); break;
    case RemoteFetch::Status::Failure: log::info("Fetch failed for unknown reason"); break;
    case RemoteFetch::Status::Pending: log::info("Latest Fetch call still pending."); break;
  }
}

void FirebaseConfig::activate(const RemoteFetch& fetch) {
  // The whole set is replaced, not merged: a key that the new fetch lacks goes back to its in-app
  // default.
  active_ = fetch.values;
  std::string why;
  // Init reads this shape back through read_config_document. If the write fails, the values still
  // apply for the current run.
  const nlohmann::json doc = {{"values", active_}};
  if (!files::write_atomic(cache_file(), doc.dump(), &why))
    log::warning("FirebaseConfig: the activated values are not kept for the next start: {0}", why);
  log::info("Remote data loaded and ready (last fetch time {0}).", fetch.fetch_time);
  DisplayData();
  SetNewData();
}

// A remote value of the wrong type is skipped with a warning and the default is tried next:
// "IsAds" sent as the text "no" reads as true. The default must have the requested kind too, and
// null means neither source had a value. The result points into active_ or the table, so it must
// not be kept across an activation.
const nlohmann::json* FirebaseConfig::active(const std::string& key, Kind kind) const {
  const auto it = active_.find(key);
  if (it != active_.end()) {
    if (of_kind(*it, kind)) return &*it;
    log::warning("FirebaseConfig: remote setting \"{0}\" is not a {1}; it reads as missing", key, kind_name(kind));
  }
  if (const Key* k = defaults_ ? find_key(key) : nullptr; k && !k->fallback.is_null() && k->kind == kind)
    return &k->fallback;
  return nullptr;
}

std::int32_t FirebaseConfig::GetInt(const std::string& key) const {
  const nlohmann::json* v = active(key, Kind::number_integer);
  if (!v) return 0;
  // Read as 64 bits and kept in 32: a value beyond that is held at the limit.
  long long wide = 0;
  // Converting a huge unsigned value directly would wrap: 18446744073709551615 would become -1 and
  // pass the range check below.
  if (v->is_number_unsigned() && v->get<unsigned long long>() > std::numeric_limits<long long>::max())
    wide = std::numeric_limits<long long>::max();
  else
    wide = v->get<long long>();
  constexpr long long lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // For example, 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
  if (wide < lo || wide > hi) {
    log::warning("FirebaseConfig: remote setting \"{0}\" = {1} does not fit 32 bits; {2} is used", key, wide,
                 wide < lo ? lo : hi);
    return static_cast<std::int32_t>(wide < lo ? lo : hi);
  }
  return static_cast<std::int32_t>(wide);
}

// Numbers are not converted: a remote 1 counts as the wrong type, so the default decides, or false
// without one.
bool FirebaseConfig::GetBool(const std::string& key) const {
  const nlohmann::json* v = active(key, Kind::boolean);
  return v && v->get<bool>();
}

std::string FirebaseConfig::GetString(const std::string& key) const {
  const nlohmann::json* v = active(key, Kind::string);
  return v ? v->get<std::string>() : std::string();
}

void FirebaseConfig::DisplayData() {
  log::info("Current Data:");
  std::size_t n = 0;
  const Key* keys = keys_table(&n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string name = keys[i].name;
    // Going through the getters shows what the game would get, with defaults and the 32-bit limit
    // applied.
    const std::string value = keys[i].kind == Kind::number_integer ? std::to_string(GetInt(name))
                              : keys[i].kind == Kind::boolean      ? (GetBool(name) ? "True" : "False")
                                                                   : GetString(name);
    log::info("{0}: {1}", name, value);
  }
}

void FirebaseConfig::DisplayAllKeys() {
  log::info("Current Keys:");
  // The set sorts the names and lists a key once when it has both a default and a remote value.
  // Unlike DisplayData, this also shows remote keys that the table does not know.
  std::set<std::string> names;
  std::size_t n = 0;
  const Key* keys = keys_table(&n);
  for (std::size_t i = 0; i < n; ++i)
    if (defaults_ && !keys[i].fallback.is_null()) names.insert(keys[i].name);
  for (const auto& [name, value] : active_.items()) names.insert(name);
  for (const std::string& name : names) log::info("    {0}", name);
}

// Each field is overwritten even when its setting is missing, so TimerReloadedAds becomes 0
// without a remote value.
void FirebaseConfig::SetNewData() {
  log::info("FIREBASE CONFIG > SET NEW DATA");
  KeyStatic& k = KeyStatic::of(world());
  k.timerSecondBetweenAds = GetInt("TimerBetweenAds");
  k.isUseKeyOnMainHelp = GetBool("UseKeyOnMainHelp");
  k.FirstInterstisial = GetBool("FirstInterstisial");
  k.BorgCanBe = GetInt("BorgCanBe");
  k.TimerReloadedAds = GetInt("TimerReloadedAds");
  k.IsAppodealOn = GetBool("IsAppodealOn");
  k.IsAdMobOn = GetBool("IsAdMobOn");
  k.IsAdmobInterstisialOn = GetBool("IsAdmobInterstisialOn");
  k.IsAppodealInterstisial = GetBool("IsAppodealInterstisial");
  k.IsAds = GetBool("IsAds");
  k.SortOrderString = GetString("SortOrderString");
  k.AppodealCacheController = GetBool("AppodealCacheController");
  UpdateStartCoin();
  // Reads IsAds back from KeyStatic, so it has to follow the copies above.
  UpdateAds();
}

void FirebaseConfig::UpdateStartCoin() {
  const int start = GetInt("StartCoin");
  Settings& settings = world().settings();
  // The presence of the key counts, not its value. Once it is set, later changes to StartCoin have
  // no effect on this player.
  if (settings.has_key("UpdateStartCoin")) return;
  KeyStatic& k = KeyStatic::of(world());
  if (k.PurchaiseCoin.size() == 0) {
    // Marking it now would lose the coins for good: a later start grants them.
    log::warning("FirebaseConfig: no wallet takes the start coin yet; it is granted on a later start");
    return;
  }
  log::info("UPDATE START COIN");
  // Marked before the grant, so the wallet's save of the new balance keeps both.
  settings.set_int("UpdateStartCoin", 1);
  // Sends only the difference from the in-app default of 3: a StartCoin of 10 sends 7, and an
  // unchanged 3 sends 0.
  k.PurchaiseCoin.invoke(start - 3);
  settings.save();
}

// Does nothing while there is no manager; the flag then waits in KeyStatic for the next call.
void FirebaseConfig::UpdateAds() {
  if (GameProgressManager* state = GameProgressManager::Manager()) state->IsAds = KeyStatic::of(world()).IsAds;
}

// ---- FirebaseManager ----

bool FirebaseManager::firebaseInit() { return FirebaseStatic::Get().firebaseInit; }

// An unset setting counts as "Available". With another answer firebaseApp stays empty,
// firebaseInit is not raised and no fetch starts.
void FirebaseManager::start() {
  // The check a device's services make; a setting stands in for its answer.
  const std::string status = world().settings().get_string("RemoteConfig.Dependencies", "Available");
  if (status != "Available") {
    log::error("Could not resolve all Firebase dependencies: {0}", status);
    return;
  }
  firebaseApp = "default";
  // Raised before Init, so a fetch that answers at once already finds the service marked ready.
  FirebaseStatic::of(world()).firebaseInit = true;
  if (firebaseConfig) firebaseConfig->Init();
  else log::error("FirebaseManager: no firebaseConfig on {0}; nothing is fetched", game_object()->name());
  log::info("Firebase init");
}

}  // namespace lantern
