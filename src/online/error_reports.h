#pragma once
// Error reports: ErrorControllerInstance hears every logged error and, with
// uploads on, has SaveDataUploader send the current progress record and the
// previous run's log to the upload server, then names both in the chat's
// error channel. SaveDataUploader also downloads an uploaded record by name
// and loads it (a developer's tool).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/services/http.h"
#include "platform/store/log.h"

namespace lantern {

class InputField;

struct ErrorLogData {
  std::string logString;
  std::string stackTrace;
  LogType logType = LogType::Error;
};

// The upload server's base address, ending in "/": `lantern play
// --upload-server`, else the settings key "network.upload", else the build's
// LANTERN_UPLOAD_URL. Empty: none (uploads and downloads fail with a reason).
std::string upload_server(World& w);

// Whether `name` is a file name the uploader makes: player id (letters,
// digits, "-"; empty when not signed in) "_" scene (may be negative) "_"
// Unix time ".save", or id "_" time ".log".
bool is_upload_name(const std::string& name, bool save_only = false);

class ErrorControllerInstance : public Component {
  LANTERN_TYPE(ErrorControllerInstance, Component)

 public:
  // The registered instance; else the first in the loaded scenes (registered then).
  static ErrorControllerInstance* Instance();

  Event errorEvent;
  bool isSendErrorOnServer = false;
  int CountError = 0;
  static constexpr int kMaxErrors = 10;

  void HandleLog(const std::string& logString, const std::string& stackTrace, LogType type);

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  int listener_ = 0;
  bool reporting_ = false;  // inside HandleLog: errors of the report path itself are not reports
};

class SaveDataUploader : public Component {
  LANTERN_TYPE(SaveDataUploader, Component)

 public:
  static SaveDataUploader* instance();

  std::string pathUpload;
  std::string pathToGetFile;

  void UploadFromErrorController(const ErrorLogData& log);
  void SendLogOnServer();
  void StartUpload(InputField* inputField);
  void RetrieveLevel(const std::string& fileName);
  void TestError();

  std::optional<std::string> LoadPlayerLog();
  std::string GenerateFileName();
  std::string GenerateLogFileName();
  std::vector<HttpPart> UploadLevel(const std::string& bytes, const std::string& fileName);
  std::string GetByteData();

  // Uploads in flight (a record and a log may run at once).
  int uploads_in_flight() const { return in_flight_; }

  void awake() override;
  void on_destroy() override;

 private:
  // Posts the form; on a confirmed store names the file in the error channel.
  Routine upload(std::vector<HttpPart> form, std::string name, std::string message, std::string stack, LogType type);
  Routine download(std::string address);
  int in_flight_ = 0;
};

}  // namespace lantern
