/*
 * Keeps hover, press and selection state for interactive elements, with button, dropdown and text
 * field behaviour on top. A primary press on a Selectable makes it the EventSystem's selected
 * object, and the text field takes keyboard input only while it is that object. Value setters come
 * in pairs: the "without_notify" one limits, stores and shows the value, and the other wraps it
 * and raises the change event if the stored value differs.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"

namespace lantern {

LANTERN_REGISTER(Selectable) {
  t.field("interactable", &Selectable::interactable_);
  t.field("targetGraphic", &Selectable::target_graphic_);
  LANTERN_OP(set_interactable);
  t.op("Select", &Selectable::select);
}

LANTERN_REGISTER(Button) {
  t.field("onClick", &Button::on_click_);
  t.op("Press", &Button::press);
}

LANTERN_REGISTER(DropdownOption) {
  LANTERN_FIELD(text);
  LANTERN_FIELD(image);
}

LANTERN_REGISTER(Dropdown) {
  t.field("options", &Dropdown::options_);
  t.field("value", &Dropdown::value_);
  t.field("onValueChanged", &Dropdown::on_value_changed_);
  t.field("captionText", &Dropdown::caption_text_);
  LANTERN_OP(set_value);
  t.op("ClearOptions", &Dropdown::clear_options);
  t.op("RefreshShownValue", &Dropdown::refresh_shown_value);
  t.op("Show", &Dropdown::show);
  t.op("Hide", &Dropdown::hide);
}

LANTERN_REGISTER(InputField) {
  t.field("text", &InputField::text_);
  t.field("characterLimit", &InputField::character_limit_);
  t.field("onValueChanged", &InputField::on_value_changed_);
  t.field("onEndEdit", &InputField::on_end_edit_);
  t.field("textComponent", &InputField::text_component_);
  LANTERN_OP(set_text);
}

// ---- Selectable -----------------------------------------------------------------

bool Selectable::is_selected() const {
  // False without a game object or an EventSystem; world() is not asked for when there is no game
  // object.
  const auto* events = game_object() ? world().system<EventSystem>() : nullptr;
  return events && events->selected() == game_object();
}

void Selectable::select() {
  if (is_interactable()) EventSystem::of(world()).set_selected(game_object());
}

void Selectable::on_pointer_enter(PointerEventData&) { pointer_inside_ = true; }
void Selectable::on_pointer_exit(PointerEventData&) { pointer_inside_ = false; }
void Selectable::on_pointer_down(PointerEventData& e) {
  if (e.button != 0) return;
  // Set even when the element is not interactable; only the selection below depends on that.
  pointer_down_ = true;
  select();
}
void Selectable::on_pointer_up(PointerEventData& e) {
  if (e.button == 0) pointer_down_ = false;
}

void Selectable::on_disable() {
  // Reset here so that an element disabled under the pointer does not come back still hovered or
  // pressed.
  pointer_inside_ = pointer_down_ = false;
  // is_selected() is true only if the EventSystem exists, so the pointer needs no check of its
  // own.
  if (is_selected()) world().system<EventSystem>()->set_selected(nullptr);
}

// ---- Button ---------------------------------------------------------------------

void Button::press() {
  if (is_interactable()) on_click_.invoke();
}

void Button::on_pointer_click(PointerEventData& e) {
  if (e.button == 0) press();
}

// ---- Dropdown -------------------------------------------------------------------

void Dropdown::start() { refresh_shown_value(); }

void Dropdown::clear_options() {
  options_.clear();
  // Any valid index becomes -1, no choice, without raising onValueChanged.
  value_ = std::min(value_, -1);
  refresh_shown_value();
}

void Dropdown::add_options(const std::vector<std::string>& texts) {
  for (const auto& s : texts) options_.push_back({s, nullptr});
  // The value stays, but an index that was out of range may now have an option to show.
  refresh_shown_value();
}

void Dropdown::add_options(const std::vector<DropdownOption>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  refresh_shown_value();
}

void Dropdown::set_value_without_notify(int v) {
  // With three options 7 becomes 2 and -5 becomes -1; with no options the result is -1.
  value_ = std::clamp(v, -1, static_cast<int>(options_.size()) - 1);
  refresh_shown_value();
}

void Dropdown::set_value(int v) {
  const int before = value_;
  set_value_without_notify(v);
  // Compares the clamped value: with three options and 2 chosen, setting 9 stays at 2 and raises
  // nothing.
  if (value_ != before) on_value_changed_.invoke(Argument::of(value_));
}

std::string Dropdown::selected_text() const {
  // value_ is also a registered field and can be set without the clamp, so the upper bound is
  // checked here too.
  return value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[value_].text : std::string();
}

void Dropdown::refresh_shown_value() {
  if (Text* t = caption_text_.get()) t->set_text(selected_text());
}

void Dropdown::show() {
  if (is_interactable()) expanded_ = true;
}
// Works while not interactable too, so an open list can still be closed.
void Dropdown::hide() { expanded_ = false; }

void Dropdown::on_pointer_click(PointerEventData& e) {
  if (e.button != 0 || !is_interactable()) return;
  if (expanded_) hide();
  else show();
}

// ---- InputField -----------------------------------------------------------------

void InputField::show_text() {
  if (Text* t = text_component_.get()) t->set_text(text_);
}

void InputField::set_text_without_notify(std::string t) {
  // A limit of 0 or below means no limit.
  if (character_limit_ > 0 && t.size() > static_cast<std::size_t>(character_limit_)) t.resize(character_limit_);
  text_ = std::move(t);
  show_text();
}

void InputField::set_text(std::string t) {
  const std::string before = text_;
  set_text_without_notify(std::move(t));
  // Compares after the limit is applied, so typing into a full field raises no event.
  if (text_ != before) on_value_changed_.invoke(Argument::of(text_));
}

void InputField::update() {
  if (!is_interactable() || !is_selected()) return;
  const Input& in = Input::of(world());
  const bool shift = in.key_held("LeftShift") || in.key_held("RightShift");
  // Edits gather in a copy, so several keys in one frame raise at most one change event.
  std::string t = text_;
  // A window sends a typed character both as a key and as text: with text
  // there, the keys only edit.
  const std::string& typed = in.text_typed();
  // Read as unsigned so that the bytes of non-ASCII UTF-8 characters, 0x80 and up, pass while
  // control characters are dropped.
  for (unsigned char c : typed)
    if (c >= 0x20 && c != 0x7f) t.push_back(static_cast<char>(c));
  for (const std::string& k : in.keys_pressed()) {
    if (k == "Return") {
      // Stored first, so onEndEdit receives the final, limited text. Keys pressed after Return in
      // the same frame are ignored.
      set_text(t);
      on_end_edit_.invoke(Argument::of(text_));
      EventSystem::of(world()).set_selected(nullptr);
      return;
    }
    if (k == "Backspace") {
      // A whole character, not the last byte of one.
      while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
      // The loop above strips continuation bytes and this removes the lead byte: for "é" (C3 A9),
      // first A9, then C3.
      if (!t.empty()) t.pop_back();
    } else if (!typed.empty()) {
      continue;  // its characters came as text
    } else if (k == "Space") {
      t.push_back(' ');
    } else if (k.size() == 1 && k[0] >= 'A' && k[0] <= 'Z') {
      t.push_back(shift ? k[0] : static_cast<char>(k[0] - 'A' + 'a'));
    } else if (k.size() == 1 && k[0] >= '0' && k[0] <= '9') {
      t.push_back(k[0]);
    }
  }
  // Runs on each frame the field is selected; unchanged text raises no event.
  set_text(t);
}

}  // namespace lantern
