/*
 * Builds a small level in code and gives tests short calls that drive it with pointer input. The
 * constructor assembles the scene; a test then adds objects and way-points, runs a step so they
 * are live, and acts through press, release, tap or drag, which feed the input and advance the
 * world frame by frame. Results come back two ways: uses of objects and refusal reactions go into
 * one ordered list, and log lines are kept for text searches. Aim points come from the camera for
 * scene objects and from the screen rectangle for interface ones.
 */
#pragma once
// A level in code: camera, game state, pointer routing, an inventory bar with
// an icon template, the scene's inventory and the walking character, with a
// journal of what the player's taps came to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_progress_manager.h"
#include "interaction/interactable_object.h"
#include "interaction/touch_controller.h"
#include "inventory/inventory_bar.h"
#include "inventory/item.h"
#include "inventory/item_container.h"
#include "navigation/character_movement.h"
#include "navigation/point_system.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "../support/log_capture.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/layout_group.h"

namespace routing {

using namespace lantern;

// The asset name and _Name can be made to differ: make_item("RustyKey", "Key") has asset name
// RustyKey and _Name Key, while make_item("Key") uses Key for both.
inline std::shared_ptr<Item> make_item(const std::string& asset, const std::string& name = "") {
  auto i = std::make_shared<Item>();
  i->set_name(asset);
  i->_Name = name.empty() ? asset : name;
  i->_isShow = false;
  return i;
}

// Member order matters. The world comes first because the input reference is bound to it, and the
// log capture follows the outcome list, so the callback that appends to the list is destroyed
// before the list is.
struct Level : ::testing::Test {
  World w;
  Input& in = Input::of(w);
  GameProgressManager* gpm = nullptr;
  Camera* cam = nullptr;
  TouchController* tc = nullptr;
  InventoryState* bar_state = nullptr;
  InventoryChecker* bar = nullptr;
  PlayerInventory* inventory = nullptr;
  CharacterMovement* walker = nullptr;
  // "used <object>" for each use of an object made here, "wrong" for each
  // refusal walk of the character.
  std::vector<std::string> outcomes;
  GameObject* canvas = nullptr;
  GameObject* icon_template = nullptr;
  lantern::testing::LogCapture captured{[this](const lantern::testing::LogCapture::Line& l) {
    // The whole text has to match, so the "Wrong 1" line of the tap reaction adds nothing here.
    if (l.text == "Wrong 2") outcomes.push_back("wrong");
  }};

  explicit Level(bool with_walker = true) {
    Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);
    gpm = GameProgressManager::Manager();
    gpm->IsDev = true;  // the inventory list is the component's own
    GameObject* c = w.create_object("Main Camera");
    c->set_tag("MainCamera");
    c->set_position({0, 0, -10});
    cam = c->add_component<Camera>();
    canvas = w.create_object("Canvas");
    canvas->add_component<Canvas>();

    GameObject* barObj = w.create_object("Bar", canvas);
    auto* rt = barObj->add_component<RectTransform>();
    // Anchored to both top corners with a width delta of 0, the bar spans the canvas and hangs 100
    // units down from its top edge, which leaves the middle of the screen free for taps.
    rt->set_anchors({0, 1}, {1, 1});
    rt->set_pivot({0.5f, 1});
    rt->set_size_delta({0, 100});
    barObj->add_component<HorizontalLayoutGroup>()->spacing_ = 20;
    bar_state = barObj->add_component<InventoryState>();
    bar = barObj->add_component<InventoryChecker>();

    icon_template = w.create_object("IconTemplate", canvas);
    icon_template->add_component<RectTransform>()->set_size_delta({100, 100});
    icon_template->add_component<Image>();
    icon_template->add_component<UIItem>();
    icon_template->set_active(false);
    bar->_OriginChild.reset(icon_template);

    GameObject* t = w.create_object("Touch");
    tc = t->add_component<TouchController>();
    inventory = w.create_object("Inventory")->add_component<PlayerInventory>();
    if (with_walker) walker = w.create_object("Player")->add_component<CharacterMovement>();
  }
  // An interactive object with a box collider around `pos`.
  InteractableObject* object(const std::string& name, Vec3 pos, Vec2 size = {2, 2}, bool tagged = true) {
    GameObject* o = w.create_object(name);
    o->set_position(pos);
    if (tagged) o->set_tag("Interactable");
    o->add_component<BoxCollider2D>()->set_size(size);
    auto* io = o->add_component<InteractableObject>();
    // With this off, a tap uses the object at once even when a walker exists. A test that wants
    // the walk sets _isPointed and _Point itself.
    io->_isPointed = false;
    // The name is captured by value because the parameter is gone by the time the event is raised.
    io->_InteractEvent.add_listener([this, name] { outcomes.push_back("used " + name); });
    return io;
  }
  // Three way-points along y = -3, at x = -6, 0 and 6, linked both ways in a row.
  std::vector<MapPoint*> way_points(const char* a, const char* b, const char* c) {
    GameObject* g = w.create_object("Graph");
    auto* points = g->add_component<PointSystem>();
    std::vector<MapPoint*> out;
    float x = -6;
    for (const char* n : {a, b, c}) {
      GameObject* o = w.create_object(n, g);
      o->set_position({x, -3, 0});
      x += 6;
      out.push_back(o->add_component<MapPoint>());
      points->AddPoint(out.back());
    }
    // Only neighbours are linked, 0 with 1 and 1 with 2, so a route between the outer points has
    // to pass the middle one.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) out[i]->Add(out[i + 1]), out[i + 1]->Add(out[i]);
    return out;
  }
  Vec2 screen_of(Vec3 world_pos) const { return cam->world_to_screen_point(world_pos).xy(); }
  Vec2 screen_of(GameObject* ui) const {
    return ui->get_component<RectTransform>()->screen_rect().center();
  }
  // The step at the end puts the press in a frame of its own, so a tap takes two frames and the
  // release is never merged with the press.
  void press(Vec2 p, int button = 0) {
    in.pointer_move(p);
    in.pointer_button(button, true, p);
    w.step();
  }
  void release(Vec2 p, int button = 0) {
    in.pointer_move(p);
    in.pointer_button(button, false, p);
    w.step();
  }
  void tap(Vec2 p, int button = 0) {
    press(p, button);
    release(p, button);
  }
  // Adds items to the inventory and lets the bar show them.
  void give(std::initializer_list<std::shared_ptr<Item>> items) {
    for (auto& i : items) inventory->AddItem(i);
    w.step();
    bar->Check(false);
    w.step();
  }
  // Matches the item by pointer, not by name, and gives null when the bar shows no icon for it.
  // Call give() with the item first.
  UIItem* icon_of(const std::shared_ptr<Item>& item) {
    for (UIItem* c : bar->Childs())
      if (c->GetItem() == item) return c;
    return nullptr;
  }
  // Presses on the item's icon, moves to `to` and releases there.
  void drag(const std::shared_ptr<Item>& item, Vec2 to) {
    UIItem* icon = icon_of(item);
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_NE(icon, nullptr);
    press(screen_of(icon->game_object()));
    in.pointer_move(to);
    w.step();
    release(to);
  }
  bool logged(const std::string& part) const {
    return captured.contains(part);
  }
  int count_logged(const std::string& exact) const {
    int n = 0;
    for (auto& l : captured.texts()) n += l == exact;
    return n;
  }
};

}  // namespace routing
