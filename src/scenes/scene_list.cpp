/*
 * Makes the fields of scene entries and of their list known by name, finds entries by id with a
 * linear search, and adds a rule that checks the pack name of an entry.
 */
#include "scenes/scene_list.h"

#include "platform/content/fields.h"
#include "platform/services/asset_delivery.h"

namespace lantern::scenes {

LANTERN_REGISTER(SceneReference) {
  LANTERN_FIELD(id);
  LANTERN_FIELD(publicSceneNumber);
  LANTERN_FIELD(sceneAssetReference);
  LANTERN_FIELD(sceneBundleName);
  LANTERN_FIELD(isLoadFromAdressabel);
  LANTERN_FIELD(version);
  LANTERN_FIELD(thems);
  LANTERN_FIELD(themsLocal);
  LANTERN_FIELD(isMainMenu);
  LANTERN_FIELD(isMainHelp);
  LANTERN_FIELD(isControlFromScene);
  LANTERN_FIELD(isShowZoom);
  LANTERN_FIELD(targetZoomSize);
  LANTERN_FIELD(imageHelp);
  LANTERN_FIELD(prevImage);
  LANTERN_FIELD(prevScene);
}

namespace {
std::string pack_name_refusal(const std::string& name) {
  // An empty result means no objection. An empty name passes as well, since entries loaded through
  // the content catalogue do not use a pack.
  if (name.empty() || AssetDelivery::plain_pack_name(name)) return {};
  return "'" + name + "' is not a usable pack name (one folder name, no '..')";
}
// The comma expression exists only to run the registration during static initialisation.
const bool pack_name_rule = (add_text_rule("SceneReference", "sceneBundleName", &pack_name_refusal), true);
}  // namespace

LANTERN_REGISTER(SceneList) { LANTERN_FIELD(scenes); }

std::shared_ptr<SceneReference> SceneList::find(int id) const {
  for (const auto& s : scenes)
    if (s && s->id == id) return s;
  return nullptr;
}

}  // namespace lantern::scenes
