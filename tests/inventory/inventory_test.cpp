// The inventory list and its saved form, the bar, its watch, the pop-up and
// combining items by dropping one icon on another.
#include "../interaction/routing_fixture.h"
#include "../support/content_scene.h"
#include "../support/temp_dir.h"

#include <filesystem>
#include <fstream>

#include "interaction/pointer_receivers.h"
#include "core/event_channels.h"
#include "inventory/item_popup.h"
#include "inventory/item_use.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "platform/content/content.h"
#include "platform/store/files.h"
#include "navigation/animation_controller.h"
#include "platform/store/settings.h"
#include "platform/ui/selectable.h"
#include "scenes/scene_manipulator.h"

using namespace lantern;
using routing::Level;
using routing::make_item;
using Names = std::vector<std::string>;

namespace {

// Keeps the list order, so the comparisons below check order as well as content. A null entry
// turns into the text "null" instead of being dereferenced.
Names names_of(const std::vector<std::shared_ptr<Item>>& items) {
  Names n;
  for (auto& i : items) n.push_back(i ? i->name() : "null");
  return n;
}

struct Inventory : Level {
  // Reads the names through the icons' own items, so it shows what the bar displays, which may lag
  // behind what the inventory holds. Each icon must have an item.
  Names bar_names() {
    Names n;
    for (UIItem* c : bar->Childs()) n.push_back(c->GetItem()->name());
    return n;
  }
  // Each state has only a name and a loop flag, which is enough for tests that only ask which
  // state is current.
  std::shared_ptr<AnimationSet> states(std::initializer_list<const char*> names) {
    auto set = std::make_shared<AnimationSet>();
    for (const char* n : names) {
      AnimState s;
      s.name = n;
      s.loop = true;
      set->states.push_back(s);
    }
    return set;
  }
};

// A content folder with item assets, attached to the world (and its data folder).
struct ItemFolder : lantern::testing::TempDir {
  // As a member it is destroyed before the TempDir base, so the content is closed before the
  // folder object goes.
  std::unique_ptr<Content> content;
  // The files have to be on disk before open_content reads the folder. Each item's _Name equals
  // its file name, so a saved name, an asset path and the item's own name all agree.
  ItemFolder(World& w, std::initializer_list<const char*> items) : TempDir("lantern-items") {
    write("catalog.json", R"({"name": "t", "version": 1, "entries": {}})");
    for (const char* i : items)
      write(std::string("Resources/Items/") + i + ".json", std::string(R"({"type": "Item", "_Name": ")") + i + R"("})");
    content = lantern::testing::open_content(path(), w);
    w.set_data_folder(path());
  }
};

}  // namespace

TEST_F(Inventory, ItemIdentityRulesOfAddingCheckingAndRemoving) {
  // The first argument is the asset name and the second the _Name. The twin therefore shares only
  // its _Name with A, which separates the rules that go by one from those that go by the other.
  auto a = make_item("A"), twin = make_item("TwinOfA", "A");
  auto multi = std::make_shared<ItemMultiComp>();
  multi->set_name("MultiA");
  multi->_Name = "A";
  int added = 0, removed = 0;
  inventory->onAdding.add_listener([&] { ++added; });
  inventory->onRemove.add_listener([&] { ++removed; });

  inventory->AddItem(a);
  inventory->AddItem(twin);  // same class, same _Name: a duplicate
  EXPECT_EQ(names_of(inventory->Items()), Names{"A"});
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(logged("AddItem >: A added!"));
  // Adding and checking use different keys. The twin was refused as a duplicate because of its
  // _Name, yet it is not found, because the check goes by asset name.
  EXPECT_FALSE(inventory->CheckItem(twin)) << "a different asset name";
  inventory->AddItem(multi);  // another class: not equal
  EXPECT_EQ(names_of(inventory->Items()), (Names{"A", "MultiA"}));
  EXPECT_TRUE(inventory->CheckItems({a, multi}));
  // An empty list of wanted items counts as held.
  EXPECT_TRUE(inventory->CheckItems({}));

  inventory->RemoveItem(twin);  // by _Name: every entry called "A"
  EXPECT_TRUE(inventory->Items().empty());
  inventory->RemoveItem(a);
  // The event goes with the call, not with the entries removed. The first call took out both A and
  // MultiA and raised it once; the second found an empty list and raised it again.
  EXPECT_EQ(removed, 2) << "raised also when nothing was there";
  // An index past the end yields null and a log line instead of a failure.
  EXPECT_EQ(inventory->At(3), nullptr);
  EXPECT_TRUE(logged("index 3 is out of range"));
}

TEST_F(Inventory, TheSavedInventoryKeepsItsOrderAndSkipsUnknownNames) {
  ItemFolder folder(w, {"A", "B"});
  gpm->IsDev = false;
  gpm->Init();
  // The save has to be filled before the component below is added, because its items are checked
  // straight afterwards, with no frame in between.
  gpm->PlayerData().Inventory = std::vector<SaveText>{"B", "Ghost", "A"};
  auto* fresh = w.create_object("Loaded")->add_component<PlayerInventory>();
  // Ghost has no asset in the folder, so it is left out and B and A close up in their saved order.
  EXPECT_EQ(names_of(fresh->Items()), (Names{"B", "A"}));
  EXPECT_TRUE(logged("Loading: Ghost not found!"));
  EXPECT_TRUE(fresh->IsInited());

  // Starting from B, A: adding A changes nothing, removing B leaves A, and adding B again puts it
  // at the end. The order A, B can only come from these edits, not from the old save.
  fresh->AddItem(load_item_asset("A"));  // already there
  fresh->RemoveItem(load_item_asset("B"));
  fresh->AddItem(load_item_asset("B"));
  fresh->UpdateInventory();
  ASSERT_TRUE(gpm->PlayerData().Inventory);
  EXPECT_EQ(*gpm->PlayerData().Inventory, (std::vector<SaveText>{"A", "B"}));
  // A second inventory built from the same player data plays the part of the next scene, which
  // proves the round trip through the save.
  auto* next = w.create_object("NextScene")->add_component<PlayerInventory>();
  EXPECT_EQ(names_of(next->Items()), (Names{"A", "B"}));
}

TEST_F(Inventory, TheBarFollowsTheInventoryByReference) {
  // otherA has the same names as a but is a separate object, so matching by asset and matching by
  // name give different results below.
  auto a = make_item("A"), b = make_item("B"), otherA = make_item("A");
  give({a, b});
  EXPECT_EQ(bar_names(), (Names{"A", "B"}));
  EXPECT_EQ(icon_of(a)->game_object()->name(), "A");
  inventory->RemoveItem(b);
  // The inventory was changed without telling the bar. Check brings the icons into line with the
  // list, and the step after it comes before the icons are read.
  bar->Check(false);
  w.step();
  EXPECT_EQ(bar_names(), Names{"A"});
  // Icons go by the very asset; an icon stays while an item of its asset name is held.
  inventory->RemoveItem(a);
  // Pushing straight into the list goes round AddItem and its duplicate rule. The list now holds
  // only otherA. Check adds an icon for it because no icon has that very asset, while the old icon
  // of a stays because a held item still has the asset name A. That makes two icons for one item.
  inventory->Items().push_back(otherA);
  bar->Check(false);
  w.step();
  EXPECT_EQ(bar_names(), (Names{"A", "A"}));
  EXPECT_NE(icon_of(otherA), nullptr);
  // Asks the bar alone to drop an icon. The inventory is not touched, and just one of the two
  // equally named icons goes.
  bar->Remove(otherA);
  w.step();
  EXPECT_EQ(bar_names(), Names{"A"});
}

TEST_F(Inventory, DoubleAndSecondaryClicksOpenThePopUpAndBlinkIt) {
  GameObject* popupObj = w.create_object("PopUp");
  auto* popup = popupObj->add_component<ItemInfoInstance>();
  GameObject* group = w.create_object("Group", popupObj);
  // Starts hidden, so finding it active later proves that opening the pop-up switched it on.
  group->set_active(false);
  popup->groupInfo.reset(group);
  auto* anim = popupObj->add_component<StateMachine>();
  anim->set_animation_set(states({"Idle", "Blink"}));
  popup->animator.reset(anim);
  auto a = make_item("A");
  give({a});
  w.run_seconds(1);
  // Taken once and reused for every tap in this test, so the bar must keep its layout until the
  // end.
  const Vec2 at = screen_of(icon_of(a)->game_object());
  // Puts the pop-up, its group and its animation back to the start between cases. The second of
  // waiting is longer than the 0.75 s double-click window, so the last tap of one case cannot pair
  // with the first tap of the next.
  auto close = [&] {
    popup->SetIsOpen(false);
    group->set_active(false);
    anim->play("Idle");
    w.run_seconds(1);
  };

  tap(at);
  EXPECT_FALSE(popup->IsOpen()) << "one click";
  tap(at);
  EXPECT_TRUE(popup->IsOpen()) << "two clicks less than 0.75 s apart";
  EXPECT_TRUE(group->active_self());
  // The second primary click opens the pop-up but must not make it blink; blinking is left to a
  // click that finds it already open.
  EXPECT_EQ(anim->current_state_name(), "Idle");

  close();
  tap(at);
  w.run_seconds(0.8);
  tap(at);
  EXPECT_FALSE(popup->IsOpen()) << "0.8 s apart is no double click";

  close();
  tap(at, 1);
  EXPECT_TRUE(popup->IsOpen()) << "a secondary click opens it on its own";
  EXPECT_EQ(anim->current_state_name(), "Idle");
  close();
  tap(at, 1);
  tap(at, 1);
  EXPECT_EQ(anim->current_state_name(), "Blink") << "a secondary double click opens, then blinks";

  // While the game is paused a closed pop-up stays closed; an open one still blinks.
  close();
  gpm->IsPause = true;
  tap(at, 1);
  EXPECT_FALSE(popup->IsOpen());
  // The group is checked as well as the flag, since a pop-up could report itself closed and still
  // be drawn.
  EXPECT_FALSE(group->active_self());
  gpm->IsPause = false;

  // A second pop-up gives way to the first.
  Handle<ItemInfoInstance> second(w.create_object("PopUp2")->add_component<ItemInfoInstance>());
  // The handle turns false once its object is gone, whereas a raw pointer to the second pop-up
  // would dangle here.
  w.step();
  EXPECT_EQ(ItemInfoInstance::Instance(), popup);
  EXPECT_FALSE(second);
}

// A click on an icon plays the item's animation on the character and raises
// the item's click channel, through the real animation controller.
TEST_F(Inventory, AnIconClickPlaysTheItemAnimationAndRaisesItsChannel) {
  auto* machine = walker->game_object()->add_component<StateMachine>();
  // Idle is where the character begins and Read is the state the item names below, so reaching
  // Read shows that the click went all the way through the controller.
  machine->set_animation_set(states({"Idle", "Read"}));
  walker->game_object()->add_component<AnimationController>();
  auto a = make_item("Map");
  a->_AnimationInfo = std::make_shared<ItemAnimation>();
  a->_AnimationInfo->_AnimName = "Read";
  a->_onClickEvent = std::make_shared<GameEvent>();
  a->_onClickEvent->set_name("MapClicked");
  // Channels are raised through the game's registry.
  EventInstance::registry(w).events["MapClicked"] = a->_onClickEvent;
  EventInstance::registry(w).filled = true;
  w.create_object("Events")->add_component<EventInstance>();
  GameObject* earObj = w.create_object("Ear");
  earObj->set_active(false);  // subscribes when enabled
  auto* ear = earObj->add_component<GameEventListener>();
  // Set while the object is still inactive. The listener subscribes on being enabled, so a channel
  // assigned after that would come too late for it.
  ear->gameEvent = a->_onClickEvent;
  earObj->set_active(true);
  int heard = 0;
  ear->response.add_listener([&] { ++heard; });
  give({a});
  w.run_seconds(1);
  tap(screen_of(icon_of(a)->game_object()));
  w.run_frames(2);
  EXPECT_EQ(machine->current_state_name(), "Read");
  EXPECT_EQ(heard, 1);

  // With routing switched off the click does neither.
  machine->play("Idle");
  tc->set_enabled(false);
  // The wait also keeps the next tap from counting as the second half of a double click with the
  // earlier one.
  w.run_seconds(1);
  tap(screen_of(icon_of(a)->game_object()));
  w.run_frames(2);
  EXPECT_EQ(machine->current_state_name(), "Idle");
  EXPECT_EQ(heard, 1);
}

// Show ends a holding or an appearance with its own state and event.
TEST_F(Inventory, ShowClosesFromHoldingOrOpensFromAppear) {
  auto* anim = bar_state->game_object()->add_component<StateMachine>();
  // The last two states tell the two branches of Show apart: one for a bar that was being held
  // open, one for a bar that was not.
  anim->set_animation_set(states({"Idle", "Appear", "FromHolding", "FromAppear"}));
  bar_state->_Animator.reset(anim);
  int opened = 0, closed = 0;
  bar_state->onOpenInventar.add_listener([&] { ++opened; });
  bar_state->onCloseInventar.add_listener([&] { ++closed; });
  w.step();
  // Nothing holds the bar yet, so Show takes the opening branch. It raises the open event, but the
  // bar still does not count as active afterwards.
  bar_state->Show();
  EXPECT_EQ(anim->current_state_name(), "FromAppear");
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(bar_state->IsActive());
  bar_state->Appear();
  EXPECT_TRUE(bar_state->IsActive());
  // Zeroed so that the count below covers only the second Show, whatever the calls before it
  // raised.
  closed = 0;
  bar_state->Show();
  EXPECT_EQ(anim->current_state_name(), "FromHolding");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(bar_state->IsActive());
}

TEST_F(Inventory, InSceneOneANewItemOpensThePopUpExceptTheFlag) {
  auto* scenes = w.create_object("Scenes")->add_component<SceneManipulator>();
  // The pop-up rule depends on this number being 1. It is moved to 2 further down, once the pop-up
  // checks are done.
  scenes->_CurrentScene = 1;
  GameObject* popupObj = w.create_object("PopUp");
  auto* popup = popupObj->add_component<ItemInfoInstance>();
  GameObject* shower = w.create_object("ShowerTemplate", canvas);
  shower->add_component<RectTransform>();
  shower->add_component<Image>();
  auto* s = shower->add_component<NewItemShower>();
  int presented = 0;
  // Added to the template only, yet it counts both presentations at the end, so the copies made
  // from the template must carry the listener with them.
  s->onDestroyEvent.add_listener([&] { ++presented; });
  shower->set_active(false);
  bar->_ItemShowerNewTemplate.reset(shower);
  w.step();

  // The flag and the lamp are set up alike except for their names, so the exemption hangs on this
  // exact text. Changing it here would make the flag open the pop-up too.
  auto flag = make_item("Scene 1 Flag");
  flag->_isShow = true;
  inventory->AddItem(flag);
  inventory->UpdateInventory();
  EXPECT_FALSE(popup->IsOpen());
  auto lamp = make_item("Lamp");
  lamp->_isShow = true;
  inventory->AddItem(lamp);
  inventory->UpdateInventory();
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_FALSE(icon_of(lamp)->GetImage()->enabled()) << "hidden while presented";
  scenes->_CurrentScene = 2;

  auto presenters = w.find_objects_of_type<NewItemShower>();
  ASSERT_EQ(presenters.size(), 2u);  // the template itself is inactive
  w.step();
  NewItemShower* forLamp = nullptr;
  // The search promises no order, so the lamp's presenter is recognised by the icon it presents.
  for (auto* p : presenters)
    if (p->NewItem() == icon_of(lamp)) forLamp = p;
  ASSERT_NE(forLamp, nullptr);
  // Ending a presentation shows the hidden icon again and destroys the presenter.
  forLamp->EnableItemAndDestroy();
  EXPECT_TRUE(icon_of(lamp)->GetImage()->enabled());

  // The flag leaves during its presentation: the end of it shows nothing and still ends.
  NewItemShower* forFlag = presenters[0] == forLamp ? presenters[1] : presenters[0];
  // Removing the item, checking the bar and stepping once take the icon away while its presenter
  // is still alive, so the presenter is left pointing at an icon that no longer exists.
  inventory->RemoveItem(flag);
  bar->Check(false);
  w.step();
  forFlag->EnableItemAndDestroy();
  w.step();
  // One for the lamp and one for the flag: losing the icon must not keep the end event from being
  // raised.
  EXPECT_EQ(presented, 2);
  EXPECT_TRUE(w.find_objects_of_type<NewItemShower>().empty());
}

TEST_F(Inventory, TheWatchClosesTheBarBelowTheTopBandUnlessHeld) {
  w.step();
  // Height grows upwards here: 700 lies in the band that keeps the bar open, and 360 lies below
  // it.
  in.pointer_move({640, 700});  // in the top eighth
  bar_state->MobileAppear();
  w.run_seconds(1);
  EXPECT_TRUE(bar_state->IsActive());
  in.pointer_move({640, 360});
  // MobileAppear adds no holder, so once the pointer has left the band the watch may close the
  // bar. The test gives it 0.21 s to notice.
  w.run_seconds(0.21);
  EXPECT_FALSE(bar_state->IsActive());
  EXPECT_TRUE(logged("STANDART DISAPEAR"));

  // Appear counts as a holder. With the pointer still below the band, that count is all that keeps
  // the bar open for the next second, and Disappear then brings it back to 0.
  bar_state->Appear();  // holds it open
  w.run_seconds(1);
  EXPECT_TRUE(bar_state->IsActive());
  bar_state->Disappear();
  EXPECT_EQ(bar_state->ShowCount(), 0);

  // Nobody holds a bar opened for a phone; closing it must not leave a debt of holders.
  bar_state->MobileAppear();
  bar_state->Disappear();
  // The count has to stop at 0. If Disappear took it to -1, the next holder would only raise it to
  // 0 and the bar would stay closed.
  EXPECT_EQ(bar_state->ShowCount(), 0);
  EXPECT_FALSE(bar_state->IsShowItem());
  w.run_seconds(1);
  EXPECT_FALSE(bar_state->IsActive()) << "the watch does not reopen it";
  // The log keeps everything since the test began, so this also shows that the direct Appear call
  // did not write the line. When it turns up later, it comes from the watch.
  EXPECT_FALSE(logged("STANDART APPEAR"));

  // A holder opens the closed bar, but not while loading.
  gpm->IsLoading = true;
  // The request is made during loading and must not be lost: the bar stays shut for half a second,
  // then opens by itself soon after loading ends, without being asked again.
  bar_state->SetIsShowItem(true);
  w.run_seconds(0.5);
  EXPECT_FALSE(bar_state->IsActive());
  gpm->IsLoading = false;
  w.run_seconds(0.21);
  EXPECT_TRUE(bar_state->IsActive());
  EXPECT_TRUE(logged("STANDART APPEAR"));
  // With the holder gone and the pointer still at 360, the ordinary closing rule applies again.
  bar_state->SetIsShowItem(false);
  w.run_seconds(0.21);
  EXPECT_FALSE(bar_state->IsActive());
}

TEST_F(Inventory, DroppingOneIconOnAnotherCombinesOneWay) {
  auto a = make_item("A"), b = make_item("B"), c = make_item("C");
  // Partner and result are set on a alone. Dropping A on B therefore gives C, while dropping B on
  // A finds no partner, although the same two items meet.
  a->_IsComp = true;
  a->_CompareWith = b;
  a->_ResultOfComp = c;
  auto* comparer = w.create_object("Comparer")->add_component<ItemComparer>();
  (void)comparer;
  give({a, b});

  drag(b, screen_of(icon_of(a)->game_object()));
  EXPECT_EQ(names_of(inventory->Items()), (Names{"A", "B"})) << "B has no partner";
  EXPECT_TRUE(logged("Try Compare: A, B "));
  // The dragged icon has to be fully opaque again after a drop that combined nothing.
  EXPECT_EQ(icon_of(b)->GetImage()->alpha(), 1.0f);

  drag(a, screen_of(icon_of(b)->game_object()));
  EXPECT_TRUE(logged("SET START COMPARE"));
  EXPECT_TRUE(logged("START CHECK COMPARE"));
  EXPECT_TRUE(logged("COMPARE!!! "));
  // Both ingredients are used up and the result takes their place.
  EXPECT_EQ(names_of(inventory->Items()), Names{"C"});
  w.step();
  // No Check is called here, so combining has to bring the bar up to date by itself.
  EXPECT_EQ(bar_names(), Names{"C"});
}

TEST_F(Inventory, AManyPartnerItemCombinesWithEachPartnerIntoItsResult) {
  auto m = std::make_shared<ItemMultiComp>();
  m->set_name("M");
  m->_Name = "M";
  auto b = make_item("B"), c = make_item("C"), d = make_item("D"), e = make_item("E");
  // Partners and results pair up by position: B at 0 gives C, D at 1 gives E.
  m->_CompItems = {b, d};
  m->_ResultsOfCompare = {c, e};
  m->_IsComp = true;
  EXPECT_EQ(m->Compare(b), c);
  EXPECT_EQ(m->Compare(d), e);
  EXPECT_EQ(m->Compare(make_item("B")), nullptr) << "the very same asset, not its name";
  // Now the results are one shorter than the partners. D sits at position 1, where there is no
  // result, so Compare must return null and not read past the end.
  m->_ResultsOfCompare = {c};
  EXPECT_EQ(m->Compare(d), nullptr) << "a partner without a result";
  // The full list is needed again, because the drag below combines M with D and expects E.
  m->_ResultsOfCompare = {c, e};

  w.create_object("Comparer")->add_component<ItemComparer>();
  give({m, d});
  drag(m, screen_of(icon_of(d)->game_object()));
  EXPECT_EQ(names_of(inventory->Items()), Names{"E"});

  // With the flag off, the partner lists are still filled but a drop must ignore them. E is left
  // from the first combination, so the list reads E, M, B.
  m->_IsComp = false;
  give({m, b});
  drag(m, screen_of(icon_of(b)->game_object()));
  EXPECT_EQ(names_of(inventory->Items()), (Names{"E", "M", "B"}));
}

TEST_F(Inventory, ADropOnAnIconWhoseItemLeftDuringTheDragDoesNotCombine) {
  auto a = make_item("A"), b = make_item("B"), c = make_item("C");
  a->_IsComp = true;
  a->_CompareWith = b;
  a->_ResultOfComp = c;
  w.create_object("Comparer")->add_component<ItemComparer>();
  give({a, b});
  // Read before the drag starts, while B is still held and its icon can be looked up by the item.
  const Vec2 onB = screen_of(icon_of(b)->game_object());
  // Pressing and releasing separately, instead of using drag, leaves room to remove B while A is
  // in the hand.
  press(screen_of(icon_of(a)->game_object()));
  inventory->RemoveItem(b);  // its icon stays until the bar is checked
  release(onB);
  // The icon under the drop still shows B, so looking at the icon alone would make C. The partner
  // must also still be in the inventory, and A must not be used up.
  EXPECT_EQ(names_of(inventory->Items()), Names{"A"});
  EXPECT_FALSE(logged("COMPARE!!! "));
}

TEST_F(Inventory, TheMonitorFiresOnceForItemsGainedAfterTheSceneOpened) {
  auto x = make_item("X"), y = make_item("Y");
  // X is held before the monitor exists, so it belongs to what the scene opened with and must not
  // count as gained.
  inventory->AddItem(x);
  auto* monitor = w.create_object("Monitor")->add_component<ItemMonitor>();
  // Targets and events pair up by position, so both lists need the same length: X uses event 0 and
  // Y event 1.
  monitor->_Targets = {x, y};
  monitor->_Events.resize(2);
  int xs = 0, ys = 0;
  monitor->_Events[0].add_listener([&] { ++xs; });
  monitor->_Events[1].add_listener([&] { ++ys; });
  // These frames let the monitor take stock of what is held before Y arrives. Adding Y sooner
  // could make it look like a starting item.
  w.run_frames(4);
  inventory->AddItem(y);
  w.run_frames(2);
  inventory->RemoveItem(y);
  w.run_frames(2);
  // Y is gained a second time and its event must stay spent. X goes and returns with no frame in
  // between, and must not fire either.
  inventory->AddItem(y);
  inventory->RemoveItem(x);
  inventory->AddItem(x);
  w.run_frames(2);
  EXPECT_EQ(xs, 0);
  EXPECT_EQ(ys, 1);
}

TEST_F(Inventory, CheckItemControllerAnswersByAssetName) {
  auto a = make_item("A");
  inventory->AddItem(a);
  auto* check = w.create_object("Check")->add_component<CheckItemController>();
  check->itemController.reset(inventory);
  int yes = 0, no = 0;
  check->checkSucces.add_listener([&] { ++yes; });
  check->checkError.add_listener([&] { ++no; });
  // A new object that shares only its asset name with the held item, since its _Name is Other. It
  // counts as found, so neither identity nor _Name decides the answer.
  check->item = make_item("A", "Other");
  check->CheckInvoke();
  check->item = make_item("B");
  check->CheckInvoke();
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 1);
}


TEST_F(Inventory, TheDragImageIsATenthLargerThanTheIcon) {
  auto sprite = std::make_shared<Sprite>();
  sprite->rectSize = {200, 100};
  auto a = make_item("A");
  a->_Sprite = sprite;
  // The sprite's 200 by 100 divided by 2 gives an icon of 100 by 50. A tenth more on each side
  // makes the drag image 110 by 55.
  a->_SpriteScaler = 2;
  GameObject* follower = w.create_object("Follower", canvas);
  follower->add_component<RectTransform>();
  auto* image = follower->add_component<Image>();
  image->set_enabled(false);
  auto* fi = follower->add_component<FollowerImage>();
  int on = 0, off = 0;
  fi->onDgarOn.add_listener([&] { ++on; });
  fi->onDragOff.add_listener([&] { ++off; });
  give({a});
  EXPECT_NEAR(icon_of(a)->game_object()->get_component<RectTransform>()->size().x, 100, 1e-3);
  press(screen_of(icon_of(a)->game_object()));
  w.step();
  // The press and one step are enough to start the drag; the pointer has not moved yet.
  EXPECT_EQ(on, 1);
  EXPECT_NEAR(follower->get_component<RectTransform>()->size().x, 110, 1e-3);
  EXPECT_NEAR(follower->get_component<RectTransform>()->size().y, 55, 1e-3);
  release({640, 300});
  w.step();
  EXPECT_EQ(off, 1);
  // The follower ends as it began, with its image off, so nothing stays on screen after the drop.
  EXPECT_FALSE(image->enabled());
}

TEST_F(Inventory, ShakeGrowsThenVanishes) {
  GameObject* o = w.create_object("Shaken");
  auto* shake = o->add_component<ItemShake>();
  w.step();
  shake->Shake();
  w.run_seconds(0.2);
  // Three growths by 1.06 and one by 1.05 multiply to about 1.2506. The scale can still be read
  // afterwards because the object is switched off, not destroyed.
  EXPECT_NEAR(o->local_scale().x, 1.06f * 1.06f * 1.06f * 1.05f, 1e-4);
  EXPECT_FALSE(o->active_self());
}

// Content binds the list operations with one entry each, and the checks too.
TEST(InventoryDesignerCalls, ListOperationsAndChecksAreBoundFromContent) {
  lantern::testing::TempDir tmp("lantern-items");
  lantern::testing::LogCapture captured;
  tmp.write("catalog.json", R"({"name": "t", "version": 1, "entries": {"Bag": "scenes/Bag.json"}})");
  for (const char* i : {"A", "B"})
    tmp.write(std::string("Resources/Items/") + i + ".json", std::string(R"({"type": "Item", "_Name": ")") + i + R"("})");
  // One press runs the four calls in the order listed. A is passed as an asset reference and B as
  // a plain name, which covers both ways for content to name an item. Both adds come before the
  // checks that look for their items.
  tmp.write("scenes/Bag.json", R"({"name": "Bag", "objects": [
    {"id": "bag", "name": "Bag", "components": [{"type": "ItemContainer"}]},
    {"name": "Give", "components": [{"type": "Button", "onClick": [
      {"target": "bag", "call": "AddItems", "component": "ItemContainer", "arg": {"asset": "Items/A"}},
      {"target": "bag", "call": "AddItemsFromAssets", "component": "ItemContainer", "arg": "B"},
      {"target": "bag", "call": "CheckItem", "component": "ItemContainer", "arg": {"asset": "Items/A"}},
      {"target": "bag", "call": "CheckItems", "component": "ItemContainer", "arg": {"asset": "Items/B"}}]}]}
  ]})");
  World w;
  auto content = lantern::testing::open_scene(tmp.path(), w, "Bag");
  ASSERT_TRUE(content);
  auto* bag = w.find("Bag")->get_component<ItemContainer>();
  int added = 0;
  bag->onAdding.add_listener([&] { ++added; });
  w.find("Give")->get_component<Button>()->press();
  EXPECT_EQ(names_of(bag->Items()), (Names{"A", "B"}));
  EXPECT_EQ(added, 2) << "once for the item, once more for the list";
  EXPECT_TRUE(captured.contains("Function -> ADD ITEMS"));
  // The streamed front() is evaluated only if the check fails, which is when the list has an
  // entry, so an empty list is never read.
  EXPECT_TRUE(captured.of(LogType::Error).empty()) << captured.of(LogType::Error).front();
}
