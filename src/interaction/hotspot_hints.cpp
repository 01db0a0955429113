/*
 * Picks a level object on a button press and marks it with a highlight that removes itself after a
 * delay. Three buttons share GenerateGlue() and differ in how they choose: two scan a hand-filled
 * list and take the first active entry, the third cycles through candidates gathered from the
 * world. The cycling button depends on its list being rebuilt on each scene load and emptied on
 * unload, which awake() arranges through listeners. The timed removal ends in glue_destroyed(),
 * which the one button that locks itself uses to accept clicks again.
 */
#include "interaction/hotspot_hints.h"

#include "core/null_checker.h"
#include "interaction/interactable_object.h"
#include "platform/anim/state_machine.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(ExeptionStar) {
  LANTERN_FIELD(isActive);
  t.op("set_IsActive", &ExeptionStar::SetIsActive);
}

LANTERN_REGISTER(HintButton) {
  LANTERN_FIELD(highlightTemplate);
  LANTERN_FIELD(timerActivity);
}

LANTERN_REGISTER(StarInteractiveObject) {
  LANTERN_FIELD(m_Object);
  LANTERN_OP(ClickOnStar);
}

LANTERN_REGISTER(HelperInteractiveObject) {
  LANTERN_FIELD(m_Object);
  LANTERN_OP(OnClick);
}

LANTERN_REGISTER(InteractiveObjectData) {
  LANTERN_FIELD(interactableObject);
  LANTERN_FIELD(boxCollider);
  LANTERN_FIELD(exeptionStar);
}

LANTERN_REGISTER(StarInteractiveV2) {
  LANTERN_FIELD(startAnim);
  LANTERN_OP(ClickOnStart);
}

// ---- shared highlight ----

GameObject* HintButton::GenerateGlue(GameObject* obj) {
  if (!obj || !highlightTemplate) return nullptr;
  for (Collider2D* c : obj->get_components<Collider2D>()) {
    if (!c->enabled()) continue;
    GameObject* glue = world().instantiate(*highlightTemplate, obj);
    const Vec2 centre = c->bounds().center();
    // Centred on the collider, not on the object's pivot, while z stays that of the object.
    glue->set_position({centre.x, centre.y, obj->position().z});
    glue->set_euler({0, 0, 0});
    // The routine gets a handle because the highlight may be gone before the delay ends:
    // StarInteractiveV2 destroys the previous one on its next successful click.
    start_routine(DestroyLater(Handle<GameObject>(glue), timerActivity));
    return glue;
  }
  return nullptr;
}

Routine HintButton::DestroyLater(Handle<GameObject> glue, float secondsToLive) {
  co_await seconds(secondsToLive);
  if (GameObject* g = glue.get()) world().destroy(g);
  // Called even when the highlight had already been destroyed, so a button waiting on it is
  // released in either case.
  glue_destroyed();
}

// ---- StarInteractiveObject ----

void StarInteractiveObject::ClickOnStar() {
  if (isClicked) return;
  // The loop below uses each handle without testing it, so it relies on this check having passed
  // for the whole list.
  std::vector<HandleBase> all(m_Object.begin(), m_Object.end());
  if (!NullChecker::Check(all)) return;
  for (auto& h : m_Object) {
    GameObject* o = h.get();
    if (!o->active_in_hierarchy()) continue;
    log::info("{0}", o->name());
    // Locks only when a highlight was made: the unlock comes from that highlight's timer, and
    // without one the button would stay locked.
    if (GenerateGlue(o)) isClicked = true;
    return;
  }
}

// ---- HelperInteractiveObject ----

void HelperInteractiveObject::OnClick() {
  for (auto& h : m_Object) {
    GameObject* o = h.get();
    if (!o) continue;
    log::info("{0}", o->name());
    // Tests the object's own switch, not its parents', unlike StarInteractiveObject, which needs
    // the whole hierarchy active.
    if (!o->active_self()) continue;
    log::info("{0}", o->name());
    GenerateGlue(o);
    return;
  }
}

// ---- StarInteractiveV2 ----

void StarInteractiveV2::awake() {
  // The listeners hold a handle instead of `this`, so a notification reaching a destroyed
  // component does nothing.
  Handle<StarInteractiveV2> self(this);
  if (Content* content = Content::of(world()))
    listener_ = content->add_scene_loaded_listener([self](Scene&) {
      if (StarInteractiveV2* s = self.get()) s->OnSceneLoaded();
    });
  unload_listener_ = world().add_scene_unloaded_listener([self](Scene&) {
    if (StarInteractiveV2* s = self.get()) s->OnSceneUnloaded();
  });
}

void StarInteractiveV2::start() {
  // Built in code rather than loaded: no load notification came.
  if (!loaded_) OnSceneLoaded();
}

void StarInteractiveV2::on_destroy() {
  if (Content* content = Content::of(world()); content && listener_) content->remove_scene_loaded_listener(listener_);
  listener_ = 0;
  if (unload_listener_) world().remove_listener(unload_listener_);
  unload_listener_ = 0;
}

void StarInteractiveV2::OnSceneLoaded() {
  // A single-mode load follows the unload of the previous level.
  OnSceneUnloaded();
  loaded_ = true;
  for (InteractableObject* io : world().find_objects_of_type<InteractableObject>(true)) {
    auto* box = io->game_object()->get_component<BoxCollider2D>();
    if (!box) continue;
    InteractiveObjectData d;
    d.interactableObject.reset(io);
    d.boxCollider.reset(box);
    // Stays empty for objects without the component. Its flag, like the object's activity, is read
    // when a hint is picked, so changes during the level count.
    d.exeptionStar.reset(io->game_object()->get_component<ExeptionStar>());
    interactiveObjectDataList.push_back(std::move(d));
  }
}

void StarInteractiveV2::OnSceneUnloaded() {
  interactiveObjectDataList.clear();
  currentIndex = 0;
  allObjectsInactive = false;
  glueObject.reset();
}

// Round-robin search that tries each entry at most once. With three entries and currentIndex 2 it
// tries 2, 0, 1; if 0 is usable, the next call starts at 1. The result points into the list and is
// valid only until the list is rebuilt or cleared.
InteractiveObjectData* StarInteractiveV2::GetNextInteractiveObject() {
  const int n = static_cast<int>(interactiveObjectDataList.size());
  if (n == 0) return nullptr;
  for (int tries = 0; tries < n; ++tries) {
    if (currentIndex < 0 || currentIndex >= n) currentIndex = 0;
    InteractiveObjectData& d = interactiveObjectDataList[static_cast<std::size_t>(currentIndex)];
    // Advanced before the tests, so rejected entries are passed over as well and the loop can't
    // stick on one.
    currentIndex = (currentIndex + 1) % n;
    InteractableObject* io = d.interactableObject.get();
    BoxCollider2D* box = d.boxCollider.get();
    ExeptionStar* ex = d.exeptionStar.get();
    if (!io || !box) continue;
    if (ex && ex->IsActive()) continue;
    if (!io->game_object()->active_in_hierarchy() || !box->enabled()) continue;
    return &d;
  }
  allObjectsInactive = true;
  return nullptr;
}

void StarInteractiveV2::send(StarAnim a) {
  if (startAnim) startAnim->set_trigger(a == StarAnim::Click ? "Click" : "Nop");
}

void StarInteractiveV2::ClickOnStart() {
  if (isClicked) return;
  // Guards against re-entry within this call only. It is cleared at the end, so a new click may
  // replace a highlight that is still showing.
  isClicked = true;
  InteractiveObjectData* next = GetNextInteractiveObject();
  allObjectsInactive = false;
  if (!next) {
    send(StarAnim::Nop);
  } else {
    send(StarAnim::Click);
    // Keeps this button to one highlight at a time; the old one's pending timer then finds an
    // empty handle.
    if (GameObject* old = glueObject.get()) world().destroy(old);
    glueObject.reset(GenerateGlue(next->interactableObject->game_object()));
  }
  isClicked = false;
}

}  // namespace lantern
