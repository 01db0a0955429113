#pragma once
// Components that hand sprite atlases to the renderer when it asks for them
// (AtlasLoader), and that put a registered atlas's sprites on the renderers
// showing sprites of the same names (AtlasRegistrationListener).
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/render/sprite_atlas.h"

namespace lantern {

class SpriteRenderer;

class AtlasLoader : public Component {
  LANTERN_TYPE(AtlasLoader, Component)

 public:
  void RequestAtlas(const std::string& tag, const SpriteAtlases::Callback& callback);

  void on_enable() override;
  void on_disable() override;

  std::vector<std::shared_ptr<SpriteAtlas>> atlasList;

 private:
  int listener_ = 0;
};

// Holds the atlases of a scene for the build; nothing to do at run time.
class SpriteAtlasController : public Component {
  LANTERN_TYPE(SpriteAtlasController, Component)

 public:
  std::vector<std::shared_ptr<SpriteAtlas>> atlasList;
};

class AtlasRegistrationListener : public Component {
  LANTERN_TYPE(AtlasRegistrationListener, Component)

 public:
  void AtlasRegistered(const std::shared_ptr<SpriteAtlas>& spriteAtlas);

  void on_enable() override;
  void on_disable() override;

  std::unordered_map<std::string, Handle<SpriteRenderer>> allSpritesDictionary;
  bool isFill = false;

 private:
  void fill();
  int listener_ = 0;
};

}  // namespace lantern
