// Interactive objects, hint buttons, tap areas and the small pointer
// components, driven through input, the event system and physics contacts.
#include "routing_fixture.h"

#include "contracts/analytics.h"
#include "cutscenes/timeline_manager.h"
#include "interaction/hotspot_hints.h"
#include "interaction/pointer_receivers.h"
#include "inventory/item_use.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/cursor.h"
#include "platform/ui/selectable.h"
#include "progress/states.h"

using namespace lantern;
using routing::Level;
using routing::make_item;

namespace {

// Built without the walking character, so an object is used in the tap itself. A test that needs a
// character adds its own.
struct Objects : Level {
  Objects() : Level(false) {}
  // The set has one idle state and no transitions, so nothing consumes a trigger once it is set.
  // That is why tests can read triggers back with get_bool frames later, and why an old one must
  // be reset by hand.
  std::shared_ptr<AnimationSet> triggers(std::initializer_list<const char*> names) {
    auto set = std::make_shared<AnimationSet>();
    AnimState idle;
    idle.name = "Idle";
    set->states.push_back(idle);
    for (const char* n : names) {
      AnimParameter p;
      p.name = n;
      p.kind = ParameterKind::Trigger;
      set->parameters.push_back(p);
    }
    return set;
  }
  // Each call is one frame, so calling it 30 times with Stationary holds the finger for 30 frames.
  void touch(int finger, TouchPhase phase, Vec2 at) {
    in.touch(finger, phase, at);
    w.step();
  }
};

// Analytics is built later: a double records its reports.
struct AnalyticsDouble : Analytics {
  // Holds the reports in call order, each with a prefix for its kind. Comparing the whole list
  // checks the order and also that nothing else was reported.
  std::vector<std::string> seen;
  void InteractiveObjectInvoke(const std::string& n) override { seen.push_back("used " + n); }
  void OnAddingItemAnalitic(const Item& i) override { seen.push_back("added " + i.name()); }
  void OnRemoveItemAnalitic(const Item& i) override { seen.push_back("removed " + i.name()); }
};

}  // namespace

// An object that requires nothing accepts only an empty hand, and one that requires an item
// refuses the empty hand.
TEST(ItemChecks, AnObjectAcceptsWhatItRequiresByAssetName) {
  // The three items separate the possible rules. otherKey shares only _Name with key, so matching
  // by _Name would wrongly accept it; sameAsset is another instance sharing only the asset name,
  // so matching by pointer or by _Name would wrongly refuse it.
  auto key = make_item("Key"), otherKey = make_item("RustyKey", "Key"), sameAsset = make_item("Key", "Renamed");
  InteractableObject plain, locked;
  locked._NecesseryItem = key;
  EXPECT_TRUE(plain.Check(nullptr));
  EXPECT_FALSE(plain.Check(key));
  EXPECT_FALSE(locked.Check(nullptr));
  EXPECT_TRUE(locked.Check(key));
  EXPECT_FALSE(locked.Check(otherKey)) << "same _Name, different asset";
  EXPECT_TRUE(locked.Check(sameAsset)) << "the asset name decides";
}

TEST_F(Objects, AnInactiveObjectThatIsUsedDoesNothing) {
  auto* door = object("Door", {0, 0, 0});
  int used = 0;
  door->_InteractEvent.add_listener([&] { ++used; });
  w.step();
  // Called directly, not through a tap, so the check for an inactive object has to be in Interact
  // itself and not in the pointer query.
  door->Interact();
  EXPECT_EQ(used, 1);
  door->game_object()->set_active(false);
  door->Interact();
  EXPECT_EQ(used, 1);
}

TEST_F(Objects, TouchClickRaiseRules) {
  struct Case {
    bool once, unlimited;
    float rate;
    int frames;  // frames held after the first
    // The press lasts 32 frames: one Began, 30 Stationary, one Ended. Unlimited raises on each of
    // them, 32 in all. A rate of 5 a second means one raise every 12 frames, so frames 0, 12 and
    // 24 raise and the next would need frame 36. With executeOnce the rate plays no part.
    int expected;
  };
  // 60 frames a second: 30 held frames last half a second.
  const Case cases[] = {{true, false, 5, 30, 1}, {false, true, 5, 30, 32}, {false, false, 5, 30, 3}};
  int n = 0;
  for (const Case& c : cases) {
    GameObject* o = w.create_object("Pad" + std::to_string(n));
    // The pads stand at x = -3, 0 and 3, so each case aims at a spot of its own.
    o->set_position({static_cast<float>(n * 3 - 3), 0, 0});
    o->add_component<BoxCollider2D>();
    auto* click = o->add_component<TouchClick>();
    click->executeOnce = c.once;
    click->unlimitedInvokeRate = c.unlimited;
    click->invokeRate = c.rate;
    int touches = 0, ends = 0;
    click->onTouch.add_listener([&] { ++touches; });
    click->unToch.add_listener([&] { ++ends; });
    w.step();
    const Vec2 at = screen_of(o->position());
    touch(1, TouchPhase::Began, at);
    for (int f = 0; f < c.frames; ++f) touch(1, TouchPhase::Stationary, at);
    touch(1, TouchPhase::Ended, at);
    // One more frame after the release, so a second end event or a late touch event would show up
    // in the counts.
    w.step();
    EXPECT_EQ(touches, c.expected) << n;
    EXPECT_EQ(ends, 1) << n;
    // Takes the finished pad out of play before the next case; its listeners refer to counters
    // that die with this pass of the loop.
    o->set_active(false);
    ++n;
  }
}

TEST_F(Objects, ATouchThatBeganOnTheObjectEndsThereWhereverItIsLetGo) {
  GameObject* o = w.create_object("Pad");
  o->add_component<BoxCollider2D>();
  auto* click = o->add_component<TouchClick>();
  int ends = 0;
  click->unToch.add_listener([&] { ++ends; });
  w.step();
  touch(0, TouchPhase::Began, screen_of(Vec3{0, 0, 0}));
  // The same finger id makes the three calls one touch. It slides from the middle of the screen to
  // near the bottom left corner, far off the pad, before it is let go.
  touch(0, TouchPhase::Moved, {100, 100});
  touch(0, TouchPhase::Ended, {100, 100});
  EXPECT_EQ(ends, 1);
  // A touch that never met the object is none of its business.
  touch(0, TouchPhase::Began, {100, 100});
  touch(0, TouchPhase::Ended, {100, 100});
  // This touch began off the pad, so its end there is not reported and the count stays at 1.
  EXPECT_EQ(ends, 1);
}

TEST_F(Objects, PressCheckerFinishesAPressWhoseReactionSwitchedRoutingOff) {
  GameObject* b = w.create_object("Hold", canvas);
  b->add_component<RectTransform>()->set_size_delta({100, 100});
  b->add_component<Image>();
  auto* pc = b->add_component<PressChecker>();
  int presses = 0, ups = 0;
  pc->_OnPress.add_listener([&] {
    ++presses;
    // Routing goes off in the middle of the press, between the press event and the release. The
    // release still has to reach _OnUp, or the checker would stay clicked.
    tc->set_enabled(false);
  });
  pc->_OnUp.add_listener([&] { ++ups; });
  w.step();
  tap(screen_of(b));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(pc->IsClicked());
  // With routing off, a new press is ignored, and so is its release.
  tap(screen_of(b));
  EXPECT_EQ(presses, 1);
  // The second release raises nothing because no press was accepted before it; otherwise the count
  // would be 2.
  EXPECT_EQ(ups, 1);
}

TEST_F(Objects, KeyboardCheckerRaisesInListOrder) {
  auto* kc = w.create_object("Keys")->add_component<KeyboardChecker>();
  // Entry i of this list belongs to entry i of _PressedEvents. C is at index 2, past the end of
  // the two events, so pressing it raises nothing.
  kc->_KeysCheck = {"B", "A", "C"};
  kc->_PressedEvents.resize(2);  // a short list raises what it has
  std::vector<std::string> order;
  kc->_PressedEvents[0].add_listener([&] { order.push_back("B"); });
  kc->_PressedEvents[1].add_listener([&] { order.push_back("A"); });
  w.step();
  // All three keys go down before a single step, so they share a frame. They arrive as A, C, B,
  // which differs from the list, so the result B, A can only come from the list order.
  in.key("A", true);
  in.key("C", true);
  in.key("B", true);
  w.step();
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
}

TEST_F(Objects, StayCheckRaisesEveryAfkTimeWhileTheCharacterStays) {
  GameObject* area = w.create_object("Area");
  area->add_component<BoxCollider2D>()->set_trigger(true);
  auto* stay = area->add_component<StayCheck_3>();
  stay->_AfkTime = 1;
  int raisedCount = 0;
  stay->_Event.add_listener([&] { ++raisedCount; });
  GameObject* player = w.create_object("Player");
  player->set_position({10, 0, 0});
  // A kinematic body is not pulled by gravity, so the player stays where set_position puts it and
  // the time spent in the area is exact.
  player->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  player->add_component<BoxCollider2D>();
  player->add_component<CharacterMovement>();
  w.run_seconds(0.5);
  player->set_position({0, 0, 0});
  // With _AfkTime at 1 the event comes after about 1 and 2 seconds. The third would need 3
  // seconds, so 2.5 leaves half a second of room on either side.
  w.run_seconds(2.5);
  EXPECT_EQ(raisedCount, 2);
  player->set_position({10, 0, 0});
  // Two seconds outside would be enough for a timer still running from 0.5 to pass 1 again, so an
  // unchanged count shows that leaving stops it.
  w.run_seconds(2);
  EXPECT_EQ(raisedCount, 2);
}

// The ring keeps a count of the objects it is over and shows while that count is above zero. The
// steps below go through an uncounted contact, a counted one and an object that is exempt.
TEST_F(Objects, TheRingCountsOnlyContactsItCountedAndShowsAgainLater) {
  GameObject* ringObj = w.create_object("Ring");
  ringObj->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  ringObj->add_component<BoxCollider2D>()->set_trigger(true);
  auto* anim = ringObj->add_component<StateMachine>();
  anim->set_animation_set(triggers({"Show", "Hide"}));
  auto* ring = ringObj->add_component<DraggableObject>();
  ring->koloAnimator.reset(anim);
  auto* door = object("Door", {0, 0, 0});
  GameObject* marked = object("Marked", {4, 0, 0})->game_object();
  marked->add_component<NoReactionItem>();
  w.step();

  // Over the door while not draggable, then draggable, then away.
  in.pointer_move(screen_of(Vec3{0, 0, 0}));
  // Several frames let the ring reach the pointer and the physics report the contact before the
  // next change.
  w.run_frames(3);
  // Dragging is allowed while the ring is still over the door, so the enter came before it and the
  // exit comes after it. Subtracting on each exit would leave the count at -1.
  ring->SetDraggable(true);
  in.pointer_move(screen_of(Vec3{-6, 3, 0}));
  w.run_frames(3);
  EXPECT_EQ(ring->Point(), 0) << "a contact that was never counted is not subtracted";
  EXPECT_FALSE(ring->IsShow());

  in.pointer_move(screen_of(door->game_object()->position()));
  w.run_frames(3);
  EXPECT_EQ(ring->Point(), 1);
  EXPECT_TRUE(ring->IsShow());
  EXPECT_TRUE(anim->get_bool("Show"));
  // Leaving the door takes the count from 1 to 0, and the marked object under the ring does not
  // bring it back to 1.
  in.pointer_move(screen_of(marked->position()));
  w.run_frames(3);
  EXPECT_EQ(ring->Point(), 0) << "a NoReactionItem object does not count";
  EXPECT_FALSE(ring->IsShow());
  EXPECT_TRUE(anim->get_bool("Hide"));
}

TEST_F(Objects, StarV2CyclesThroughUsableObjectsAndPlaysNopWithoutOne) {
  auto tmpl = w.create_object("Glow");
  tmpl->set_active(false);
  auto* a = object("A", {-4, 0, 0});
  auto* b = object("B", {0, 0, 0});
  auto* c = object("C", {4, 0, 0});
  // B sits between the two others in creation order but is inactive, so the cycle has to pass over
  // it.
  b->game_object()->set_active(false);
  GameObject* button = w.create_object("Star");
  auto* anim = button->add_component<StateMachine>();
  anim->set_animation_set(triggers({"Click", "Nop"}));
  auto* star = button->add_component<StarInteractiveV2>();
  star->highlightTemplate.reset(tmpl);
  star->startAnim.reset(anim);
  w.step();
  std::vector<std::string> lit;
  for (int i = 0; i < 4; ++i) {
    star->ClickOnStart();
    // The next line dereferences the highlight, so a missing one must end the test here.
    ASSERT_NE(star->Glue(), nullptr);
    lit.push_back(star->Glue()->parent()->name());
    // The step lets the removal of the old highlight finish before the next click and before the
    // children are counted.
    w.step();
  }
  EXPECT_EQ(lit, (std::vector<std::string>{"A", "C", "A", "C"}));
  // The fourth click lit C, so A, lit by the third, must have no child left.
  EXPECT_EQ(a->game_object()->child_count(), 0u) << "the previous highlight goes";

  // Excluded objects are known from the next load's list on.
  for (auto* o : {a, b, c}) o->game_object()->add_component<ExeptionStar>();
  star->OnSceneLoaded();
  // The earlier clicks left this trigger set, and no transition clears it. Without the reset the
  // last check would see the old value and fail.
  anim->reset_trigger("Click");
  star->ClickOnStart();
  EXPECT_TRUE(anim->get_bool("Nop"));
  EXPECT_FALSE(anim->get_bool("Click"));
}

TEST_F(Objects, StarButtonIsDeadWhileItsHighlightLives) {
  auto tmpl = w.create_object("Glow");
  tmpl->set_active(false);
  auto* a = object("A", {-4, 0, 0});
  auto* star = w.create_object("Star")->add_component<StarInteractiveObject>();
  star->highlightTemplate.reset(tmpl);
  star->timerActivity = 1;
  star->m_Object = {Handle<GameObject>(a->game_object())};
  w.step();
  star->ClickOnStar();
  // The second click comes while the first highlight is alive and must add nothing, hence one
  // child and not two.
  star->ClickOnStar();
  EXPECT_EQ(a->game_object()->child_count(), 1u);
  // A little more than timerActivity, so the highlight has run out and the button works again.
  w.run_seconds(1.1);
  EXPECT_EQ(a->game_object()->child_count(), 0u);
  EXPECT_FALSE(star->IsClicked());
  star->ClickOnStar();
  EXPECT_EQ(a->game_object()->child_count(), 1u);
}

TEST_F(Objects, TapAreasGrowByTheirSizeOutsideTheMenu) {
  struct Case {
    Vec2 size, grown;
  };
  // Each axis grows by its own length, and short sides grow more. Here 1.5 doubles to 3, 2 becomes
  // 3.6 (times 1.8), 4 becomes 6 (times 1.5), 6.5 becomes 8.45 (times 1.3) and 10 becomes 12
  // (times 1.2), while 10.5 and 12 stay as they are.
  const Case cases[] = {{{1.5f, 12}, {3, 12}}, {{10, 10}, {12, 12}}, {{10.5f, 2}, {10.5f, 3.6f}}, {{4, 6.5f}, {6, 8.45f}}};
  std::vector<BoxCollider2D*> boxes;
  for (const Case& c : cases) {
    auto* box = w.create_object("Box")->add_component<BoxCollider2D>();
    box->set_size(c.size);
    boxes.push_back(box);
  }
  GameObject* kept = w.create_object("Kept");
  // At 1 by 1 this box is shorter than the 1.5 that doubles, so only NoColliderChange explains why
  // it keeps its size.
  kept->add_component<BoxCollider2D>()->set_size({1, 1});
  kept->add_component<NoColliderChange>();
  auto* resizer = w.create_object("Resizer")->add_component<BoxColliderResizer>();
  w.step();
  // Index 0 stands for the menu. It runs first, so the sizes checked after index 3 also show that
  // this call changed nothing.
  resizer->Resize(0);
  EXPECT_FLOAT_EQ(boxes[0]->size().x, 1.5f) << "the menu keeps its sizes";
  resizer->Resize(3);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_NEAR(boxes[i]->size().x, cases[i].grown.x, 1e-4) << i;
    EXPECT_NEAR(boxes[i]->size().y, cases[i].grown.y, 1e-4) << i;
  }
  EXPECT_FLOAT_EQ(kept->get_component<BoxCollider2D>()->size().x, 1);
}

TEST_F(Objects, ColliderManagerAppliesItsStateOnTheFirstFrame) {
  GameObject* o = w.create_object("Group");
  auto* top = o->add_component<BoxCollider2D>();
  GameObject* child = w.create_object("Child", o);
  // The child is inactive throughout, so the manager has to reach inactive children too. enabled()
  // reads the collider's own flag, which can be true while its object is inactive.
  child->set_active(false);
  auto* below = child->add_component<BoxCollider2D>();
  auto* cm = o->add_component<ColliderManager>();
  // Set before the first step and without SetState, so the first frame alone has to carry it to
  // the colliders.
  cm->_State = false;
  w.step();
  EXPECT_FALSE(top->enabled());
  EXPECT_FALSE(below->enabled());
  cm->SetState(true);
  w.step();
  EXPECT_TRUE(top->enabled());
  EXPECT_TRUE(below->enabled());
}

TEST_F(Objects, CursorFollowsInputStateAndInteractiveHover) {
  auto tex = [](const char* n) {
    auto t = std::make_shared<Texture>();
    t->set_name(n);
    return t;
  };
  auto* cursor = w.create_object("Cursor")->add_component<SetCursor>();
  cursor->cursorTexture = tex("normal");
  cursor->clickTexture = tex("click");
  cursor->onTimeLine = tex("timeline");
  cursor->onInteractive = tex("hover");
  w.step();
  EXPECT_EQ(Cursor::of(w).texture()->name(), "normal");
  // No interactive object is built in this test, so the hover state comes from this flag alone and
  // survives the pointer moving to (10, 10).
  cursor->SetIsMouseOnInteractive(true);
  w.step();
  EXPECT_EQ(cursor->cursorState, CursorState::Interactive);
  press({10, 10});
  EXPECT_EQ(cursor->cursorState, CursorState::Click);
  EXPECT_EQ(Cursor::of(w).texture()->name(), "click");
  release({10, 10});
  w.step();
  EXPECT_EQ(cursor->cursorState, CursorState::Interactive);
  // The hover flag is still set here, so the result shows that blocked touch ranks above hover.
  cursor->SetIsCanTouch(false);
  w.step();
  EXPECT_EQ(cursor->cursorState, CursorState::TimeLine);
  cursor->SetIsCanTouch(true);
  // Both flags change before one step; with touch allowed and no hover the cursor falls back to
  // Normal.
  cursor->SetIsMouseOnInteractive(false);
  w.step();
  EXPECT_EQ(cursor->cursorState, CursorState::Normal);
}

TEST_F(Objects, TheCursorShowsTheHandOverUsableButtonsAndObjectsAloneAndLetsGoWithItsScene) {
  auto hand = std::make_shared<Texture>();
  hand->set_name("hand");
  GameObject* holder = w.create_object("Cursor");
  auto* cursor = holder->add_component<SetCursor>();
  // Only the hover texture is set, so a pointer showing the hand can have got it only from the
  // hover state.
  cursor->onInteractive = hand;
  auto ui_button = [&](const char* name, Vec2 at, bool usable) {
    GameObject* b = w.create_object(name, canvas);
    auto* rt = b->add_component<RectTransform>();
    rt->set_size_delta({120, 50});
    rt->set_anchored_position(at);
    b->add_component<Image>();
    b->add_component<Button>()->set_interactable(usable);
    return b;
  };
  GameObject* play = ui_button("Play", {-200, -150}, true);
  GameObject* locked = ui_button("Locked", {200, -150}, false);
  GameObject* menu_button = w.create_object("MenuButton");
  menu_button->set_position({-5, 3, 0});
  menu_button->add_component<BoxCollider2D>()->set_size({2, 1});
  menu_button->add_component<Button>();
  object("Stove", {5, 0, 0});
  w.step();
  // No one signals the hover here: the cursor sees it by itself.
  const struct {
    const char* what;
    Vec2 at;
    bool hand;
  } spots[] = {{"a usable UI button", screen_of(play), true},
               {"a button that cannot be used", screen_of(locked), false},
               {"a button in the scene", screen_of(Vec3{-5, 3, 0}), true},
               {"an interactive object", screen_of(Vec3{5, 0, 0}), true},
               {"the ground", screen_of(Vec3{0, -1, 0}), false}};
  for (const auto& s : spots) {
    in.pointer_move(s.at);
    w.step();
    w.step();
    EXPECT_EQ(cursor->cursorState == CursorState::Interactive, s.hand) << s.what;
    EXPECT_EQ(Cursor::of(w).texture() == hand, s.hand) << s.what;
  }
  // Back over the usable button so that the hand is showing when the cursor object is destroyed;
  // otherwise the last check could pass without any clean-up.
  in.pointer_move(screen_of(play));
  w.step();
  w.step();
  ASSERT_EQ(Cursor::of(w).texture(), hand);
  w.destroy(holder);
  w.step();
  EXPECT_EQ(Cursor::of(w).texture(), nullptr) << "the system arrow once the scene's cursor is gone";
}

TEST_F(Objects, TheUIVariantAsksObjectProgressForTheEventOfItsStateAndItem) {
  auto key = make_item("Key");
  GameObject* slot = w.create_object("Slot", canvas);
  auto* rt = slot->add_component<RectTransform>();
  rt->set_size_delta({100, 100});
  rt->set_anchored_position({0, -100});
  slot->add_component<Image>();
  // No states to compare: the item alone picks the reaction.
  auto* states = slot->add_component<StatesChecker>();
  // Index i ties a value to its event and clip, so all three lists are given two entries. "none"
  // is the entry for an empty hand, and "Key" matches the item's name.
  states->_TargetValues = {"none", "Key"};
  states->_TargetEvents.resize(2);
  states->_Clips.resize(2);
  std::vector<std::string> asked;
  states->_TargetEvents[0].add_listener([&] { asked.push_back("none"); });
  states->_TargetEvents[1].add_listener([&] { asked.push_back("Key"); });
  auto* ui = slot->add_component<InteractableUIStates>();
  ui->_TouchController.reset(tc);
  give({key});
  const Vec2 at = screen_of(slot);

  tap(at);
  EXPECT_EQ(asked, std::vector<std::string>{"none"});
  EXPECT_EQ(ui->_ClickEvent.listener_count(), 1u) << "the chosen event is kept";

  // Entering with a dragged item remembers it; leaving forgets it.
  press(screen_of(icon_of(key)->game_object()));
  in.pointer_move(at);
  w.step();
  EXPECT_EQ(ui->CurrentItem(), key);
  // This point lies outside the slot, and the button is still held, so the drag goes on while the
  // slot forgets the item.
  in.pointer_move({640, 200});
  w.step();
  EXPECT_EQ(ui->CurrentItem(), nullptr);
  // Back over it, the drag ends there: the state's event for the key.
  in.pointer_move(at);
  w.step();
  // The release goes to the slot under the pointer with the key still dragged, which picks index
  // 1, and the remembered item is cleared afterwards.
  release(at);
  EXPECT_EQ(asked, (std::vector<std::string>{"none", "Key"}));
  EXPECT_EQ(ui->CurrentItem(), nullptr);
}

TEST_F(Objects, UsingAnObjectReportsItRaisesItsEventAndQueuesItsCutScene) {
  AnalyticsDouble analytics;
  // The double is registered only as long as this token holds. The token is declared after the
  // double, so it is released first and the world is not left pointing at a dead object.
  ServiceToken reporting = w.provide<Analytics>(&analytics);
  GameObject* timeline = w.create_object("Timeline");
  timeline->add_component<TimelinePlayer>();
  auto* queue = timeline->add_component<TimelineManager>();
  auto* door = object("Door", {0, 0, 0});
  door->_TimelineManager.reset(queue);
  door->_TimelineAsset = std::make_shared<Timeline>();
  // Five seconds far outlast the two frames of the tap, so the cut scene cannot have ended when
  // the queue is read.
  door->_TimelineAsset->duration = 5;
  // The listener notes the queue length at the moment the event is raised. A 0 there and a 1 after
  // the tap prove that the event comes before the cut scene is queued.
  std::vector<std::string> order;
  door->_InteractEvent.add_listener(
      [&] { order.push_back("event, " + std::to_string(queue->_ClipQueue.size()) + " queued"); });
  w.step();
  tap(screen_of(Vec3{0, 0, 0}));
  ASSERT_EQ(queue->_ClipQueue.size(), 1u);
  EXPECT_EQ(queue->_ClipQueue[0]->Asset, door->_TimelineAsset);
  EXPECT_EQ(order, std::vector<std::string>{"event, 0 queued"});
  auto key = make_item("Key");
  inventory->AddItem(key);
  inventory->RemoveItem(key);
  // Reporting ends here, so adding the Lamp afterwards must leave no entry in the list.
  reporting.reset();
  inventory->AddItem(make_item("Lamp"));
  EXPECT_EQ(analytics.seen, (std::vector<std::string>{"used Door", "added Key", "removed Key"}));
}

TEST_F(Objects, TheDragImageFollowsThePointerAndGrowsOverTargets) {
  GameObject* image = w.create_object("DragImage", canvas);
  image->add_component<RectTransform>();
  auto* follower = image->add_component<MouseFollower>();
  GameObject* target = w.create_object("Target");
  target->add_component<BoxCollider2D>()->set_size({2, 2});
  auto* scaler = target->add_component<MouseFollowerScaler>();
  // The target's collider detects the pointer, but the scale is applied to the follower: 2 while
  // the pointer is over the target, back to 1 once it leaves.
  scaler->_follower.reset(follower);
  scaler->_scale = 2;
  w.step();
  in.pointer_move({100, 200});
  w.step();
  EXPECT_FLOAT_EQ(image->position().x, 100);
  EXPECT_FLOAT_EQ(image->position().y, 200);
  in.pointer_move(screen_of(Vec3{0, 0, 0}));
  w.step();
  EXPECT_FLOAT_EQ(image->local_scale().x, 2);
  in.pointer_move({100, 200});
  w.step();
  EXPECT_FLOAT_EQ(image->local_scale().x, 1);
}
