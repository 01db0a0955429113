// Forgetting files that changed on disk, for live reload.
#include "platform/content/content.h"

#include "platform/engine/game_object.h"

namespace lantern {

void Content::forget_file(const std::string& file) {
  const std::string resources = "Resources/";
  if (file.starts_with(resources) && file.ends_with(".json"))
    assets_.erase(file.substr(resources.size(), file.size() - resources.size() - 5));
  if (auto it = templates_.find(file); it != templates_.end()) {
    if (it->second && world_) world_->destroy(it->second);
    templates_.erase(it);
  }
}

}  // namespace lantern
