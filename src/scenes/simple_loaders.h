#pragma once
// Components that load one addressable asset and show it: a template as a
// child or at this object's place, a sprite on this object's renderer, a sound
// played from this object. Each gives its asset back when destroyed; a load
// still pending then completes into nothing.
#include "platform/anim/curve.h"
#include "platform/content/asset_reference.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "scenes/asset_loaders.h"

namespace lantern {

class Rigidbody2D;
class SoundSource;
class SpriteRenderer;

class SimpleLoadAddressableInChildren : public Component {
  LANTERN_TYPE(SimpleLoadAddressableInChildren, Component)

 public:
  // Activates the instance, loading and placing it first when there is none.
  void LoadAsync();
  void on_destroy() override;

  AssetReference assetReference;
  LoadAdressableSceneObject handle;
  Handle<GameObject> instance;

 private:
  Routine LoadAssetAsync();
  RoutineHandle loading_;
};

class SimpleLoadSceneObjectAddresable : public Component {
  LANTERN_TYPE(SimpleLoadSceneObjectAddresable, Component)

 public:
  void LoadAsync();
  void start() override;
  void on_destroy() override;

  AssetReference assetReference;
  Handle<GameObject> parentTransform;
  bool onStartInit = false;
  LoadAddressableSceneObject loader;
  Handle<GameObject> instance;

 private:
  Routine Place();
};

class SimpleLoadSpriteOnStart : public Component {
  LANTERN_TYPE(SimpleLoadSpriteOnStart, Component)

 public:
  void LoadAsync();
  void awake() override;
  void start() override;
  void on_destroy() override;

  AssetReference assetReference;
  bool onStartInit = false;
  Event onLoadSprite;
  LoadAddressableSprite loader;

 private:
  Routine Show();
  Handle<SpriteRenderer> renderer_;
};

class SimpleLoadSoundAndPlay : public Component {
  LANTERN_TYPE(SimpleLoadSoundAndPlay, Component)

 public:
  void awake() override;
  void start() override;
  void on_destroy() override;

  AssetReference assetReference;
  Curve _volumeUp;
  LoadAddressableAudioClip handle;

 private:
  Routine LoadAndPlay();
  void Play();
  Handle<SoundSource> source_;
};

// Freezes the physics of a level's props at start unless _startState is set.
class Optimizer_19 : public Component {
  LANTERN_TYPE(Optimizer_19, Component)

 public:
  void start() override;

  bool _startState = true;
  std::vector<Handle<Rigidbody2D>> _rigids;
};

}  // namespace lantern
