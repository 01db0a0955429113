#pragma once
// The store's asset delivery: scenes shipped as asset packs and downloaded on
// request. Here a pack is a folder of scene files inside the content tree
// ("AssetPacks/<pack>/*.json"), and the store's side (download time, waiting
// for Wi-Fi, the mobile-network dialog, failures) is simulated from settings:
//
//   AssetDelivery.Folder           packs folder inside the content tree ("AssetPacks")
//   AssetDelivery.DownloadSeconds  time from request to delivery (1)
//   AssetDelivery.WaitForWifi      1: requests wait for Wi-Fi until it is 0 again or
//                                  the mobile-network download is accepted (0)
//   AssetDelivery.CellularAnswer   the dialog's answer: Accepted, Denied or Error (Accepted)
//   AssetDelivery.Error            an error name: downloads fail with it (none)
//   AssetDelivery.Stall            1: downloads never finish (0)
//
// Tests may instead drive a request themselves (set_manual, then the set_*
// and deliver calls of AssetPackRequest).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/world.h"

namespace lantern {

enum class AssetDeliveryStatus { Pending, Retrieving, Downloading, WaitingForWifi, Loading, Loaded, Failed };
enum class AssetDeliveryError {
  NoError,
  NetworkError,
  AssetPackUnavailable,
  InsufficientStorage,
  AccessDenied,
  InternalError,
};
enum class ConfirmationDialogResult { Unknown, Accepted, Denied };

const char* to_string(AssetDeliveryStatus s);
const char* to_string(AssetDeliveryError e);
const char* to_string(ConfirmationDialogResult r);

// A delivered pack: its scenes, loadable by their file paths.
class AssetBundle {
 public:
  AssetBundle(std::string name, std::vector<std::string> scene_paths)
      : name_(std::move(name)), scenes_(std::move(scene_paths)) {}
  const std::string& name() const { return name_; }
  // Scene files relative to the content tree, in file name order.
  const std::vector<std::string>& GetAllScenePaths() const { return scenes_; }
  bool isStreamedSceneAssetBundle() const { return !scenes_.empty(); }
  // Scenes already loaded from the bundle stay loaded.
  void Unload(bool unloadAllLoadedObjects);
  bool unloaded() const { return unloaded_; }

 private:
  std::string name_;
  std::vector<std::string> scenes_;
  bool unloaded_ = false;
};

class AssetPackRequest {
 public:
  explicit AssetPackRequest(std::string name) : name_(std::move(name)) {}
  const std::string& AssetPackName() const { return name_; }
  AssetDeliveryStatus Status() const { return status_; }
  AssetDeliveryError Error() const { return error_; }
  // 0 to 1.
  float DownloadProgress() const { return progress_; }
  bool IsDone() const { return status_ == AssetDeliveryStatus::Loaded || status_ == AssetDeliveryStatus::Failed; }
  // The delivered bundle; null until delivered, or when delivery failed.
  const std::shared_ptr<lantern::AssetBundle>& AssetBundle() const { return bundle_; }

  // The store's side.
  void set_status(AssetDeliveryStatus s) { status_ = s; }
  void set_download_progress(float p);
  void fail(AssetDeliveryError e);
  void deliver(std::shared_ptr<lantern::AssetBundle> bundle);

 private:
  friend class AssetDelivery;
  std::string name_;
  AssetDeliveryStatus status_ = AssetDeliveryStatus::Pending;
  AssetDeliveryError error_ = AssetDeliveryError::NoError;
  float progress_ = 0;
  std::shared_ptr<lantern::AssetBundle> bundle_;
  bool cellular_allowed_ = false;
};

class AssetDelivery : public WorldSystem {
 public:
  explicit AssetDelivery(World& w) : world_(&w) {}
  // The service of a world, made on first use.
  static AssetDelivery& of(World& w) { return w.ensure_system<AssetDelivery>(); }
  // A name that is one folder inside the packs folder; others are refused.
  static bool plain_pack_name(const std::string& name);

  std::shared_ptr<AssetPackRequest> RetrieveAssetBundlePackAsync(const std::string& assetBundleName);
  // Asks the player whether packs may download over the mobile network; the
  // answer applies to the requests waiting for Wi-Fi.
  Async<ConfirmationDialogResult> ShowCellularDataConfirmation();

  // Manual: requests move only when told to (tests).
  void set_manual(bool m) { manual_ = m; }
  // Answers the dialogs shown so far (manual mode).
  void answer_dialogs(ConfirmationDialogResult result);
  const std::vector<std::shared_ptr<AssetPackRequest>>& requests() const { return requests_; }
  // The bundle for a pack folder, or null when there is no such pack.
  std::shared_ptr<lantern::AssetBundle> open_pack(const std::string& name, AssetDeliveryError* error) const;

  void frame_begin(World& w) override;

 private:
  void advance(AssetPackRequest& r, float dt);
  World* world_;
  bool manual_ = false;
  std::vector<std::shared_ptr<AssetPackRequest>> requests_;
  std::vector<std::pair<Async<ConfirmationDialogResult>, int>> dialogs_;  // answered a frame later
};

}  // namespace lantern
