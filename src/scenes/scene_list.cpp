#include "scenes/scene_list.h"

namespace lantern::scenes {

LANTERN_REGISTER(SceneReference) {
  t.field("id", &SceneReference::id);
  t.field("publicSceneNumber", &SceneReference::publicSceneNumber);
  t.field("sceneAssetReference", &SceneReference::sceneAssetReference);
  t.field("sceneBundleName", &SceneReference::sceneBundleName);
  t.field("isLoadFromAdressabel", &SceneReference::isLoadFromAdressabel);
  t.field("version", &SceneReference::version);
  t.field("thems", &SceneReference::thems);
  t.field("themsLocal", &SceneReference::themsLocal);
  t.field("isMainMenu", &SceneReference::isMainMenu);
  t.field("isMainHelp", &SceneReference::isMainHelp);
  t.field("isControlFromScene", &SceneReference::isControlFromScene);
  t.field("isShowZoom", &SceneReference::isShowZoom);
  t.field("targetZoomSize", &SceneReference::targetZoomSize);
  t.field("imageHelp", &SceneReference::imageHelp);
  t.field("prevImage", &SceneReference::prevImage);
  t.field("prevScene", &SceneReference::prevScene);
}

LANTERN_REGISTER(SceneList) { t.field("scenes", &SceneList::scenes); }

std::shared_ptr<SceneReference> SceneList::find(int id) const {
  for (const auto& s : scenes)
    if (s && s->id == id) return s;
  return nullptr;
}

}  // namespace lantern::scenes
