#pragma once
// Items as data assets, and the four ways two items count as "the same":
//   asset name  - the assets' own names are equal (what the save file keeps);
//   item name   - their _Name texts are equal (removal);
//   equality    - same item class and equal _Name (duplicates on adding);
//   reference   - the very same asset (the bar's icons, many-partner items).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/event_channels.h"
#include "navigation/item_props.h"
#include "navigation/player_side.h"
#include "platform/engine/asset.h"
#include "platform/render/sprite.h"

namespace lantern {

class ItemAnimation;

class Item : public Asset {
  LANTERN_TYPE(Item, Asset)

 public:
  const std::string& Name() const { return _Name; }
  const std::shared_ptr<Sprite>& GetSprite() const { return _Sprite; }
  bool IsComparable() const { return _IsComp; }

  // The result of dropping this (dragged) item on `item`, or null.
  virtual std::shared_ptr<Item> Compare(const std::shared_ptr<Item>& item) const;
  // Same item class and equal _Name.
  bool Equals(const Item* other) const;
  std::size_t GetHashCode() const;

  static bool SameAssetName(const Item* a, const Item* b);
  static bool SameItemName(const Item* a, const Item* b);

  // Designer fields.
  std::string _Name;
  std::shared_ptr<Sprite> _Sprite;
  bool _IsComp = false;
  std::shared_ptr<Item> _CompareWith;
  std::shared_ptr<Item> _ResultOfComp;
  float _SpriteScaler = 1;
  bool _isShow = true;
  std::shared_ptr<ItemAnimation> _AnimationInfo;
  std::shared_ptr<GameEvent> _onClickEvent;
  std::string _titleInfo;
  std::string _titleDescription;
  int PrefWidth = 0;
};

// An item that combines with several partners, each into its own result.
class ItemMultiComp : public Item {
  LANTERN_TYPE(ItemMultiComp, Item)

 public:
  std::shared_ptr<Item> Compare(const std::shared_ptr<Item>& item) const override;

  std::vector<std::shared_ptr<Item>> _CompItems;
  std::vector<std::shared_ptr<Item>> _ResultsOfCompare;  // entry i goes with _CompItems[i]
};

// Templates attached to one child of the character for an item animation.
struct AnimationExtraObjects {
  LANTERN_STRUCT(AnimationExtraObjects)
  std::vector<Handle<GameObject>> Objects;
  Handle<GameObject>& operator[](std::size_t i) { return Objects[i]; }
  const std::vector<Handle<GameObject>>& ToList() const { return Objects; }
};

class ItemAnimation : public Asset {
  LANTERN_TYPE(ItemAnimation, Asset)

 public:
  const std::vector<Handle<GameObject>>& ObjectsPath() const { return _ObjectsPath; }
  const std::vector<AnimationExtraObjects>& NecesseryObjects() const { return _NecesseryObjects; }
  const std::string& AnimationName() const { return _AnimName; }
  const std::shared_ptr<PlayerSide>& GetPlayerSide() const { return _PlayerSide; }
  // What the character's animation controller plays.
  ItemAnimationData Data() const;

  // Only the names of these objects are used: the character's children to attach to.
  std::vector<Handle<GameObject>> _ObjectsPath;
  std::vector<AnimationExtraObjects> _NecesseryObjects;  // entry i goes with _ObjectsPath[i]
  std::string _AnimName;
  std::shared_ptr<PlayerSide> _PlayerSide;
};

// "name" for an item, "null" for none: how log lines show items.
std::string item_text(const Item* item);

}  // namespace lantern
