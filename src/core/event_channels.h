#pragma once
// Named event channels. A channel is a data asset; every raise goes through
// the running world's registry, which maps the channel's name to one canonical
// channel object, so copies of a channel in different scenes reach the same
// listeners.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

// Parameterless callbacks, each registered for a receiver and an operation:
// adding appends, removing takes out one registration of the same pair (the
// latest), the same pair added twice is called twice. A receiver that has
// been destroyed is dropped instead of called.
class CallbackList {
 public:
  CallbackList() = default;
  // Registrations belong to the running game, not to the asset's data: a
  // copy starts with none.
  CallbackList(const CallbackList&) {}
  CallbackList& operator=(const CallbackList&) { return *this; }

  // `receiver` may be null for callbacks that belong to no object.
  void add(Object* receiver, std::string_view operation, std::function<void()> call);
  // A callback that takes the raise's arguments; `raw` is handed the address
  // of the argument tuple given to invoke_raw (CallbackListOf does both).
  void add_raw(Object* receiver, std::string_view operation, std::function<void(const void*)> raw);
  // False when no such registration was there.
  bool remove(const Object* receiver, std::string_view operation);
  // In the order added. A callback removed by an earlier one is skipped;
  // callbacks added during the call wait for the next one.
  void invoke();
  // Calls parameterless callbacks plainly and argument callbacks with `args`.
  void invoke_raw(const void* args);
  std::size_t size() const;
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    HandleBase life;              // of the receiver, when there is one
    const Object* receiver = nullptr;
    std::string operation;
    std::function<void()> call;
    std::function<void(const void*)> raw;
    bool removed = false;
    bool live() const { return !removed && (!receiver || life.get_object()); }
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

// A callback list whose raise carries arguments, held the same way.
template <class... Args>
class CallbackListOf {
 public:
  void add(Object* receiver, std::string_view operation, std::function<void(Args...)> call) {
    list_.add_raw(receiver, operation, [call = std::move(call)](const void* args) {
      std::apply(call, *static_cast<const std::tuple<Args...>*>(args));
    });
  }
  bool remove(const Object* receiver, std::string_view operation) { return list_.remove(receiver, operation); }
  void invoke(Args... args) {
    const std::tuple<Args...> packed(std::move(args)...);
    list_.invoke_raw(&packed);
  }
  std::size_t size() const { return list_.size(); }
  void clear() { list_.clear(); }

 private:
  CallbackList list_;
};

class GameEventListener;

// One channel. Its asset name is its key in the registry.
class GameEvent : public Asset {
  LANTERN_TYPE(GameEvent, Asset)

 public:
  std::string Description;  // designer's note
  CallbackList listeners;

  // Raises the channel registered under this asset's name; does nothing
  // while no registry exists or the name is not registered.
  void Invoke();
  // Kept for content that binds them; registration goes through `listeners`.
  void RegisterListener(GameEventListener* listener);
  void UnregisterListener(GameEventListener* listener);
};

// Channels raised by code; each member's name is its channel's asset name.
enum class EventName : std::int32_t {
  TouchOn = 0,
  TouchOff = 1,
  AppearScreen = 2,
  TimeLineEnd = 3,
  OnPlayerIniter = 4,
  ButtonOnSceneActivate = 5,
  ButtonOnSceneDisactivate = 6,
  OnDoubleClickItem = 7,
  ClickStandartSoundButton = 8,
  MouseEnterInteractiveObject = 9,
  MouseExitInteractiveObject = 10,
  ShowAdsDisclamer = 11,
};
inline constexpr int kEventNameCount = 12;
// The member's name ("TouchOn"); "" for a value outside the enumeration.
const char* event_name(EventName e);

class EventInstance;

// The channels of one world by name, filled once from its "Events" resource
// folder, and the registry component registered for them.
struct GameEventRegistry {
  using FolderLoader = std::function<std::vector<std::shared_ptr<Asset>>(std::string_view folder)>;
  std::map<std::string, std::shared_ptr<GameEvent>> events;
  bool filled = false;
  Handle<EventInstance> instance;
  FolderLoader loader;
};

// The registry component: one per running game.
class EventInstance : public Component {
  LANTERN_TYPE(EventInstance, Component)

 public:
  // The world's registry (every world has its own).
  static GameEventRegistry& registry(World& w);

  // Copy of the registry's channels, taken at creation (for inspection).
  std::vector<std::shared_ptr<GameEvent>> listevent;

  // The running world's registered registry component (see World::running);
  // when there is none, the first one in its loaded scenes, which is then
  // registered. May be null.
  static EventInstance* Instance();
  // Fills the world's registry from its "Events" resource folder, once.
  static void InitializeGameEvents(World& w);

  // The registered channel with that name, or null (with a warning).
  std::shared_ptr<GameEvent> GetEvent(const std::string& eventName) const;
  // Raises a well-known channel.
  void ScriptInvoke(EventName eventName);

  void awake() override;

  // Resource folders come from the world's content; a loader set here
  // (assets in load order) takes its place, as tests do. Null goes back.
  using FolderLoader = GameEventRegistry::FolderLoader;
  static void set_folder_loader(World& w, FolderLoader loader);
};

// Subscribes a designer-bound response to a channel.
class GameEventListener : public Component {
  LANTERN_TYPE(GameEventListener, Component)

 public:
  GameEventListener() = default;
  // A copy is subscribed on its own when enabled.
  GameEventListener(const GameEventListener& o);

  std::shared_ptr<GameEvent> gameEvent;   // as chosen by the designer (may be a scene-local copy)
  Event response;
  std::shared_ptr<GameEvent> _gameEvent;  // the channel subscribed to, resolved once

  const std::shared_ptr<GameEvent>& GetEvent() const { return gameEvent; }
  Event& ResponeEvent() { return response; }

  void OnEventRaised();

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void unsubscribe();
};

// Process-wide notifications.
struct EventStatic {
  // A run-time state value changed in `w` (every world has its own channel).
  static CallbackList& changeState(World& w);
};

}  // namespace lantern
