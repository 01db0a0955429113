#pragma once
// Single addressable assets loaded on demand. A loader stands for one asset:
// its first Load starts the load, and every later one (whatever reference it
// names) yields that asset until UnloadAsset gives it back.
//
// Loaders of one world share a hold count per catalogue key: loads of a key
// that is pending or loaded join it instead of starting again; when the last
// holder gives it back, the next Load starts over.
//
//   LoadAddressableSprite loader;
//   std::shared_ptr<Sprite> s = co_await loader.Load(ref);   // null on failure
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/asset_reference.h"
#include "platform/engine/asset.h"
#include "platform/engine/routine.h"

namespace lantern {

class GameObject;
class World;
class AnimClip;
class AnimationSet;
class SoundClip;
class Sprite;
class Texture;
class Material;

// A text file as content: {"type": "TextAsset", "text": "..."}.
class TextAsset : public Asset {
  LANTERN_TYPE(TextAsset, Asset)

 public:
  std::string text;
};

// Per world: how many loaders hold each key, and its load.
class AddressableHolds {
 public:
  static AddressableHolds& of(World& w);
  int count(const std::string& key) const;

  struct Entry {
    int holds = 0;
    Async<std::shared_ptr<Asset>> asset;
    Async<GameObject*> object;
  };
  // Takes a hold on `key`, starting its load when nobody holds it (or the
  // held load failed).
  Entry& take(World& w, const std::string& key, bool as_template);
  void give_back(const std::string& key);
  Entry* find(const std::string& key);

 private:
  std::map<std::string, Entry> entries_;
};

// The untyped work of a loader; copies start without a handle, so a copied
// component loads for itself.
class AddressableLoader {
 public:
  // The finished load's asset if it is a `kind`; else null, logged.
  static std::shared_ptr<Asset> checked(const TypeInfo& kind, const std::string& key,
                                        const Async<std::shared_ptr<Asset>>& load);
  // `kind` null: scene-object templates.
  explicit AddressableLoader(const TypeInfo* kind) : kind_(kind) {}
  AddressableLoader(const AddressableLoader& o) : kind_(o.kind_) {}
  AddressableLoader& operator=(const AddressableLoader&) = delete;
  ~AddressableLoader();

  // Whether a load was started and not given back.
  bool handle_valid() const { return world_ != nullptr; }
  const std::string& key() const { return key_; }
  void UnloadAsset();

 protected:
  // The load of the held key (started by the first call), on the running world.
  Async<std::shared_ptr<Asset>> load_asset(const AssetReference& ref);
  Async<GameObject*> load_object(const AssetReference& ref);

 private:
  AddressableHolds::Entry* hold(const AssetReference& ref, bool as_template, std::string* why);
  const TypeInfo* kind_;
  World* world_ = nullptr;
  std::string key_;
};

// Awaiting it yields the asset as T, or null when the load failed or the
// asset is of another kind (both logged, naming key and kind).
template <class T>
class TypedLoad {
 public:
  TypedLoad(Async<std::shared_ptr<Asset>> a, std::string key) : a_(std::move(a)), key_(std::move(key)) {}
  bool await_ready() const noexcept { return a_.await_ready(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    a_.await_suspend(h);
  }
  std::shared_ptr<T> await_resume() const {
    return std::static_pointer_cast<T>(AddressableLoader::checked(T::static_type(), key_, a_));
  }

 private:
  Async<std::shared_ptr<Asset>> a_;
  std::string key_;
};

template <class T>
class LoadAdressableResource : public AddressableLoader {
 public:
  LoadAdressableResource() : AddressableLoader(&T::static_type()) {}
  TypedLoad<T> Load(const AssetReference& ref) {
    auto a = load_asset(ref);
    return {std::move(a), key()};
  }
};

using LoadAddressableAnimationClip = LoadAdressableResource<AnimClip>;
using LoadAddressableAudioClip = LoadAdressableResource<SoundClip>;
using LoadAddressableMaterial = LoadAdressableResource<Material>;
using LoadAddressableAnimationSet = LoadAdressableResource<AnimationSet>;
using LoadAddressableDataAsset = LoadAdressableResource<Asset>;
using LoadAddressableSprite = LoadAdressableResource<Sprite>;
using LoadAddressableText = LoadAdressableResource<TextAsset>;
using LoadAddressableTexture = LoadAdressableResource<Texture>;

// Scene-object templates: yields the template's inactive root (copy it with
// World::instantiate), or null.
class LoadAdressableSceneObject : public AddressableLoader {
 public:
  LoadAdressableSceneObject() : AddressableLoader(nullptr) {}
  Async<GameObject*> Load(const AssetReference& ref) { return load_object(ref); }
};
using LoadAddressableSceneObject = LoadAdressableSceneObject;

// Data assets by resource path in the running world's content.
class ResourcesLoader {
 public:
  // path + each name, in order; missing or mistyped ones are skipped silently.
  template <class T>
  static std::vector<std::shared_ptr<T>> GetAssets(const std::string& path, const std::vector<std::string>& fileNames) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& a : get_assets(T::static_type(), path, fileNames)) out.push_back(std::static_pointer_cast<T>(a));
    return out;
  }
  template <class T>
  static bool TryGetAsset(std::shared_ptr<T>& result, const std::string& fullPath) {
    std::shared_ptr<Asset> a = try_get_asset(T::static_type(), fullPath);
    if (a) result = std::static_pointer_cast<T>(a);
    return a != nullptr;
  }

 private:
  static std::vector<std::shared_ptr<Asset>> get_assets(const TypeInfo& kind, const std::string& path,
                                                        const std::vector<std::string>& names);
  static std::shared_ptr<Asset> try_get_asset(const TypeInfo& kind, const std::string& path);
};

}  // namespace lantern
