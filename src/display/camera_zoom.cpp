/*
 * Moves the main camera between a full view and a close view, and follows a character or a target
 * inside the level's bounds. SetTargetCamera writes targets to the hub, whose events announce
 * them, and OnCameraZoom reads them back from there. Its ManualInit has to run first, as it
 * records the full size and builds the bounds; after that fixed_update turns clicks into
 * transitions and follows between them, until a scene unload resets it. CameraFollow is a separate
 * follower that finds the same bounds by their marker component.
 */
#include "display/camera_zoom.h"

#include <algorithm>
#include <cmath>

#include "core/game_progress_manager.h"
#include "display/camera_fitting.h"
#include "display/stored_setting.h"
#include "navigation/character_movement.h"
#include "navigation/map_point.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

namespace {
Handle<CameraSingltonFollow>& registered_follow(World& w) { return w.attachment<Handle<CameraSingltonFollow>>(); }

// The view's half extents for the main camera.
Vec2 half_view(const Camera& cam) {
  // The orthographic size is half the view's height: a size of 5 at 16:9 gives half extents of
  // 8.89 by 5.
  const float o = cam.orthographic_size();
  return {o * cam.aspect(), o};
}

void move_camera(Camera& cam, Vec2 p) {
  GameObject* o = cam.game_object();
  o->set_position({p.x, p.y, o->position().z});
}
}  // namespace

// ---- hub --------------------------------------------------------------------------------

LANTERN_REGISTER(CameraSingltonFollow) {
  LANTERN_FIELD(onTargetCamera);
  LANTERN_FIELD(cancelTarget);
  LANTERN_FIELD(zoomTarget);
  LANTERN_FIELD(cameraTarget);
  LANTERN_FIELD(_cancelCameraTarget);
  LANTERN_FIELD(_zoomTarget);
  LANTERN_OP(set_CancelCameraTarget);
  LANTERN_OP(set_ZoomTarget);
}

CameraSingltonFollow* CameraSingltonFollow::Instance() {
  World* w = World::running();
  if (!w) return nullptr;
  if (CameraSingltonFollow* hub = registered_follow(*w).get()) return hub;
  // Reached when the hub is asked for before one has registered. The one found is registered and
  // kept across scene changes, so later calls skip the search.
  CameraSingltonFollow* found = w->find_object_of_type<CameraSingltonFollow>();
  if (found) {
    registered_follow(*w).reset(found);
    w->dont_destroy_on_load(found->game_object());
  }
  return found;
}

void CameraSingltonFollow::awake() {
  if (!keep_first_across_scenes(registered_follow(world()))) return;
}

void CameraSingltonFollow::on_destroy() {
  if (registered_follow(world()).get() == this) registered_follow(world()).reset();
}

void CameraSingltonFollow::set_CameraTarget(Vec2 p) {
  // The event carries no value, so the target must be stored before listeners are told to read it.
  cameraTarget = p;
  onTargetCamera.invoke();
}

void CameraSingltonFollow::set_CancelCameraTarget(bool c) {
  _cancelCameraTarget = c;
  cancelTarget.invoke();
}

void CameraSingltonFollow::set_ZoomTarget(float z) {
  _zoomTarget = z;
  zoomTarget.invoke();
}

// ---- SetTargetCamera --------------------------------------------------------------------

LANTERN_REGISTER(SetTargetCamera) {
  LANTERN_FIELD(targetPoint);
  LANTERN_FIELD(gObj);
  LANTERN_FIELD(target);
  LANTERN_FIELD(zoomOrth);
  LANTERN_FIELD(alwaysUpdated);
  LANTERN_FIELD(setTarget);
  LANTERN_OP(SetTarget);
  LANTERN_OP(SetZoom);
  LANTERN_OP(SetZoomAndTarget);
  LANTERN_OP(CancelTarget);
}

void SetTargetCamera::SetTarget() {
  CameraSingltonFollow* hub = CameraSingltonFollow::Instance();
  if (!hub) return;
  // Set only once a hub exists. With alwaysUpdated it makes fixed_update call this method again
  // each step, so a moving target is tracked and the hub's event is raised every time.
  setTarget = true;
  // targetPoint wins over gObj, and the fixed target is used when neither is set.
  Vec2 p = target;
  if (targetPoint) p = targetPoint->game_object()->position().xy();
  else if (gObj) p = gObj->position().xy();
  hub->set_CameraTarget(p);
}

void SetTargetCamera::SetZoom() {
  if (CameraSingltonFollow* hub = CameraSingltonFollow::Instance()) hub->set_ZoomTarget(zoomOrth);
}

void SetTargetCamera::SetZoomAndTarget() {
  SetTarget();
  SetZoom();
}

void SetTargetCamera::CancelTarget() {
  if (CameraSingltonFollow* hub = CameraSingltonFollow::Instance()) hub->set_CancelCameraTarget(true);
  // Tracking is switched off as well, so a later SetTarget sends the position once unless
  // alwaysUpdated is set again.
  alwaysUpdated = false;
  setTarget = false;
}

void SetTargetCamera::fixed_update() {
  if (alwaysUpdated && setTarget) SetTarget();
}

LANTERN_REGISTER(ObjectZoomCollider) { LANTERN_FIELD(zoom); }
LANTERN_REGISTER(CameraCollider) {}

// ---- OnCameraZoom -----------------------------------------------------------------------

LANTERN_REGISTER(OnCameraZoom) {
  LANTERN_FIELD(cameraCollider);
  LANTERN_FIELD(duration);
  LANTERN_FIELD(followDuration);
  LANTERN_FIELD(targetZoomSize);
  LANTERN_FIELD(deltaYposition);
  LANTERN_FIELD(lastTouchTime);
  LANTERN_FIELD(minTouchInterval);
  LANTERN_FIELD(isZoomed);
  LANTERN_FIELD(zoomingNow);
  LANTERN_FIELD(isInitialized);
  LANTERN_FIELD(clickOnZoom);
  LANTERN_FIELD(isTargetingCamera);
  LANTERN_FIELD(isTargetingZooming);
  LANTERN_FIELD(isCancelTarget);
  LANTERN_FIELD(orthographicSizeRepear);
  LANTERN_FIELD(lastTargetPositionCamera);
  LANTERN_FIELD(characterMovement);
  LANTERN_FIELD(onZoomIn);
  LANTERN_FIELD(onZoomOut);
  LANTERN_FIELD(hideZoom);
  LANTERN_FIELD(showZoom);
  t.property("isPlayerInit", &OnCameraZoom::isPlayerInit, &OnCameraZoom::set_IsPlayerInit);
  t.property("zoomBlock", &OnCameraZoom::zoomBlock, &OnCameraZoom::set_ZoomBlock);
  LANTERN_OP(Init);
  LANTERN_OP(ManualInit);
  LANTERN_OP(OnAutoSizeCam);
  LANTERN_OP(ClickOnZoom);
  LANTERN_OP(TargetCamera);
  LANTERN_OP(CancelTargetCamera);
  LANTERN_OP(ZoomIn);
  LANTERN_OP(ZoomOut);
  LANTERN_OP(ZoomInTarget);
}

void OnCameraZoom::start() {
  Handle<OnCameraZoom> self(this);
  unloaded_listener_ = world().add_scene_unloaded_listener([self](Scene&) {
    if (OnCameraZoom* z = self.get()) z->on_scene_unloaded();
  });
}

void OnCameraZoom::on_destroy() {
  if (unloaded_listener_) world().remove_listener(unloaded_listener_);
  unloaded_listener_ = 0;
}

void OnCameraZoom::set_ZoomBlock(bool b) {
  zoomBlock = b;
  // Lifting the block also lets go of the hub's target, so following returns to the character.
  if (!b) isTargetingCamera = false;
}

void OnCameraZoom::CancelTargetCamera() {
  isTargetingCamera = false;
  isTargetingZooming = false;
  // Only a request: fixed_update carries out the return to the earlier view once no transition is
  // running.
  isCancelTarget = true;
}

void OnCameraZoom::Init() {
  SceneManipulator* m = SceneManipulator::Manipulator();
  if (!m || m->Current() <= 0) return;
  const auto& entry = m->CurrentSceneReference();
  // Scenes marked isControlFromScene are passed over here and need a call to ManualInit of their
  // own.
  if (entry && !entry->isControlFromScene && entry->isShowZoom) ManualInit();
}

void OnCameraZoom::ManualInit() {
  // A second run would create another bounds object and could record a zoomed-in size as the full
  // one.
  if (isInitialized) return;
  Camera* cam = Camera::main(world());
  if (!cam || !fittable_aspect(cam->aspect())) {
    log::warning("OnCameraZoom: no main camera with a usable aspect; zoom stays off");
    return;
  }
  // The bounds and the full size are both taken from the camera as it stands, so it must already
  // be fitted and show the whole level.
  create_bounds(*cam);
  orthographicSizeRepear = cam->orthographic_size();
  characterMovement.reset(world().find_object_of_type<CharacterMovement>());
  isInitialized = true;
  if (SceneManipulator* m = SceneManipulator::Manipulator(); m && m->CurrentSceneReference())
    targetZoomSize = m->CurrentSceneReference()->targetZoomSize;
  showZoom.invoke();
}

void OnCameraZoom::create_bounds(Camera& cam) {
  const float size = cam.orthographic_size();
  const float aspect = cam.aspect();
  const float w = 2 * size * aspect;
  const Vec3 c = cam.game_object()->position();
  // The height is 9/16 of the width, the frame of a 16:9 level. On wider screens the view is lower
  // than this box, which leaves room to move up and down.
  Vec2 box{w, w * 0.0625f * 9};
  Vec2 centre = c.xy();
  if (aspect < CameraAutoSizeCorrection::BaseAspect) {
    const float screen_height = 2 * size;
    const float normal_height = 2 * size * aspect / CameraAutoSizeCorrection::BaseAspect;
    // For a 4:3 screen with size 6.67 the view is 17.78 by 13.33 and the 16:9 frame 10 high, so
    // shift is 1.67. Raised by that much, the box runs from 5 below the camera to 8.33 above it:
    // its lower edge stays on the frame's lower edge and the extra height lies above.
    const float shift = (screen_height - normal_height) / 2;
    log::warning("screenHeight: {0}, normalHeightSizeHeight: {1}, sdvig:{2}", screen_height, normal_height, shift);
    box = {w, screen_height};
    centre.y += shift;
  }
  GameObject* o = world().create_object("CameraCollider");
  o->set_position({centre.x, centre.y, 100});
  auto* collider = o->add_component<BoxCollider2D>();
  collider->set_size(box);
  // As a trigger the box marks an area without blocking bodies inside it.
  collider->set_trigger(true);
  // The marker must sit on the same object as the collider, because CameraFollow finds the marker
  // and then asks its object for the box.
  o->add_component<CameraCollider>();
  cameraCollider.reset(collider);
  if (CameraSingltonFollow* hub = CameraSingltonFollow::Instance()) hub->set_CameraCollider(collider);
}

void OnCameraZoom::OnAutoSizeCam() {
  Camera* cam = Camera::main(world());
  if (!cam) return;
  orthographicSizeRepear = cam->orthographic_size();
  // Before the level allows zoom there are no bounds to zoom out within: the
  // clamp would send the camera to (0, 0).
  if (isInitialized) ZoomOut();
}

Vec2 OnCameraZoom::Clamp(Vec2 p) const {
  Camera* cam = Camera::main(world());
  BoxCollider2D* box = cameraCollider.get();
  if (!cam || !box) return {0, 0};
  const Bounds2D b = box->bounds();
  // The limits shrink by half the current view so that its edges, not just its centre, stay in the
  // box. With a box from -8.89 to 8.89 and a view 4.44 to each side, x may run from -4.44 to 4.44.
  const Vec2 half = half_view(*cam);
  auto clamp_axis = [](float v, float lo, float hi) {
    // A view larger than the box turns the limits round, and std::clamp has undefined behaviour
    // when the lower one is greater.
    if (lo > hi) std::swap(lo, hi);
    return std::clamp(v, lo, hi);
  };
  return {clamp_axis(p.x, b.min.x + half.x, b.max.x - half.x), clamp_axis(p.y, b.min.y + half.y, b.max.y - half.y)};
}

Vec2 OnCameraZoom::AimPoint() const {
  if (CharacterMovement* c = characterMovement.get()) {
    const Vec3 p = c->game_object()->position();
    // A positive deltaYposition aims below the character, who then stands higher in the picture.
    return {p.x, p.y - deltaYposition};
  }
  if (auto* marker = world().find_object_of_type<ObjectZoomCollider>()) return marker->game_object()->position().xy();
  return {0, 0};
}

Vec2 OnCameraZoom::aim_of(Aim aim) const {
  switch (aim) {
    case Aim::Character:
      return AimPoint();
    case Aim::BoundsCentre: {
      const float x = cameraCollider ? cameraCollider->bounds().center().x : 0;
      // Zooming out centres the view sideways but keeps the aim's height; Clamp then pulls that
      // height within the bounds.
      return {x, AimPoint().y};
    }
    case Aim::HubTarget:
      if (CameraSingltonFollow* hub = CameraSingltonFollow::Instance()) return hub->CameraTarget();
      return AimPoint();
  }
  return {0, 0};
}

void OnCameraZoom::ZoomIn() {
  // The flag and the event mark the start of the movement, not its end, so a further click during
  // it reverses the direction.
  isZoomed = true;
  start_transition(targetZoomSize, Aim::Character);
  onZoomIn.invoke();
}

void OnCameraZoom::ZoomOut() {
  isZoomed = false;
  isTargetingZooming = false;
  start_transition(orthographicSizeRepear, Aim::BoundsCentre);
  onZoomOut.invoke();
}

void OnCameraZoom::ZoomInTarget() {
  // isZoomed is left alone so that a cancel can return to the view held before. This flag outlasts
  // the transition and keeps following off until a cancel, a zoom out or a scene unload.
  isTargetingZooming = true;
  const CameraSingltonFollow* hub = CameraSingltonFollow::Instance();
  start_transition(hub ? hub->ZoomTarget() : targetZoomSize, Aim::HubTarget);
}

void OnCameraZoom::start_transition(float size, Aim aim) {
  // Two transitions at once would both write the camera's size and position.
  stop_routine(smoothMoovZoomRoutine);
  zoomingNow = true;
  smoothMoovZoomRoutine = start_routine(Transition(size, aim));
}

Routine OnCameraZoom::Transition(float size, Aim aim) {
  float size_velocity = 0;
  Vec2 move_velocity;
  while (Camera* cam = Camera::main(world())) {
    // Only the size decides the end. If it already matches, the camera does not move here at all,
    // and any distance left over is for Follow to close where following is active.
    if (std::fabs(cam->orthographic_size() - size) <= SizeTolerance) break;
    const float dt = world().time().delta_time();
    // The size changes before the position is clamped, since Clamp works from the camera's current
    // extents.
    cam->set_orthographic_size(smooth_damp(cam->orthographic_size(), size, size_velocity, duration, dt));
    // The aim is asked for again each frame, so a walking character is tracked during the zoom.
    // The move is given 1.2 times the zoom's duration.
    const Vec2 p = smooth_damp(cam->game_object()->position().xy(), aim_of(aim), move_velocity, duration * 1.2f, dt);
    move_camera(*cam, Clamp(p));
    co_await next_frame();
  }
  zoomingNow = false;
}

void OnCameraZoom::Follow(Vec2 p) {
  // Once settled, the camera rests until the aim has moved more than SettleDistance from the point
  // where it last arrived.
  if (distance(p, lastTargetPositionCamera) <= SettleDistance) return;
  Camera* cam = Camera::main(world());
  if (!cam) return;
  const Vec2 goal = Clamp(p);
  const Vec2 at = cam->game_object()->position().xy();
  // Arrival is measured to the clamped goal: an aim outside the bounds can never be reached and
  // would otherwise keep the camera from settling.
  if (distance(at, goal) > ArriveDistance) {
    // followDuration acts as a rate: a value of 2 with steps of 0.02 covers 4% of the remaining
    // distance per step. The cap at 1 prevents overshooting.
    const float f = std::min(1.0f, followDuration * world().time().fixed_delta_time());
    move_camera(*cam, at + (goal - at) * f);
  } else {
    lastTargetPositionCamera = p;
  }
}

void OnCameraZoom::fixed_update() {
  if (!isInitialized) return;
  if (clickOnZoom) {
    log::info("Click on Zoom");
    const GameProgressManager* game = GameProgressManager::Manager();
    // The click stays pending while touch is off or zoom is blocked and is carried out afterwards;
    // following pauses meanwhile.
    if ((game && !game->IsTouch) || zoomBlock) return;
    clickOnZoom = false;
    const float now = static_cast<float>(world().time().time());
    // Read and cleared in one step, so the exemption from the interval covers a single press.
    const bool restoring = std::exchange(restore_press_, false);
    // The restore press after a cancel is the game's, not the player's: the
    // interval would drop it and leave isZoomed flipped.
    if (!restoring && now - lastTouchTime < minTouchInterval) return;
    lastTouchTime = now;
    if (isZoomed) ZoomOut();
    else ZoomIn();
  }
  // A running transition moves the camera itself, and after ZoomInTarget the view is meant to stay
  // put.
  if (zoomingNow || isTargetingZooming) return;
  if (isTargetingCamera) {
    if (CameraSingltonFollow* hub = CameraSingltonFollow::Instance()) Follow(hub->CameraTarget());
    return;
  }
  if (!characterMovement) return;
  if (!isCancelTarget) {
    Follow(AimPoint());
    return;
  }
  isCancelTarget = false;
  // The made-up press toggles the flag back. A player who was zoomed in has it set to false here,
  // and the next step calls ZoomIn, which makes it true again and moves the camera back to the
  // character.
  isZoomed = !isZoomed;
  clickOnZoom = true;
  restore_press_ = true;
}

void OnCameraZoom::on_scene_unloaded() {
  // Without this, unloading a scene that never had zoom would still raise the hide events.
  if (!isInitialized) return;
  stop_routine(smoothMoovZoomRoutine);
  isInitialized = false;
  isPlayerInit = false;
  isZoomed = false;
  // A transition stopped here never reaches its end, and the old level's
  // target must not steer the next one.
  zoomingNow = false;
  isTargetingCamera = false;
  isTargetingZooming = false;
  isCancelTarget = false;
  restore_press_ = false;
  cameraCollider.reset();
  hideZoom.invoke();
  onZoomOut.invoke();
}

// ---- CameraFollow -----------------------------------------------------------------------

LANTERN_REGISTER(CameraFollow) {
  LANTERN_FIELD(target);
  LANTERN_FIELD(cameraCollider);
  LANTERN_FIELD(smoothSpeed);
  LANTERN_FIELD(init);
  LANTERN_FIELD(isCamera);
  LANTERN_FIELD(isInit);
}

Vec3 CameraFollow::clamped_target() const {
  // Callers must have checked target and cameraCollider, as both are used here without a test.
  Vec2 p = target->position().xy();
  if (Camera* cam = Camera::main(world())) {
    const Bounds2D b = cameraCollider->bounds();
    const Vec2 half = half_view(*cam);
    // Lower bound first: in bounds narrower than the view the upper one wins.
    auto clamp_axis = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    p = {clamp_axis(p.x, b.min.x + half.x, b.max.x - half.x), clamp_axis(p.y, b.min.y + half.y, b.max.y - half.y)};
  }
  return {p.x, p.y, game_object()->position().z};
}

void CameraFollow::start() {
  if (!cameraCollider) log::error("Camera collider reference is missing!");
  if (!target) log::error("Target reference is missing!");
  if (cameraCollider && target) game_object()->set_position(clamped_target());
}

void CameraFollow::late_update() {
  if (!init) return;
  if (!isInit) {
    // The search happens once, on the first frame with init set, so the bounds and the character
    // must exist by then. Anything not found keeps the reference set beforehand.
    isInit = true;
    if (auto* c = world().find_object_of_type<CharacterMovement>()) target.reset(c->game_object());
    if (auto* marker = world().find_object_of_type<CameraCollider>())
      cameraCollider.reset(marker->game_object()->get_component<BoxCollider2D>());
  }
  if (!target || !cameraCollider) return;
  const Vec3 goal = clamped_target();
  const Vec3 at = game_object()->position();
  // With smoothSpeed 5 a frame of 0.02 seconds covers a tenth of the way. A stall of 0.3 seconds
  // would give 1.5 and overshoot, so it is held to 1.
  const float f = std::min(1.0f, smoothSpeed * world().time().delta_time());
  const Vec3 next{at.x + (goal.x - at.x) * f, at.y + (goal.y - at.y) * f, at.z};
  game_object()->set_position(next);
  // When this component sits on the camera's own object, that object has already been moved above.
  if (isCamera)
    if (Camera* cam = Camera::main(world()); cam && cam->game_object() != game_object()) move_camera(*cam, next.xy());
}

// ---- OptionsZoomController --------------------------------------------------------------

LANTERN_REGISTER(OptionsZoomController) {
  LANTERN_FIELD(onZoom);
  LANTERN_FIELD(offZoom);
  LANTERN_OP(SetZoomStatus);
}

void OptionsZoomController::SetZoomStatus(bool enabled) {
  // on_enable reads this value back and raises the matching event again; with nothing stored, zoom
  // counts as off.
  store_int(world(), zoomSettingsKey, enabled ? 1 : 0);
  (enabled ? onZoom : offZoom).invoke();
}

void OptionsZoomController::on_enable() {
  (stored_int(world(), zoomSettingsKey).value_or(0) == 1 ? onZoom : offZoom).invoke();
}

}  // namespace lantern
