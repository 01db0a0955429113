#pragma once
// Fitting the main camera to the screen: levels are laid out for 16:9, and
// whatever the screen, the view keeps the horizontal extent a 16:9 screen
// would show. The same component switches the desktop display modes. Small
// helpers keep objects and interface elements lined up with the camera.
#include <map>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/screen.h"

namespace lantern {

class Camera;
class RectTransform;
class Scene;

class CameraAutoSizeCorrection : public Component {
  LANTERN_TYPE(CameraAutoSizeCorrection, Component)

 public:
  static constexpr float BaseAspect = 16.0f / 9.0f;

  // The registered instance of the running world, or null.
  static CameraAutoSizeCorrection* Instance();

  // Takes `size` as the level's base orthographic size and refits.
  void CorrectSize(float size);
  void setFullscreen();
  void SetResolution(int resolutionKey);
  void SetResolutionNative();

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  Event onAfterSize;
  Event onChangeAspect;
  float _baseAspectRatio = BaseAspect;
  bool isChangeAspect = false;
  bool isFullscreen = true;
  float _startOrthoSize = 0;
  float koefCamera = 1;
  float currentAspectRatio = 0;
  std::map<int, Resolution> resolutionDict{{1, {1024, 768, 60}}, {2, {1920, 1080, 60}}, {3, {2560, 1440, 60}}};

 private:
  // False (with a warning) when there is no main camera or its aspect cannot
  // be fitted; the size is then left alone.
  bool refit();
  void apply(int width, int height);
  int loaded_listener_ = 0;
  int unloaded_listener_ = 0;
};

// Takes an animated size as the level's base size.
class CameraChangeOrthoByCorrection : public Component {
  LANTERN_TYPE(CameraChangeOrthoByCorrection, Component)

 public:
  float Size() const { return _Size; }
  void set_Size(float s);
  void fixed_update() override;

  float _Size = 0;
  float prevSize = 0;
};

// Moves to the camera's x and y, offset by where it stood at creation.
class OnCamCorrectPosition : public Component {
  LANTERN_TYPE(OnCamCorrectPosition, Component)

 public:
  void awake() override;
  void on_enable() override;

  Vec3 startPosition;
};

class SetCameraPositionAndOrtho : public Component {
  LANTERN_TYPE(SetCameraPositionAndOrtho, Component)

 public:
  void InitCamera();

  Vec3 position;
  float Ortho = 5;
  Event onInit;
};

// Keeps the view 1920 units wide on screen by trimming the camera's viewport.
class MonitorController : public Component {
  LANTERN_TYPE(MonitorController, Component)

 public:
  void on_enable() override;
};

// Sets a UI rectangle's layout: each setter takes explicit values from code,
// or none to apply the stored value (for designer events).
class CanvasRectTransformController : public Component {
  LANTERN_TYPE(CanvasRectTransformController, Component)

 public:
  void SetAnchoredPosition(Vec2 p);
  void SetAnchoredPosition();
  void SetSizeDelta(Vec2 s);
  void SetSizeDelta();
  void SetAnchors(Vec2 min, Vec2 max);
  void SetAnchors();
  void SetScale(Vec2 s);
  void SetScale();
  void SetAll();

  Handle<RectTransform> canvasRectTransform;
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{0, 0};
  Vec2 anchorMin{0, 0};
  Vec2 anchorMax{1, 1};
  Vec2 scale{1, 1};
};

// Places a UI element over its own object as the main camera sees it.
class CanvasObjectFollowSceneObject : public Component {
  LANTERN_TYPE(CanvasObjectFollowSceneObject, Component)

 public:
  void late_update() override;

  Handle<RectTransform> uiElement;
};

// The main camera's aspect when it can be fitted: positive and finite.
bool fittable_aspect(float aspect);

}  // namespace lantern
