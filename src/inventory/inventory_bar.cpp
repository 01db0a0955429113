/*
 * Keeps the inventory bar in step with the player's items and handles its icons, its opening and
 * closing, and the presentation of new items. InventoryChecker::Check compares inventory and
 * icons, and Add creates an icon and, if asked, a NewItemShower that presents it. UIItem turns a
 * press into a drag on the ItemDrag and a click into the info popup, an animation or an event.
 * InventoryState combines direct calls with a polling routine; both work on one open flag and a
 * count of holders.
 */
#include "inventory/inventory_bar.h"

#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "inventory/item_container.h"
#include "inventory/item_drag.h"
#include "inventory/item_popup.h"
#include "navigation/animation_controller.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/layout_element.h"

namespace lantern {

LANTERN_REGISTER(ItemDrag) {}

LANTERN_REGISTER(UIItem) {
  LANTERN_FIELD(_Item);
  LANTERN_FIELD(_Image);
  LANTERN_FIELD(_TouchController);
  LANTERN_OP(Appear);
}

LANTERN_REGISTER(InventoryChecker) {
  LANTERN_FIELD(_OriginChild);
  LANTERN_FIELD(_TouchController);
  LANTERN_FIELD(_PlayerItems);
  LANTERN_FIELD(_ItemShowerNewTemplate);
  LANTERN_OP(AddAndShow);
  // Remove is overloaded, so the cast is needed to choose the version that takes an item.
  t.op("Remove", static_cast<void (InventoryChecker::*)(std::shared_ptr<Item>)>(&InventoryChecker::Remove));
  LANTERN_OP(Check);
}

LANTERN_REGISTER(InventoryState) {
  LANTERN_FIELD(_DistanceToAppear);
  LANTERN_FIELD(onOpenInventar);
  LANTERN_FIELD(onCloseInventar);
  LANTERN_FIELD(_Animator);
  LANTERN_OP(Appear);
  LANTERN_OP(MobileAppear);
  LANTERN_OP(Disappear);
  LANTERN_OP(Show);
  LANTERN_OP(StartMonitoring);
  LANTERN_OP(StopMonitoring);
  t.op("set_IsShowItem", &InventoryState::SetIsShowItem);
}

LANTERN_REGISTER(NewItemShower) {
  LANTERN_FIELD(_Animator);
  LANTERN_FIELD(_Image);
  LANTERN_FIELD(onDestroyEvent);
  LANTERN_OP(EnableItemAndDestroy);
}

// The size is reset to native before scaling, so repeated calls do not shrink the image further. A
// 200 by 100 sprite with divisor 2 ends at 100 by 50.
void show_item_sprite(Image& image, const Item& item, float divisor) {
  image.set_sprite(item.GetSprite());
  image.set_native_size();
  // The negated test also turns away NaN, which a plain comparison with zero would let through.
  if (!(divisor > 0)) return;  // a scale the designer left unset keeps the native size
  if (RectTransform* rt = image.rect_transform()) rt->set_size(rt->size() * (1.0f / divisor));
}

// ---- UIItem ----

Image* UIItem::GetImage() {
  if (!_Image) _Image.reset(game_object()->get_component<Image>());
  return _Image.get();
}

void UIItem::Init(std::shared_ptr<Item> newItem, ItemDrag* touchController) {
  _Item = std::move(newItem);
  _TouchController.reset(touchController);
  // Without an item the icon is neither named nor activated.
  if (!_Item) return;
  if (Image* image = GetImage()) show_item_sprite(*image, *_Item, _Item->_SpriteScaler);
  game_object()->set_name(_Item->_Name);
  // Activation follows the sprite and name, so a copy of an inactive template first appears
  // complete.
  game_object()->set_active(true);
}

// Dragging works through alpha, while the presentation of a new item switches the image's enabled
// flag. Ending a drag therefore does not reveal an icon that is still being presented.
void UIItem::Hide() {
  if (Image* image = GetImage()) image->set_alpha(0);
}

void UIItem::Appear() {
  if (Image* image = GetImage()) image->set_alpha(1);
}

void UIItem::on_pointer_down(PointerEventData& e) {
  GameProgressManager* gpm = GameProgressManager::Manager();
  ItemDrag* tc = _TouchController.get();
  // All conditions are tested before Hide(): an icon hidden without a registered drag would have
  // nothing to show it again. A disabled controller means that input is locked.
  if ((gpm && gpm->IsTimeLine) || e.button != 0 || !tc || !tc->enabled()) return;
  Hide();
  tc->SetDraggingItem(this);
}

void UIItem::on_pointer_click(PointerEventData& e) {
  GameProgressManager* gpm = GameProgressManager::Manager();
  if (gpm && gpm->IsTimeLine) return;
  ItemInfoInstance* popup = ItemInfoInstance::Instance();
  if (e.button == 1 && popup) popup->ShowItemInfo(_Item);
  const float now = static_cast<float>(e.click_time);
  // A second click within 0.75 seconds opens the popup too: clicks at 10.0 and 10.5 do, clicks at
  // 10.0 and 11.0 do not. The time is stored for clicks of any button.
  if (now - lastTimeClick < 0.75f && popup) popup->ShowItemInfo(_Item);
  lastTimeClick = now;
  if (e.button != 0 || !_Item) return;
  ItemDrag* tc = _TouchController.get();
  // The input lock holds back the animation and the click event, but not the popup above.
  const bool routing = tc && tc->enabled();
  if (routing && _Item->_AnimationInfo)
    if (auto* anim = world().find_object_of_type<AnimationController>()) {
      const ItemAnimationData data = _Item->_AnimationInfo->Data();
      anim->SetItemAnim(&data);
    }
  if (routing && _Item->_onClickEvent) _Item->_onClickEvent->Invoke();
}

// ---- InventoryChecker ----

void InventoryChecker::start() {
  if (!_TouchController) _TouchController.reset(world().find_object_of_type<ItemDrag>());
  start_routine(WaitForInventory());
}

Routine InventoryChecker::WaitForInventory() {
  while (!PlayerItems()) co_await next_frame();
  // Items already owned at the start get their icons without a presentation.
  Check(false);
}

PlayerInventory* InventoryChecker::PlayerItems() {
  if (!_PlayerItems) _PlayerItems.reset(world().find_object_of_type<PlayerInventory>());
  return _PlayerItems.get();
}

// Icons marked for destruction are left out although their handles may still resolve. The result
// is a separate list, so callers can add or remove icons while looping over it.
std::vector<UIItem*> InventoryChecker::Childs() {
  std::vector<UIItem*> out;
  for (auto& h : _Childs)
    if (UIItem* c = h.get(); c && !c->game_object()->is_destroying()) out.push_back(c);
  return out;
}

UIItem* InventoryChecker::Add(std::shared_ptr<Item> item, bool showItemShower) {
  if (!item || !_OriginChild) return nullptr;
  GameObject* icon = world().instantiate(*_OriginChild, game_object());
  UIItem* child = icon->get_component<UIItem>();
  if (!child) child = icon->add_component<UIItem>();
  child->Init(item, _TouchController.get());
  // A width of zero or less keeps the template's own layout width.
  if (item->PrefWidth > 0)
    if (auto* layout = icon->get_component<LayoutElement>()) layout->set_preferred_width(static_cast<float>(item->PrefWidth));
  _Childs.emplace_back(child);
  if (showItemShower && item->_isShow) {
    if (Image* image = child->GetImage()) image->set_enabled(false);
    if (_ItemShowerNewTemplate) {
      // The copy goes under the bar's parent, beside the bar, and so does not take a place among
      // the icons.
      GameObject* shower = world().instantiate(*_ItemShowerNewTemplate, game_object()->parent());
      shower->set_active(true);  // a copy of a template kept inactive
      if (auto* s = shower->get_component<NewItemShower>()) s->Show(child);
    }
    const auto scene = world().get<SceneSwitching>().current_scene_id();
    if (scene && *scene == 1 && item->name() != "Scene 1 Flag")
      if (ItemInfoInstance* popup = ItemInfoInstance::Instance()) popup->ShowItemInfo(item);
  }
  return child;
}

void InventoryChecker::Remove(UIItem* child) {
  if (!child) return;
  // The entry is dropped before the object is destroyed, and dead handles are cleared in the same
  // pass.
  std::erase_if(_Childs, [&](const Handle<UIItem>& h) { return !h || h.get() == child; });
  world().destroy(child->game_object());
}

void InventoryChecker::Remove(std::shared_ptr<Item> item) {
  for (UIItem* c : Childs())
    if (c->GetItem().get() == item.get()) {
      Remove(c);
      return;
    }
}

void InventoryChecker::Check(bool isShowChanges) {
  PlayerInventory* inventory = PlayerItems();
  if (!inventory) return;
  const auto items = inventory->Items();  // a copy: adding icons may not change it, but events might
  for (const auto& item : items) {
    bool shown = false;
    // The icons are read again for each item, so one just added counts. If the inventory lists the
    // same item object twice, the second pass finds the first one's icon and adds none.
    for (UIItem* c : Childs())
      if (c->GetItem().get() == item.get()) shown = true;
    if (!shown) Add(item, isShowChanges);
  }
  for (UIItem* c : Childs())
    if (!inventory->CheckItem(c->GetItem())) Remove(c);
}

// ---- InventoryState ----

void InventoryState::start() { StartMonitoring(); }

void InventoryState::play(const char* state) {
  if (StateMachine* a = _Animator.get()) a->play(state);
}

void InventoryState::add_holder() {
  // Holders are counted, not just flagged: after two holds and one release the count is 1 and the
  // bar is still held. Only the last release clears _isShowItem.
  ++isShowCount;
  _isShowItem = true;
}

void InventoryState::remove_holder() {
  // Closing a bar nobody held open (MobileAppear takes no holder) must not
  // leave the count below zero, or the watch would keep reopening it.
  if (isShowCount <= 0) return;
  if (--isShowCount == 0) _isShowItem = false;
}

// Each call takes a holder, even on an open bar, so calls need matching releases. After two calls
// and one Disappear() the count is 1, and the watch opens the bar again.
void InventoryState::Appear() {
  log::info("INVEMT 3");
  play("Appear");
  onOpenInventar.invoke();
  _IsActive = true;
  add_holder();
}

// As no holder is taken, a running watch closes the bar once the pointer is outside the band.
void InventoryState::MobileAppear() {
  log::info("Inventar Mobile Appeat");
  play("Appear");
  onOpenInventar.invoke();
  _IsActive = true;
}

void InventoryState::Disappear() {
  // On a closed bar nothing is released, so a hold taken through SetIsShowItem before the bar
  // opened survives.
  if (!_IsActive) return;
  play("Disappear");
  onCloseInventar.invoke();
  _IsActive = false;
  remove_holder();
}

// This counts rather than assigns: setting true twice needs false twice to let go.
void InventoryState::SetIsShowItem(bool value) {
  if (value) add_holder();
  else remove_holder();
}

void InventoryState::Show() {
  // The watch is stopped first so that it cannot start another slide over this one. It stays off
  // until StartMonitoring() is called.
  StopMonitoring();
  if (_IsActive) {
    play("FromHolding");
    onCloseInventar.invoke();
  } else {
    play("FromAppear");
    onOpenInventar.invoke();
  }
  _IsActive = false;
}

void InventoryState::StartMonitoring() {
  // Ending the previous routine first keeps repeated calls from leaving two watches running.
  StopMonitoring();
  _Monitoring = start_routine(Monitoring());
}

void InventoryState::StopMonitoring() {
  if (_Monitoring.running()) stop_routine(_Monitoring);
  _Monitoring = RoutineHandle();
}

Routine InventoryState::Monitoring() {
  for (;;) {
    co_await seconds(0.2f);
    const Screen& screen = Screen::of(world());
    const float y = Input::of(world()).pointer_position().y;
    // The band lies at the high end of y. With a height of 800 and the default 0.125 it starts at
    // y = 700: y = 720 gives 0.1 and is inside, y = 600 gives 0.25 and is below.
    const bool belowBand = 1.0f - y / static_cast<float>(screen.height()) > _DistanceToAppear;
    GameProgressManager* gpm = GameProgressManager::Manager();
    const bool loading = gpm && gpm->IsLoading;
    if (_IsActive && isShowCount <= 0 && belowBand) {
      log::info("STANDART DISAPEAR");
      play("Disappear");
      // The flag changes before the event here, so listeners already see the new state; Appear()
      // and Disappear() raise their events first.
      _IsActive = false;
      onCloseInventar.invoke();
    } else if (!_IsActive && isShowCount > 0 && !loading) {
      // Loading delays only the opening. The holder remains, so a later round opens the bar once
      // loading is over.
      log::info("STANDART APPEAR");
      play("Appear");
      _IsActive = true;
      onOpenInventar.invoke();
    }
  }
}

// ---- NewItemShower ----

void NewItemShower::start() {
  if (!_Image) _Image.reset(game_object()->get_component<Image>());
  if (!_Animator) _Animator.reset(game_object()->get_component<StateMachine>());
}

void NewItemShower::Show(UIItem* newItem) {
  _NewItem.reset(newItem);
  start_routine(ShowLater());
}

Routine NewItemShower::ShowLater() {
  // The icon has only just been added when Show() is called, so its position is read a frame
  // later. Only x is taken from it; the other coordinates stay as they were.
  co_await next_frame();
  if (UIItem* icon = _NewItem.get()) {
    Vec3 at = game_object()->position();
    at.x = icon->game_object()->position().x;
    game_object()->set_position(at);
    if (!_Image) _Image.reset(game_object()->get_component<Image>());
    if (Image* image = _Image.get(); image && icon->GetItem())
      show_item_sprite(*image, *icon->GetItem(), icon->GetItem()->_SpriteScaler);
  }
  if (!_Animator) _Animator.reset(game_object()->get_component<StateMachine>());
  // The animation plays even if the icon has gone in the meantime.
  if (StateMachine* a = _Animator.get()) a->play("Show");
}

void NewItemShower::EnableItemAndDestroy() {
  // The item may have left the inventory during the presentation, taking
  // its icon with it: then there is nothing to show again.
  if (UIItem* icon = _NewItem.get(); icon && !icon->game_object()->is_destroying())
    if (Image* image = icon->GetImage()) image->set_enabled(true);
  // Listeners are called before the object is handed over for destruction.
  onDestroyEvent.invoke();
  world().destroy(game_object());
}

}  // namespace lantern
