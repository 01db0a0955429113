#pragma once
// The running game: loaded scenes, the frame loop and the services every
// component reaches (time, routines, delayed calls, deferred destruction).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/services.h"
#include "platform/engine/time.h"

namespace lantern {

class Settings;
class World;

// Back-ends hook into the frame: input and UI at its start, physics after each
// fixed step's fixed_update, rendering at its end.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void frame_begin(World&) {}
  virtual void physics_step(World&, float step) {}
  virtual void frame_end(World&) {}
};

class Scene {
 public:
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  World& world() const { return *world_; }
  bool is_persistent() const { return persistent_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* find_root(std::string_view name) const;

 private:
  friend class World;
  friend class GameObject;
  Scene(World& w, std::string n, int index, bool persistent)
      : world_(&w), name_(std::move(n)), index_(index), persistent_(persistent) {}
  World* world_;
  std::string name_;
  int index_;
  bool persistent_;
  bool unloading_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

class World {
 public:
  explicit World(std::unique_ptr<Clock> clock = nullptr);
  ~World();
  // The world behind the game's static accessors (EventInstance.Instance,
  // GameProgressManager.Instance, ...), which have no object to ask. On the
  // calling thread it is the world whose frame, construction batch or
  // RunningScope is in progress, innermost first; outside all of them, the
  // world this thread created most recently that is still alive (a world
  // drops out as its teardown begins). Nothing is shared between threads (a
  // world is torn down on the thread that made it), and no world answers for
  // another in the middle of that one's frame.
  static World* running();
  // Makes `w` the running world on this thread for the scope's lifetime
  // (a host calling into the game between frames, a test driving two worlds).
  class RunningScope {
   public:
    explicit RunningScope(World& w);
    ~RunningScope();
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

   private:
    World* previous_;
  };
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void set_clock(std::unique_ptr<Clock> c);

  // The game's random numbers; seeded, so runs with one seed repeat exactly.
  Random& random() { return random_; }

  // Where this game keeps saves, settings and logs (default:
  // files::default_data_folder()). Created when missing. Setting it points
  // the settings at the folder's settings.json (loaded on first use).
  const std::filesystem::path& data_folder();
  void set_data_folder(std::filesystem::path p);
  // The game's persistent key-value store, in the data folder.
  Settings& settings();

  // The game asked to quit; whoever runs the frame loop honours it.
  void request_quit();
  bool quit_requested() const { return quit_requested_; }

  // Per-world state of the layers above the engine (the screen, the cursor):
  // made as T() on first use, gone with the world after its scenes and systems.
  template <class T>
  T& attachment() {
    if (void* p = find_attachment(&detail::service_key<T>)) return *static_cast<T*>(p);
    auto* made = new T();
    add_attachment(&detail::service_key<T>, made, [](void* p) { delete static_cast<T*>(p); });
    return *made;
  }

  // Scenes. Objects marked to survive scene switches move to the persistent
  // scene, which is never unloaded.
  Scene& create_scene(std::string name, int index = -1);
  Scene& persistent_scene() { return *persistent_; }
  Scene* active_scene() const { return active_; }
  void set_active_scene(Scene& s) { active_ = &s; }
  Scene* find_scene(std::string_view name) const;
  std::vector<Scene*> scenes() const;  // loaded scenes, persistent one last
  // Destroys the scene's objects (disable, then destroy hooks): at the end of
  // the frame when called during a frame, else at once.
  void unload_scene(Scene& s);

  // Notifications, in the order their listeners were added: a scene has
  // loaded (its objects are awake; the content loader reports it), a scene is
  // being unloaded (it leaves the searches at once, its objects go with the
  // frame), the application is quitting (the player loop reports it). None
  // is raised while the world itself is torn down.
  using SceneListener = std::function<void(Scene&)>;
  int add_scene_loaded_listener(SceneListener f);
  int add_scene_unloaded_listener(SceneListener f);
  int add_quit_listener(std::function<void()> f);
  void remove_listener(int id);
  void report_scene_loaded(Scene& s);
  void report_application_quit();

  // Objects.
  GameObject* create_object(std::string name, Scene* scene = nullptr);
  GameObject* create_object(std::string name, GameObject* parent);
  // A copy of the tree under `original`; references inside the copy point into
  // the copy. Components of unregistered types are not copied (logged).
  GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr, Scene* scene = nullptr);
  // Deferred to the end of the frame (or `delay` scaled seconds later).
  void destroy(GameObject* o, float delay = 0);
  void destroy(Component* c, float delay = 0);
  void dont_destroy_on_load(GameObject* o);

  // Searches all loaded scenes, persistent one included, in hierarchy order
  // (scenes as loaded, persistent last; parents before children; components
  // in the order they were added). Registered component types are answered
  // from the world's per-type lists, so the cost follows how many such
  // components exist, not the size of the scenes; other types (interfaces)
  // are searched by cast.
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const {
    if constexpr (RegisteredComponent<T>) {
      return static_cast<T*>(first_of_type(T::static_type(), include_inactive));
    } else {
      T* found = nullptr;
      visit_components(include_inactive, [&](Component& c) {
        if (!found) found = dynamic_cast<T*>(&c);
        return found == nullptr;
      });
      return found;
    }
  }
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
    std::vector<T*> out;
    find_objects_of_type(out, include_inactive);
    return out;
  }
  // The same into `out` (cleared first): a per-frame caller keeps the vector
  // and allocates nothing once it has grown.
  template <class T>
  void find_objects_of_type(std::vector<T*>& out, bool include_inactive = false) const {
    out.clear();
    if constexpr (RegisteredComponent<T>) {
      const std::vector<Component*>& found = all_of_type(T::static_type(), include_inactive);
      out.reserve(found.size());
      for (Component* c : found) out.push_back(static_cast<T*>(c));
    } else {
      visit_components(include_inactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
        return true;
      });
    }
  }
  // Registry-type searches behind the above: components that are a `type`.
  // all_of_type's answer is valid until the next search of this world.
  Component* first_of_type(const TypeInfo& type, bool include_inactive = false) const;
  const std::vector<Component*>& all_of_type(const TypeInfo& type, bool include_inactive = false) const;
  // An active object by name, or by path "Parent/Child".
  GameObject* find(std::string_view name_or_path) const;
  void visit_components(bool include_inactive, const std::function<bool(Component&)>& f) const;
  void visit_objects(bool include_inactive, const std::function<bool(GameObject&)>& f) const;

  // While a construction batch is open, creation hooks wait; closing the
  // outermost batch runs awake and on_enable for everything created in it,
  // in creation order (scene loads and copies: references are set first).
  void begin_construction() { ++batch_depth_; }
  void end_construction();

  // One frame: input, physics steps through the accumulator, update, routines
  // and delayed calls, late update, deferred destruction, rendering.
  void step();
  void run_frames(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Steps until at least `seconds` of scaled time (or real time while the time
  // scale is 0) have passed.
  void run_seconds(double seconds);

  void add_system(WorldSystem* s) {
    systems_.push_back(s);
    found_systems_.clear();
  }
  // Runs before every system added so far (input producers go before input).
  // During a frame it joins at the end instead, so no system runs twice.
  void add_system_first(WorldSystem* s) {
    if (stepping_) systems_.push_back(s);
    else systems_.insert(systems_.begin(), s);
    found_systems_.clear();
  }
  // Adds a system the world owns; it outlives every scene (so components can
  // still reach it from their disable and destroy hooks) and goes with the world.
  WorldSystem* adopt_system(std::unique_ptr<WorldSystem> s);
  // The system of type T, made as T(world) and adopted on first use.
  template <class T>
  T& ensure_system() {
    if (T* t = system<T>()) return *t;
    auto made = std::make_unique<T>(*this);
    T& ref = *made;
    adopt_system(std::move(made));
    return ref;
  }
  void remove_system(WorldSystem* s);
  // The first system that is a T. Asked many times a frame (every `of(world)`),
  // so answers are kept until the systems change.
  template <class T>
  T* system() const {
    const void* key = &detail::service_key<T>;
    for (const auto& [k, found] : found_systems_)
      if (k == key) return static_cast<T*>(found);
    T* answer = nullptr;
    for (auto* s : systems_)
      if ((answer = dynamic_cast<T*>(s))) break;
    found_systems_.emplace_back(key, answer);
    return answer;
  }

  // Contracts between subsystems (see services.h): provide<T>(impl) returns
  // the token that withdraws it; get<T>() never fails.
  ServiceRegistry& services() { return services_; }
  template <class T>
  [[nodiscard]] ServiceToken provide(T* impl) {
    return services_.provide<T>(impl);
  }
  template <class T>
  T& get() const {
    return services_.get<T>();
  }

  RoutineScheduler& routines() { return routines_; }
  void invoke(Component* c, std::string_view operation, float delay);
  void cancel_invokes(const Component* c);
  bool is_invoking(const Component* c) const;

  std::size_t live_component_count() const { return live_count_; }
  // Changes whenever objects are added or moved, or components added or
  // destroyed: a cache of who is above or on whom holds while it stays.
  std::uint64_t structure_version() const { return structure_version_; }

 private:
  friend class GameObject;
  friend class Component;

  void component_attached(Component* c);
  void activate(Component* c);
  void deactivate(Component* c);
  void object_activation_changed(GameObject& o, bool now_active);
  void run_pending_starts();
  void run_phase(int phase);
  void fill_places(Component* c, bool started);
  void compact_phases();
  void process_invokes();
  void process_destroys();
  void unload_now(Scene& s);
  void destroy_now(GameObject* o);
  void destroy_now(Component* c);
  void sync_routine_clock();
  void list_by_kind(Component* c);
  void unlist_by_kind(Component* c);
  const std::vector<std::uint32_t>& kinds_of(const TypeInfo& type) const;
  bool searchable(const Component* c, bool include_inactive) const;
  void number_hierarchy() const;
  void structure_changed() { ++structure_version_; }
  void* find_attachment(const void* key) const;
  void add_attachment(const void* key, void* p, void (*drop)(void*));
  std::uint64_t next_transform_version() { return ++transform_clock_; }

  struct Pending {
    Handle<Object> target;
    double due;
    bool is_object;
  };
  enum class NoticeKind { SceneLoaded, SceneUnloaded, Quit };
  struct Notice {
    int id;
    NoticeKind kind;
    std::function<void(Scene*)> call;
  };
  int add_notice(NoticeKind kind, std::function<void(Scene*)> call);
  void raise_notice(NoticeKind kind, Scene* s);

  struct Invocation {
    Handle<Component> target;
    std::string operation;
    double due;
  };

  struct Attachment {
    const void* key;
    void* p;
    void (*drop)(void*);
  };

  // Every attached, not yet destroyed component, listed by its registry type.
  struct KindList {
    const TypeInfo* type;
    std::vector<Component*> items;
  };
  std::vector<KindList> kinds_;
  std::unordered_map<const TypeInfo*, std::uint32_t> kind_index_;
  // For each searched type, the kinds that are one; rebuilt as kinds appear.
  struct Kinship {
    std::size_t kinds_seen;
    std::vector<std::uint32_t> kinds;
  };
  mutable std::unordered_map<const TypeInfo*, Kinship> kinship_;
  mutable std::vector<Component*> found_;
  // The hierarchy order of components is numbered again on the first search
  // after objects were added, moved or given components.
  std::uint64_t structure_version_ = 1;
  mutable std::uint64_t numbered_version_ = 0;

  ServiceRegistry services_;
  Random random_;
  std::filesystem::path data_folder_;
  std::unique_ptr<Settings> settings_;
  std::vector<Attachment> attachments_;
  bool quit_requested_ = false;
  std::uint64_t transform_clock_ = 0;
  Time time_;
  std::unique_ptr<Clock> clock_;
  double accumulator_ = 0;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  // The per-step passes: each place calls its hook straight, so a pass is a
  // run over contiguous entries. A place kept for a component waiting for its
  // start calls nothing; one left by a component that went calls nothing and
  // has no component (dropped at the end of the frame).
  using Hook = void (*)(Component*);
  struct Place {
    Hook run;
    Component* c;
  };
  std::vector<Place> phase_[3];
  // Places made during the pass over a list wait here, so the pass never sees
  // its list move; they join it when the pass ends.
  std::vector<Place> joining_[3];
  int passing_ = -1;
  Place& place(int phase, std::int32_t slot);
  bool phase_holes_ = false;
  std::vector<Handle<Component>> pending_start_;
  std::vector<Handle<Component>> batch_;
  int batch_depth_ = 0;
  std::vector<Pending> destroys_;
  std::vector<Invocation> invokes_;
  std::vector<Scene*> unloads_;
  RoutineScheduler routines_;
  std::vector<WorldSystem*> systems_;
  mutable std::vector<std::pair<const void*, void*>> found_systems_;
  std::vector<std::unique_ptr<WorldSystem>> owned_systems_;
  std::size_t live_count_ = 0;
  bool stepping_ = false;
  bool tearing_down_ = false;
  std::vector<Notice> notices_;
  int next_notice_ = 1;
};

}  // namespace lantern
