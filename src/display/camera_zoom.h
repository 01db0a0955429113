#pragma once
// The player's zoom: closer to the character, following it inside the
// level's view bounds; level scripts point the camera at a target through a
// persistent hub. A plain follow serves scenes without the zoom.
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace lantern {

class BoxCollider2D;
class Camera;
class CharacterMovement;
class MapPoint;

// Where level scripts want the camera; one per running game.
class CameraSingltonFollow : public Component {
  LANTERN_TYPE(CameraSingltonFollow, Component)

 public:
  // The registered hub; with none, the first in the loaded scenes, which
  // then registers and survives scene switches.
  static CameraSingltonFollow* Instance();

  Vec2 CameraTarget() const { return cameraTarget; }
  void set_CameraTarget(Vec2 p);
  bool CancelCameraTarget() const { return _cancelCameraTarget; }
  void set_CancelCameraTarget(bool c);
  float ZoomTarget() const { return _zoomTarget; }
  void set_ZoomTarget(float z);
  BoxCollider2D* CameraCollider() const { return camera_collider_.get(); }
  void set_CameraCollider(BoxCollider2D* c) { camera_collider_.reset(c); }

  void awake() override;
  void on_destroy() override;

  Event onTargetCamera;
  Event cancelTarget;
  Event zoomTarget;
  Vec2 cameraTarget;
  bool _cancelCameraTarget = false;
  float _zoomTarget = 0;

 private:
  Handle<BoxCollider2D> camera_collider_;
};

class SetTargetCamera : public Component {
  LANTERN_TYPE(SetTargetCamera, Component)

 public:
  void SetTarget();
  void SetZoom();
  void SetZoomAndTarget();
  void CancelTarget();
  void fixed_update() override;

  Handle<MapPoint> targetPoint;
  Handle<GameObject> gObj;
  Vec2 target;
  float zoomOrth = 0;
  bool alwaysUpdated = false;
  bool setTarget = false;
};

// Markers: what the zoom aims at in scenes without a character, and the
// view-bounds object.
class ObjectZoomCollider : public Component {
  LANTERN_TYPE(ObjectZoomCollider, Component)

 public:
  float zoom = 10;
};

class CameraCollider : public Component {
  LANTERN_TYPE(CameraCollider, Component)
};

class OnCameraZoom : public Component {
  LANTERN_TYPE(OnCameraZoom, Component)

 public:
  static constexpr float SettleDistance = 1.2f;  // the follow target must move this far
  static constexpr float ArriveDistance = 0.02f;
  static constexpr float SizeTolerance = 0.05f;

  void Init();
  void ManualInit();
  void OnAutoSizeCam();
  void ClickOnZoom() { clickOnZoom = true; }
  void TargetCamera() { isTargetingCamera = true; }
  void CancelTargetCamera();
  void ZoomIn();
  void ZoomOut();
  void ZoomInTarget();
  bool ZoomBlock() const { return zoomBlock; }
  void set_ZoomBlock(bool b);
  bool IsPlayerInit() const { return isPlayerInit; }
  void set_IsPlayerInit(bool b) { isPlayerInit = b; }

  // `p` clamped so the view stays inside the bounds; (0, 0) without bounds.
  Vec2 Clamp(Vec2 p) const;
  // The character's position moved down by deltaYposition; without one the
  // first ObjectZoomCollider, else (0, 0).
  Vec2 AimPoint() const;

  void start() override;
  void fixed_update() override;
  void on_destroy() override;

  Handle<BoxCollider2D> cameraCollider;
  float duration = 5;
  float followDuration = 5;
  float targetZoomSize = 12;
  float deltaYposition = 5;
  float lastTouchTime = 0;
  float minTouchInterval = 0.5f;
  bool isZoomed = false;
  bool zoomingNow = false;
  bool isInitialized = false;
  bool clickOnZoom = false;
  bool isTargetingCamera = false;
  bool isTargetingZooming = false;
  bool isCancelTarget = false;
  float orthographicSizeRepear = -1;
  Vec2 lastTargetPositionCamera;
  Handle<CharacterMovement> characterMovement;
  Event onZoomIn;
  Event onZoomOut;
  Event hideZoom;
  Event showZoom;
  bool isPlayerInit = false;
  bool zoomBlock = false;

 private:
  enum class Aim { Character, BoundsCentre, HubTarget };
  void start_transition(float size, Aim aim);
  Routine Transition(float size, Aim aim);
  Vec2 aim_of(Aim aim) const;
  void Follow(Vec2 p);
  void create_bounds(Camera& cam);
  void on_scene_unloaded();

  RoutineHandle smoothMoovZoomRoutine;
  bool restore_press_ = false;  // the press that restores the zoom after a cancel
  int unloaded_listener_ = 0;
};

// Follows a target inside bounds, for scenes that do not use the zoom.
class CameraFollow : public Component {
  LANTERN_TYPE(CameraFollow, Component)

 public:
  void start() override;
  void late_update() override;

  Handle<GameObject> target;
  Handle<BoxCollider2D> cameraCollider;
  float smoothSpeed = 5;
  bool init = false;
  bool isCamera = false;
  bool isInit = false;

 private:
  Vec3 clamped_target() const;
};

// The player's zoom option, kept under "ZoomStatus".
class OptionsZoomController : public Component {
  LANTERN_TYPE(OptionsZoomController, Component)

 public:
  static constexpr const char* zoomSettingsKey = "ZoomStatus";

  void SetZoomStatus(bool enabled);
  void on_enable() override;

  Event onZoom;
  Event offZoom;
};

}  // namespace lantern
