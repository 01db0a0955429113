/*
 * Shows an item's picture and texts in a pop-up that the world registers, and plays a short
 * grow-and-vanish effect on an object. ShowItemPopUp forwards to the running world's
 * ItemInfoInstance, which fills its widgets and then either opens the group or, when already open,
 * blinks.
 */
#include "inventory/item_popup.h"

#include "contracts/localisation.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"

namespace lantern {


LANTERN_REGISTER(ItemInfoInstance) {
  LANTERN_FIELD(groupInfo);
  LANTERN_FIELD(image);
  LANTERN_FIELD(title);
  LANTERN_FIELD(description);
  LANTERN_FIELD(animator);
  LANTERN_OP(ShowItemInfo);
  t.op("set_IsOpen", &ItemInfoInstance::SetIsOpen);
}

LANTERN_REGISTER(ShowItemPopUp) { LANTERN_OP(ShowItem); }
LANTERN_REGISTER(ItemShake) { LANTERN_OP(Shake); }

// ---- ItemInfoInstance ----

Handle<ItemInfoInstance>& ItemInfoInstance::registered(World& w) { return w.attachment<Handle<ItemInfoInstance>>(); }

ItemInfoInstance* ItemInfoInstance::Instance() {
  World* w = World::running();
  return w ? registered(*w).get() : nullptr;
}

void ItemInfoInstance::awake() {
  if (!keep_first_across_scenes(registered(world()))) return;
}

void ItemInfoInstance::on_destroy() {
  // Only the registered instance clears the entry, so destroying another one leaves the
  // registration alone.
  if (registered(world()).get() == this) registered(world()).reset();
}

namespace {
// A null label fails both casts and is skipped.
void show_key(Component* label, const std::string& key) {
  if (auto* localized = dynamic_cast<LocalizedText*>(label)) {
    localized->SetKey(key);
    localized->RefreshString();
  } else if (auto* text = dynamic_cast<Text*>(label)) {
    // A plain label a designer bound shows the key itself.
    text->set_text(key);
  }
}
}  // namespace

void ItemInfoInstance::ShowItemInfo(std::shared_ptr<Item> item) {
  GameProgressManager* gpm = GameProgressManager::Manager();
  // Pause blocks opening only; a pop-up that is already open can still switch to another item.
  if (!isOpen_ && gpm && gpm->IsPause) return;
  if (!item) return;
  if (Image* i = image.get()) i->set_sprite(item->GetSprite());
  show_key(title.get(), item->_titleInfo);
  show_key(description.get(), item->_titleDescription);
  if (isOpen_) {
    if (StateMachine* a = animator.get()) a->play("Blink");
    if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::ClickStandartSoundButton);
  } else {
    if (GameObject* g = groupInfo.get()) g->set_active(true);
    // Only SetIsOpen turns this back to false, so whatever closes the pop-up has to call it, or
    // the next item just blinks.
    isOpen_ = true;
  }
}

void ShowItemPopUp::ShowItem(std::shared_ptr<Item> item) {
  if (ItemInfoInstance* popup = ItemInfoInstance::Instance()) popup->ShowItemInfo(std::move(item));
}

// ---- ItemShake ----

void ItemShake::Shake() { start_routine(ShakeRoutine()); }

// The factors multiply: 1.06 three times and 1.05 once give about 1.25 times the starting scale
// after 0.12 seconds. The waits shrink, so the growth speeds up until the object is hidden.
Routine ItemShake::ShakeRoutine() {
  GameObject* o = game_object();
  o->set_local_scale(o->local_scale() * 1.06f);
  co_await seconds(0.05f);
  o->set_local_scale(o->local_scale() * 1.06f);
  co_await seconds(0.04f);
  o->set_local_scale(o->local_scale() * 1.06f);
  co_await seconds(0.03f);
  o->set_local_scale(o->local_scale() * 1.05f);
  o->set_active(false);
}

}  // namespace lantern
