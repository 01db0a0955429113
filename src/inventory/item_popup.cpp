#include "inventory/item_popup.h"

#include <algorithm>

#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "interaction/links.h"
#include "navigation/character_helpers.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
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
LANTERN_REGISTER(ExtraObjectsAdder) { LANTERN_FIELD(_LayerChecker); }

// ---- ItemInfoInstance ----

Handle<ItemInfoInstance>& ItemInfoInstance::registered(World& w) { return w.attachment<Handle<ItemInfoInstance>>(); }

ItemInfoInstance* ItemInfoInstance::Instance() {
  World* w = World::running();
  return w ? registered(*w).get() : nullptr;
}

void ItemInfoInstance::awake() {
  if (ItemInfoInstance* first = registered(world()).get(); first && first != this) {
    world().destroy(game_object());
    return;
  }
  registered(world()).reset(this);
  world().dont_destroy_on_load(game_object());
}

void ItemInfoInstance::on_destroy() {
  if (registered(world()).get() == this) registered(world()).reset();
}

namespace {
void show_key(Component* label, const std::string& key) {
  if (auto* localized = dynamic_cast<LocalizedTextLink*>(label)) {
    localized->SetKey(key);
    localized->RefreshString();
  } else if (auto* text = dynamic_cast<Text*>(label)) {
    // Until localised labels exist, a plain label shows the key itself.
    text->set_text(key);
  }
}
}  // namespace

void ItemInfoInstance::ShowItemInfo(std::shared_ptr<Item> item) {
  GameProgressManager* gpm = GameProgressManager::Manager();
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
    isOpen_ = true;
  }
}

void ShowItemPopUp::ShowItem(std::shared_ptr<Item> item) {
  if (ItemInfoInstance* popup = ItemInfoInstance::Instance()) popup->ShowItemInfo(std::move(item));
}

// ---- ItemShake ----

void ItemShake::Shake() { start_routine(ShakeRoutine()); }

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

// ---- ExtraObjectsAdder ----

namespace {
GameObject* find_named(GameObject* o, const std::string& name) {
  if (o->name() == name) return o;
  for (auto& c : o->children())
    if (GameObject* f = find_named(c.get(), name)) return f;
  return nullptr;
}
}  // namespace

GameObject* ExtraObjectsAdder::FindChild(const std::string& name) const { return find_named(game_object(), name); }

std::vector<GameObject*> ExtraObjectsAdder::ExtraObjects() const {
  std::vector<GameObject*> out;
  for (auto& h : _ExtraObjects)
    if (h) out.push_back(h.get());
  return out;
}

void ExtraObjectsAdder::AddExtraObjects(const std::string& parentName, const std::vector<Handle<GameObject>>& extraObjects) {
  GameObject* parent = FindChild(parentName);
  if (!parent) return;
  for (auto& t : extraObjects) {
    GameObject* tmpl = t.get();
    if (!tmpl) continue;
    const bool present = std::any_of(_ExtraObjects.begin(), _ExtraObjects.end(),
                                     [&](const Handle<GameObject>& h) { return h && h->name() == tmpl->name(); });
    if (present) continue;
    GameObject* copy = world().instantiate(*tmpl, parent);
    if (LayerChecker* layers = _LayerChecker.get())
      if (auto* sr = copy->get_component<SpriteRenderer>()) layers->HideObject(sr);
    copy->set_name(tmpl->name());
    _ExtraObjects.emplace_back(copy);
  }
}

void ExtraObjectsAdder::RemoveExtraObjects(const std::vector<Handle<GameObject>>& extraObjects) {
  for (auto& t : extraObjects) {
    if (!t) continue;
    auto it = std::find_if(_ExtraObjects.begin(), _ExtraObjects.end(),
                           [&](const Handle<GameObject>& h) { return h && h->name() == t->name(); });
    if (it == _ExtraObjects.end()) continue;
    GameObject* o = it->get();
    _ExtraObjects.erase(it);
    world().destroy(o);
  }
}

void ExtraObjectsAdder::RemoveUnnecessary(const std::vector<AnimationExtraObjects>& data) {
  remove_unwanted([&](const std::string& name) {
    for (auto& d : data)
      for (auto& o : d.Objects)
        if (o && o->name() == name) return true;
    return false;
  });
}

void ExtraObjectsAdder::RemoveUnnecessary(const ItemAnimationData& data) {
  remove_unwanted([&](const std::string& name) {
    for (auto& list : data.NecesseryObjects)
      for (auto& o : list)
        if (o && o->name() == name) return true;
    return false;
  });
}

void ExtraObjectsAdder::remove_unwanted(const std::function<bool(const std::string&)>& wanted) {
  // Destroyed objects leave the list too, so a later add makes them anew.
  std::erase_if(_ExtraObjects, [&](const Handle<GameObject>& h) {
    if (!h) return true;
    if (wanted(h->name())) return false;
    world().destroy(h.get());
    return true;
  });
}

void ExtraObjectsAdder::ClearAllExtra() {
  for (auto& h : _ExtraObjects)
    if (h) world().destroy(h.get());
  _ExtraObjects.clear();
}

}  // namespace lantern
