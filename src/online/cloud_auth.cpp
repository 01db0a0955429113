/*
 * Signs the anonymous player in at start-up, tries again on scene loads, and connects the game to
 * the player's back-end save. One CloudAuth per world does the work: awake claims the place, start
 * loads the network settings and begins the sign-in, and the outcome goes to MainGameController
 * with the component's two flags. The first success also installs BackendCloudSave as the world's
 * save service, until the component is destroyed. InitializeGamingServices separately loads the
 * settings and raises an event for success or failure.
 */
#include "online/cloud_auth.h"

#include "core/main_game_controller.h"
#include "online/cloud_code.h"
#include "platform/engine/world.h"
#include "platform/services/http.h"
#include "platform/store/log.h"

namespace lantern {

using nlohmann::json;

namespace {

Handle<CloudAuth>& registered_auth(World& w) { return w.attachment<Handle<CloudAuth>>(); }

// The held kind decides the JSON kind: the integer 5 is written as 5 and the double 5.0 as 5.0,
// the distinction Load uses to rebuild values.
json to_json(const CloudValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return std::get<std::string>(v);
}

}  // namespace

void BackendCloudSave::ForceSave(const CloudMap& data, SaveDone done) {
  json map = json::object();
  for (const auto& [k, v] : data) map[k] = to_json(v);
  BackendSession::of(*world_).post("/v1/cloud-save/save", json{{"data", map}}, [done](const FunctionResult& r) {
    if (!done) return;
    if (r.kind == FunctionResult::Kind::Ok) done(true, {});
    else done(false, r.message);
  });
}

void BackendCloudSave::Load(const std::set<std::string, std::less<>>& keys, LoadDone done) {
  json list = json::array();
  for (const auto& k : keys) list.push_back(k);
  BackendSession::of(*world_).post("/v1/cloud-save/load", json{{"keys", list}}, [done](const FunctionResult& r) {
    if (!done) return;
    // Anything but a proper answer is "no answer": a caller must never take
    // a failed load for an empty save and write over what is stored.
    if (r.kind != FunctionResult::Kind::Ok || !r.output.is_object() || !r.output.contains("data") ||
        !r.output["data"].is_object())
      return done(std::nullopt);
    CloudMap found;
    for (const auto& [k, v] : r.output["data"].items()) {
      // The integer test must come first because is_number is also true for integers: 5 becomes an
      // int64, 5.5 a double. One value of another kind, such as true or null, turns the whole load
      // into "no answer" rather than silently leaving out its key.
      if (v.is_number_integer()) found[k] = v.get<std::int64_t>();
      else if (v.is_number()) found[k] = v.get<double>();
      else if (v.is_string()) found[k] = v.get<std::string>();
      else return done(std::nullopt);
    }
    done(found);
  });
}

LANTERN_REGISTER(CloudAuth) {
  LANTERN_FIELD(loadCloudData);
  LANTERN_FIELD(needCheckInterner);
  LANTERN_OP(SignIn);
}

CloudAuth* CloudAuth::Instance() {
  World* w = World::running();
  return w ? registered_auth(*w).get() : nullptr;
}

void CloudAuth::awake() {
  if (!keep_first_across_scenes(registered_auth(world()))) return;
  registration_token_ = world().provide<RegistrationSource>(this);
}

void CloudAuth::start() {
  if (registered_auth(world()).get() != this) return;
  std::string why;
  // Without settings neither the sign-in nor the scene listener is set up, so this component makes
  // no further attempt until SignIn is called.
  if (!load_network_settings(world(), &why)) {
    log::error("Ошибка инициализации Nebular Services: " + why);
    return;
  }
  sign_in();
  scene_listener_ = world().add_scene_loaded_listener([this](Scene&) {
    BackendSession& session = BackendSession::of(world());
    // One sign-in at a time: a load during one in flight joins it.
    if (session.signed_in() || session.signing_in()) return;
    log::info("AUTH > Try auth again...");
    sign_in();
  });
}

void CloudAuth::on_destroy() {
  // The listener captures this, so it must go before the component does. The save service was
  // given a raw pointer to the object cloud_save_ owns, so it is cleared before that object dies;
  // installed_save_ limits this to the instance that installed it.
  if (scene_listener_) world().remove_listener(scene_listener_);
  scene_listener_ = 0;
  if (installed_save_) set_cloud_save_service(world(), nullptr);
  installed_save_ = false;
  if (registered_auth(world()).get() == this) registered_auth(world()).reset();
}

void CloudAuth::SignIn() {
  BackendSession& session = BackendSession::of(world());
  if (session.signed_in() || session.signing_in()) return;
  log::info("AUTH REPEAT > Try auth again...");
  sign_in();
}

std::string CloudAuth::GetUserId() const { return BackendSession::of(world()).player_id(); }

void CloudAuth::sign_in() {
  BackendSession& session = BackendSession::of(world());
  if (!session.reachable()) {
    log::info("No internet connection");
    MainGameController::ReportSignIn(SignInOutcome::NoNetwork, loadCloudData, needCheckInterner);
    return;
  }
  // The answer may arrive after the component is destroyed; the handle then yields null and the
  // result is ignored, where a captured this would dangle.
  Handle<CloudAuth> self(this);
  session.sign_in([self](const SignInResult& r) {
    if (CloudAuth* a = self.get()) a->signed_in(r);
  });
}

void CloudAuth::signed_in(const SignInResult& r) {
  switch (r.kind) {
    case SignInResult::Kind::SignedIn:
      log::info("Sign in anonymously succeeded!");
      log::info("PlayerID: " + BackendSession::of(world()).player_id());
      // Installed before the outcome is reported, so code reacting to the report can already use
      // the save service. A repeated sign-in keeps the existing object, since its requests go
      // through the session and its current token.
      if (!installed_save_) {
        cloud_save_ = std::make_unique<BackendCloudSave>(world());
        set_cloud_save_service(world(), cloud_save_.get());
        installed_save_ = true;
      }
      MainGameController::ReportSignIn(SignInOutcome::SignedIn, loadCloudData, needCheckInterner);
      break;
    case SignInResult::Kind::AuthenticationFailed:
      log::error("Sign in failed: " + r.message);
      log::info("AuthenticationException. Code: {0}, msg: {1}", r.code, r.message);
      MainGameController::ReportSignIn(SignInOutcome::AuthenticationFailed, loadCloudData, needCheckInterner);
      break;
    case SignInResult::Kind::RequestFailed:
      log::error("Sign in failed: " + r.message);
      log::info("RequestFailedException. Code: {0}, msg: {1}", r.code, r.message);
      log::info("RequestFailedException -> No internet connection");
      MainGameController::ReportSignIn(SignInOutcome::RequestFailed, loadCloudData, needCheckInterner);
      break;
    case SignInResult::Kind::NoNetwork:
      log::info("No internet connection");
      MainGameController::ReportSignIn(SignInOutcome::NoNetwork, loadCloudData, needCheckInterner);
      break;
  }
}

Async<std::optional<RegistrationData>> CloudAuth::GetRegistrationData(const GameSettingsSO& settings) {
  // The manager is a temporary: the request and its retries hold the world, not the manager, so
  // they go on after this returns.
  return CloudCodeManager(world()).GetRegistrationData(settings);
}

LANTERN_REGISTER(InitializeGamingServices) {
  LANTERN_FIELD(onInitialized);
  LANTERN_FIELD(onFailed);
}

void InitializeGamingServices::awake() {
  std::string why;
  // Success here means only that the network settings were loaded; this component signs no player
  // in.
  if (load_network_settings(world(), &why)) {
    log::info("Congratulations!\nNebular Gaming Services has been successfully initialized.");
    onInitialized.invoke();
  } else {
    log::info("Nebular Gaming Services failed to initialize with error: " + why);
    onFailed.invoke();
  }
}

}  // namespace lantern
