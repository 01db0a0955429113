/*
 * Keeps the one shared set of subsystem links, which start as, and are reset to, base-class
 * objects whose calls have no effect.
 */
#include "progress/progress_links.h"

namespace lantern {
namespace {
MenuScenes no_scenes;
PlayerCharacter no_character;
ProgressAnalytics no_analytics;
}  // namespace

ProgressLinks& progress_links() {
  static ProgressLinks links{&no_scenes, &no_character, &no_analytics};
  return links;
}

void reset_progress_links() { progress_links() = ProgressLinks{&no_scenes, &no_character, &no_analytics}; }

}  // namespace lantern
