/*
 * Queues pointer, touch, key and text events as they arrive and turns them into state that holds
 * for one frame. frame_begin clears the last frame's edges, then applies queued events in order
 * until one cannot share the frame; that one and those behind it wait. One finger at a time also
 * drives the pointer and button 0, so code that reads the pointer works with touch. The axes are
 * eased last, from the arrow keys then held.
 */
#include "platform/ui/input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/screen.h"

namespace lantern {

Input& Input::of(World& w) { return w.ensure_system<Input>(); }

bool Input::within_screen(Vec2 p) const {
  const Screen& s = Screen::of(*world_);
  // The far edges are outside: at width 800, x = 799.5 is on the screen and 800 is not.
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(s.width()) && p.y < static_cast<float>(s.height());
}

// An ended touch stays listed for its last frame, so the pointer is still present when its release
// is read.
bool Input::pointer_present() const { return seen_ && (!touch_driven_ || !touches_.empty()); }

namespace {
bool has(const std::vector<std::string>& v, std::string_view n) { return std::find(v.begin(), v.end(), n) != v.end(); }
}  // namespace

bool Input::key_down(std::string_view n) const { return has(keys_down_, n); }
bool Input::key_held(std::string_view n) const { return has(keys_held_, n); }
bool Input::key_up(std::string_view n) const { return has(keys_up_, n); }

// Opposite keys held together cancel to 0.
float Input::axis_raw(std::string_view name) const {
  auto pair = [&](const char* plus, const char* minus) {
    return (key_held(plus) ? 1.0f : 0.0f) - (key_held(minus) ? 1.0f : 0.0f);
  };
  if (name == "Vertical") return pair("UpArrow", "DownArrow");
  if (name == "Horizontal") return pair("RightArrow", "LeftArrow");
  return 0;
}

float Input::axis(std::string_view name) const {
  if (name == "Vertical") return vertical_;
  if (name == "Horizontal") return horizontal_;
  return 0;
}

void Input::pointer_move(Vec2 s) { pending_.push_back({Pending::Move, 0, false, TouchPhase::Began, s, {}}); }
void Input::pointer_button(int b, bool down, Vec2 s) {
  pending_.push_back({Pending::Button, b, down, TouchPhase::Began, s, {}});
}
void Input::touch(int finger, TouchPhase phase, Vec2 s) {
  pending_.push_back({Pending::TouchEvent, finger, false, phase, s, {}});
}
void Input::key(std::string_view name, bool down) {
  pending_.push_back({Pending::Key, 0, down, TouchPhase::Began, {}, std::string(name)});
}

void Input::text(std::string_view utf8) {
  pending_.push_back({Pending::Text, 0, false, TouchPhase::Began, {}, std::string(utf8)});
}

Touch* Input::find_touch(int finger) {
  for (auto& t : touches_)
    if (t.finger_id == finger) return &t;
  return nullptr;
}

// Only a change of state makes an edge: a second down while held, or an up while not held, does
// nothing.
void Input::press(int b, bool down) {
  if (!valid(b)) return;
  if (down && !held_[b]) {
    held_[b] = true;
    down_[b] = true;
  } else if (!down && held_[b]) {
    held_[b] = false;
    up_[b] = true;
  }
}

// Returns false when the event must wait for the next frame, and true when it is used up, even if
// it had no effect.
bool Input::apply(const Pending& p) {
  if (p.kind != Pending::Key) seen_ = true;
  switch (p.kind) {
    case Pending::Move:
      pointer_ = p.pos;
      touch_driven_ = false;
      return true;
    case Pending::Button:
      // An invalid button is used up, since refusing it would block the queue for good.
      if (!valid(p.index)) return true;
      // One press and one release per frame; a second press waits.
      if (p.down && down_[p.index] && up_[p.index]) return false;
      pointer_ = p.pos;
      touch_driven_ = false;
      press(p.index, p.down);
      return true;
    case Pending::Key:
      if (p.down) {
        // As with buttons, a key that went down and up this frame keeps its next press waiting.
        if (key_up(p.name) && key_down(p.name)) return false;
        if (!key_held(p.name)) {
          keys_held_.push_back(p.name);
          keys_down_.push_back(p.name);
        }
      } else if (key_held(p.name)) {
        std::erase(keys_held_, p.name);
        keys_up_.push_back(p.name);
      }
      return true;
    case Pending::Text: typed_ += p.name; return true;
    case Pending::TouchEvent: break;
  }
  Touch* t = find_touch(p.index);
  const bool began_now = std::find(began_now_.begin(), began_now_.end(), p.index) != began_now_.end();
  const bool ending = p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled;
  // A finger id used again waits until frame_begin has removed the ended touch.
  if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) return false;  // ended this frame
  if (!t) {
    if (ending) return true;  // never began: nothing to end
    touches_.push_back({p.index, TouchPhase::Began, p.pos, {}});
    began_now_.push_back(p.index);
    // Below 0 no finger drives the pointer. Fingers that land while one does never take over;
    // after it lifts, the next new touch drives.
    if (pointer_finger_ < 0) {
      pointer_finger_ = p.index;
      touch_driven_ = true;
      pointer_ = p.pos;
      press(0, true);
    }
    return true;
  }
  if (ending && began_now) return false;  // show the begin for one frame first
  // Moves within a frame add up: from 10 to 14 to 17 gives a delta of 7.
  t->delta_position = t->delta_position + (p.pos - t->position);
  t->position = p.pos;
  // A touch that began this frame keeps Began even if it moves, and a repeated Began for a known
  // finger counts as Moved.
  if (ending) t->phase = p.phase;
  else if (!began_now) t->phase = p.phase == TouchPhase::Began ? TouchPhase::Moved : p.phase;
  if (p.index == pointer_finger_) {
    pointer_ = p.pos;
    touch_driven_ = true;
    if (ending) {
      press(0, false);
      pointer_finger_ = -1;
    }
  }
  return true;
}

void Input::frame_begin(World& w) {
  down_ = {};
  up_ = {};
  keys_down_.clear();
  keys_up_.clear();
  typed_.clear();
  began_now_.clear();
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta_position = {};
  }
  // The state that makes apply refuse was cleared above, so an event held back last frame goes
  // through now.
  std::size_t used = 0;
  while (used < pending_.size() && apply(pending_[used])) ++used;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));

  // Eased axes, in real time so a paused game still reads the keys.
  const float step = 3.0f * w.time().unscaled_delta_time();
  auto ease = [&](float& v, float target) {
    // Reversing starts from zero: with a step of 0.06, 0.5 heading for -1 becomes -0.06 this
    // frame, not 0.44.
    if (target != 0 && v != 0 && (target > 0) != (v > 0)) v = 0;
    if (v < target) v = std::min(target, v + step);
    else if (v > target) v = std::max(target, v - step);
  };
  ease(vertical_, axis_raw("Vertical"));
  ease(horizontal_, axis_raw("Horizontal"));
}

}  // namespace lantern
