/*
 * Connects components to the world's sprite atlas events while they are enabled. AtlasLoader
 * answers a request by tag from its own list. AtlasRegistrationListener records renderers by
 * sprite name at the first registration, then gives a registered atlas's sprites to the renderers
 * recorded under matching names. Both keep the listener id they get on enabling, to remove the
 * listener on disabling.
 */
#include "scenes/atlas_loaders.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(AtlasLoader) { LANTERN_FIELD(atlasList); }

void AtlasLoader::on_enable() {
  // The callback captures a handle instead of this, so a call that comes after the component is
  // gone does nothing.
  Handle<AtlasLoader> self(this);
  listener_ = SpriteAtlases::of(world()).add_requested_listener(
      [self](const std::string& tag, const SpriteAtlases::Callback& answer) {
        if (AtlasLoader* l = self.get()) l->RequestAtlas(tag, answer);
      });
  log::info("AtlasLoader -> On ENABLE");
}

void AtlasLoader::on_disable() {
  SpriteAtlases::of(world()).remove_listener(listener_);
  listener_ = 0;
  log::info("AtlasLoader -> On DISABLE");
}

void AtlasLoader::RequestAtlas(const std::string& tag, const SpriteAtlases::Callback& callback) {
  log::info("AtlasLoader -> RequestAtlas: {0}", tag);
  for (const auto& atlas : atlasList)
    if (atlas && atlas->tag == tag) {
      callback(atlas);
      return;
    }
  log::warning("Atlas with tag '{0}' not found in the list!", tag);
}

LANTERN_REGISTER(SpriteAtlasController) { LANTERN_FIELD(atlasList); }

// ---- AtlasRegistrationListener ----------------------------------------------------------

LANTERN_REGISTER(AtlasRegistrationListener) { LANTERN_FIELD(isFill); }

void AtlasRegistrationListener::on_enable() {
  Handle<AtlasRegistrationListener> self(this);
  listener_ = SpriteAtlases::of(world()).add_registered_listener([self](const std::shared_ptr<SpriteAtlas>& a) {
    if (AtlasRegistrationListener* l = self.get()) l->AtlasRegistered(a);
  });
}

void AtlasRegistrationListener::on_disable() {
  SpriteAtlases::of(world()).remove_listener(listener_);
  listener_ = 0;
}

void AtlasRegistrationListener::fill() {
  world().visit_components(false, [this](Component& c) {
    auto* r = dynamic_cast<SpriteRenderer*>(&c);
    if (!r || !r->sprite || !r->is_active_and_enabled()) return true;
    const std::string& name = r->sprite->name();
    // The first renderer found for a name keeps it; if two show "coin", just one is recorded and
    // later updated.
    if (!allSpritesDictionary.try_emplace(name, r).second) return true;
    log::info("DICTION:  {0}, id: {1}", name, r->game_object()->name());
    return true;
  });
}

void AtlasRegistrationListener::AtlasRegistered(const std::shared_ptr<SpriteAtlas>& spriteAtlas) {
  log::info("Registered {0}.", spriteAtlas ? spriteAtlas->name() : std::string());
  // Filling happens once, so renderers that appear later are not matched. isFill is also a
  // registered field, and a true value set beforehand skips the fill.
  if (!isFill) {
    isFill = true;
    fill();
  }
  if (!spriteAtlas) return;
  for (const auto& sprite : spriteAtlas->GetSprites()) {
    std::string name = sprite->name();
    // "coin(Clone)" becomes "coin", the name recorded before the swap; the dictionary keeps that
    // key, so later atlases still find the renderer.
    for (auto at = name.find("(Clone)"); at != std::string::npos; at = name.find("(Clone)")) name.erase(at, 7);
    log::info("spriteFromAtlas: {0}", name);
    auto it = allSpritesDictionary.find(name);
    if (it != allSpritesDictionary.end())
      if (SpriteRenderer* r = it->second.get()) r->set_sprite(sprite);
  }
}

}  // namespace lantern
