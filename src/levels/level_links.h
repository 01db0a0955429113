#pragma once
// What every level script shares: collaborators the designer left empty are
// looked up in the loaded scenes at start, an operation that still lacks one
// warns by object and field and is skipped, and parameters of the script's
// own state machine are written only when it has one.
#include <string>
#include <string_view>

#include "cutscenes/animator_helpers.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"

namespace lantern {

// Whether the collider belongs to an object with a T.
template <class T>
bool touches(const Collider2D* other) {
  return other && other->game_object() && other->game_object()->get_component<T>();
}

template <class T>
void find_if_missing(const Component& self, Handle<T>& h) {
  if (!h) h.reset(self.world().template find_object_of_type<T>());
}

// True when `h` is set; else a warning "<type> <object>: <field> is not set".
bool present(const Component& self, const HandleBase& h, std::string_view field);
// An error "<type> <object>: <what>" for input the script refuses.
void refuse(const Component& self, std::string_view what);

void set_param(AnimatorObject& o, std::string_view name, bool v);
void set_param(AnimatorObject& o, std::string_view name, int v);
void set_trigger(AnimatorObject& o, std::string_view name);
void play_state(AnimatorObject& o, std::string_view state);

// A text of switches: `size` characters, "1" on and anything else read as
// off. Returns false (leaving `out` alone) when the length is wrong.
bool read_switches(const std::string& text, std::size_t size, std::string& out);

}  // namespace lantern
