/*
 * Turns atlas regions into sprites, binds sprites that name an atlas by tag, lays out packed
 * pictures and checks atlas content. A sprite without its atlas goes into a waiting list and its
 * tag is requested from the listeners; registering an atlas binds the waiting sprites and then
 * tells the other listeners. The answer may come during the request or much later, so state is
 * recorded before listeners are called. The content check works from the files alone and shares
 * none of this state.
 */
#include "platform/render/sprite_atlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/content/check.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"
#include "platform/render/sprite.h"
#include "platform/store/log.h"

namespace lantern {

namespace fs = std::filesystem;

LANTERN_REGISTER(AtlasRegion) {
  LANTERN_FIELD(name);
  LANTERN_FIELD(rect);
  LANTERN_FIELD(pivot);
  LANTERN_FIELD(pixelsPerUnit);
}

// The sprites made from the regions are not listed, being a cache derived from `sprites`.
LANTERN_REGISTER(SpriteAtlas) {
  LANTERN_FIELD(tag);
  LANTERN_FIELD(picture);
  LANTERN_FIELD(pixelsPerUnit);
  LANTERN_FIELD(sprites);
}

// Filling in the picture is also what ends the sprite's wait, because `awaits_atlas` tests for an
// empty one. The atlas and region names stay as they were.
void bind_region(Sprite& sprite, const SpriteAtlas& atlas, const AtlasRegion& region) {
  sprite.picture = atlas.picture;
  // Without four numbers the rect is left alone; on a new sprite that is a zero size, meaning the
  // whole picture.
  if (region.rect.size() == 4) {
    sprite.rectPosition = {region.rect[0], region.rect[1]};
    sprite.rectSize = {region.rect[2], region.rect[3]};
  }
  sprite.pivot = region.pivot;
  sprite.pixelsPerUnit = region.pixelsPerUnit > 0 ? region.pixelsPerUnit : atlas.pixelsPerUnit;
}

const std::vector<std::shared_ptr<Sprite>>& SpriteAtlas::GetSprites() const {
  // Built on first use and kept, so callers share the same sprite objects. Changes to `sprites`
  // after that do not show up here.
  if (!built_) {
    built_ = true;
    made_.reserve(sprites.size());
    for (const AtlasRegion& r : sprites) {
      auto s = std::make_shared<Sprite>();
      s->set_name(r.name);
      s->set_source(source());
      bind_region(*s, *this, r);
      made_.push_back(std::move(s));
    }
  }
  return made_;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
  // The first region of that name wins; null when there is none.
  for (const auto& s : GetSprites())
    if (s->name() == name) return s;
  return nullptr;
}

// ---- late binding -----------------------------------------------------------------------

SpriteAtlases& SpriteAtlases::of(World& w) { return w.attachment<SpriteAtlases>(); }

int SpriteAtlases::add_requested_listener(Requested f) {
  const int id = next_id_++;
  requested_listeners_.emplace_back(id, std::move(f));
  const Requested& listener = requested_listeners_.back().second;
  // Replays open requests to the new listener alone. The tags are collected first because an
  // answer writes to `requested_` while the listener runs.
  std::vector<std::string> open;
  for (const auto& [tag, answered] : requested_)
    if (!answered) open.push_back(tag);
  for (const std::string& tag : open)
    listener(tag, [this](std::shared_ptr<SpriteAtlas> a) { register_atlas(std::move(a)); });
  return id;
}

int SpriteAtlases::add_registered_listener(Registered f) {
  const int id = next_id_++;
  registered_listeners_.emplace_back(id, std::move(f));
  return id;
}

void SpriteAtlases::remove_listener(int id) {
  // Both lists draw ids from one counter, so an id matches in one of them at most. An unknown id
  // does nothing.
  std::erase_if(requested_listeners_, [id](const auto& p) { return p.first == id; });
  std::erase_if(registered_listeners_, [id](const auto& p) { return p.first == id; });
}

std::shared_ptr<SpriteAtlas> SpriteAtlases::find(const std::string& tag) const {
  auto it = atlases_.find(tag);
  return it == atlases_.end() ? nullptr : it->second;
}

bool SpriteAtlases::bind(Sprite& sprite, const SpriteAtlas& atlas) {
  for (const AtlasRegion& r : atlas.sprites)
    if (r.name == sprite.region) {
      bind_region(sprite, atlas, r);
      return true;
    }
  // The sprite stays unbound. If it came from the waiting list it is dropped from there, and
  // another `need` call has to try again.
  log::warning("Atlas '{0}' has no region '{1}' for the sprite '{2}'", atlas.tag, sprite.region, sprite.name());
  return false;
}

void SpriteAtlases::register_atlas(std::shared_ptr<SpriteAtlas> atlas) {
  if (!atlas) return;
  const std::string tag = atlas->tag;
  atlases_[tag] = atlas;
  // Marked answered even if nobody asked, so a later `request` for the tag returns at once.
  requested_[tag] = true;
  if (auto it = waiting_.find(tag); it != waiting_.end()) {
    // Waiting sprites are held weakly, so those already destroyed are skipped. One that was given
    // a picture meanwhile keeps it.
    for (const auto& w : it->second)
      if (auto s = w.lock(); s && s->awaits_atlas()) bind(*s, *atlas);
    waiting_.erase(it);
  }
  // Copied: a listener may add or remove listeners.
  const auto listeners = registered_listeners_;
  // Called last, so listeners find the atlas registered and its sprites already processed.
  for (const auto& [id, f] : listeners) f(atlas);
}

void SpriteAtlases::need(const std::shared_ptr<Sprite>& sprite) {
  if (!sprite || !sprite->awaits_atlas()) return;
  if (auto atlas = find(sprite->atlas)) {
    bind(*sprite, *atlas);
    return;
  }
  auto& list = waiting_[sprite->atlas];
  const bool known = std::any_of(list.begin(), list.end(), [&](const auto& w) { return w.lock() == sprite; });
  // Must come before the request: a listener may answer inside that call, and `register_atlas`
  // then looks for the sprite in this list.
  if (!known) list.push_back(sprite);
  request(sprite->atlas);
}

void SpriteAtlases::request(const std::string& tag) {
  if (requested_.contains(tag)) return;
  // Recorded before the calls, so a listener that needs the same tag does not raise it again, and
  // one added later finds it open.
  requested_[tag] = false;
  const auto listeners = requested_listeners_;
  for (const auto& [id, f] : listeners) f(tag, [this](std::shared_ptr<SpriteAtlas> a) { register_atlas(std::move(a)); });
  // Tells of no answer so far; an atlas registered later still binds the waiting sprites.
  if (!requested_[tag]) log::warning("No atlas answered the request for '{0}'; its sprites show as boxes", tag);
}

// ---- packing ----------------------------------------------------------------------------

AtlasLayout layout_atlas(const std::vector<Vec2>& sizes, int gap) {
  AtlasLayout out;
  out.at.resize(sizes.size());
  if (sizes.empty()) return out;
  float area = 0, widest = 0;
  for (Vec2 s : sizes) {
    area += (s.x + gap) * (s.y + gap);
    widest = std::max(widest, s.x);
  }
  // The shelf width is the side of a square holding the pictures with their gaps, but at least the
  // widest picture. Four 10 x 10 pictures with gap 2 give sqrt(4 * 144) = 24, so two fit on a
  // shelf and the result is 22 x 22.
  const float limit = std::max(widest, std::ceil(std::sqrt(area)));
  // Tallest first, so each shelf wastes little above its shorter pictures.
  std::vector<std::size_t> order(sizes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps input order among equal heights, so the same input gives the same layout.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a].y > sizes[b].y; });
  float x = 0, y = 0, shelf = 0;
  for (std::size_t i : order) {
    const Vec2 s = sizes[i];
    // The first picture on a shelf is placed without this test, so no shelf is left empty.
    if (x > 0 && x + s.x > limit) {
      y += shelf + gap;
      x = 0;
      shelf = 0;
    }
    // Stored under the input index, not the sorted one, so positions line up with `sizes`.
    out.at[i] = {x, y};
    x += s.x + gap;
    shelf = std::max(shelf, s.y);
    // x already includes the gap after this picture, which is not part of the total width.
    out.size.x = std::max(out.size.x, x - gap);
  }
  out.size.y = y + shelf;
  return out;
}

// ---- check ------------------------------------------------------------------------------

namespace {
std::vector<std::string> resource_paths(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path base = root / "Resources";
  if (!fs::is_directory(base, ec)) return out;
  for (auto& e : fs::recursive_directory_iterator(base, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") {
      std::string rel = fs::relative(e.path(), base).generic_string();
      // Cuts the five characters of ".json", leaving a name such as "Atlases/Props".
      rel.resize(rel.size() - 5);
      out.push_back(rel);
    }
  // Directory order is unspecified; sorting makes reports repeatable and settles which of two
  // equal tags counts as first.
  std::sort(out.begin(), out.end());
  return out;
}

// The "type" a data asset file names, read quietly: the check of every file
// has reported its faults already, and they must not be reported twice.
std::string asset_type(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // With exceptions off, bad JSON gives a discarded value, which is no object and so yields an
  // empty type.
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) return {};
  return doc["type"].get<std::string>();
}

bool inside_tree(const fs::path& root, const std::string& rel) {
  if (rel.empty()) return false;
  const fs::path p(rel);
  if (p.is_absolute()) return false;
  // Compares whole path parts: "a..b.png" passes, while "a/../b.png" is refused even though it
  // ends up inside.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

void check_atlas(const Content& content, const SpriteAtlas& a, const std::string& file, ContentProblems& problems) {
  // Width stays 0 when the picture cannot be read, which turns off the bounds test below and
  // avoids a follow-on report per region.
  int width = 0, height = 0;
  if (!inside_tree(content.root(), a.picture)) problems.add(file, "picture", "picture '" + a.picture + "' is not inside the content tree");
  else if (!read_picture_size((content.root() / a.picture).string(), width, height))
    problems.add(file, "picture", "picture '" + a.picture + "' is not a readable PNG");
  if (a.tag.empty()) problems.add(file, "tag", "an atlas needs a tag");
  // Written as a negated comparison so that NaN is reported too.
  if (!(a.pixelsPerUnit > 0)) problems.add(file, "pixelsPerUnit", "pixelsPerUnit must be above 0");
  std::set<std::string> names;
  for (std::size_t i = 0; i < a.sprites.size(); ++i) {
    const AtlasRegion& r = a.sprites[i];
    const std::string where = "sprites[" + std::to_string(i) + "]";
    if (r.name.empty()) problems.add(file, where + ".name", "a region needs a name");
    else if (!names.insert(r.name).second) problems.add(file, where + ".name", "region '" + r.name + "' is named twice");
    // Zero passes, as it means the atlas's own scale.
    if (r.pixelsPerUnit < 0 || std::isnan(r.pixelsPerUnit))
      problems.add(file, where + ".pixelsPerUnit", "pixelsPerUnit must be above 0");
    if (r.rect.size() != 4) {
      problems.add(file, where + ".rect", "a rect is [x, y, w, h]");
      continue;
    }
    const float x = r.rect[0], y = r.rect[1], w = r.rect[2], h = r.rect[3];
    // In a picture 128 wide, x 96 with w 64 reaches 160 and is reported.
    if (!(w > 0 && h > 0)) problems.add(file, where + ".rect", "region '" + r.name + "' has no size");
    else if (width > 0 && !(x >= 0 && y >= 0 && x + w <= width && y + h <= height))
      problems.add(file, where + ".rect", "region '" + r.name + "' reaches outside the " + std::to_string(width) + " x " +
                                              std::to_string(height) + " picture");
  }
}
}  // namespace

// Works in two passes, because a sprite's path may sort before that of the atlas it names. The
// first checks atlases and indexes them by tag; the second looks up each sprite's tag and region.
void check_atlases(Content& content, const std::vector<CheckedAsset>&, ContentProblems& problems) {
  std::map<std::string, std::shared_ptr<SpriteAtlas>> by_tag;
  std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> atlas_sprites;
  for (const std::string& path : resource_paths(content.root())) {
    const std::string type = asset_type(content.root() / "Resources" / (path + ".json"));
    if (type != "SpriteAtlas" && type != "Sprite") continue;
    std::string why;
    auto asset = content.asset(path, &why);
    const std::string file = "Resources/" + path + ".json";
    // An asset that failed to load is null, matches neither cast and is passed over.
    if (auto a = std::dynamic_pointer_cast<SpriteAtlas>(asset)) {
      check_atlas(content, *a, file, problems);
      if (a->tag.empty()) continue;
      // `emplace` keeps the first atlas of a tag, so the later file gets the report and sprites
      // are checked against the first.
      if (auto [it, fresh] = by_tag.emplace(a->tag, a); !fresh)
        problems.add(file, "tag", "tag '" + a->tag + "' is taken by " + it->second->source());
    } else if (auto s = std::dynamic_pointer_cast<Sprite>(asset); s && !s->atlas.empty()) {
      atlas_sprites.emplace_back(file, s);
    }
  }
  for (const auto& [file, s] : atlas_sprites) {
    auto it = by_tag.find(s->atlas);
    if (it == by_tag.end()) {
      problems.add(file, "atlas", "no atlas has the tag '" + s->atlas + "'");
      continue;
    }
    const auto& regions = it->second->sprites;
    const std::string& region = s->region;
    if (std::none_of(regions.begin(), regions.end(), [&](const AtlasRegion& r) { return r.name == region; }))
      problems.add(file, "region", "atlas '" + s->atlas + "' has no region '" + s->region + "'");
  }
}

[[maybe_unused]] static const bool g_atlas_check = add_tree_check(&check_atlases);

}  // namespace lantern
