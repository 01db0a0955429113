#pragma once
// Live reload for designers: watches the scene, template and asset files of
// a content tree (inotify) and, when one changes, reloads the current scene
// from disk; the game goes on from the running progress record, so the
// remembered objects replay as on any scene entry. A changed file that no
// longer loads keeps the old scene: the refusal goes to the log as an error
// (and so to the developer overlay).
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/engine/world.h"

namespace lantern {

class Content;

class ContentWatch : public WorldSystem {
 public:
  // Starts watching `content`'s tree for `world`; check `watching()`.
  ContentWatch(World& world, Content& content);
  ~ContentWatch() override;
  ContentWatch(const ContentWatch&) = delete;
  ContentWatch& operator=(const ContentWatch&) = delete;

  bool watching() const { return fd_ >= 0; }
  // Reloads done and refused since the start.
  int reloads() const { return reloads_; }
  int refusals() const { return refusals_; }

  // Reads what changed since the last frame and acts on it.
  void frame_begin(World& w) override;

 private:
  void watch_tree(const std::filesystem::path& dir);
  void read_events(std::set<std::string>& changed);
  // Why `rel` would not load (a sentence), or empty when it would.
  std::string why_unusable(const std::string& rel) const;
  std::string current_scene_file() const;
  void apply(const std::set<std::string>& changed);

  World& world_;
  Content& content_;
  int fd_ = -1;
  std::map<int, std::string> dirs_;  // watch descriptor -> folder relative to the root ("" the root)
  int reloads_ = 0;
  int refusals_ = 0;
};

}  // namespace lantern
