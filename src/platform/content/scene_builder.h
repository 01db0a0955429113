#pragma once
// Builds object trees from content JSON: the "objects" of a scene file or the
// "object" of a template. Objects first, then fields (so references may point
// forward), inside one construction batch (awake runs when all is set).
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/fields.h"

namespace lantern {

class Scene;
class World;

struct BuildResult {
  std::map<std::string, GameObject*> ids;
  std::vector<GameObject*> roots;
};

// A scene file's own keys: reports unknown ones and a name or index of the
// wrong kind; the name falls back to `fallback_name`, the index to -1.
struct SceneHeader {
  std::string name;
  int index = -1;
};
SceneHeader read_scene_header(const nlohmann::ordered_json& doc, const std::string& fallback_name, FieldContext& ctx);

// `parent` null: objects become roots of `scene`.
BuildResult build_objects(World& w, Scene* scene, GameObject* parent, const nlohmann::ordered_json& objects, FieldContext& ctx);

}  // namespace lantern
