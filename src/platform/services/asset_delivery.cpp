/*
 * Plays out the delivery of asset packs that already lie as folders in the content tree, with
 * settings deciding the download time, stalls, errors and dialog answers. frame_begin answers the
 * cellular-data dialogs first, then moves each request one step along its states through
 * advance(). The last step calls open_pack(), which turns the folder into a bundle listing its
 * scene files. Finished requests are dropped from the service, while a caller's shared pointer
 * keeps its own alive.
 */
#include "platform/services/asset_delivery.h"

#include <algorithm>
#include <filesystem>

#include "platform/content/content.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {
namespace fs = std::filesystem;

const char* to_string(AssetDeliveryStatus s) {
  switch (s) {
    case AssetDeliveryStatus::Pending: return "Pending";
    case AssetDeliveryStatus::Retrieving: return "Retrieving";
    case AssetDeliveryStatus::Downloading: return "Downloading";
    case AssetDeliveryStatus::WaitingForWifi: return "WaitingForWifi";
    case AssetDeliveryStatus::Loading: return "Loading";
    case AssetDeliveryStatus::Loaded: return "Loaded";
    case AssetDeliveryStatus::Failed: return "Failed";
  }
  return "";
}

const char* to_string(AssetDeliveryError e) {
  switch (e) {
    case AssetDeliveryError::NoError: return "NoError";
    case AssetDeliveryError::NetworkError: return "NetworkError";
    case AssetDeliveryError::AssetPackUnavailable: return "AssetPackUnavailable";
    case AssetDeliveryError::InsufficientStorage: return "InsufficientStorage";
    case AssetDeliveryError::AccessDenied: return "AccessDenied";
    case AssetDeliveryError::InternalError: return "InternalError";
  }
  return "";
}

const char* to_string(ConfirmationDialogResult r) {
  switch (r) {
    case ConfirmationDialogResult::Unknown: return "Unknown";
    case ConfirmationDialogResult::Accepted: return "Accepted";
    case ConfirmationDialogResult::Denied: return "Denied";
  }
  return "";
}

namespace {
// NoError is left out on purpose of the search: it gives nullopt like any unknown name, which
// means that no failure is forced.
std::optional<AssetDeliveryError> error_named(const std::string& name) {
  for (auto e : {AssetDeliveryError::NetworkError, AssetDeliveryError::AssetPackUnavailable,
                 AssetDeliveryError::InsufficientStorage, AssetDeliveryError::AccessDenied,
                 AssetDeliveryError::InternalError})
    if (name == to_string(e)) return e;
  return std::nullopt;
}

}  // namespace

// Pack names come from content and become one folder name: nothing that
// could lead outside the packs folder.
bool AssetDelivery::plain_pack_name(const std::string& n) {
  // The colon rules out drive prefixes, and an embedded null character would cut the path short in
  // system calls.
  return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\:") == std::string::npos &&
         n.find('\0') == std::string::npos;
}

void AssetBundle::Unload(bool) { unloaded_ = true; }

void AssetPackRequest::set_download_progress(float p) { progress_ = std::clamp(p, 0.0f, 1.0f); }

void AssetPackRequest::fail(AssetDeliveryError e) {
  // A failed request must carry a real error, so NoError is turned into InternalError.
  error_ = e == AssetDeliveryError::NoError ? AssetDeliveryError::InternalError : e;
  status_ = AssetDeliveryStatus::Failed;
}

void AssetPackRequest::deliver(std::shared_ptr<lantern::AssetBundle> bundle) {
  bundle_ = std::move(bundle);
  progress_ = 1;
  status_ = AssetDeliveryStatus::Loaded;
}

std::shared_ptr<AssetBundle> AssetDelivery::open_pack(const std::string& name, AssetDeliveryError* error) const {
  // Stores the error and returns null, so that each failure below is a single return.
  auto set = [&](AssetDeliveryError e) {
    if (error) *error = e;
    return nullptr;
  };
  Content* content = Content::of(*world_);
  if (!content) return set(AssetDeliveryError::InternalError);
  if (!plain_pack_name(name)) {
    log::warning("AssetDelivery: '{0}' is not a usable pack name", name);
    return set(AssetDeliveryError::AssetPackUnavailable);
  }
  const fs::path folder = fs::path(world_->settings().get_string("AssetDelivery.Folder", "AssetPacks")) / name;
  // Normalising comes before the test: a setting of "a/../../b" with pack "p" becomes "../b/p" and
  // is refused.
  if (folder.is_absolute() || folder.lexically_normal().string().starts_with("..")) {
    log::warning("AssetDelivery: the packs folder must lie inside the content tree");
    return set(AssetDeliveryError::InternalError);
  }
  std::error_code ec;
  // The error-code overload makes an unreadable path count as an unavailable pack instead of
  // throwing.
  if (!fs::is_directory(content->root() / folder, ec)) return set(AssetDeliveryError::AssetPackUnavailable);
  std::vector<std::string> scenes;
  // Subfolders are not searched. The stored paths are relative to the content root and use forward
  // slashes.
  for (const auto& e : fs::directory_iterator(content->root() / folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json")
      scenes.push_back((folder / e.path().filename()).generic_string());
  // Directory order is unspecified; sorting gives the same scene order on every machine.
  std::sort(scenes.begin(), scenes.end());
  if (error) *error = AssetDeliveryError::NoError;
  return std::make_shared<AssetBundle>(name, std::move(scenes));
}

std::shared_ptr<AssetPackRequest> AssetDelivery::RetrieveAssetBundlePackAsync(const std::string& assetBundleName) {
  auto r = std::make_shared<AssetPackRequest>(assetBundleName);
  // The service and the caller share one object, so the caller sees progress by watching what it
  // was given.
  requests_.push_back(r);
  return r;
}

Async<ConfirmationDialogResult> AssetDelivery::ShowCellularDataConfirmation() {
  Async<ConfirmationDialogResult> answer;
  // The copy kept here is completed later, which relies on copies of an Async sharing one result.
  // The 0 is the dialog's age in frames.
  dialogs_.emplace_back(answer, 0);
  return answer;
}

void AssetDelivery::answer_dialogs(ConfirmationDialogResult result) {
  for (auto& [answer, age] : dialogs_) answer.complete(result);
  dialogs_.clear();
  // Only requests in the list at this moment get the permission; one made later is not touched.
  if (result == ConfirmationDialogResult::Accepted)
    for (auto& r : requests_) r->cellular_allowed_ = true;
}

// Makes at most one state change per call, so even a download time of 0 shows each state for a
// frame: Pending, Retrieving, Downloading, Loading, then Loaded on the fourth call.
void AssetDelivery::advance(AssetPackRequest& r, float dt) {
  const Settings& s = world_->settings();
  switch (r.status_) {
    case AssetDeliveryStatus::Pending:
      r.status_ = AssetDeliveryStatus::Retrieving;
      return;
    case AssetDeliveryStatus::Retrieving:
    case AssetDeliveryStatus::WaitingForWifi:
      // Checked again every frame while waiting, so either a changed setting or a granted
      // permission lets the request go on.
      if (s.get_int("AssetDelivery.WaitForWifi", 0) == 1 && !r.cellular_allowed_) {
        r.status_ = AssetDeliveryStatus::WaitingForWifi;
        return;
      }
      r.status_ = AssetDeliveryStatus::Downloading;
      return;
    case AssetDeliveryStatus::Downloading: {
      // A stalled download keeps its state and progress until the setting changes.
      if (s.get_int("AssetDelivery.Stall", 0) == 1) return;
      const float total = s.get_float("AssetDelivery.DownloadSeconds", 1.0f);
      // With a total of 1 second and frames of 0.25, progress is full after four frames. A total
      // of zero or less finishes at once and avoids the division.
      r.set_download_progress(total > 0 ? r.progress_ + dt / total : 1.0f);
      if (r.progress_ < 1) return;
      // A configured error strikes only once progress is full, in place of the Loading step.
      if (auto e = error_named(s.get_string("AssetDelivery.Error"))) {
        r.fail(*e);
        return;
      }
      r.status_ = AssetDeliveryStatus::Loading;
      return;
    }
    case AssetDeliveryStatus::Loading: {
      AssetDeliveryError e = AssetDeliveryError::NoError;
      auto bundle = open_pack(r.name_, &e);
      if (!bundle) r.fail(e);
      else r.deliver(std::move(bundle));
      return;
    }
    case AssetDeliveryStatus::Loaded:
    case AssetDeliveryStatus::Failed:
      return;
  }
}

void AssetDelivery::frame_begin(World& w) {
  // In manual mode neither dialogs nor requests move by themselves; answer_dialogs() still works.
  if (manual_) return;
  // Dialogs are answered one frame after they were shown.
  const std::string a = world_->settings().get_string("AssetDelivery.CellularAnswer", "Accepted");
  for (auto& [answer, age] : dialogs_) {
    // A new dialog has age 0 and is passed over by the first call that sees it; the second finds
    // age 1 and answers it.
    if (age++ < 1) continue;
    if (a == "Error") answer.fail("the confirmation dialog could not be shown");
    else answer.complete(a == "Denied" ? ConfirmationDialogResult::Denied : ConfirmationDialogResult::Accepted);
  }
  // Any answer setting other than "Error" or "Denied" counts as acceptance, as in the loop above.
  // This runs before advance(), so waiting requests move on in the same frame.
  if (std::erase_if(dialogs_, [](auto& d) { return d.first.ready(); }) > 0 && a != "Error" && a != "Denied")
    for (auto& r : requests_) r->cellular_allowed_ = true;
  // Unscaled time keeps downloads going while the game's time scale is slowed or zero.
  const float dt = w.time().unscaled_delta_time();
  for (auto& r : requests_) advance(*r, dt);
  std::erase_if(requests_, [](auto& r) { return r->IsDone(); });
}

}  // namespace lantern
