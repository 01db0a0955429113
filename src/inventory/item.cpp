/*
 * Defines how inventory items are compared, hashed and combined, and turns an item animation asset
 * into plain data. Both Compare versions return the resulting item or null for no combination:
 * Item has a single partner, ItemMultiComp a list with results at matching indexes. Data()
 * supplies what UIItem passes to the animation controller on a click.
 */
#include "inventory/item.h"

#include <functional>
#include <typeinfo>

#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(Item) {
  LANTERN_FIELD(_Name);
  LANTERN_FIELD(_Sprite);
  LANTERN_FIELD(_IsComp);
  LANTERN_FIELD(_CompareWith);
  LANTERN_FIELD(_ResultOfComp);
  LANTERN_FIELD(_SpriteScaler);
  LANTERN_FIELD(_isShow);
  LANTERN_FIELD(_AnimationInfo);
  LANTERN_FIELD(_onClickEvent);
  LANTERN_FIELD(_titleInfo);
  LANTERN_FIELD(_titleDescription);
  LANTERN_FIELD(PrefWidth);
}

LANTERN_REGISTER(ItemMultiComp) {
  LANTERN_FIELD(_CompItems);
  LANTERN_FIELD(_ResultsOfCompare);
}

LANTERN_REGISTER(AnimationExtraObjects) { LANTERN_FIELD(Objects); }

LANTERN_REGISTER(ItemAnimation) {
  LANTERN_FIELD(_ObjectsPath);
  LANTERN_FIELD(_NecesseryObjects);
  LANTERN_FIELD(_AnimName);
  LANTERN_FIELD(_PlayerSide);
}

// Null never matches, not even another null. The asset name and _Name are separate identities, so
// choose the helper to suit.
bool Item::SameAssetName(const Item* a, const Item* b) { return a && b && a->name() == b->name(); }
bool Item::SameItemName(const Item* a, const Item* b) { return a && b && a->_Name == b->_Name; }

// The exact type counts: an Item and an ItemMultiComp with the same _Name are not equal.
bool Item::Equals(const Item* other) const {
  return other && typeid(*other) == typeid(*this) && other->_Name == _Name;
}

// Built from _Name alone, so items that are Equal also hash alike.
std::size_t Item::GetHashCode() const { return _Name.empty() ? 0 : std::hash<std::string>{}(_Name); }

std::shared_ptr<Item> Item::Compare(const std::shared_ptr<Item>& item) const {
  if (!_CompareWith || !item || !_IsComp) return nullptr;
  // The partner is matched by asset name, so a different object of that name also combines.
  return SameAssetName(item.get(), _CompareWith.get()) ? _ResultOfComp : nullptr;
}

std::shared_ptr<Item> ItemMultiComp::Compare(const std::shared_ptr<Item>& item) const {
  if (!_IsComp || !item) return nullptr;
  for (std::size_t i = 0; i < _CompItems.size(); ++i) {
    // Partners are matched by object identity here, and the first match decides. With two partners
    // and one result, the first yields that result and the second, at index 1, yields null.
    if (_CompItems[i].get() != item.get()) continue;
    // A partner without a result entry combines into nothing rather than
    // reading past the list.
    if (i >= _ResultsOfCompare.size()) {
      log::warning("{0}: partner {1} has no result of combination", name(), item->name());
      return nullptr;
    }
    return _ResultsOfCompare[i];
  }
  return nullptr;
}

ItemAnimationData ItemAnimation::Data() const {
  ItemAnimationData d;
  // A missing object adds an empty string rather than being skipped, which keeps the positions in
  // step with _ObjectsPath.
  for (auto& o : _ObjectsPath) d.ObjectsPath.push_back(o ? o->name() : std::string());
  for (auto& e : _NecesseryObjects) d.NecesseryObjects.push_back(e.Objects);
  d.AnimName = _AnimName;
  d.Side = _PlayerSide;
  return d;
}

std::string item_text(const Item* item) { return item ? item->name() : std::string("null"); }

}  // namespace lantern
