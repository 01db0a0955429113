/*
 * Backs the shared helpers of the level scripts: two log a message that names the component's type
 * and its object, four pass a value to the object's own animator, and one turns a text of switches
 * into plain '0' and '1'.
 */
#include "levels/level_links.h"

#include "platform/anim/state_machine.h"
#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
// A component without a game object gets an empty name, so the message still prints.
std::string owner_name(const Component& self) { return self.game_object() ? self.game_object()->name() : std::string(); }
}  // namespace

bool present(const Component& self, const HandleBase& h, std::string_view field) {
  if (h) return true;
  log::warning("{0} {1}: {2} is not set", self.type().name, owner_name(self), field);
  return false;
}

void refuse(const Component& self, std::string_view what) {
  log::error("{0} {1}: {2}", self.type().name, owner_name(self), what);
}

void set_param(AnimatorObject& o, std::string_view name, bool v) {
  if (StateMachine* a = o.animator()) a->set_bool(name, v);
}

void set_param(AnimatorObject& o, std::string_view name, int v) {
  if (StateMachine* a = o.animator()) a->set_integer(name, v);
}

void set_trigger(AnimatorObject& o, std::string_view name) {
  if (StateMachine* a = o.animator()) a->set_trigger(name);
}

void play_state(AnimatorObject& o, std::string_view state) {
  if (StateMachine* a = o.animator()) a->play(state);
}

bool read_switches(const std::string& text, std::size_t size, std::string& out) {
  if (text.size() != size) return false;
  // Filling with '0' first leaves only the ones to copy: "1x1" with size 3 gives "101".
  out.assign(size, '0');
  for (std::size_t i = 0; i < size; ++i)
    if (text[i] == '1') out[i] = '1';
  return true;
}

}  // namespace lantern
