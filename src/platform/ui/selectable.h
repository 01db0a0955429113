#pragma once
// UI controls. A control becomes the event system's selected object when it is
// pressed while interactable; pressing anything that is not a control clears
// the selection.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class Graphic;
class Text;

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
  LANTERN_TYPE(Selectable, Component)

 public:
  bool interactable() const { return interactable_; }
  void set_interactable(bool i) { interactable_ = i; }
  // Interactable, enabled and on an active object.
  bool is_interactable() const { return interactable_ && is_active_and_enabled(); }
  bool is_pointer_inside() const { return pointer_inside_; }
  bool is_pointer_down() const { return pointer_down_; }
  bool is_selected() const;
  void select();

  void on_pointer_enter(PointerEventData& e) override;
  void on_pointer_exit(PointerEventData& e) override;
  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_up(PointerEventData& e) override;
  void on_disable() override;

  // Designer fields.
  bool interactable_ = true;
  Handle<Graphic> target_graphic_;

 private:
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  LANTERN_TYPE(Button, Selectable)

 public:
  Event& on_click() { return on_click_; }
  // Acts as a primary click would (when interactable).
  void press();
  void on_pointer_click(PointerEventData& e) override;

  // Designer fields.
  Event on_click_;
};

struct DropdownOption {
  LANTERN_STRUCT(DropdownOption)
  std::string text;
  std::shared_ptr<Asset> image;
};

// An option that also carries two numbers, e.g. a level's id and the scene
// before it.
struct CustomOptionData : DropdownOption {
  CustomOptionData() = default;
  CustomOptionData(std::string option_text, int value, int prev) : m_Value(value), m_Prev(prev) {
    text = std::move(option_text);
  }
  int value() const { return m_Value; }
  int prev() const { return m_Prev; }
  int m_Value = 0;
  int m_Prev = 0;
};

// A choice among options. `value` is the chosen index, or -1 for none.
// Clicking opens and closes the list; a choice is made through set_value
// (what a tap on an entry of the open list does).
class Dropdown : public Selectable, public IPointerClickHandler {
  LANTERN_TYPE(Dropdown, Selectable)

 public:
  const std::vector<DropdownOption>& options() const { return options_; }
  void clear_options();
  void add_options(const std::vector<std::string>& texts);
  void add_options(const std::vector<DropdownOption>& options);
  int value() const { return value_; }
  // Clamped to -1 .. count-1; raises onValueChanged with the index when it changes.
  void set_value(int v);
  void set_value_without_notify(int v);
  // The chosen option's text, or the empty text.
  std::string selected_text() const;
  void refresh_shown_value();
  bool is_expanded() const { return expanded_; }
  void show();
  void hide();
  Event& on_value_changed() { return on_value_changed_; }

  void on_pointer_click(PointerEventData& e) override;
  void start() override;

  // Designer fields.
  std::vector<DropdownOption> options_;
  int value_ = 0;
  Event on_value_changed_;
  Handle<Text> caption_text_;

 private:
  bool expanded_ = false;
};

// A single line of typed text. While selected it takes the keys pressed:
// letters (capitals while a shift key is held), digits, "Space",
// "Backspace"; "Return" ends the edit and gives up the selection.
class InputField : public Selectable {
  LANTERN_TYPE(InputField, Selectable)

 public:
  const std::string& text() const { return text_; }
  // Raises onValueChanged with the new text when it changes.
  void set_text(std::string t);
  void set_text_without_notify(std::string t);
  Event& on_value_changed() { return on_value_changed_; }
  Event& on_end_edit() { return on_end_edit_; }

  void update() override;

  // Designer fields.
  std::string text_;
  int character_limit_ = 0;  // 0: no limit
  Event on_value_changed_;
  Event on_end_edit_;
  Handle<Text> text_component_;

 private:
  void show_text();
};

}  // namespace lantern
