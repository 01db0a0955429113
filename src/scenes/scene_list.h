#pragma once
// The scene list: one entry per scene id, with the per-level settings that
// menus, hints, camera and music read. The save records have a SceneList of
// their own, hence the namespace.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/asset_reference.h"
#include "platform/engine/asset.h"
#include "platform/render/sprite.h"

namespace lantern::scenes {

class SceneReference : public Asset {
  LANTERN_TYPE(SceneReference, Asset)

 public:
  int id = 0;
  int publicSceneNumber = 0;
  AssetReference sceneAssetReference;
  std::string sceneBundleName;
  bool isLoadFromAdressabel = false;
  std::string version;
  AssetReference thems;
  std::shared_ptr<Asset> themsLocal;
  bool isMainMenu = false;
  bool isMainHelp = false;
  bool isControlFromScene = false;
  bool isShowZoom = true;
  float targetZoomSize = 12;
  std::shared_ptr<Sprite> imageHelp;
  std::shared_ptr<Asset> prevImage;
  int prevScene = 0;
};

class SceneList : public Asset {
  LANTERN_TYPE(SceneList, Asset)

 public:
  std::vector<std::shared_ptr<SceneReference>> scenes;

  // The first entry with that id, or null.
  std::shared_ptr<SceneReference> find(int id) const;
};

}  // namespace lantern::scenes
