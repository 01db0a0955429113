/*
 * Declares components that are set up through public fields and act either when called or once per
 * frame. DisableObjectAfterPlay, SpriteRendererSetColor and MaterialChanger look on their own
 * object for a handle left unset; ObjectFollower, SpriteSyncron and SetObjectPosotion do not, and
 * do nothing without theirs.
 */
#pragma once
// Small components that place, turn, follow and colour objects, swap sprites,
// record a state once a sound has finished, and set a UI material value.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/sprite.h"

namespace lantern {

class Image;
class Material;
class ObjectProgressManager;
class SoundSource;
class SpriteMask;
class SpriteRenderer;

// Waits for the source to fall silent, then passes `state` to the progress manager; it deactivates
// nothing itself.
class DisableObjectAfterPlay : public Component {
  LANTERN_TYPE(DisableObjectAfterPlay, Component)

 public:
  std::string state = "off";
  Handle<SoundSource> audioSource;
  Handle<ObjectProgressManager> objectProgress;

  void StartPlaying();
  void start() override;

 private:
  Routine wait_for_silence();
};

class SetObjectPosotion : public Component {
  LANTERN_TYPE(SetObjectPosotion, Component)

 public:
  Handle<GameObject> _targetObject;
  // Relative to the target's parent.
  Vec3 position;
  void SetPosition();
};

class SetObjectToCameraPos : public Component {
  LANTERN_TYPE(SetObjectToCameraPos, Component)

 public:
  bool onEnableSetToCenter = false;
  // Guards SetToCenter, which returns early while this is false.
  bool init = false;
  void Init() { init = true; }
  void SetToCenter();
  void SetToCenterAutoInit();
  void on_enable() override;
};

class RotateObject : public Component {
  LANTERN_TYPE(RotateObject, Component)

 public:
  void Rotate(float rotateAngle);
};

// Copies the chosen parts of the target's transform each frame, so other changes to those parts do
// not last.
class ObjectFollower : public Component {
  LANTERN_TYPE(ObjectFollower, Component)

 public:
  Handle<GameObject> _Target;
  bool _IsPos = true;
  bool _IsRot = true;
  bool _isScale = true;
  void update() override;
};

class ChangeSprite : public Component {
  LANTERN_TYPE(ChangeSprite, Component)

 public:
  void Change(std::shared_ptr<Sprite> sprite);
};

class SpriteSyncron : public Component {
  LANTERN_TYPE(SpriteSyncron, Component)

 public:
  Handle<SpriteRenderer> spriteRenderer;
  Handle<SpriteMask> spriteMask;
  void update() override;
};

class SpriteRendererSetColor : public Component {
  LANTERN_TYPE(SpriteRendererSetColor, Component)

 public:
  Color color;
  Handle<SpriteRenderer> spriteRenderer;
  void SetColor();
  void awake() override;
};

class MaterialChanger : public Component {
  LANTERN_TYPE(MaterialChanger, Component)

 public:
  float Brightness = 0;
  Handle<Image> _Image;
  // This component's own copy, made in start; null until then, which update takes as not ready.
  std::shared_ptr<Material> _Material;
  // The value last written. It starts at 0 like Brightness, so nothing is written until Brightness
  // moves away from 0.
  float _PrevBrightness = 0;

  void start() override;
  void update() override;
};

}  // namespace lantern
