/*
 * Four small components each load an asset through a loader they own and then place an object, set
 * a sprite or play a clip; a fifth gathers rigid bodies and can make them kinematic. A load is a
 * routine that awaits the loader and stops quietly when nothing came back. The sprite and sound
 * routines resolve their target after the wait, since it may have gone meanwhile. on_destroy hands
 * the asset back through the same loader.
 */
#include "scenes/simple_loaders.h"

#include "contracts/audio_control.h"
#include "core/null_checker.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
// A copy of the template at `at`'s position, with no rotation.
GameObject* place(World& w, GameObject& original, GameObject* parent, Vec3 at, Scene* scene) {
  GameObject* o = w.instantiate(original, parent, scene);
  o->set_position(at);
  o->set_euler({0, 0, 0});
  // Activation comes last, so a copy of an inactive template wakes up already in its place.
  o->set_active(true);
  return o;
}
}  // namespace

// ---- SimpleLoadAddressableInChildren ----------------------------------------------------

LANTERN_REGISTER(SimpleLoadAddressableInChildren) {
  LANTERN_FIELD(assetReference);
  LANTERN_FIELD(instance);
  LANTERN_OP(LoadAsync);
}

void SimpleLoadAddressableInChildren::LoadAsync() {
  // An instance that exists, whether loaded earlier or assigned through the field, is only
  // switched on again and nothing is loaded.
  if (GameObject* o = instance.get()) {
    o->set_active(true);
    return;
  }
  // A second call while the first load runs waits for it rather than
  // making a second instance.
  if (loading_.running()) return;
  loading_ = start_routine(LoadAssetAsync());
}

Routine SimpleLoadAddressableInChildren::LoadAssetAsync() {
  auto load = handle.Load(assetReference);
  std::optional<GameObject*> t = co_await load;
  // The load can fail with no value or yield a null object; either way instance stays empty and a
  // later LoadAsync tries again.
  if (!t || !*t) co_return;
  instance.reset(place(world(), **t, game_object(), game_object()->position(), nullptr));
}

void SimpleLoadAddressableInChildren::on_destroy() {
  // Without a valid handle the children are left alone. With one, all children of this object are
  // destroyed, not only the loaded instance.
  if (!handle.handle_valid()) return;
  handle.UnloadAsset();
  for (const auto& child : game_object()->children()) world().destroy(child.get());
}

// ---- SimpleLoadSceneObjectAddresable ----------------------------------------------------

LANTERN_REGISTER(SimpleLoadSceneObjectAddresable) {
  LANTERN_FIELD(assetReference);
  LANTERN_FIELD(parentTransform);
  LANTERN_FIELD(onStartInit);
  LANTERN_FIELD(instance);
  LANTERN_OP(LoadAsync);
}

void SimpleLoadSceneObjectAddresable::start() {
  if (onStartInit) LoadAsync();
}

void SimpleLoadSceneObjectAddresable::LoadAsync() { start_routine(Place()); }

Routine SimpleLoadSceneObjectAddresable::Place() {
  auto load = loader.Load(assetReference);
  std::optional<GameObject*> t = co_await load;
  if (!t || !*t) co_return;
  // parentTransform decides only the parent and may be null; position and scene come from this
  // component's own object.
  instance.reset(place(world(), **t, parentTransform.get(), game_object()->position(), game_object()->scene()));
}

void SimpleLoadSceneObjectAddresable::on_destroy() { loader.UnloadAsset(); }

// ---- SimpleLoadSpriteOnStart ------------------------------------------------------------

LANTERN_REGISTER(SimpleLoadSpriteOnStart) {
  LANTERN_FIELD(assetReference);
  LANTERN_FIELD(onStartInit);
  LANTERN_FIELD(onLoadSprite);
  LANTERN_OP(LoadAsync);
}

// Found in awake so that the renderer is already known when start begins a load.
void SimpleLoadSpriteOnStart::awake() { renderer_.reset(game_object()->get_component<SpriteRenderer>()); }

void SimpleLoadSpriteOnStart::start() {
  if (onStartInit) LoadAsync();
}

void SimpleLoadSpriteOnStart::LoadAsync() { start_routine(Show()); }

Routine SimpleLoadSpriteOnStart::Show() {
  std::shared_ptr<Sprite> sprite = co_await loader.Load(assetReference);
  if (!sprite) co_return;
  if (SpriteRenderer* r = renderer_.get()) r->set_sprite(sprite);
  else log::warning("SimpleLoadSpriteOnStart on '{0}': no sprite renderer", game_object()->path());
  // Also reached when there is no renderer, so the event says that the sprite was loaded, not that
  // it is visible.
  onLoadSprite.invoke();
}

void SimpleLoadSpriteOnStart::on_destroy() { loader.UnloadAsset(); }

// ---- SimpleLoadSoundAndPlay -------------------------------------------------------------

LANTERN_REGISTER(SimpleLoadSoundAndPlay) {
  LANTERN_FIELD(assetReference);
  LANTERN_FIELD(_volumeUp);
}

void SimpleLoadSoundAndPlay::awake() {
  source_.reset(game_object()->get_component<SoundSource>());
  NullChecker::ComponetCheck(source_, game_object());
}

void SimpleLoadSoundAndPlay::start() {
  // Logged at creation already; there is nothing to play through.
  SoundSource* s = source_.get();
  if (!s) return;
  // A clip already set on the source is played at once, and assetReference is then not loaded.
  if (s->get_clip()) Play();
  else start_routine(LoadAndPlay());
}

Routine SimpleLoadSoundAndPlay::LoadAndPlay() {
  std::shared_ptr<SoundClip> clip = co_await handle.Load(assetReference);
  SoundSource* s = source_.get();
  // The source may have been destroyed during the wait, and Play uses it without a test of its
  // own, so both callers must check it first.
  if (!clip || !s) co_return;
  s->set_clip(clip);
  Play();
}

void SimpleLoadSoundAndPlay::Play() {
  SoundSource* s = source_.get();
  s->play();
  world().get<AudioControl>().SetVolume(_volumeUp, s, this);
}

void SimpleLoadSoundAndPlay::on_destroy() { handle.UnloadAsset(); }

// ---- Optimizer_19 -----------------------------------------------------------------------

LANTERN_REGISTER(Optimizer_19) {
  LANTERN_FIELD(_startState);
  LANTERN_FIELD(_rigids);
}

void Optimizer_19::start() {
  // Whatever the field held before is discarded, and the list is rebuilt from the bodies found
  // now.
  _rigids.clear();
  for (Rigidbody2D* b : game_object()->get_components_in_children<Rigidbody2D>(false)) {
    _rigids.emplace_back(b);
    // With _startState false the bodies begin as kinematic, so forces and gravity do not move
    // them; with true each keeps its own body type. They are listed in both cases.
    if (!_startState) b->set_body_type(BodyType2D::Kinematic);
  }
}

}  // namespace lantern
