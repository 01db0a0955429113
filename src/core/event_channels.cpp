/*
 * Routes named events from whoever raises them to the listeners subscribed under the same name. A
 * raise looks the channel's name up in the running world's registry, which is filled once from the
 * "Events" folder, and then runs the callback list of the channel found there. Listener components
 * resolve their channel through the same registry when first enabled, so both sides meet at one
 * object even when they hold different copies. The callback list tolerates changes during a raise
 * by sharing its entries with a snapshot.
 */
#include "core/event_channels.h"

#include <algorithm>
#include <array>

#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

// ---- CallbackList -------------------------------------------------------------

void CallbackList::add(Object* receiver, std::string_view operation, std::function<void()> call) {
  auto e = std::make_shared<Entry>();
  // The handle tells later whether the receiver still exists. The plain pointer stored next to it
  // serves for matching in remove() and to mark entries that have no receiver, which count as live
  // until removed.
  e->life.reset_object(receiver);
  e->receiver = receiver;
  e->operation = std::string(operation);
  e->call = std::move(call);
  entries_.push_back(std::move(e));
}

void CallbackList::add_raw(Object* receiver, std::string_view operation, std::function<void(const void*)> raw) {
  // Adds an entry with an empty plain call, then gives that same entry, now the last one, its
  // argument callback.
  add(receiver, operation, nullptr);
  entries_.back()->raw = std::move(raw);
}

bool CallbackList::remove(const Object* receiver, std::string_view operation) {
  // Searches from the back so that the latest registration goes first: with A, B, A in the list,
  // removing A leaves A, B.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& e = **it;
    if (e.receiver == receiver && e.operation == operation && e.live()) {
      // A raise in progress shares this entry through its snapshot, so erasing it from the list
      // alone would not stop the call.
      e.removed = true;
      // A reverse iterator's base() lies one element past the one it refers to, hence the step
      // before converting.
      entries_.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

void CallbackList::invoke() { invoke_raw(nullptr); }

void CallbackList::invoke_raw(const void* args) {
  // Entries whose receiver has been destroyed are dropped here, at the next raise; until then they
  // stay in the list but are not counted by size().
  std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->live(); });
  if (entries_.empty()) return;
  // A callback may add or remove callbacks, or raise this list again.
  const auto snapshot = entries_;
  for (const auto& e : snapshot) {
    // Checked again because an earlier callback in this raise may have removed this entry or
    // destroyed its receiver.
    if (!e->live()) continue;
    if (e->raw) {
      // A plain invoke() passes null, and an argument callback would dereference it, so such
      // callbacks are skipped.
      if (args) e->raw(args);
    } else if (e->call) {
      e->call();
    }
  }
}

std::size_t CallbackList::size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const std::shared_ptr<Entry>& e) { return e->live(); }));
}

namespace {
struct ChangeStateChannel {
  CallbackList listeners;
};
}  // namespace

CallbackList& EventStatic::changeState(World& w) { return w.attachment<ChangeStateChannel>().listeners; }

// ---- GameEvent ----------------------------------------------------------------

LANTERN_REGISTER(GameEvent) {
  LANTERN_FIELD(Description);
  LANTERN_OP(Invoke);
  LANTERN_OP(RegisterListener);
  LANTERN_OP(UnregisterListener);
}

void GameEvent::Invoke() {
  EventInstance* registry = EventInstance::Instance();
  if (!registry) return;
  // The lookup uses the name, not this object, so listeners added to an unregistered copy are not
  // reached from here.
  const std::shared_ptr<GameEvent> channel = registry->GetEvent(name());
  if (!channel) return;
  // Keep the channel alive even if a listener resets the registry.
  channel->listeners.invoke();
}

void GameEvent::RegisterListener(GameEventListener*) {}
void GameEvent::UnregisterListener(GameEventListener*) {}

const char* event_name(EventName e) {
  static constexpr std::array<const char*, kEventNameCount> names = {
      "TouchOn",        "TouchOff",           "AppearScreen",
      "TimeLineEnd",    "OnPlayerIniter",     "ButtonOnSceneActivate",
      "ButtonOnSceneDisactivate", "OnDoubleClickItem", "ClickStandartSoundButton",
      "MouseEnterInteractiveObject", "MouseExitInteractiveObject", "ShowAdsDisclamer"};
  // The names are indexed by value, so their order must follow the enumeration: 3 gives
  // "TimeLineEnd". A new member needs its name and a larger kEventNameCount.
  const auto i = static_cast<std::int32_t>(e);
  return i >= 0 && i < kEventNameCount ? names[static_cast<std::size_t>(i)] : "";
}

// ---- EventInstance ------------------------------------------------------------

namespace {
std::vector<std::shared_ptr<Asset>> load_folder(World& w, std::string_view folder) {
  // An installed loader wins over the world's content; with neither, the folder counts as empty.
  if (const auto& loader = EventInstance::registry(w).loader) return loader(folder);
  if (Content* content = Content::of(w)) return content->load_all(std::string(folder));
  return {};
}
}  // namespace

LANTERN_REGISTER(EventInstance) {
  LANTERN_FIELD(listevent);
  LANTERN_OP(ScriptInvoke);
}

GameEventRegistry& EventInstance::registry(World& w) { return w.attachment<GameEventRegistry>(); }

// Set the loader before the registry is first filled, as a filled registry does not load again.
void EventInstance::set_folder_loader(World& w, FolderLoader loader) { registry(w).loader = std::move(loader); }

EventInstance* EventInstance::Instance() {
  World* world = World::running();
  if (!world) return nullptr;
  GameEventRegistry& r = registry(*world);
  if (EventInstance* registered = r.instance.get()) return registered;
  EventInstance* found = world->find_object_of_type<EventInstance>();
  if (found) {
    // Registering and filling here lets callers use channels even before the found component's own
    // awake() has run.
    r.instance.reset(found);
    InitializeGameEvents(*world);
  }
  return found;
}

void EventInstance::InitializeGameEvents(World& w) {
  GameEventRegistry& r = registry(w);
  if (r.filled) return;
  // Set before loading, so a nested call returns at once and an empty folder is not loaded again.
  r.filled = true;
  r.events.clear();
  for (const std::shared_ptr<Asset>& asset : load_folder(w, "Events")) {
    auto channel = std::dynamic_pointer_cast<GameEvent>(asset);
    if (!channel) continue;  // the folder may hold other kinds of asset
    // The first asset with a given name stays the canonical channel; later ones are logged and
    // left out.
    if (r.events.contains(channel->name())) {
      log::error("Game Event with name '{0}' already exists.", channel->name());
      continue;
    }
    r.events.emplace(channel->name(), std::move(channel));
  }
}

std::shared_ptr<GameEvent> EventInstance::GetEvent(const std::string& eventName) const {
  const auto& events = registry(world()).events;
  auto it = events.find(eventName);
  if (it == events.end()) {
    log::warning("Game Event with name '{0}' not found.", eventName);
    return nullptr;
  }
  return it->second;
}

void EventInstance::ScriptInvoke(EventName eventName) {
  const std::string name = event_name(eventName);
  if (const std::shared_ptr<GameEvent> channel = GetEvent(name)) {
    channel->Invoke();
    return;
  }
  log::error("Event {0} not found by script Invoke", name);
}

void EventInstance::awake() {
  GameEventRegistry& r = registry(world());
  // When this component is not the one kept, it neither fills the registry nor copies the channel
  // list.
  if (!keep_first_across_scenes(r.instance)) return;
  InitializeGameEvents(world());
  listevent.clear();
  for (const auto& [name, channel] : r.events) listevent.push_back(channel);
}

// ---- GameEventListener ----------------------------------------------------------

LANTERN_REGISTER(GameEventListener) {
  LANTERN_FIELD(gameEvent);
  LANTERN_FIELD(response);
  LANTERN_OP(OnEventRaised);
}

// _gameEvent is left out on purpose: the copy starts with it null and resolves its own channel
// when enabled.
GameEventListener::GameEventListener(const GameEventListener& o)
    : Component(o), gameEvent(o.gameEvent), response(o.response) {}

void GameEventListener::on_enable() {
  if (!_gameEvent) {
    if (!gameEvent) {
      log::warning("GameEventListener on '{0}' has no channel to listen to", game_object()->path());
      return;
    }
    if (EventInstance* registry = EventInstance::Instance()) _gameEvent = registry->GetEvent(gameEvent->name());
    // Without a registry or a channel of that name, the designer's own asset is used. The choice
    // is kept for later enables, even if a registry appears afterwards.
    if (!_gameEvent) _gameEvent = gameEvent;
  }
  _gameEvent->listeners.add(this, "OnEventRaised", [this] { OnEventRaised(); });
}

void GameEventListener::unsubscribe() {
  // Harmless when repeated: on destruction after a disable, remove() finds no entry and returns
  // false.
  if (_gameEvent) _gameEvent->listeners.remove(this, "OnEventRaised");
}

void GameEventListener::on_disable() { unsubscribe(); }
void GameEventListener::on_destroy() { unsubscribe(); }

void GameEventListener::OnEventRaised() {
  if (_gameEvent) response.invoke();
}

}  // namespace lantern
