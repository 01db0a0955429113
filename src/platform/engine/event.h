#pragma once
// Designer-bound events: persistent calls wired by content plus listeners
// added at run time. An event may be raised with a value (a collider, a
// number); a persistent call can take that value instead of its own argument.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/reflect.h"

namespace lantern {

class Asset;

struct PersistentCall {
  Handle<Object> target;               // a GameObject, or a Component
  std::shared_ptr<Asset> asset_target;  // or a data asset
  std::string component;               // type name on the target object; "GameObject" for the object itself
  std::string operation;
  Argument argument;
  bool use_event_value = false;        // pass the raised value instead of `argument`
};

class Event {
 public:
  using Listener = std::function<void(const Argument&)>;

  std::vector<PersistentCall>& persistent_calls() { return calls_; }
  const std::vector<PersistentCall>& persistent_calls() const { return calls_; }
  void add_persistent_call(PersistentCall c) { calls_.push_back(std::move(c)); }
  bool has_persistent_listeners() const { return !calls_.empty(); }
  std::size_t persistent_count() const { return calls_.size(); }

  // Run-time listeners; the id removes one again.
  int add_listener(Listener l);
  int add_listener(std::function<void()> l);
  void remove_listener(int id);
  void remove_all_listeners() { listeners_.clear(); }
  std::size_t listener_count() const { return listeners_.size(); }

  // Persistent calls first, in their order, then run-time listeners.
  void invoke() const { invoke(Argument::none()); }
  void invoke(const Argument& value) const;

 private:
  std::vector<PersistentCall> calls_;
  std::vector<std::pair<int, std::shared_ptr<Listener>>> listeners_;
  int next_id_ = 1;
};

// Runs one persistent call; false (and a logged error) when it cannot.
bool run_persistent_call(const PersistentCall& c, const Argument& raised);
// The object a call reaches, or null when its target is missing.
Object* resolve_call_target(const PersistentCall& c, const OperationInfo** op);

}  // namespace lantern
