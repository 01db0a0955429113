#pragma once
// Sprite atlases: one packed picture with named regions.
//
//   Resources/Atlases/Props.json:
//     { "type": "SpriteAtlas", "tag": "Props", "picture": "pictures/props.png",
//       "sprites": [{"name": "Door", "rect": [x, y, w, h]}] }
//
// A rect is in pixels from the picture's bottom-left corner; each region may
// give its own "pivot" and "pixelsPerUnit" (else the atlas's). Every region
// is a Sprite of the packed picture.
//
// Late binding: a sprite asset may name "atlas" (a tag) and "region" instead
// of a picture. When a renderer shows such a sprite and no atlas of that tag
// is registered, the world's SpriteAtlases raises "atlas requested" once per
// tag; whoever answers registers the atlas, which raises "atlas registered"
// and binds the waiting sprites. Unanswered, they draw as labelled boxes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/math.h"

namespace lantern {

class Content;
class ContentProblems;
struct CheckedAsset;
class Sprite;
class World;

struct AtlasRegion {
  LANTERN_STRUCT(AtlasRegion)
  std::string name;
  std::vector<float> rect;  // x, y, w, h
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 0;  // 0: the atlas's
};

class SpriteAtlas : public Asset {
  LANTERN_TYPE(SpriteAtlas, Asset)

 public:
  std::string tag;
  std::string picture;
  float pixelsPerUnit = 100;
  std::vector<AtlasRegion> sprites;

  // The regions as sprites of the picture, made once, in list order.
  const std::vector<std::shared_ptr<Sprite>>& GetSprites() const;
  std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
  int spriteCount() const { return static_cast<int>(sprites.size()); }

 private:
  mutable std::vector<std::shared_ptr<Sprite>> made_;
  mutable bool built_ = false;
};

// Copies a region's picture, rect, pivot and scale into `sprite`.
void bind_region(Sprite& sprite, const SpriteAtlas& atlas, const AtlasRegion& region);

class SpriteAtlases {
 public:
  using Callback = std::function<void(std::shared_ptr<SpriteAtlas>)>;
  using Requested = std::function<void(const std::string& tag, const Callback& answer)>;
  using Registered = std::function<void(const std::shared_ptr<SpriteAtlas>&)>;

  static SpriteAtlases& of(World& w);

  // Listeners; a listener added later still hears the requests nobody has
  // answered yet, so the order in which a scene wakes does not matter.
  int add_requested_listener(Requested f);
  int add_registered_listener(Registered f);
  void remove_listener(int id);

  // Registers the atlas under its tag (a later one of the tag replaces it),
  // binds the sprites waiting for it and tells the listeners.
  void register_atlas(std::shared_ptr<SpriteAtlas> atlas);
  std::shared_ptr<SpriteAtlas> find(const std::string& tag) const;

  // A sprite that waits for an atlas: bound now when its atlas is here, else
  // kept, and its tag requested (once).
  void need(const std::shared_ptr<Sprite>& sprite);

 private:
  bool bind(Sprite& sprite, const SpriteAtlas& atlas);
  void request(const std::string& tag);

  std::map<std::string, std::shared_ptr<SpriteAtlas>> atlases_;
  std::map<std::string, std::vector<std::weak_ptr<Sprite>>> waiting_;
  std::map<std::string, bool> requested_;  // tag -> answered
  std::vector<std::pair<int, Requested>> requested_listeners_;
  std::vector<std::pair<int, Registered>> registered_listeners_;
  int next_id_ = 1;
};

// Places pictures of the given pixel sizes on shelves in one picture, `gap`
// pixels apart, as near square as the widest allows. Positions are top-left
// corners from the picture's top-left; `size` is the whole picture's.
struct AtlasLayout {
  std::vector<Vec2> at;
  Vec2 size;
};
AtlasLayout layout_atlas(const std::vector<Vec2>& sizes, int gap);

// `lantern check`'s rules for a tree's atlases and atlas sprites.
void check_atlases(Content& content, const std::vector<CheckedAsset>& assets, ContentProblems& problems);

}  // namespace lantern
