// The host's developer tools: the on-screen overlay of warnings and errors,
// and live reload of the content tree.
#include "core/game_progress_manager.h"
#include "host/content_watch.h"
#include "host/game_host.h"
#include "platform/render/dev_overlay.h"

namespace lantern {

void GameHost::open_dev_tools() {
  DevOverlay::of(world_).listen_to_log(LogType::Warning);
  if (config_.watch && !watch_) {
    auto watch = std::make_unique<ContentWatch>(world_, *content_);
    if (watch->watching()) watch_ = static_cast<ContentWatch*>(world_.adopt_system(std::move(watch)));
  }
}

void GameHost::show_dev_tools() {
  const GameProgressManager* game = GameProgressManager::Manager();
  const bool dev = config_.dev || config_.watch || (game && game->IsDev);
  DevOverlay::of(world_).set_visible(dev);
}

}  // namespace lantern
