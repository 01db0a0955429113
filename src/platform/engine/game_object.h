#pragma once
// A scene object: name, tag, active flags, a place in the hierarchy, a
// transform and components. Owned by its scene; parents own their children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace lantern {

class Scene;
class World;

class GameObject : public Object {
  LANTERN_TYPE(GameObject, Object)

 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool a);
  // Set once the world has begun tearing this object down.
  bool is_destroying() const { return destroying_; }

  Scene* scene() const { return scene_; }
  World& world() const { return *world_; }

  // Hierarchy. Children are owned by their parent.
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  std::size_t child_count() const { return children_.size(); }
  GameObject* child(std::size_t i) const { return children_[i].get(); }
  GameObject* find_child(std::string_view name) const;  // direct children; "a/b" walks down
  // Moves this object under another (or to the top level of its scene with
  // nullptr). keep_world keeps the world position, rotation and scale.
  void set_parent(GameObject* p, bool keep_world = true);
  bool is_child_of(const GameObject* o) const;
  std::string path() const;  // "Root/Child/This"

  // Transform: local values are stored; world values are derived.
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p);
  Vec3 local_euler() const { return local_euler_; }
  void set_local_euler(Vec3 e);
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);
  Vec3 position() const;
  // The object's local x and y axes in the world, of length 1 (zero when
  // scaled to nothing).
  Vec3 right() const;
  Vec3 up() const;
  void set_position(Vec3 p);
  Vec3 euler() const;
  void set_euler(Vec3 e);
  Vec3 lossy_scale() const;
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;
  // Bumped on every change of this transform or an ancestor's; lets physics and
  // rendering notice moves made by code.
  std::uint64_t transform_version() const;
  // Changes only when this object's own local values change.
  std::uint64_t local_transform_version() const { return local_version_; }

  // Components.
  template <class T, class... Args>
  T* add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), T::static_type().phases);
    return raw;
  }
  Component* add_component(const TypeInfo& type);  // by registry type; null if not creatable
  template <class T>
  T* get_component() const {
    if constexpr (RegisteredComponent<T>) {
      // The registry answers is-a with a few pointer steps, no cast.
      return static_cast<T*>(get_component(T::static_type()));
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
      return nullptr;
    }
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (c->destroying_) continue;
      if constexpr (RegisteredComponent<T>) {
        if (c->type().is_a(T::static_type())) out.push_back(static_cast<T*>(c.get()));
      } else if (auto* t = dynamic_cast<T*>(c.get())) {
        out.push_back(t);
      }
    }
    return out;
  }
  // Searches this object and its descendants (depth first).
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    T* found = nullptr;
    visit_tree(include_inactive, [&](const GameObject& o) {
      if (!found) found = o.get_component<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    visit_tree(include_inactive, [&](const GameObject& o) {
      for (T* t : o.get_components<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  Component* get_component(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool survives_scene_switch() const;

 private:
  friend class World;
  friend class Scene;
  GameObject(World& w, Scene* s, std::string name);

  void attach(std::unique_ptr<Component> c, std::uint8_t phases);
  void refresh_active(bool parent_active);
  void set_scene_recursive(Scene* s);
  template <class F>
  void visit_tree(bool include_inactive, F&& f) const {
    visit_tree_impl(include_inactive, std::function<bool(const GameObject&)>(std::forward<F>(f)));
  }
  bool visit_tree_impl(bool include_inactive, const std::function<bool(const GameObject&)>& f) const;
  Mat3 world_basis() const;  // rotation * scale, world space
  void touch_transform();

  World* world_;
  Scene* scene_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroying_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 local_position_;
  Vec3 local_euler_;
  Vec3 local_scale_{1, 1, 1};
  std::uint64_t local_version_ = 0;
};

}  // namespace lantern
