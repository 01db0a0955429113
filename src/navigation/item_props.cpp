/*
 * Hangs copies of template objects under named children and keeps a handle to each copy it makes.
 * Template and copy are matched by object name alone; adding, removing and trimming all rest on
 * that.
 */
#include "navigation/item_props.h"

#include <algorithm>

#include "navigation/character_helpers.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"

namespace lantern {

LANTERN_REGISTER(ExtraObjectsAdder) { LANTERN_FIELD(_LayerChecker); }

namespace {
// Depth first: an object is tested before its children, and one child's whole subtree before the
// next child, so a deep match under the first child wins over the second child itself.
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
    // The test covers all parents: a prop already hanging under one child is not added again under
    // another.
    const bool present = std::any_of(_ExtraObjects.begin(), _ExtraObjects.end(),
                                     [&](const Handle<GameObject>& h) { return h && h->name() == tmpl->name(); });
    if (present) continue;
    GameObject* copy = world().instantiate(*tmpl, parent);
    // Only a renderer on the copy's own object is handed over, not those on its children.
    if (LayerChecker* layers = _LayerChecker.get())
      if (auto* sr = copy->get_component<SpriteRenderer>()) layers->HideObject(sr);
    // The presence test and the removals search by the template's name, so the copy must bear
    // exactly that name.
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
    // Taken before the erase, which invalidates the iterator.
    GameObject* o = it->get();
    _ExtraObjects.erase(it);
    world().destroy(o);
  }
}

// The parent a prop hangs under plays no part: a name found in any of the lists keeps it, and data
// with no lists removes every prop.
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
    // Handles whose object is already gone are dropped here without a destroy call.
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
