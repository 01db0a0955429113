/*
 * Scales the main camera's orthographic size so that the visible width stays the same on different
 * screens, and switches resolution and window mode. A scene load hands the camera's own size to
 * CorrectSize, which keeps it as the base; refit derives the real size from that base, and update
 * refits when the aspect changes, until a scene unload clears isChangeAspect. The smaller
 * components feed sizes into this path, or place objects, viewport and interface elements relative
 * to the camera or screen.
 */
#include "display/camera_fitting.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"

namespace lantern {

namespace {
Handle<CameraAutoSizeCorrection>& registered_correction(World& w) { return w.attachment<Handle<CameraAutoSizeCorrection>>(); }
}  // namespace

// refit divides by this value, so zero, infinity and NaN must be kept out.
bool fittable_aspect(float aspect) { return std::isfinite(aspect) && aspect > 0; }

LANTERN_REGISTER(CameraAutoSizeCorrection) {
  LANTERN_FIELD(onAfterSize);
  LANTERN_FIELD(onChangeAspect);
  LANTERN_FIELD(_baseAspectRatio);
  LANTERN_FIELD(isChangeAspect);
  LANTERN_FIELD(isFullscreen);
  LANTERN_FIELD(_startOrthoSize);
  LANTERN_FIELD(koefCamera);
  LANTERN_FIELD(currentAspectRatio);
  LANTERN_OP(CorrectSize);
  LANTERN_OP(setFullscreen);
  LANTERN_OP(SetResolution);
  LANTERN_OP(SetResolutionNative);
}

CameraAutoSizeCorrection* CameraAutoSizeCorrection::Instance() {
  World* w = World::running();
  return w ? registered_correction(*w).get() : nullptr;
}

void CameraAutoSizeCorrection::awake() {
  // The first scene's persistent object comes back with that scene and is
  // thrown away again; its copy must not take the place of the one alive.
  if (!registered_correction(world()).get()) registered_correction(world()).reset(this);
  isFullscreen = Screen::of(world()).mode() == FullScreenMode::FullScreenWindow;
}

void CameraAutoSizeCorrection::start() {
  Handle<CameraAutoSizeCorrection> self(this);
  loaded_listener_ = world().add_scene_loaded_listener([self](Scene&) {
    CameraAutoSizeCorrection* c = self.get();
    // A size already fitted must not be taken as a new base, or the factor would be applied twice:
    // on a 4:3 screen a base of 5 becomes 6.67, and fitting 6.67 again would give 8.89.
    if (!c || c->isChangeAspect) return;
    if (Camera* cam = Camera::main(c->world())) c->CorrectSize(cam->orthographic_size());
    else log::warning("CameraAutoSizeCorrection: no main camera to fit");
  });
  unloaded_listener_ = world().add_scene_unloaded_listener([self](Scene&) {
    if (CameraAutoSizeCorrection* c = self.get()) c->isChangeAspect = false;
  });
}

void CameraAutoSizeCorrection::on_destroy() {
  if (loaded_listener_) world().remove_listener(loaded_listener_);
  if (unloaded_listener_) world().remove_listener(unloaded_listener_);
  loaded_listener_ = unloaded_listener_ = 0;
  // A discarded duplicate is not the registered one and must leave the registration of the live
  // one in place.
  if (registered_correction(world()).get() == this) registered_correction(world()).reset();
}

void CameraAutoSizeCorrection::CorrectSize(float size) {
  // The base is kept even if the fit fails, so a later refit works from the newest size.
  // isChangeAspect is raised only after a successful fit.
  _startOrthoSize = size;
  if (!refit()) return;
  isChangeAspect = true;
  onAfterSize.invoke();
}

bool CameraAutoSizeCorrection::refit() {
  Camera* cam = Camera::main(world());
  if (!cam) {
    log::warning("CameraAutoSizeCorrection: no main camera to fit");
    return false;
  }
  const float aspect = cam->aspect();
  if (!fittable_aspect(aspect) || !fittable_aspect(_baseAspectRatio)) {
    log::warning("CameraAutoSizeCorrection: cannot fit the aspect {0}", aspect);
    return false;
  }
  currentAspectRatio = aspect;
  // At 4:3 the factor is 1.778 / 1.333 = 1.333, so a base of 5 becomes 6.67 and the half width
  // 6.67 * 1.333 = 8.89, the same as 5 * 1.778 at 16:9. Wider screens get a factor below 1 and
  // lose height instead. Starting from the base size each time keeps repeated refits from adding
  // up.
  koefCamera = _baseAspectRatio / aspect;
  cam->set_orthographic_size(koefCamera * _startOrthoSize);
  onChangeAspect.invoke();
  return true;
}

void CameraAutoSizeCorrection::update() {
  // Until a size has been fitted there is no valid base, and refitting from a _startOrthoSize of 0
  // would collapse the view.
  if (!isChangeAspect) return;
  Camera* cam = Camera::main(world());
  // An unfittable aspect would warn every frame; the next good one refits.
  if (cam && fittable_aspect(cam->aspect()) && cam->aspect() != currentAspectRatio) refit();
}

void CameraAutoSizeCorrection::apply(int width, int height) {
  Screen::of(world()).set_resolution(width, height, isFullscreen);
}

void CameraAutoSizeCorrection::setFullscreen() {
  Screen& screen = Screen::of(world());
  // The toggle goes by the screen's actual mode and then brings isFullscreen in line with it.
  if (screen.mode() == FullScreenMode::FullScreenWindow) {
    log::warning("Windowed screen mode");
    isFullscreen = false;
    screen.set_full_screen_mode(FullScreenMode::Windowed);
  } else {
    log::warning("Full screen mode");
    // This must precede SetResolutionNative, because apply passes isFullscreen on with the size.
    isFullscreen = true;
    SetResolutionNative();
    screen.set_full_screen_mode(FullScreenMode::FullScreenWindow);
  }
}

void CameraAutoSizeCorrection::SetResolutionNative() {
  log::info("SET RES NATIVE");
  const auto& sizes = Screen::of(world()).resolutions();
  // With no sizes listed the resolution stays as it is, while setFullscreen still goes on to
  // change the mode.
  if (sizes.empty()) return;
  apply(sizes.back().width, sizes.back().height);
}

void CameraAutoSizeCorrection::SetResolution(int resolutionKey) {
  log::info("SET RES : {0}", resolutionKey);
  auto it = resolutionDict.find(resolutionKey);
  if (it == resolutionDict.end()) {
    log::error("Недопустимый ключ разрешения: {0}", resolutionKey);
    return;
  }
  apply(it->second.width, it->second.height);
}

// ---- CameraChangeOrthoByCorrection ------------------------------------------------------

LANTERN_REGISTER(CameraChangeOrthoByCorrection) {
  t.property("Size", &CameraChangeOrthoByCorrection::_Size, &CameraChangeOrthoByCorrection::set_Size);
  LANTERN_FIELD(prevSize);
}

void CameraChangeOrthoByCorrection::set_Size(float s) {
  // Both fields are set together so that fixed_update does not take this change for a new one and
  // fit again.
  _Size = prevSize = s;
  if (CameraAutoSizeCorrection* c = CameraAutoSizeCorrection::Instance()) c->CorrectSize(s);
}

void CameraChangeOrthoByCorrection::fixed_update() {
  // Catches values written straight into _Size, past the setter. A size of 0 counts as not set and
  // is ignored.
  if (_Size != 0 && _Size != prevSize) set_Size(_Size);
}

// ---- alignment --------------------------------------------------------------------------

LANTERN_REGISTER(OnCamCorrectPosition) { LANTERN_FIELD(startPosition); }

void OnCamCorrectPosition::awake() { startPosition = game_object()->position(); }

void OnCamCorrectPosition::on_enable() {
  Camera* cam = Camera::main(world());
  if (!cam) return;
  const Vec3 c = cam->game_object()->position();
  // With a start position of (2, 1) and the camera at (10, 5) the object goes to (12, 6).
  // startPosition stays as recorded in awake, so enabling it again does not add the offset twice.
  game_object()->set_position({c.x + startPosition.x, c.y + startPosition.y, game_object()->position().z});
}

LANTERN_REGISTER(SetCameraPositionAndOrtho) {
  LANTERN_FIELD(position);
  LANTERN_FIELD(Ortho);
  LANTERN_FIELD(onInit);
  LANTERN_OP(InitCamera);
}

void SetCameraPositionAndOrtho::InitCamera() {
  if (Camera* cam = Camera::main(world())) {
    cam->game_object()->set_position(position);
    // The size is used as given, without the aspect factor that CorrectSize would apply.
    cam->set_orthographic_size(Ortho);
  } else {
    log::warning("SetCameraPositionAndOrtho on '{0}': no main camera", game_object()->path());
  }
  // Raised even when there was no camera, so whatever waits for it still continues.
  onInit.invoke();
}

LANTERN_REGISTER(MonitorController) {}

void MonitorController::on_enable() {
  Camera* cam = Camera::main(world());
  const Screen& screen = Screen::of(world());
  const float aspect = screen.aspect();
  log::info("currentAspectRatio: {0}, {1}x{2}", aspect, screen.width(), screen.height());
  // The height of a picture 1920 wide at this aspect. On a 2560x1440 screen it is 1080, which
  // makes the viewport 1080 / 1440 = 0.75 of the screen height; at 1920x1080 it is the full
  // height.
  const float h = 1920.0f / aspect;
  log::info("targetHeight:{0}", h);
  if (cam && screen.height() > 0) cam->set_viewport({0, 0}, {1, h / static_cast<float>(screen.height())});
}

// ---- canvas helpers ---------------------------------------------------------------------

LANTERN_REGISTER(CanvasRectTransformController) {
  LANTERN_FIELD(canvasRectTransform);
  LANTERN_FIELD(anchoredPosition);
  LANTERN_FIELD(sizeDelta);
  LANTERN_FIELD(anchorMin);
  LANTERN_FIELD(anchorMax);
  LANTERN_FIELD(scale);
  using C = CanvasRectTransformController;
  // The setter names are overloaded, so the casts are needed to select the versions without
  // arguments.
  t.op("SetAnchoredPosition", static_cast<void (C::*)()>(&C::SetAnchoredPosition));
  t.op("SetSizeDelta", static_cast<void (C::*)()>(&C::SetSizeDelta));
  t.op("SetAnchors", static_cast<void (C::*)()>(&C::SetAnchors));
  t.op("SetScale", static_cast<void (C::*)()>(&C::SetScale));
  LANTERN_OP(SetAll);
}

void CanvasRectTransformController::SetAnchoredPosition(Vec2 p) {
  // The explicit value is stored before it is applied, so a later SetAll repeats it instead of
  // bringing back the old one.
  anchoredPosition = p;
  SetAnchoredPosition();
}
void CanvasRectTransformController::SetAnchoredPosition() {
  if (canvasRectTransform) canvasRectTransform->set_anchored_position(anchoredPosition);
}
void CanvasRectTransformController::SetSizeDelta(Vec2 s) {
  sizeDelta = s;
  SetSizeDelta();
}
void CanvasRectTransformController::SetSizeDelta() {
  if (canvasRectTransform) canvasRectTransform->set_size_delta(sizeDelta);
}
void CanvasRectTransformController::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin = min;
  anchorMax = max;
  SetAnchors();
}
void CanvasRectTransformController::SetAnchors() {
  if (canvasRectTransform) canvasRectTransform->set_anchors(anchorMin, anchorMax);
}
void CanvasRectTransformController::SetScale(Vec2 s) {
  scale = s;
  SetScale();
}
void CanvasRectTransformController::SetScale() {
  // The rectangle's depth scale is 0, as flat elements have no depth.
  if (canvasRectTransform) canvasRectTransform->game_object()->set_local_scale({scale.x, scale.y, 0});
}
void CanvasRectTransformController::SetAll() {
  // The single setters skip a missing rectangle silently; checking here gives one warning for the
  // whole call.
  if (!canvasRectTransform) {
    log::warning("CanvasRectTransformController on '{0}': no rectangle", game_object()->path());
    return;
  }
  SetScale();
  SetAnchors();
  SetAnchoredPosition();
  SetSizeDelta();
}

LANTERN_REGISTER(CanvasObjectFollowSceneObject) { LANTERN_FIELD(uiElement); }

void CanvasObjectFollowSceneObject::late_update() {
  Camera* cam = Camera::main(world());
  if (!cam || !uiElement) return;
  // The point is computed in the late update, so that movement made in this frame's ordinary
  // updates is already included. Its depth is dropped.
  const Vec3 p = cam->world_to_screen_point(game_object()->position());
  uiElement->game_object()->set_position({p.x, p.y, 0});
}

}  // namespace lantern
