#pragma once
// A content tree on disk and everything loaded from it:
//
//   DIR/catalog.json     {"name": "main", "version": 1, "firstScene": "Menu",
//                         "entries": {"Menu": "scenes/Menu.json", ...}}
//   DIR/scenes/*.json    scene files            {"objects": [...]}
//   DIR/templates/*.json object templates       {"object": {...}}
//   DIR/Resources/F/*.json data assets by folder {"type": "Item", ...}
//
// Resource paths ("Items/Key") name Resources/Items/Key.json; the asset's
// name is its file name without extension. Addressable keys resolve through
// the catalogue; their loads complete in a later frame.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/problems.h"
#include "platform/engine/routine.h"
#include "platform/engine/world.h"

namespace lantern {

class Asset;

enum class LoadSceneMode { Single, Additive };

// A scene load in progress: progress stops at 0.9 until activation is allowed.
struct SceneLoadOperation {
  std::string key;
  std::string file;
  LoadSceneMode mode = LoadSceneMode::Single;
  bool allow_scene_activation = true;
  float progress = 0;
  bool done = false;
  Scene* scene = nullptr;
  std::string error;
  int stage = 0;
};

class Content : public WorldSystem {
 public:
  // Opens a content tree; nullopt-like failure is reported through `error`.
  static std::unique_ptr<Content> open(const std::filesystem::path& dir, std::string* error);
  ~Content() override;

  const std::filesystem::path& root() const { return root_; }
  ContentProblems& problems() { return problems_; }
  const std::string& first_scene() const { return first_scene_; }

  // Joins a world: async loads advance in its frames and scenes load into it.
  void attach(World& w);
  World* world() const { return world_; }

  // Data assets by resource path ("Items/Key"), loaded once and shared.
  std::shared_ptr<Asset> asset(const std::string& path, std::string* error = nullptr);
  template <class T>
  std::shared_ptr<T> asset_as(const std::string& path) {
    return std::dynamic_pointer_cast<T>(asset(path));
  }
  // Every asset of a resource folder, by file name order.
  std::vector<std::shared_ptr<Asset>> load_all(const std::string& folder);
  bool resource_exists(const std::string& path) const;

  // The inactive root of a template ("templates/Highlight.json"), built once;
  // copy it with World::instantiate.
  GameObject* template_object(const std::string& path, std::string* error = nullptr);

  // Scenes by catalogue key or by file ("scenes/Menu.json").
  std::optional<std::string> scene_file(const std::string& key_or_file) const;
  Scene* load_scene(const std::string& key_or_file, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<SceneLoadOperation> load_scene_async(const std::string& key_or_file,
                                                       LoadSceneMode mode = LoadSceneMode::Single,
                                                       bool allow_activation = true);
  // Raised after a scene has loaded and its objects are awake.
  int add_scene_loaded_listener(std::function<void(Scene&)> f);
  void remove_scene_loaded_listener(int id);

  // Addressable assets by catalogue key; completes in a later frame.
  Async<std::shared_ptr<Asset>> load_asset_async(const std::string& key);
  Async<GameObject*> load_template_async(const std::string& key);
  std::optional<std::string> catalogue_entry(const std::string& key) const;
  const std::map<std::string, std::string>& catalogue() const { return entries_; }
  // Catalogues whose file on disk has a newer version than the one loaded.
  Async<std::vector<std::string>> check_for_catalog_updates();
  Async<bool> update_catalogs(const std::vector<std::string>& names);

  // Drops what was read from `file` ("Resources/Items/Key.json",
  // "templates/Spark.json"), so the next use reads it from disk again; what
  // already holds the old asset keeps it, the old template is destroyed.
  void forget_file(const std::string& file);

  // The content attached to `w`, if any.
  static Content* of(World& w);
  // The content of World::running() (see there), for lookups by resource
  // path from code that has no world to ask.
  static Content* running();

  void frame_begin(World& w) override;

 private:
  Content() = default;
  bool read_catalogue(std::string* error);
  void build_scene(SceneLoadOperation& op);
  std::shared_ptr<Asset> read_asset(const std::string& path, std::string* error);

  std::filesystem::path root_;
  std::string catalogue_name_ = "main";
  int catalogue_version_ = 0;
  std::string first_scene_;
  std::map<std::string, std::string> entries_;
  std::map<std::string, std::shared_ptr<Asset>> assets_;
  std::map<std::string, GameObject*> templates_;
  Scene* template_scene_ = nullptr;
  GameObject* template_holder_ = nullptr;
  World* world_ = nullptr;
  ContentProblems problems_;
  std::vector<std::shared_ptr<SceneLoadOperation>> scene_ops_;
  std::vector<std::function<void()>> next_frame_;  // async completions
  std::vector<std::pair<int, std::function<void(Scene&)>>> scene_loaded_;
  int next_listener_ = 1;
};

// Parses a JSON file; a parse failure is one problem naming the file.
std::optional<nlohmann::ordered_json> read_json_file(const std::filesystem::path& root, const std::string& rel,
                                             ContentProblems& problems);

}  // namespace lantern
