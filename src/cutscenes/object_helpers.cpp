/*
 * Registers these components' fields and operations and gives their bodies. ObjectFollower,
 * SpriteSyncron and MaterialChanger compare values each frame and write only on a difference,
 * while the others act mainly when one of their operations is called. Some handles left unset are
 * filled from the component's own object in start or awake, and one that is still empty makes the
 * later step do nothing.
 */
#include "cutscenes/object_helpers.h"

#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/graphic.h"
#include "progress/object_progress.h"

namespace lantern {

LANTERN_REGISTER(DisableObjectAfterPlay) {
  LANTERN_FIELD(state);
  LANTERN_FIELD(audioSource);
  LANTERN_FIELD(objectProgress);
  LANTERN_OP(StartPlaying);
}

LANTERN_REGISTER(SetObjectPosotion) {
  LANTERN_FIELD(_targetObject);
  LANTERN_FIELD(position);
  LANTERN_OP(SetPosition);
}

LANTERN_REGISTER(SetObjectToCameraPos) {
  LANTERN_FIELD(onEnableSetToCenter);
  LANTERN_OP(Init);
  LANTERN_OP(SetToCenter);
  LANTERN_OP(SetToCenterAutoInit);
}

LANTERN_REGISTER(RotateObject) { LANTERN_OP(Rotate); }

LANTERN_REGISTER(ObjectFollower) {
  LANTERN_FIELD(_Target);
  LANTERN_FIELD(_IsPos);
  LANTERN_FIELD(_IsRot);
  LANTERN_FIELD(_isScale);
}

LANTERN_REGISTER(ChangeSprite) { LANTERN_OP(Change); }

LANTERN_REGISTER(SpriteSyncron) {
  LANTERN_FIELD(spriteRenderer);
  LANTERN_FIELD(spriteMask);
}

LANTERN_REGISTER(SpriteRendererSetColor) {
  LANTERN_FIELD(color);
  LANTERN_FIELD(spriteRenderer);
  LANTERN_OP(SetColor);
}

LANTERN_REGISTER(MaterialChanger) {
  LANTERN_PROPERTY(Brightness);
  LANTERN_FIELD(_Image);
}

// DisableObjectAfterPlay

void DisableObjectAfterPlay::start() {
  if (!audioSource) audioSource.reset(game_object()->get_component<SoundSource>());
  if (!objectProgress) objectProgress.reset(game_object()->get_component<ObjectProgressManager>());
}

// Does not start the sound itself: if the source is silent when the routine first looks, the state
// is recorded without a wait.
void DisableObjectAfterPlay::StartPlaying() { start_routine(wait_for_silence()); }

// The source is looked up again after each wait, as it may be gone by then; a missing source
// counts as silence. Polling once a second can make the state late: a sound that ends after 2.5 s
// is noticed at about 3 s.
Routine DisableObjectAfterPlay::wait_for_silence() {
  while (SoundSource* source = audioSource.get()) {
    if (!source->is_playing()) break;
    co_await seconds(1.0f);
  }
  log::info("SET STATE");
  if (ObjectProgressManager* progress = objectProgress.get()) progress->SetState(state);
}

void SetObjectPosotion::SetPosition() {
  if (GameObject* target = _targetObject.get()) target->set_local_position(position);
}

// SetObjectToCameraPos

void SetObjectToCameraPos::SetToCenter() {
  // Nothing moves until Init or SetToCenterAutoInit has run.
  if (!init) return;
  Camera* camera = Camera::main(world());
  if (!camera) return;
  const Screen& screen = Screen::of(world());
  // Half the size is the middle: a 1920 by 1080 screen gives (960, 540).
  Vec3 centre = camera->screen_to_world_point({screen.width() / 2.0f, screen.height() / 2.0f, 0});
  // Only x and y come from the camera; the object keeps its own depth.
  centre.z = game_object()->position().z;
  game_object()->set_position(centre);
}

void SetObjectToCameraPos::SetToCenterAutoInit() {
  // Stays true, so later calls of SetToCenter work as well.
  init = true;
  SetToCenter();
}

void SetObjectToCameraPos::on_enable() {
  if (onEnableSetToCenter) SetToCenterAutoInit();
}

// Sets an absolute angle about z and zeroes x and y, so calling it twice with 90 leaves 90, not
// 180.
void RotateObject::Rotate(float rotateAngle) { game_object()->set_euler({0, 0, rotateAngle}); }

void ObjectFollower::update() {
  GameObject* target = _Target.get();
  if (!target) return;
  GameObject* self = game_object();
  if (_IsPos && !(self->position() == target->position())) self->set_position(target->position());
  if (_IsRot && !(self->euler() == target->euler())) self->set_euler(target->euler());
  // Scale is the local one, so scaling that comes from the parents of either object is not carried
  // over.
  if (_isScale && !(self->local_scale() == target->local_scale())) self->set_local_scale(target->local_scale());
}

void ChangeSprite::Change(std::shared_ptr<Sprite> sprite) {
  if (auto* renderer = game_object()->get_component<SpriteRenderer>()) renderer->set_sprite(std::move(sprite));
}

void SpriteSyncron::update() {
  SpriteRenderer* renderer = spriteRenderer.get();
  SpriteMask* mask = spriteMask.get();
  // One way only: the mask takes the renderer's sprite, never the reverse.
  if (renderer && mask && mask->sprite != renderer->sprite) mask->sprite = renderer->sprite;
}

void SpriteRendererSetColor::awake() {
  if (!spriteRenderer) spriteRenderer.reset(game_object()->get_component<SpriteRenderer>());
}

void SpriteRendererSetColor::SetColor() {
  if (SpriteRenderer* renderer = spriteRenderer.get()) renderer->set_color(color);
}

// MaterialChanger

void MaterialChanger::start() {
  if (!_Image) _Image.reset(game_object()->get_component<Image>());
  Image* image = _Image.get();
  // Without an image _Material stays null, and update then returns at once.
  if (!image) return;
  // A private copy, so other images with the same material keep their value.
  _Material = image->material() ? std::make_shared<Material>(*image->material()) : std::make_shared<Material>();
  _Material->set_name(game_object()->name());
  image->set_material(_Material);
}

void MaterialChanger::update() {
  if (Brightness == _PrevBrightness || !_Material) return;
  _Material->set_float("_Brightness", Brightness);
  // The image still holds the same material pointer, so it has to be told that a value inside
  // changed.
  if (Image* image = _Image.get()) image->set_material_dirty();
  _PrevBrightness = Brightness;
}

}  // namespace lantern
