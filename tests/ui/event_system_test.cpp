#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/sprite.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/input_script.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/selectable.h"

using namespace lantern;

namespace {

std::vector<std::string>* g_log = nullptr;

// Notes every pointer event as "object:kind".
class PointerLog : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
  LANTERN_TYPE(PointerLog, Component)
 public:
  void on_pointer_enter(PointerEventData&) override { note("enter"); }
  void on_pointer_exit(PointerEventData&) override { note("exit"); }
  void on_pointer_down(PointerEventData& e) override { note(e.button ? "down1" : "down"); }
  void on_pointer_up(PointerEventData&) override { note("up"); }
  void on_pointer_click(PointerEventData& e) override { note(e.click_count > 1 ? "click2" : "click"); }
  // Proves the frame's notifications came before this frame's update.
  void update() override {
    if (!g_log->empty() && g_log->back().rfind(game_object()->name() + ":down", 0) == 0) note("update");
  }

 private:
  void note(const char* k) { g_log->push_back(game_object()->name() + ":" + k); }
};

// Brings a camera (and with it the event system and input) into a world from
// inside a physics step.
class CameraOnContact : public Component {
  LANTERN_TYPE(CameraOnContact, Component)
 public:
  void on_trigger_enter(Collider2D*) override { world().create_object("LateCamera")->add_component<Camera>(); }
};

}  // namespace

LANTERN_REGISTER_AS(PointerLog, "UiTestPointerLog") {}
LANTERN_REGISTER_AS(CameraOnContact, "UiTestCameraOnContact") {}

namespace {

struct UiFixture : ::testing::Test {
  std::vector<std::string> log;
  World w;
  Input& in = Input::of(w);
  EventSystem& events = EventSystem::of(w);
  GameObject* canvas = nullptr;

  UiFixture() {
    g_log = &log;
    Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);
    canvas = w.create_object("Canvas");
    canvas->add_component<Canvas>();
    GameObject* cam = w.create_object("Camera");
    cam->set_tag("MainCamera");
    cam->set_position({0, 0, -10});
    cam->add_component<Camera>();
  }
  ~UiFixture() override { g_log = nullptr; }

  // A UI element; centre and size in pixels, anchored at the canvas centre.
  template <class T = Image>
  T* element(const std::string& name, GameObject* parent, Vec2 center, Vec2 size) {
    GameObject* o = w.create_object(name, parent);
    auto* rt = o->add_component<RectTransform>();
    rt->set_size_delta(size);
    rt->set_anchored_position(center - Vec2{640, 360});
    return o->add_component<T>();
  }
  GameObject* world_box(const std::string& name, Vec3 pos, bool with_log = true) {
    GameObject* o = w.create_object(name);
    o->set_position(pos);
    o->add_component<BoxCollider2D>()->set_size({2, 2});
    if (with_log) o->add_component<PointerLog>();
    return o;
  }
  void click_at(Vec2 p) {
    in.pointer_move(p);
    in.pointer_button(0, true, p);
    w.step();
    in.pointer_button(0, false, p);
    w.step();
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> names(const std::vector<RaycastResult>& r) {
    std::vector<std::string> n;
    for (auto& x : r) n.push_back(x.object->name());
    return n;
  }
};

using Strings = std::vector<std::string>;

TEST_F(UiFixture, RectTransformsPlaceElementsOnTheScreen) {
  // A bar stretched along the top, 100 px high, with a child in its right end.
  GameObject* bar = w.create_object("Bar", canvas);
  auto* rt = bar->add_component<RectTransform>();
  rt->set_anchors({0, 1}, {1, 1});
  rt->set_pivot({0.5f, 1});
  rt->set_size_delta({0, 100});
  rt->set_anchored_position({0, 0});
  ScreenRect r = rt->screen_rect();
  EXPECT_EQ(r.min, (Vec2{0, 620}));
  EXPECT_EQ(r.size, (Vec2{1280, 100}));

  GameObject* icon = w.create_object("Icon", bar);
  auto* irt = icon->add_component<RectTransform>();
  irt->set_anchors({1, 0.5f}, {1, 0.5f});
  irt->set_size_delta({50, 50});
  irt->set_anchored_position({-40, 0});
  r = irt->screen_rect();
  EXPECT_EQ(r.center(), (Vec2{1240, 670}));
  irt->set_scale({2, 2});
  EXPECT_EQ(irt->screen_rect().size, (Vec2{100, 100}));

  // Moved by code (as an element following the pointer): the layout follows.
  icon->set_position({100, 200, 0});
  EXPECT_EQ(irt->screen_rect().center(), (Vec2{100, 200}));
  EXPECT_EQ(irt->anchored_position(), (Vec2{100 - 1280, 200 - 670}));

  // The screen changes: anchored elements keep their offsets from their anchors.
  irt->set_anchored_position({-40, 0});
  Screen::of(w).set_resolution(1920, 1080, FullScreenMode::Windowed);
  EXPECT_EQ(rt->screen_rect().size, (Vec2{1920, 100}));
  EXPECT_EQ(irt->screen_rect().center(), (Vec2{1880, 1030}));
  Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);

  // A reference resolution scales the whole canvas.
  auto* cv = canvas->get_component<Canvas>();
  cv->reference_resolution_ = {640, 360};
  EXPECT_FLOAT_EQ(cv->scale_factor(), 2);
  EXPECT_EQ(rt->screen_rect().size, (Vec2{1280, 200}));
  EXPECT_EQ(rt->size(), (Vec2{640, 100}));
}

TEST_F(UiFixture, UiRaycastIsFrontmostFirst) {
  element("Back", canvas, {640, 360}, {400, 400});
  GameObject* panel = w.create_object("Panel", canvas);
  panel->add_component<RectTransform>()->set_size_delta({1280, 720});
  element("Front", panel, {640, 360}, {200, 200});
  element("Label", panel, {640, 360}, {100, 100})->set_raycast_target(false);
  Image* hidden = element("Hidden", panel, {640, 360}, {100, 100});
  hidden->game_object()->set_active(false);
  EXPECT_EQ(names(events.raycast_ui({640, 360})), (Strings{"Front", "Back"}));
  EXPECT_EQ(names(events.raycast_ui({800, 360})), (Strings{"Back"}));  // outside Front's 200 px
  EXPECT_EQ(names(events.raycast_ui({900, 360})), Strings{});

  // A second canvas drawn over the first by its sorting order; it may sit
  // under a plain object and still covers the screen.
  GameObject* holder = w.create_object("Managers");
  holder->set_position({50, 50, 0});
  holder->set_local_scale({2, 2, 1});
  GameObject* popup = w.create_object("Popup", holder);
  popup->add_component<Canvas>()->set_sorting_order(5);
  element("Dialog", popup, {640, 360}, {300, 300});
  EXPECT_EQ(names(events.raycast_ui({640, 360})), (Strings{"Dialog", "Front", "Back"}));
  popup->get_component<Canvas>()->set_sorting_order(-1);
  EXPECT_EQ(names(events.raycast_ui({640, 360})), (Strings{"Front", "Back", "Dialog"}));
  // Alpha 0 still takes the pointer; a disabled image does not.
  element("Back", canvas, {640, 360}, {10, 10});
  auto* clear = element("Clear", canvas, {640, 360}, {10, 10});
  clear->set_alpha(0);
  EXPECT_EQ(names(events.raycast_ui({640, 360})).front(), "Clear");
  clear->set_enabled(false);
  EXPECT_EQ(names(events.raycast_ui({640, 360})).front(), "Back");
}

TEST_F(UiFixture, PressThenReleaseIsAClickAndComesBeforeUpdate) {
  auto* button = element<Button>("Ok", canvas, {100, 100}, {100, 50});
  button->game_object()->add_component<Image>();
  button->game_object()->add_component<PointerLog>();
  int clicks = 0;
  button->on_click().add_listener([&] { ++clicks; });

  in.pointer_move({100, 100});
  w.step();
  EXPECT_EQ(take(), (Strings{"Ok:enter"}));
  in.pointer_button(0, true, {100, 100});
  w.step();
  EXPECT_EQ(take(), (Strings{"Ok:down", "Ok:update"}));
  EXPECT_EQ(events.selected(), button->game_object());
  EXPECT_EQ(clicks, 0);
  in.pointer_button(0, false, {100, 100});
  w.step();
  EXPECT_EQ(take(), (Strings{"Ok:up", "Ok:click"}));
  EXPECT_EQ(clicks, 1);

  // Pressed on it, released elsewhere: up goes to it, no click.
  in.pointer_button(0, true, {100, 100});
  w.step();
  in.pointer_move({600, 600});
  in.pointer_button(0, false, {600, 600});
  w.step();
  EXPECT_EQ(take(), (Strings{"Ok:down", "Ok:update", "Ok:exit", "Ok:up"}));
  EXPECT_EQ(clicks, 1);
  // Pressed elsewhere, released on it: no click either.
  in.pointer_button(0, true, {600, 600});
  w.step();
  EXPECT_EQ(events.selected(), nullptr);  // a press on nothing drops the selection
  in.pointer_move({100, 100});
  in.pointer_button(0, false, {100, 100});
  w.step();
  EXPECT_EQ(take(), (Strings{"Ok:enter"}));
  EXPECT_EQ(clicks, 1);

  // Two quick clicks count up; not interactable: events still, no onClick.
  click_at({100, 100});
  click_at({100, 100});
  EXPECT_EQ(take(), (Strings{"Ok:down", "Ok:update", "Ok:up", "Ok:click", "Ok:down", "Ok:update", "Ok:up", "Ok:click2"}));
  EXPECT_EQ(clicks, 3);
  button->set_interactable(false);
  click_at({100, 100});
  EXPECT_EQ(clicks, 3);
  take();
  // The secondary button clicks too, but a button acts on the primary only.
  button->set_interactable(true);
  in.pointer_button(1, true, {100, 100});
  in.pointer_button(1, false, {100, 100});
  w.step();
  EXPECT_EQ(take(), (Strings{"Ok:down1", "Ok:up", "Ok:click"}));
  EXPECT_EQ(clicks, 3);
}

TEST_F(UiFixture, EventsGoToTheNearestHandlerAndEnterAlongTheWay) {
  GameObject* panel = element("Panel", canvas, {640, 360}, {600, 600})->game_object();
  panel->add_component<PointerLog>();
  element("Icon", panel, {640, 360}, {100, 100});  // no handler of its own
  in.pointer_move({900, 360});
  w.step();
  EXPECT_EQ(take(), (Strings{"Panel:enter"}));
  in.pointer_move({640, 360});
  in.pointer_button(0, true, {640, 360});
  w.step();
  EXPECT_EQ(take(), (Strings{"Panel:down", "Panel:update"}));  // still inside the panel: no new enter
  in.pointer_button(0, false, {640, 360});
  w.step();
  EXPECT_EQ(take(), (Strings{"Panel:up", "Panel:click"}));
  in.pointer_move({1200, 10});
  w.step();
  EXPECT_EQ(take(), (Strings{"Panel:exit"}));
  EXPECT_EQ(events.hovered(), nullptr);
}

TEST_F(UiFixture, WorldCollidersGetPointerEventsUnlessUiIsInFront) {
  // Camera at the origin, size 5: pixel (640, 360) is world (0, 0).
  world_box("Door", {0, 0, 0});
  world_box("Ground", {0, 0, 1}, false);  // no handler: does not hide the door
  in.pointer_move({640, 360});
  w.step();
  EXPECT_EQ(take(), (Strings{"Door:enter"}));
  EXPECT_FALSE(events.pointer_over_ui());
  in.pointer_button(0, true, {640, 360});
  w.step();
  EXPECT_EQ(take(), (Strings{"Door:down", "Door:update"}));
  in.pointer_button(0, false, {640, 360});
  w.step();
  take();

  // A panel over the door: the press stays in the UI.
  Image* panel = element("Panel", canvas, {640, 360}, {300, 300});
  w.step();
  EXPECT_EQ(take(), (Strings{"Door:exit"}));
  EXPECT_TRUE(events.pointer_over_ui());
  EXPECT_EQ(names(events.raycast_world({640, 360})), (Strings{"Door", "Ground"}));  // still there for queries
  click_at({640, 360});
  EXPECT_EQ(take(), Strings{});
  panel->set_raycast_target(false);
  w.step();
  EXPECT_EQ(take(), (Strings{"Door:enter"}));

  // Off screen: nothing is under the pointer.
  in.pointer_move({1280, 360});
  w.step();
  EXPECT_EQ(take(), (Strings{"Door:exit"}));
}

TEST(SystemsMadeOnFirstUse, MayAppearDuringAPhysicsStep) {
  World w;
  GameObject* zone = w.create_object("Zone");
  zone->add_component<BoxCollider2D>()->set_trigger(true);
  zone->add_component<CameraOnContact>();
  GameObject* body = w.create_object("Body");
  body->add_component<BoxCollider2D>();
  body->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  Input::of(w);  // a system after the physics one, still to be visited when the step adds more
  ASSERT_EQ(w.system<EventSystem>(), nullptr);
  w.run_frames(3);
  EXPECT_NE(w.system<EventSystem>(), nullptr);
  EXPECT_NE(Camera::main(w), nullptr);
}

TEST_F(UiFixture, DropdownAndInputField) {
  auto* dd = element<Dropdown>("Levels", canvas, {300, 300}, {100, 30});
  dd->game_object()->add_component<Image>();
  auto* caption = element<Text>("Caption", dd->game_object(), {0, 0}, {90, 20});
  caption->rect_transform()->set_anchored_position({0, 0});  // centred on the drop-down
  ASSERT_EQ(names(events.raycast_ui({300, 300})), (Strings{"Caption", "Levels"}));
  dd->caption_text_.reset(caption);
  std::vector<int> changes;
  dd->on_value_changed().add_listener([&](const Argument& a) { changes.push_back(a.i); });
  dd->add_options(std::vector<std::string>{"Scene 1", "Scene 2"});
  dd->set_value(1);
  EXPECT_EQ(caption->text(), "Scene 2");
  dd->set_value(7);  // clamped to the last
  dd->set_value(-1);
  EXPECT_EQ(dd->value(), -1);
  EXPECT_EQ(caption->text(), "");
  EXPECT_EQ(changes, (std::vector<int>{1, -1}));
  click_at({300, 300});  // hits the caption, which the drop-down above it handles
  EXPECT_TRUE(dd->is_expanded());
  dd->clear_options();
  EXPECT_TRUE(dd->options().empty());

  auto* field = element<InputField>("Name", canvas, {900, 300}, {200, 30});
  field->game_object()->add_component<Image>();
  field->character_limit_ = 6;
  std::vector<std::string> edits;
  field->on_end_edit().add_listener([&](const Argument& a) { edits.push_back(a.s); });
  in.key("A", true);  // not selected yet: ignored
  w.step();
  in.key("A", false);
  click_at({900, 300});
  EXPECT_EQ(events.selected(), field->game_object());
  for (const char* k : {"S", "A", "V", "E", "Backspace", "E", "2", "7", "Space"}) {
    in.key(k, true);
    in.key(k, false);
  }
  w.run_frames(12);
  EXPECT_EQ(field->text(), "save27");  // the limit drops the space
  in.key("Return", true);
  w.step();
  EXPECT_EQ(edits, (Strings{"save27"}));
  EXPECT_EQ(events.selected(), nullptr);

}

TEST_F(UiFixture, AnInputFieldTakesTypedTextWithoutDoublingItsKeys) {
  auto* field = element<InputField>("Name", canvas, {900, 300}, {200, 30});
  field->game_object()->add_component<Image>();
  click_at({900, 300});
  ASSERT_EQ(events.selected(), field->game_object());
  // A window sends "P" both as a key and as text: it is typed once.
  in.key("P", true);
  in.text("P");
  in.text("7_-1_2.save");
  w.step();
  in.key("P", false);
  EXPECT_EQ(field->text(), "P7_-1_2.save");
  // Backspace takes a whole character, also one of two bytes.
  in.text("ж");
  w.step();
  in.key("Backspace", true);
  w.step();
  in.key("Backspace", false);
  EXPECT_EQ(field->text(), "P7_-1_2.save");
  // The script's `type` line types its text.
  std::string why;
  auto script = InputScript::parse("type a_b.c d\n", &why);
  ASSERT_TRUE(script) << why;
  ASSERT_EQ(script->commands.size(), 1u);
  EXPECT_EQ(script->commands[0].text, "a_b.c d");
  EXPECT_FALSE(InputScript::parse("type\n", &why));
}

TEST_F(UiFixture, NativeSizeComesFromTheSprite) {
  Image* img = element("Icon", canvas, {640, 360}, {10, 10});
  img->set_native_size();  // no sprite: left as it is
  EXPECT_EQ(img->rect_transform()->size(), (Vec2{10, 10}));
  auto sprite = std::make_shared<Sprite>();
  sprite->rectSize = {64, 32};
  img->set_sprite(sprite);
  img->rect_transform()->set_anchors({0, 0}, {1, 1});  // stretched: native size closes the anchors
  img->set_native_size();
  EXPECT_EQ(img->rect_transform()->size(), (Vec2{64, 32}));
  EXPECT_EQ(img->rect_transform()->anchor_max(), (Vec2{0, 0}));
}

// Icons added to a bar line up, so a drop finds the icon under the pointer.
TEST_F(UiFixture, RowLayoutPlacesIconsByPreferredWidth) {
  GameObject* bar = element("Bar", canvas, {640, 100}, {1000, 100})->game_object();
  auto* row = bar->add_component<HorizontalLayoutGroup>();
  row->padding_left_ = 10;
  row->spacing_ = 5;
  for (const char* n : {"A", "B", "C"}) element(n, bar, {0, 0}, {80, 80});
  bar->find_child("B")->add_component<LayoutElement>()->set_preferred_width(120);
  bar->find_child("C")->add_component<LayoutElement>()->ignore_layout_ = true;
  GameObject* d = element("D", bar, {0, 0}, {80, 80})->game_object();
  w.step();
  // The bar spans x 140..1140: A at 150..230, B's slot 235..355, D at 360..440.
  EXPECT_EQ(names(events.raycast_ui({190, 100})), (Strings{"A", "Bar"}));
  EXPECT_EQ(names(events.raycast_ui({295, 100})), (Strings{"B", "Bar"}));
  EXPECT_EQ(names(events.raycast_ui({400, 100})), (Strings{"D", "Bar"}));
  EXPECT_EQ(d->get_component<RectTransform>()->screen_rect().min, (Vec2{360, 60}));
  row->child_control_width_ = true;
  row->rebuild();
  EXPECT_EQ(bar->find_child("B")->get_component<RectTransform>()->size().x, 120);
}

// Elements remember their canvas, parent and fit between frames; moving them,
// or a canvas that comes or goes, must show at once.
TEST_F(UiFixture, ElementsFollowMovesAndCanvasesThatComeAndGo) {
  GameObject* panel = w.create_object("Panel", canvas);
  panel->add_component<RectTransform>()->set_size_delta({1280, 720});
  Image* e = element("E", panel, {640, 360}, {100, 100});
  element("Back", canvas, {640, 360}, {400, 400});
  RectTransform* ert = e->rect_transform();
  EXPECT_EQ(names(events.raycast_ui({640, 360})), (Strings{"Back", "E"}));
  EXPECT_EQ(ert->screen_rect().min, (Vec2{590, 310}));

  // Into a canvas in front, at twice the scale, held by a plain object.
  GameObject* holder = w.create_object("Holder");
  GameObject* front = w.create_object("Front", holder);
  auto* fc = front->add_component<Canvas>();
  fc->set_sorting_order(5);
  fc->reference_resolution_ = {640, 360};
  panel->set_parent(front, false);
  EXPECT_EQ(ert->canvas(), fc);
  EXPECT_EQ(names(events.raycast_ui({640, 360})), (Strings{"E", "Back"}));
  EXPECT_EQ(ert->screen_rect().min, (Vec2{540, 260}));
  EXPECT_EQ(ert->screen_rect().size, (Vec2{200, 200}));
  holder->set_position({300, 0, 0});  // the canvas still covers the screen
  EXPECT_EQ(ert->screen_rect().min, (Vec2{540, 260}));
  e->game_object()->set_parent(front, false);
  EXPECT_EQ(ert->parent_rect(), front->get_component<RectTransform>());

  // A canvas above the front one becomes the top; when it goes, the front one is again.
  GameObject* top = w.create_object("Top");
  auto* tc = top->add_component<Canvas>();
  front->set_parent(top, false);
  EXPECT_EQ(ert->canvas(), tc);
  EXPECT_FALSE(fc->is_root());
  w.destroy(tc);
  w.step();
  EXPECT_EQ(ert->canvas(), fc);
  EXPECT_TRUE(fc->is_root());
  // Without a canvas an element takes no pointer.
  w.destroy(fc);
  w.step();
  EXPECT_EQ(ert->canvas(), nullptr);
  EXPECT_EQ(names(events.raycast_ui({640, 360})), (Strings{"Back"}));
}

}  // namespace
