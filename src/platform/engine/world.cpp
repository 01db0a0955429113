/*
 * Carries game objects and their components from creation through per-frame hooks to destruction.
 * A new component is listed by its type, then activate() wakes it, gives it places in the passes
 * it takes part in and queues its start; step() runs starts, passes, delayed calls and queued
 * destruction in a fixed order. Hooks can change the world while it is being walked, so the code
 * relies on handles, index loops, side lists and holes swept at the end of a frame. Type searches
 * use per-type lists, sorted by a numbering that is redone once the structure version has moved
 * on.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <map>

#include "platform/engine/event.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

// Looks at the roots themselves, not at their children, and returns the first match in root order.
// Inactive roots count; one whose destruction has begun does not.
GameObject* Scene::find_root(std::string_view name) const {
  for (auto& r : roots_)
    if (!r->destroying_ && r->name() == name) return r.get();
  return nullptr;
}

namespace {
// Per thread: the worlds it made that are alive, oldest first, and the one
// whose frame or construction runs now.
thread_local std::vector<World*> t_made;
thread_local World* t_running = nullptr;
}  // namespace

// Null when nothing is running and this thread has no living world, so callers outside a frame
// must be ready for that.
World* World::running() {
  if (t_running) return t_running;
  return t_made.empty() ? nullptr : t_made.back();
}

// Remembers whichever world was running before, so nested scopes unwind in order: with A running,
// a scope for B answers B and then A again.
World::RunningScope::RunningScope(World& w) : previous_(std::exchange(t_running, &w)) {}
World::RunningScope::~RunningScope() { t_running = previous_; }

// A null clock is replaced by a simulated one, so clock_ is set from here on.
World::World(std::unique_ptr<Clock> clock) : clock_(clock ? std::move(clock) : std::make_unique<SimulatedClock>()) {
  t_made.push_back(this);
  // The persistent scene has to exist before create_scene() can be used, as that inserts in front
  // of the last element.
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, "DontDestroyOnLoad", -1, true)));
  persistent_ = scenes_.back().get();
  for (auto& p : phase_) p.reserve(1024);
  sync_routine_clock();
}

// The order matters: scenes go while systems and attachments still exist, because disable and
// destroy hooks may reach for both.
World::~World() {
  // Leaves the thread's list first, so running() stops falling back to this world while its hooks
  // are being called.
  std::erase(t_made, this);
  if (t_running == this) t_running = nullptr;
  // Tear down without hooks reaching a half-destroyed world: scenes go first,
  // routines (which may point at components) were stopped with them.
  stepping_ = false;
  // Silences raise_notice(), so listeners hear nothing of the unloads below.
  tearing_down_ = true;
  while (scenes_.size() > 1) unload_now(*scenes_.front());
  // unload_now() empties the persistent scene but leaves it in scenes_, which is why the loop
  // above stops at one scene and the list is cleared separately.
  unload_now(*persistent_);
  scenes_.clear();
  // The plain pointers and the cached lookups go before the systems they point to are deleted.
  systems_.clear();
  found_systems_.clear();
  while (!owned_systems_.empty()) owned_systems_.pop_back();  // newest first
  // Newest first, so an attachment can still use one made before it while it is being deleted.
  for (auto it = attachments_.rbegin(); it != attachments_.rend(); ++it) it->drop(it->p);
}

const std::filesystem::path& World::data_folder() {
  if (data_folder_.empty()) set_data_folder(files::default_data_folder());
  return data_folder_;
}

// A failure to create the folder lands in ec and is not reported here. Dropping settings_ makes
// the next settings() call open the file in the new folder, and ends the life of the object that
// earlier references point to.
void World::set_data_folder(std::filesystem::path p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  data_folder_ = std::move(p);
  settings_.reset();
}

Settings& World::settings() {
  if (!settings_) settings_ = std::make_unique<Settings>(data_folder() / "settings.json");
  return *settings_;
}

void World::request_quit() {
  if (!quit_requested_) log::info("Application: quit requested");
  quit_requested_ = true;
}

void* World::find_attachment(const void* key) const {
  for (const auto& a : attachments_)
    if (a.key == key) return a.p;
  return nullptr;
}

void World::add_attachment(const void* key, void* p, void (*drop)(void*)) { attachments_.push_back({key, p, drop}); }

// Null is ignored and the present clock stays, since step() uses clock_ without checking it.
void World::set_clock(std::unique_ptr<Clock> c) {
  if (c) clock_ = std::move(c);
}

// The first scene made while none is active becomes the active one; later ones leave the active
// scene as it is.
Scene& World::create_scene(std::string name, int index) {
  // Keep the persistent scene last so searches visit level content first.
  auto s = std::unique_ptr<Scene>(new Scene(*this, std::move(name), index, false));
  Scene* raw = s.get();
  scenes_.insert(scenes_.end() - 1, std::move(s));
  if (!active_) active_ = raw;
  return *raw;
}

Scene* World::find_scene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name && !s->unloading_) return s.get();
  return nullptr;
}

std::vector<Scene*> World::scenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (!s->unloading_) out.push_back(s.get());
  return out;
}

void World::unload_scene(Scene& s) {
  if (s.unloading_) return;
  // Set before the notice goes out, so a listener that unloads the same scene again returns at the
  // check above instead of recursing.
  s.unloading_ = true;  // hidden from searches until it goes
  // Raised before a scene loaded in the same frame is reported, as listeners
  // pair each unload with the scene that was there before.
  raise_notice(NoticeKind::SceneUnloaded, &s);
  if (stepping_) {
    // Hooks of this scene may be on the call stack during a frame, so its objects stay until
    // process_destroys().
    unloads_.push_back(&s);
    return;
  }
  unload_now(s);
}

// Ids count up from 1 and are not reused, so a stale id passed to remove_listener() cannot hit a
// later listener.
int World::add_notice(NoticeKind kind, std::function<void(Scene*)> call) {
  notices_.push_back({next_notice_, kind, std::move(call)});
  return next_notice_++;
}

int World::add_scene_loaded_listener(SceneListener f) {
  return add_notice(NoticeKind::SceneLoaded, [f = std::move(f)](Scene* s) { f(*s); });
}

int World::add_scene_unloaded_listener(SceneListener f) {
  return add_notice(NoticeKind::SceneUnloaded, [f = std::move(f)](Scene* s) { f(*s); });
}

int World::add_quit_listener(std::function<void()> f) {
  return add_notice(NoticeKind::Quit, [f = std::move(f)](Scene*) { f(); });
}

void World::remove_listener(int id) {
  std::erase_if(notices_, [id](const Notice& n) { return n.id == id; });
}

// Works from a snapshot of ids and looks each one up again just before its call, because a
// listener may reallocate notices_.
void World::raise_notice(NoticeKind kind, Scene* s) {
  if (tearing_down_) return;
  // Listeners may add or remove listeners: later additions wait for the next
  // notice, removed ones are skipped.
  std::vector<int> due;
  for (const Notice& n : notices_)
    if (n.kind == kind) due.push_back(n.id);
  for (int id : due) {
    auto it = std::find_if(notices_.begin(), notices_.end(), [id](const Notice& n) { return n.id == id; });
    if (it == notices_.end()) continue;
    auto call = it->call;  // the listener may remove itself while it runs
    call(s);
  }
}

void World::report_scene_loaded(Scene& s) { raise_notice(NoticeKind::SceneLoaded, &s); }

void World::report_application_quit() { raise_notice(NoticeKind::Quit, nullptr); }

// Each destroy_now() takes its root out of roots_, which is what ends the loop. For an ordinary
// scene the erase below deletes `s`, so it must not be used after that.
void World::unload_now(Scene& s) {
  s.unloading_ = true;
  while (!s.roots_.empty()) destroy_now(s.roots_.back().get());
  // Cleared before the scene is freed, then pointed at the first remaining scene that is not the
  // persistent one, or left null if there is none.
  if (active_ == &s) active_ = nullptr;
  if (!s.persistent_) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &s; });
    if (it != scenes_.end()) scenes_.erase(it);
    if (!active_)
      for (auto& o : scenes_)
        if (!o->persistent_) {
          active_ = o.get();
          break;
        }
  } else {
    // The persistent scene stays in use after being emptied, so it has to show up in searches
    // again.
    s.unloading_ = false;
  }
}

GameObject* World::create_object(std::string name, Scene* scene) {
  // Without a scene given or active, "Untitled" is made and becomes active, so the next such
  // object lands in the same scene instead of making another.
  if (!scene) scene = active_ ? active_ : &create_scene("Untitled");
  auto o = std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name)));
  GameObject* raw = o.get();
  raw->active_in_hierarchy_ = true;
  scene->roots_.push_back(std::move(o));
  structure_changed();
  return raw;
}

GameObject* World::create_object(std::string name, GameObject* parent) {
  // The cast selects the Scene overload; a bare nullptr would fit both overloads.
  if (!parent) return create_object(std::move(name), static_cast<Scene*>(nullptr));
  auto o = std::unique_ptr<GameObject>(new GameObject(*this, parent->scene_, std::move(name)));
  GameObject* raw = o.get();
  raw->parent_ = parent;
  raw->active_in_hierarchy_ = parent->active_in_hierarchy_;
  parent->children_.push_back(std::move(o));
  structure_changed();
  return raw;
}

// Survival applies to whole trees: given a child, this moves its topmost ancestor and everything
// below it. Nothing happens for null or for a tree that is already in the persistent scene.
void World::dont_destroy_on_load(GameObject* o) {
  if (!o) return;
  GameObject* root = o;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == persistent_ || !root->scene_) return;
  auto& roots = root->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& u) { return u.get() == root; });
  if (it == roots.end()) return;
  // Ownership moves while the object stays at its address, so pointers to it remain good. The slot
  // is erased before set_scene_recursive() changes root->scene_, through which the list was found.
  auto owned = std::move(*it);
  roots.erase(it);
  root->set_scene_recursive(persistent_);
  persistent_->roots_.push_back(std::move(owned));
  structure_changed();
}

// ---- life cycle -------------------------------------------------------------

void World::component_attached(Component* c) {
  // Listed even while a batch is open, so type searches find a component before its awake has run.
  list_by_kind(c);
  structure_changed();
  if (batch_depth_ > 0) {
    // Kept as a handle because the component may be destroyed before the batch closes.
    batch_.push_back(Handle<Component>(c));
    return;
  }
  if (c->owner_->active_in_hierarchy_ && !c->owner_->destroying_) activate(c);
}

void World::end_construction() {
  // A close without an open batch does nothing, and an inner close just lowers the depth. With two
  // batches open, the first close takes the depth from 2 to 1 and returns; the second runs the
  // hooks.
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  RunningScope running(*this);
  // Hooks may create more objects; those are handled as they come.
  std::vector<Handle<Component>> batch;
  // Swapped out first because a hook may open a batch of its own, which then fills and empties
  // batch_ without disturbing this loop.
  batch.swap(batch_);
  for (auto& h : batch) {
    Component* c = h.get();
    if (c && c->owner_->active_in_hierarchy_ && !c->destroying_ && !c->owner_->destroying_) activate(c);
  }
}

namespace {
// Stands in for a hook in idle places and holes, so run_phase() can call every entry without
// testing it.
void no_step(Component*) {}

// The hook a component's type runs in a pass, resolved once as the component
// joins it rather than through its virtual table on every step.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
using HookFn = void (*)(Component*);
// Phase 0 is update, 1 is fixed_update and 2 is late_update; the same numbers index phase_ and
// slot_ and give the bit in phases_. The cast of a bound member pointer yields the final overrider
// for this object as a plain function.
HookFn step_hook(Component* c, int phase) {
  switch (phase) {
    case 0: return (HookFn)(c->*(&Component::update));
    case 1: return (HookFn)(c->*(&Component::fixed_update));
    default: return (HookFn)(c->*(&Component::late_update));
  }
}
#pragma GCC diagnostic pop
#else
// Compilers without that cast get small wrappers, which still make a virtual call on each step.
// The phase numbers must match the branch above.
void (*step_hook(Component*, int phase))(Component*) {
  switch (phase) {
    case 0: return [](Component* c) { c->update(); };
    case 1: return [](Component* c) { c->fixed_update(); };
    default: return [](Component* c) { c->late_update(); };
  }
}
#endif
}  // namespace

// Brings a component to life as far as its state allows: awake once in its lifetime, then
// on_enable each time it goes from not live to live. Calling it for a component that is already
// live changes nothing.
void World::activate(Component* c) {
  if (batch_depth_ > 0) return;  // picked up when the batch closes
  if (!c->awoken_) {
    // Set before the call, so an awake that leads back here does not run a second time.
    c->awoken_ = true;
    c->awake();
    // awake may deactivate the object, disable or destroy the component
    if (c->destroying_ || !c->owner_->active_in_hierarchy_) return;
  }
  if (!c->enabled_ || c->live_) return;
  c->live_ = true;
  ++live_count_;
  // A component joins the passes once its start has run: until then its
  // place is kept idle, so the passes keep the order of enabling.
  for (int p = 0; p < 3; ++p)
    if (c->phases_ & (1 << p)) {
      auto& list = p == passing_ ? joining_[p] : phase_[p];
      // The slot counts the waiting places too, so it stays right when they are appended later.
      // With 100 places in the list and 2 waiting, the new one gets slot 102: entry 2 of joining_
      // now, entry 102 of phase_ after the pass.
      c->slot_[p] = static_cast<std::int32_t>(phase_[p].size() + joining_[p].size());
      list.push_back({c->started_ ? step_hook(c, p) : &no_step, c});
    }
  if (!c->started_) pending_start_.push_back(Handle<Component>(c));
  // Comes last, when flags, count and places are set, so an on_enable that disables the component
  // again finds a state deactivate() can undo.
  c->on_enable();
}

// Undoes activate() except for awake and start, which are not repeated on the next enabling. A
// component that is not live is left alone, so on_disable pairs with on_enable.
void World::deactivate(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  --live_count_;
  for (int p = 0; p < 3; ++p)
    if (c->slot_[p] >= 0) {
      // The place is blanked rather than erased, because a pass may be walking this list and other
      // components hold slots behind it.
      place(p, c->slot_[p]) = {&no_step, nullptr};
      c->slot_[p] = -1;
      phase_holes_ = true;
    }
  c->on_disable();
}

void World::object_activation_changed(GameObject& o, bool now_active) {
  // Index loops: hooks may add components to this object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->destroying_) continue;
    if (now_active) {
      activate(c);
    } else {
      // Routines stop before on_disable runs. Being outside deactivate(), this also reaches
      // routines of components that are not live.
      routines_.stop_all(c);
      deactivate(c);
    }
    if (!o.active_in_hierarchy_ && now_active) break;  // a hook deactivated it again
  }
}

// Runs start once for each live component that still needs it, then swaps its idle places for the
// real hooks.
void World::run_pending_starts() {
  // Starts may enable further components; they join this same pass.
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    Component* c = pending_start_[i].get();
    // A component disabled and enabled again before its start is listed twice; after the first
    // entry has run, started_ makes the second one a no-op.
    if (!c || c->started_ || !c->live_) continue;
    c->started_ = true;
    c->start();
    // Asked again through the handle: the start may have destroyed it.
    if (Component* now = pending_start_[i].get(); now && now->live_) fill_places(now, true);
  }
  // Components that were disabled before their start stay listed for later.
  std::erase_if(pending_start_, [](const Handle<Component>& h) {
    Component* c = h.get();
    return !c || c->started_;
  });
}

// Finds a place on either side of a running pass: a slot past the end of the list belongs to
// joining_. With 100 entries in the list, slot 102 is joining_ entry 2. The reference is good
// until either list grows.
World::Place& World::place(int phase, std::int32_t slot) {
  auto& list = phase_[phase];
  const auto at = static_cast<std::size_t>(slot);
  return at < list.size() ? list[at] : joining_[phase][at - list.size()];
}

void World::fill_places(Component* c, bool started) {
  for (int p = 0; p < 3; ++p)
    if (c->slot_[p] >= 0) place(p, c->slot_[p]).run = started ? step_hook(c, p) : &no_step;
}

void World::run_phase(int phase) {
  // Components enabled during the pass wait for the next one, as their start
  // has not run yet; their places join the list when the pass is over.
  struct Pass {
    World& w;
    int previous;
    // The destructor puts passing_ back even when a hook throws, so later activations are not left
    // in joining_.
    Pass(World& world, int p) : w(world), previous(std::exchange(world.passing_, p)) {}
    ~Pass() {
      if (previous != w.passing_) {  // a pass nested in one of its own kind leaves this to the outer
        auto& joining = w.joining_[w.passing_];
        auto& list = w.phase_[w.passing_];
        list.insert(list.end(), joining.begin(), joining.end());
        joining.clear();
      }
      w.passing_ = previous;
    }
  } pass(*this, phase);
  // Plain pointers are enough because activate() sends new places of the running phase to joining_
  // and deactivate() overwrites in place; appending to this list here would leave them dangling.
  const Place* it = phase_[phase].data();
  const Place* const end = it + phase_[phase].size();
  for (; it != end; ++it) it->run(it->c);
}

// Closes the holes while keeping the order, and gives each moved component its new slot. From [A,
// hole, B, C], B goes from slot 2 to 1 and C from 3 to 2. Must not run during a pass, which holds
// pointers into these lists.
void World::compact_phases() {
  if (!phase_holes_) return;
  phase_holes_ = false;
  for (int p = 0; p < 3; ++p) {
    auto& list = phase_[p];
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
      // Idle places of components waiting for their start do have a component and are kept; holes
      // are the entries without one.
      if (!list[r].c) continue;
      list[r].c->slot_[p] = static_cast<std::int32_t>(w);
      list[w++] = list[r];
    }
    list.resize(w);
  }
}

// ---- the frame --------------------------------------------------------------

void World::sync_routine_clock() {
  routines_.set_clock({time_.time_, time_.unscaled_time_, time_.frame_count_, time_.physics_steps_});
}

// Advances time once, then runs the frame's stages. Scaled and real time both use the capped frame
// length, so after a long stall the game falls behind the wall clock instead of catching up in one
// leap.
void World::step() {
  RunningScope running(*this);
  stepping_ = true;
  const double real = clock_->next_frame(time_.target_frame_rate_);
  // With a maximum of 0.25, a frame that took 2 seconds counts as 0.25.
  const float dt_real = static_cast<float>(std::min<double>(real, time_.maximum_delta_time_));
  ++time_.frame_count_;
  time_.unscaled_delta_time_ = dt_real;
  time_.delta_time_ = dt_real * time_.time_scale_;
  time_.set_in_fixed_step(false);
  time_.unscaled_time_ += dt_real;
  time_.time_ += static_cast<double>(dt_real) * time_.time_scale_;
  sync_routine_clock();

  // Index loops here: a hook may add a system (systems are made on first use).
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frame_begin(*this);
  // Before the fixed steps, so components enabled since the last frame have started when their
  // first hook of any pass runs.
  run_pending_starts();

  // Fixed steps follow scaled time; time scale 0 runs none.
  accumulator_ += static_cast<double>(dt_real) * time_.time_scale_;
  // Read once per frame, so a hook that changes the step length alters how many steps run from the
  // next frame on.
  const double fixed = time_.fixed_delta_time_;
  constexpr double kEps = 1e-9;
  // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next.
  // The tolerance lets a step run when rounding left the sum a hair short, which can push the
  // accumulator just below zero; the clamp after the loop removes that.
  while (accumulator_ + kEps >= fixed) {
    accumulator_ -= fixed;
    time_.set_in_fixed_step(true);
    run_phase(1);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->physics_step(*this, time_.fixed_delta_time_);
    ++time_.physics_steps_;
    sync_routine_clock();
    routines_.tick_physics();
    time_.set_in_fixed_step(false);
    // Components enabled in this fixed step start now and join the next one, or this frame's
    // update. Those enabled during update wait for the next frame.
    run_pending_starts();
  }
  if (accumulator_ < 0) accumulator_ = 0;

  run_phase(0);
  routines_.tick_frame();
  process_invokes();
  run_phase(2);
  // After late update, so objects destroyed without delay still get the rest of this frame's
  // hooks. Compaction follows because destruction leaves holes.
  process_destroys();
  compact_phases();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frame_end(*this);
  // Still true during frame_end, so a scene unloaded from there waits for the next frame's
  // process_destroys().
  stepping_ = false;
}

// Which clock to follow is settled on entry. It takes whole frames and may overshoot: with frames
// of 0.1, asking for 0.25 runs three.
void World::run_seconds(double seconds) {
  const bool scaled = time_.time_scale_ > 0;
  const double start = scaled ? time_.time_ : time_.unscaled_time_;
  while ((scaled ? time_.time_ : time_.unscaled_time_) - start + 1e-9 < seconds) step();
}

// The cached lookups are dropped because one may point at this system. An adopted system is no
// longer called but stays owned, and is deleted with the world.
void World::remove_system(WorldSystem* s) {
  std::erase(systems_, s);
  found_systems_.clear();
}

WorldSystem* World::adopt_system(std::unique_ptr<WorldSystem> s) {
  WorldSystem* raw = s.get();
  if (!raw) return nullptr;
  owned_systems_.push_back(std::move(s));
  add_system(raw);
  return raw;
}

// ---- delayed calls ----------------------------------------------------------

void World::invoke(Component* c, std::string_view operation, float delay) {
  if (!c->type().op(operation)) {
    log::error("Invoke: {0} has no operation '{1}'", c->type().name, std::string(operation));
    return;
  }
  invokes_.push_back({Handle<Component>(c), std::string(operation), time_.time_ + std::max(0.0f, delay)});
}

void World::cancel_invokes(const Component* c) {
  std::erase_if(invokes_, [&](const Invocation& i) { return i.target.get() == c; });
}

bool World::is_invoking(const Component* c) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) { return i.target.get() == c; });
}

namespace {
// Takes out the entries whose time has come (and those whose target is gone);
// what runs them may queue more, which wait for their own time.
template <class T>
std::vector<T> take_due(std::vector<T>& list, double now) {
  std::vector<T> due;
  std::erase_if(list, [&](T& e) {
    if (!e.target) return true;
    if (e.due > now + 1e-9) return false;
    due.push_back(std::move(e));
    return true;
  });
  return due;
}
}  // namespace

void World::process_invokes() {
  if (invokes_.empty()) return;
  // An operation that queues itself again with no delay goes into invokes_, not into this batch,
  // so it runs once per frame rather than looping here.
  for (auto& i : take_due(invokes_, time_.time_)) {
    Component* c = i.target.get();
    // A delayed call still reaches a component on an inactive object, as
    // long as the component itself is enabled.
    if (!c || !c->enabled_) continue;
    if (const OperationInfo* op = c->type().op(i.operation)) op->call(*c, Argument::none());
  }
}

// ---- destruction ------------------------------------------------------------

void World::destroy(GameObject* o, float delay) {
  if (!o) return;
  destroys_.push_back({Handle<Object>(o), time_.time_ + std::max(0.0f, delay), true});
}

void World::destroy(Component* c, float delay) {
  if (!c) return;
  destroys_.push_back({Handle<Object>(c), time_.time_ + std::max(0.0f, delay), false});
}

void World::process_destroys() {
  // Indexed because destroy hooks may unload further scenes, which are appended and handled in
  // this same loop.
  for (std::size_t i = 0; i < unloads_.size(); ++i) unload_now(*unloads_[i]);
  unloads_.clear();
  if (destroys_.empty()) return;
  for (auto& p : take_due(destroys_, time_.time_)) {
    Object* o = p.target.get();
    // An object queued twice, or already gone with its scene or parent, has a dead handle by now
    // and is skipped.
    if (!o) continue;
    if (p.is_object) destroy_now(static_cast<GameObject*>(o));
    else destroy_now(static_cast<Component*>(o));
  }
}

// on_disable runs before on_destroy, and on_destroy is left out for a component that was never
// awake. It is unlisted before on_destroy, so type searches made from that hook do not return it.
void World::destroy_now(Component* c) {
  if (c->destroying_) return;
  routines_.stop_all(c);
  cancel_invokes(c);
  deactivate(c);
  c->destroying_ = true;
  unlist_by_kind(c);
  if (c->awoken_) c->on_destroy();
  GameObject* o = c->owner_;
  auto it = std::find_if(o->components_.begin(), o->components_.end(), [&](auto& u) { return u.get() == c; });
  // Frees the component, so `c` is dangling from here. The position is looked up after the hooks,
  // as they may have changed the list.
  if (it != o->components_.end()) o->components_.erase(it);
}

// Works in whole-tree stages: everything is marked, routines and delayed calls stop, each
// on_disable runs, and then each on_destroy. A hook can therefore still reach the other components
// of the tree, since nothing is freed until the end.
void World::destroy_now(GameObject* root) {
  if (root->destroying_) return;
  // Gather the tree, parents before children.
  std::vector<GameObject*> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (auto& ch : tree[i]->children_) tree.push_back(ch.get());
  // Marked up front, so hooks that search or activate things leave the whole tree alone.
  for (auto* o : tree) o->destroying_ = true;
  // Every routine of the tree stops before any of its hooks runs.
  for (auto* o : tree)
    for (auto& c : o->components_) routines_.stop_all(c.get());
  if (!invokes_.empty())
    std::erase_if(invokes_, [](const Invocation& i) { return !i.target || i.target->owner_->destroying_; });
  for (auto* o : tree)
    for (auto& c : o->components_) deactivate(c.get());
  for (auto* o : tree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->destroying_ = true;
      unlist_by_kind(c);
      if (c->awoken_) c->on_destroy();
    }
  for (auto* o : tree) o->active_in_hierarchy_ = false;
  // Release ownership; the destructors mark every handle dead.
  std::unique_ptr<GameObject> owned;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) {
    // From the back: unloading a scene destroys its last root first.
    auto it = std::find_if(v.rbegin(), v.rend(), [&](auto& u) { return u.get() == root; });
    if (it != v.rend()) {
      owned = std::move(*it);
      // Turns the reverse iterator into a forward one at the same element. For the last of three
      // entries, it.base() is the end and std::next(it).base() is index 2.
      v.erase(std::next(it).base());
    }
  };
  if (root->parent_) take(root->parent_->children_);
  else if (root->scene_) take(root->scene_->roots_);
}

// ---- search -----------------------------------------------------------------

void World::visit_objects(bool include_inactive, const std::function<bool(GameObject&)>& f) const {
  for (auto& s : scenes_) {
    if (s->unloading_) continue;
    for (auto& r : s->roots_)
      if (!r->visit_tree_impl(include_inactive, [&](const GameObject& o) { return f(const_cast<GameObject&>(o)); }))
        return;
  }
}

// The callback must not add components to the visited object or remove them, since the range loop
// would be left with invalid iterators.
void World::visit_components(bool include_inactive, const std::function<bool(Component&)>& f) const {
  visit_objects(include_inactive, [&](GameObject& o) {
    for (auto& c : o.components_) {
      if (c->destroying_) continue;
      if (!include_inactive && !c->enabled_) continue;
      if (!f(*c)) return false;
    }
    return true;
  });
}

// Files the component under its exact type and stores list and slot in it, so unlist_by_kind() can
// remove it without searching.
void World::list_by_kind(Component* c) {
  const TypeInfo* type = &c->type();
  auto [it, added] = kind_index_.try_emplace(type, static_cast<std::uint32_t>(kinds_.size()));
  if (added) kinds_.push_back({type, {}});
  auto& items = kinds_[it->second].items;
  c->kind_list_ = static_cast<std::int32_t>(it->second);
  c->kind_slot_ = static_cast<std::int32_t>(items.size());
  items.push_back(c);
}

void World::unlist_by_kind(Component* c) {
  structure_changed();
  if (c->kind_list_ < 0) return;
  auto& items = kinds_[static_cast<std::size_t>(c->kind_list_)].items;
  Component* last = items.back();
  // The last entry fills the gap: removing A from [A, B, C] leaves [C, B], with C at slot 0. This
  // loses the order of the list, which is why searches compare order_. The -1 is written last, so
  // removing the last entry itself also ends up unlisted.
  items[static_cast<std::size_t>(c->kind_slot_)] = last;
  last->kind_slot_ = c->kind_slot_;
  items.pop_back();
  c->kind_list_ = c->kind_slot_ = -1;
}

// Gives the indices of the kinds that are, or derive from, the searched type. The answer is kept
// per type, and each call continues from kinds_seen.
const std::vector<std::uint32_t>& World::kinds_of(const TypeInfo& type) const {
  Kinship& k = kinship_[&type];
  // Kinds only ever get added, so only the new ones need asking.
  for (; k.kinds_seen < kinds_.size(); ++k.kinds_seen)
    if (kinds_[k.kinds_seen].type->is_a(type)) k.kinds.push_back(static_cast<std::uint32_t>(k.kinds_seen));
  return k.kinds;
}

// What visit_components would reach: the component and every object above it
// alive (and active and enabled, unless inactive ones count), in a scene that
// is not on its way out.
bool World::searchable(const Component* c, bool include_inactive) const {
  if (c->destroying_ || (!include_inactive && !c->enabled_)) return false;
  const GameObject* o = c->owner_;
  for (; o->parent_; o = o->parent_)
    if (o->destroying_ || (!include_inactive && !o->active_in_hierarchy_)) return false;
  // The loop stops at the topmost object without testing it, so the same test is made once more
  // here.
  if (o->destroying_ || (!include_inactive && !o->active_in_hierarchy_)) return false;
  return o->scene_ && !o->scene_->unloading_;
}

// Numbers components depth first, parents before children, matching the order of
// visit_components(). A root with two components gets 0 and 1, and its first child continues at 2.
// Inactive and dying ones are numbered too; searchable() sorts them out later.
void World::number_hierarchy() const {
  std::uint32_t next = 0;
  std::vector<const GameObject*> stack;
  for (auto& s : scenes_)
    for (auto& r : s->roots_) {
      stack.push_back(r.get());
      while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) c->order_ = next++;
        // Pushed in reverse so that the first child is popped first.
        for (auto ch = o->children_.rbegin(); ch != o->children_.rend(); ++ch) stack.push_back(ch->get());
      }
    }
  numbered_version_ = structure_version_;
}

Component* World::first_of_type(const TypeInfo& type, bool include_inactive) const {
  if (numbered_version_ != structure_version_) {
    // The hierarchy changed since it was numbered: a search that stops at the
    // first match costs no more than numbering it again.
    Component* found = nullptr;
    visit_components(include_inactive, [&](Component& c) {
      if (c.type().is_a(type)) found = &c;
      return found == nullptr;
    });
    return found;
  }
  // With a valid numbering, the lowest order_ among the listed components is the one a walk would
  // meet first. Comparing numbers before calling searchable() avoids most walks up the parents.
  Component* best = nullptr;
  for (std::uint32_t k : kinds_of(type))
    for (Component* c : kinds_[k].items)
      if ((!best || c->order_ < best->order_) && searchable(c, include_inactive)) best = c;
  return best;
}

// The result lives in found_, which the next call overwrites; copy it before running code that may
// search again.
const std::vector<Component*>& World::all_of_type(const TypeInfo& type, bool include_inactive) const {
  if (numbered_version_ != structure_version_) number_hierarchy();
  found_.clear();
  for (std::uint32_t k : kinds_of(type))
    for (Component* c : kinds_[k].items)
      if (searchable(c, include_inactive)) found_.push_back(c);
  // Items come grouped by kind and in no hierarchy order, so they are sorted by their number.
  std::sort(found_.begin(), found_.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  return found_;
}

GameObject* World::find(std::string_view name) const {
  const auto slash = name.find('/');
  GameObject* found = nullptr;
  if (slash == std::string_view::npos) {
    visit_objects(false, [&](GameObject& o) {
      if (o.name() == name) found = &o;
      return found == nullptr;
    });
    return found;
  }
  // The first part has to be the name of an active root, and the rest goes to find_child():
  // "A/B/C" looks for "B/C" under a root "A". If one root of that name has no active match, the
  // next one is tried.
  const std::string_view head = name.substr(0, slash);
  for (auto* s : scenes())
    for (auto& r : s->roots_)
      if (r->active_in_hierarchy_ && r->name() == head)
        if (auto* c = r->find_child(name.substr(slash + 1)); c && c->active_in_hierarchy_) return c;
  return nullptr;
}

// ---- copies -----------------------------------------------------------------

namespace {
using RemapTable = std::map<const Object*, Object*>;

// Objects outside the copied tree are not in the table and come back unchanged, so a copy goes on
// sharing them with its original.
Object* remapped(const RemapTable& t, Object* o) {
  auto it = t.find(o);
  return it == t.end() ? o : it->second;
}

bool remap_field(const FieldInfo& f, void* self, const RemapTable& t);

// True when a reference in the value was pointed at a copy.
bool remap_value(const FieldInfo& f, void* addr, const RemapTable& t) {
  bool changed = false;
  switch (f.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      auto* h = static_cast<HandleBase*>(addr);
      Object* o = h->get_object();
      if (Object* r = o ? remapped(t, o) : nullptr; r != o) {
        h->reset_object(r);
        changed = true;
      }
      break;
    }
    case FieldKind::Event: {
      auto* e = static_cast<Event*>(addr);
      for (auto& call : e->persistent_calls()) {
        Object* o = call.target.get();
        if (Object* r = o ? remapped(t, o) : nullptr; r != o) {
          call.target.reset(r);
          changed = true;
        }
      }
      break;
    }
    case FieldKind::List: {
      const std::size_t n = f.list_size(addr);
      // The call stands left of `||` on purpose: the other way round, the first change would
      // short-circuit and leave the remaining elements pointing at the originals.
      for (std::size_t i = 0; i < n; ++i) changed = remap_value(*f.element, f.list_at(addr, i), t) || changed;
      break;
    }
    case FieldKind::Struct:
      for (const FieldInfo* sf : f.ref_type()->all_fields()) changed = remap_field(*sf, addr, t) || changed;
      break;
    default: break;
  }
  return changed;
}

// A property whose references moved to the copies learns so through its setter.
bool remap_field(const FieldInfo& f, void* self, const RemapTable& t) {
  if (!f.assign) return remap_value(f, f.address(self), t);
  bool changed = false;
  f.assign(self, [&](void* v) { return changed = remap_value(f, v, t); });
  return changed;
}
}  // namespace

// Goes in three rounds: copy the objects, copy the components, then redirect references. The last
// needs the complete table, as a component may refer to one that comes later in the tree. The open
// batch holds awake and on_enable back until then.
GameObject* World::instantiate(const GameObject& original, GameObject* parent, Scene* scene) {
  begin_construction();
  RemapTable table;
  std::vector<std::pair<const GameObject*, GameObject*>> pairs;
  std::function<GameObject*(const GameObject&, GameObject*)> copy_tree = [&](const GameObject& src, GameObject* dst_parent) {
    GameObject* o = dst_parent ? create_object(src.name(), dst_parent) : create_object(src.name(), scene ? scene : active_);
    o->tag_ = src.tag_;
    o->local_position_ = src.local_position_;
    o->local_euler_ = src.local_euler_;
    o->local_scale_ = src.local_scale_;
    o->active_self_ = src.active_self_;
    // create_object() takes this flag from the parent alone, so the copied active_self_ has to be
    // worked in.
    o->active_in_hierarchy_ = (dst_parent ? dst_parent->active_in_hierarchy_ : true) && src.active_self_;
    table[&src] = o;
    pairs.emplace_back(&src, o);
    for (auto& ch : src.children_)
      if (!ch->destroying_) copy_tree(*ch, o);
    return o;
  };
  GameObject* root = copy_tree(original, parent);
  if (!parent) {
    // Keep the original's place in the world.
    root->local_position_ = original.position();
    root->local_euler_ = original.euler();
    root->local_scale_ = original.lossy_scale();
  }
  root->set_name(original.name() + "(Clone)");
  std::vector<std::pair<Component*, const TypeInfo*>> made;
  for (auto& [src, dst] : pairs)
    for (auto& c : src->components_) {
      if (c->destroying_) continue;
      const TypeInfo& type = c->type();
      if (!type.copy) {
        // The component is left out of the table as well, so references to it from the copy still
        // lead to the original.
        log::error("Instantiate: component {0} on '{1}' cannot be copied", type.name, src->path());
        continue;
      }
      std::unique_ptr<Object> o = type.copy(*c);
      auto* copy = static_cast<Component*>(o.release());
      table[c.get()] = copy;
      dst->attach(std::unique_ptr<Component>(copy), type.phases);
      made.emplace_back(copy, &type);
    }
  for (auto& [c, type] : made) {
    void* self = type->self(*c);
    for (const FieldInfo* f : type->all_fields()) remap_field(*f, self, table);
  }
  // Hooks of the copies run here, before the caller gets the root, unless an outer batch is open
  // and postpones them.
  end_construction();
  return root;
}

}  // namespace lantern
