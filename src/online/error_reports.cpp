/*
 * Turns logged errors into uploads and fetches uploaded records back. The registered controller
 * listens to the log and passes errors to the uploader, which names the files, posts them in
 * routines and tells the chat only after the server has confirmed the name. In the other direction
 * a typed name is checked, fetched and parsed before the progress manager gets the record. Each
 * world keeps one controller and one uploader. The uploader's paths are set in awake, so nothing
 * can be transferred before that has run.
 */
#include "online/error_reports.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/game_progress_manager.h"
#include "online/backend_session.h"
#include "online/discord.h"
#include "platform/engine/world.h"
#include "platform/store/settings.h"
#include "platform/ui/selectable.h"
#include "saves/save_manager.h"
#include "scenes/scene_manipulator.h"

#ifndef LANTERN_UPLOAD_URL
#define LANTERN_UPLOAD_URL ""
#endif

namespace lantern {

namespace {

Handle<ErrorControllerInstance>& registered_controller(World& w) {
  return w.attachment<Handle<ErrorControllerInstance>>();
}
Handle<SaveDataUploader>& registered_uploader(World& w) { return w.attachment<Handle<SaveDataUploader>>(); }

// What CloudAuth::GetUserId answers, also before its component exists.
std::string player_id(World& w) { return BackendSession::of(w).player_id(); }

long long unix_seconds() {
  // Wall-clock time, because a steady clock counts from an arbitrary start and would mean nothing
  // in a file name.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Names are checked against the upload pattern first; this keeps the
// address well formed for whatever that pattern lets through.
std::string percent_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned: a negative value would be invalid for isalnum and would index
  // outside the digit table. A space (0x20) becomes "%20".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The reason an upload answer gives, or its status.
std::string failure_text(const HttpResponse& r) {
  // Without a completed transfer there is no status to report, only the transport's own error.
  if (!r.transferred()) return r.error;
  std::string why = "HTTP " + std::to_string(r.status);
  // With the last argument false, a body that is not JSON gives a discarded value instead of an
  // exception, and the status stands alone. Status 413 with {"error":"too large"} reads "HTTP 413:
  // too large".
  const nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_string()) why += ": " + j["error"].get<std::string>();
  return why;
}

}  // namespace

std::string upload_server(World& w) {
  std::string base = network_settings(w).upload_url;
  if (base.empty()) base = w.settings().get_string("network.upload");
  if (base.empty()) base = LANTERN_UPLOAD_URL;
  // The slash is needed because awake appends its relative paths directly. An empty base stays
  // empty, as that is the sign for no server.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

bool is_upload_name(const std::string& name, bool save_only) {
  // The optional minus admits the scene -1 that GenerateFileName writes when there is no scene
  // manipulator. These patterns and the two name generators have to change together.
  static const std::regex save(R"([A-Za-z0-9-]{0,64}_-?[0-9]{1,10}_[0-9]{1,20}\.save)");
  static const std::regex log(R"([A-Za-z0-9-]{0,64}_[0-9]{1,20}\.log)");
  // regex_match must cover the whole name, so one with a slash or extra text at either end fails.
  return std::regex_match(name, save) || (!save_only && std::regex_match(name, log));
}

// --- ErrorControllerInstance -------------------------------------------------

LANTERN_REGISTER(ErrorControllerInstance) {
  LANTERN_FIELD(errorEvent);
  LANTERN_FIELD(isSendErrorOnServer);
}

ErrorControllerInstance* ErrorControllerInstance::Instance() {
  World* w = World::running();
  if (!w) return nullptr;
  Handle<ErrorControllerInstance>& slot = registered_controller(*w);
  if (!slot.get()) {
    // Covers a call made before the controller has registered itself. The slot is a reference, so
    // the find is kept for later calls.
    if (auto* found = w->find_object_of_type<ErrorControllerInstance>()) {
      slot.reset(found);
      w->dont_destroy_on_load(found->game_object());
    }
  }
  return slot.get();
}

// A second controller would report every error again: it removes itself.
void ErrorControllerInstance::awake() { keep_first_across_scenes(registered_controller(world())); }

void ErrorControllerInstance::on_enable() {
  // A duplicate must not listen, and an id other than 0 means this one already does.
  if (registered_controller(world()).get() != this || listener_ != 0) return;
  listener_ = log::add_listener(
      [this](const std::string& text, const std::string& stack, LogType type) { HandleLog(text, stack, type); });
}

void ErrorControllerInstance::on_disable() {
  if (listener_ != 0) log::remove_listener(listener_);
  // Back to 0, so that the second call from on_destroy does nothing and a later enable registers
  // again.
  listener_ = 0;
}

void ErrorControllerInstance::on_destroy() {
  on_disable();
  if (registered_controller(world()).get() == this) registered_controller(world()).reset();
}

void ErrorControllerInstance::HandleLog(const std::string& logString, const std::string& stackTrace, LogType type) {
  if (type != LogType::Error || reporting_) return;
  // Set before any work, because an error logged further down, such as one from LoadPlayerLog,
  // comes straight back here through the listener.
  reporting_ = true;
  log::info("HANDLE ERROR > " + logString + "\n" + stackTrace);
  // Errors that mention a missing connection are neither counted nor uploaded. After kMaxErrors
  // counted errors the rest are only logged.
  if (logString.find("NoInternetConnection") == std::string::npos && CountError < kMaxErrors) {
    ++CountError;
    const ErrorLogData data{logString, stackTrace, LogType::Error};
    // Fires for each counted error, also when uploads are off.
    errorEvent.invoke();
    if (isSendErrorOnServer)
      if (SaveDataUploader* uploader = SaveDataUploader::instance()) uploader->UploadFromErrorController(data);
  }
  reporting_ = false;
}

// --- SaveDataUploader --------------------------------------------------------

LANTERN_REGISTER(SaveDataUploader) {
  LANTERN_OP(SendLogOnServer);
  LANTERN_OP(StartUpload);
  LANTERN_OP(TestError);
}

SaveDataUploader* SaveDataUploader::instance() {
  World* w = World::running();
  return w ? registered_uploader(*w).get() : nullptr;
}

void SaveDataUploader::awake() {
  if (!keep_first_across_scenes(registered_uploader(world()))) return;
  const std::string base = upload_server(world());
  std::string why;
  if (!base.empty() && !valid_base_url(base, &why)) {
    log::warning("The upload server address is refused ({0}): no uploads or downloads", why);
    return;
  }
  // Without an accepted address both paths stay empty, and upload and RetrieveLevel then stop with
  // a log line.
  if (!base.empty()) {
    pathUpload = base + "upload/upload.php";
    pathToGetFile = base + "upload/files/";
  }
}

void SaveDataUploader::on_destroy() {
  if (registered_uploader(world()).get() == this) registered_uploader(world()).reset();
}

// One logged error is enough to run the whole chain, since the controller listens to the log. It
// also uses up one of the kMaxErrors.
void SaveDataUploader::TestError() { log::error("TEST ERRROR"); }

std::string SaveDataUploader::GetByteData() {
  GameProgressManager* m = GameProgressManager::Manager();
  if (!m) return {};
  // The same byte form that download reads back through SaveManager::from_bytes.
  return SaveManager::to_bytes(*m->ProgressData());
}

std::string SaveDataUploader::GenerateFileName() {
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  // Player "abc" in scene 3 at time 1700000000 gives "abc_3_1700000000.save".
  return player_id(world()) + "_" + std::to_string(scenes ? scenes->_CurrentScene : -1) + "_" +
         std::to_string(unix_seconds()) + ".save";
}

std::string SaveDataUploader::GenerateLogFileName() {
  return player_id(world()) + "_" + std::to_string(unix_seconds()) + ".log";
}

// Only builds the form; the upload routine posts it.
std::vector<HttpPart> SaveDataUploader::UploadLevel(const std::string& bytes, const std::string& fileName) {
  return {HttpPart{"action", "", "", "level upload"}, HttpPart{"file", fileName, "application/octet-stream", bytes}};
}

void SaveDataUploader::UploadFromErrorController(const ErrorLogData& log) {
  const std::string name = GenerateFileName();
  // The progress is turned into bytes here, before any wait, so the record shows the state at the
  // time of the error.
  start_routine(upload(UploadLevel(GetByteData(), name), name, "Filename: " + name + "\nLog: " + log.logString,
                       log.stackTrace, log.logType));
  SendLogOnServer();
}

std::optional<std::string> SaveDataUploader::LoadPlayerLog() {
  const auto file = world().data_folder() / "Player-prev.log";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    log::warning("Player.log not found.");
    return std::nullopt;
  }
  log::warning("Start LoadPlayerLog");
  // Some systems let a directory be opened as a file and fail only on reading, so this is ruled
  // out first.
  if (!std::filesystem::is_regular_file(file, ec)) {
    log::error("Error reading Player.log: {0}", "not a regular file");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    log::error("Error reading Player.log: {0}", std::strerror(errno));
    return std::nullopt;
  }
  // An empty log is a valid result and gives an empty string; nullopt stands for a missing or
  // unreadable file.
  return bytes;
}

void SaveDataUploader::SendLogOnServer() {
  std::optional<std::string> bytes = LoadPlayerLog();
  if (!bytes) return;
  log::warning("LoadPlayerLog OK");
  const std::string name = GenerateLogFileName();
  // The file name doubles as the chat message, and the Warning type selects the short form without
  // a stack.
  start_routine(upload(UploadLevel(*bytes, name), name, name, "", LogType::Warning));
}

Routine SaveDataUploader::upload(std::vector<HttpPart> form, std::string name, std::string message, std::string stack,
                                 LogType type) {
  if (pathUpload.empty()) {
    log::info("Error uploading file: no upload server is set");
    co_return;
  }
  ++in_flight_;
  std::optional<HttpResponse> r =
      co_await HttpClient::of(world()).fetch(HttpRequest::post_multipart(pathUpload, std::move(form)));
  // The count covers only the exchange with the server, not the wait for the chat below.
  --in_flight_;
  // Only a confirmed store counts: the chat must never name a file the
  // server does not have.
  const nlohmann::json j = r && r->ok() ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  // The order of the tests matters: `j` is const, and reading a missing key from a const object is
  // undefined, so contains must come first.
  if (!r || !r->ok() || !j.is_object() || !j.contains("stored") || j["stored"] != name) {
    // Logged as information on purpose of effect: an error line would reach HandleLog and could
    // set off another upload.
    log::info("Error uploading file: " + (!r         ? std::string("no answer")
                                          : !r->ok() ? failure_text(*r)
                                                     : std::string("the server did not confirm the file")));
    co_return;
  }
  if (DiscordManager* chat = DiscordManager::Instance()) {
    // The error channel takes one message per few seconds; a record and a
    // log finish together, so the second waits its turn instead of being dropped.
    for (int i = 0; i < 600 && chat->isSendingErrorMessage; ++i) co_await real_seconds(0.1);
    DiscordNotification::SendErrorMessage(message, stack, type);
  }
  log::info("Finished Uploading Level");
}

void SaveDataUploader::StartUpload(InputField* inputField) {
  if (!inputField) return;
  RetrieveLevel(inputField->text());
}

void SaveDataUploader::RetrieveLevel(const std::string& fileName) {
  // Only progress records are accepted, as download can load nothing else.
  if (!is_upload_name(fileName, true)) {
    log::error("Refused to download \"{0}\": not the name of an uploaded progress record",
               log::escape_control(fileName));
    return;
  }
  if (pathToGetFile.empty()) {
    log::info("Error retrieving file: no upload server is set");
    return;
  }
  const std::string address = pathToGetFile + percent_encode(fileName);
  log::info("Try load: " + address);
  start_routine(download(address));
}

Routine SaveDataUploader::download(std::string address) {
  std::optional<HttpResponse> r = co_await HttpClient::of(world()).fetch(HttpRequest::get(address));
  if (!r || !r->ok()) {
    log::info("Error retrieving file: " + (!r ? std::string("no answer") : failure_text(*r)));
    co_return;
  }
  log::info("Load file sucessfull...");
  // A successful answer can still have no content, which is not a record.
  if (r->body.empty()) {
    log::info("Level File progress.xml is Invalid");
    co_return;
  }
  log::info("Try load level from SERVER");
  save_stream::ReadResult read = SaveManager::from_bytes(r->body);
  auto progress = std::dynamic_pointer_cast<GameProgressData>(read.root);
  // The cast gives null both when reading failed and when the root is of another class; the
  // message below tells the two apart.
  if (!progress) {
    log::error("The downloaded progress record is refused: {0}",
               read.root ? "its root is " + read.root_class + ", not a progress record" : read.error);
    co_return;
  }
  // The running progress is touched only here, after the record has been read and its type
  // checked, so a refused download changes nothing.
  if (GameProgressManager* m = GameProgressManager::Manager()) m->LoadGameProgressData(progress);
}

}  // namespace lantern
