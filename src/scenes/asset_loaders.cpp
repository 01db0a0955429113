/*
 * Loads addressable assets through hold counts kept per world. A loader's first load checks that
 * the running world has open content and a catalogue entry for the key, then takes a hold on the
 * shared entry; later loads return that entry's current load. Unloading or destroying the loader
 * gives the hold back, and the entry goes with its last hold. Separately, ResourcesLoader fetches
 * assets by path straight from the running content, with no hold.
 */
#include "scenes/asset_loaders.h"

#include "platform/content/content.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(TextAsset) { LANTERN_FIELD(text); }

// ---- holds ------------------------------------------------------------------------------

AddressableHolds& AddressableHolds::of(World& w) { return w.attachment<AddressableHolds>(); }

int AddressableHolds::count(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second.holds;
}

AddressableHolds::Entry& AddressableHolds::take(World& w, const std::string& key, bool as_template) {
  Entry& e = entries_[key];
  // A failed load is restarted even while others hold the key, and their holds stay counted: one
  // holder of a failed load plus this call gives a count of 2 and a fresh load in the shared
  // entry.
  const bool failed = as_template ? e.object.failed() : e.asset.failed();
  if (e.holds == 0 || failed) {
    Content* content = Content::of(w);
    if (as_template) e.object = content->load_template_async(key);
    else e.asset = content->load_asset_async(key);
  }
  ++e.holds;
  return e;
}

AddressableHolds::Entry* AddressableHolds::find(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void AddressableHolds::give_back(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  // With two holders the count goes 2, 1, 0 and the second call erases the entry, so the next take
  // starts from zero holds and loads again.
  if (--it->second.holds <= 0) entries_.erase(it);
}

// ---- loader -----------------------------------------------------------------------------

AddressableLoader::~AddressableLoader() { UnloadAsset(); }

void AddressableLoader::UnloadAsset() {
  // A null world_ means no hold, so a repeated unload, or the destructor after an explicit one,
  // does not lower the count twice.
  if (!world_) return;
  AddressableHolds::of(*world_).give_back(key_);
  world_ = nullptr;
  key_.clear();
}

AddressableHolds::Entry* AddressableLoader::hold(const AssetReference& ref, bool as_template, std::string* why) {
  World* w = World::running();
  Content* content = w ? Content::of(*w) : nullptr;
  if (!content) {
    *why = "no content is open";
    return nullptr;
  }
  if (!content->catalogue_entry(ref.key)) {
    *why = "no catalogue entry";
    return nullptr;
  }
  // Set only after both checks pass, so a refused load leaves the loader without a hold and its
  // next Load tries again.
  world_ = w;
  key_ = ref.key;
  return &AddressableHolds::of(*w).take(*w, key_, as_template);
}

namespace {
const char* kind_name(const TypeInfo* kind) { return kind ? kind->name.c_str() : "GameObject"; }
}  // namespace

Async<std::shared_ptr<Asset>> AddressableLoader::load_asset(const AssetReference& ref) {
  // One loader, one asset: later references are not looked at.
  if (world_)
    if (AddressableHolds::Entry* e = AddressableHolds::of(*world_).find(key_)) return e->asset;
  std::string why;
  if (AddressableHolds::Entry* e = hold(ref, false, &why)) return e->asset;
  log::error("Addressable load of '{0}' as {1} failed: {2}", ref.key, kind_name(kind_), why);
  Async<std::shared_ptr<Asset>> failed;
  failed.fail(why);
  return failed;
}

Async<GameObject*> AddressableLoader::load_object(const AssetReference& ref) {
  if (world_)
    if (AddressableHolds::Entry* e = AddressableHolds::of(*world_).find(key_)) return e->object;
  std::string why;
  if (AddressableHolds::Entry* e = hold(ref, true, &why)) return e->object;
  log::error("Addressable load of '{0}' as {1} failed: {2}", ref.key, kind_name(kind_), why);
  Async<GameObject*> failed;
  failed.fail(why);
  return failed;
}

std::shared_ptr<Asset> AddressableLoader::checked(const TypeInfo& kind, const std::string& key,
                                                  const Async<std::shared_ptr<Asset>>& load) {
  const auto& value = load.value();
  if (!value || !*value) {
    // An empty key means the load was refused before a hold was taken, which load_asset has
    // already logged.
    if (load.ready() && !key.empty()) log::error("Addressable load of '{0}' as {1} failed: {2}", key, kind.name, load.error());
    return nullptr;
  }
  // TypedLoad casts the result statically, so this test is what keeps an asset of the wrong kind
  // from reaching that cast.
  if (!kind.is_instance(**value)) {
    log::error("Addressable load of '{0}' as {1} failed: it is a {2}", key, kind.name, (*value)->type().name);
    return nullptr;
  }
  return *value;
}

// ---- ResourcesLoader --------------------------------------------------------------------

namespace {
std::shared_ptr<Asset> resource_of_kind(const TypeInfo& kind, const std::string& path) {
  Content* content = Content::running();
  if (!content || !content->resource_exists(path)) return nullptr;
  std::shared_ptr<Asset> a = content->asset(path);
  return a && kind.is_instance(*a) ? a : nullptr;
}
}  // namespace

std::vector<std::shared_ptr<Asset>> ResourcesLoader::get_assets(const TypeInfo& kind, const std::string& path,
                                                                const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<Asset>> out;
  // The strings are joined with no separator: "ui/" and "icon" give "ui/icon". A skipped name
  // leaves no gap, so results need not line up with names by index.
  for (const std::string& name : names)
    if (auto a = resource_of_kind(kind, path + name)) out.push_back(std::move(a));
  return out;
}

std::shared_ptr<Asset> ResourcesLoader::try_get_asset(const TypeInfo& kind, const std::string& path) {
  std::shared_ptr<Asset> a = resource_of_kind(kind, path);
  if (a) log::info("Resources loader: {0} loaded!", path);
  else log::info("Resources loader: {0} not found or wrong type!", path);
  return a;
}

}  // namespace lantern
