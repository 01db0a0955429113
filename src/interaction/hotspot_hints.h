#pragma once
// Hint buttons that briefly mark an interactive object with a highlight.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"

namespace lantern {

class BoxCollider2D;
class InteractableObject;
class StateMachine;

// Keeps an object out of the hints and the usable-object ring while active.
class ExeptionStar : public Component {
  LANTERN_TYPE(ExeptionStar, Component)

 public:
  bool IsActive() const { return isActive; }
  void SetIsActive(bool v) { isActive = v; }
  bool isActive = true;
};

// Shared by the hint buttons: a highlight copy over an object's first enabled
// collider, destroyed after `timerActivity` seconds.
class HintButton : public Component {
  LANTERN_TYPE(HintButton, Component)

 public:
  // The highlight made, or null when `obj` has no enabled collider.
  GameObject* GenerateGlue(GameObject* obj);

  Handle<GameObject> highlightTemplate;
  float timerActivity = 6;

 protected:
  virtual void glue_destroyed() {}

 private:
  Routine DestroyLater(Handle<GameObject> glue, float seconds);
};

class StarInteractiveObject : public HintButton {
  LANTERN_TYPE(StarInteractiveObject, HintButton)

 public:
  void ClickOnStar();
  bool IsClicked() const { return isClicked; }

  std::vector<Handle<GameObject>> m_Object;

 protected:
  void glue_destroyed() override { isClicked = false; }

 private:
  bool isClicked = false;
};

class HelperInteractiveObject : public HintButton {
  LANTERN_TYPE(HelperInteractiveObject, HintButton)

 public:
  void OnClick();

  std::vector<Handle<GameObject>> m_Object;
};

struct InteractiveObjectData {
  LANTERN_STRUCT(InteractiveObjectData)
  Handle<InteractableObject> interactableObject;
  Handle<BoxCollider2D> boxCollider;
  Handle<ExeptionStar> exeptionStar;
};

enum class StarAnim : std::int32_t { Click = 0, Nop = 1 };

// Cycles through the usable objects of the whole level.
class StarInteractiveV2 : public HintButton {
  LANTERN_TYPE(StarInteractiveV2, HintButton)

 public:
  void ClickOnStart();
  InteractiveObjectData* GetNextInteractiveObject();
  // Rebuilds the candidates from every interactive object with a box collider.
  void OnSceneLoaded();
  void OnSceneUnloaded();
  GameObject* Glue() const { return glueObject.get(); }
  int CurrentIndex() const { return currentIndex; }

  void awake() override;
  void start() override;
  void on_destroy() override;

  std::vector<InteractiveObjectData> interactiveObjectDataList;
  Handle<StateMachine> startAnim;

 private:
  void send(StarAnim a);
  bool isClicked = false;
  int currentIndex = 0;
  bool allObjectsInactive = false;
  Handle<GameObject> glueObject;
  int listener_ = 0;
  int unload_listener_ = 0;
  bool loaded_ = false;
};

}  // namespace lantern
