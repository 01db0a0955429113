// Pointer routing driven by scripted input through the event system and the
// physics queries.
#include "routing_fixture.h"

#include "interaction/pointer_receivers.h"
#include "platform/ui/selectable.h"

using namespace lantern;
using routing::Level;
using routing::make_item;
using Strings = std::vector<std::string>;

namespace {

// The two fixtures differ only in the walker, because the character decides what an accepted or
// refused tap turns into.
struct Routing : Level {};
struct NoCharacter : Level {
  NoCharacter() : Level(false) {}
};

}  // namespace

// A hit has to pass two tests, the tag and the item check, and the search moves on to the next hit
// when either fails. Each part below changes one condition and taps the same spot.
TEST_F(Routing, OverlappingObjectsGoInQueryOrderToTheFirstTaggedOneThatAccepts) {
  auto key = make_item("Key");
  // Nearer the camera (smaller z) comes first in the query.
  auto* front = object("Front", {0, 0, -1});
  auto* back = object("Back", {0, 0, 1});
  w.step();
  // Both objects are centred on the camera's axis, so this one screen point hits them both despite
  // their different depths.
  const Vec2 at = screen_of(Vec3{0, 0, 0});

  tap(at);
  EXPECT_EQ(outcomes, Strings{"used Front"});

  // The front one wants the key: an empty hand passes it over for the back one.
  outcomes.clear();
  front->_NecesseryItem = key;
  tap(at);
  EXPECT_EQ(outcomes, Strings{"used Back"});

  // Offered the key, the back one (empty hand only) refuses and the front one takes it.
  give({key});
  outcomes.clear();
  drag(key, at);
  EXPECT_EQ(outcomes, Strings{"used Front"});
  EXPECT_EQ(tc->GetDraggingItem(), nullptr);
  EXPECT_EQ(icon_of(key)->GetImage()->alpha(), 1.0f) << "the dragged icon is shown again";

  // Without the tag a hit is skipped even though it carries the component.
  outcomes.clear();
  back->game_object()->set_tag("Untagged");
  tap(at);
  EXPECT_EQ(outcomes, Strings{"wrong"}) << "front wants the key, back is not tagged";
  EXPECT_TRUE(logged("Touch Controller -> No Targer. CheckCollisions wrong"));
}

TEST_F(Routing, AnUntaggedObjectAloneGetsTheRefusalWalkToItsPoint) {
  auto row = way_points("P0", "P1", "P2");
  auto* lone = object("Lone", {3, 0, 0}, {2, 2}, false);
  lone->_isPointed = true;
  // The object at x = 3 is equally far from the points at 0 and 6, so a path ending at row[2] has
  // to come from this setting and not from a search for the nearest point.
  lone->_Point.reset(row[2]);
  w.step();
  walker->SetToPoint(row[0]);
  tap(screen_of(Vec3{3, 0, 0}));
  EXPECT_EQ(outcomes, Strings{"wrong"});
  ASSERT_NE(walker->CurrentPath(), nullptr);
  EXPECT_EQ(walker->CurrentPath()->LastPoint(), row[2]);
}

TEST_F(Routing, ReleasesOnTheRightAndTopEdgesAreIgnoredAndTheOriginIsNot) {
  // The box is meant to fill the view, so a release that is handled gives one outcome wherever it
  // lands, and an empty list means it was ignored.
  object("Everything", {0, 0, 0}, {40, 40});
  w.step();
  struct Case {
    Vec2 at;
    bool handled;
  };
  // The screen is 1280 by 720, and a release counts when 0 <= x < 1280 and 0 <= y < 720. So (1279,
  // 719) is the last corner inside, while x = 1280 or y = 720 is already out.
  const Case cases[] = {
      {{0, 0}, true}, {{1279, 719}, true}, {{1280, 360}, false}, {{640, 720}, false}, {{0, 360}, true}, {{640, 0}, true},
  };
  for (const Case& c : cases) {
    outcomes.clear();
    tap(c.at);
    EXPECT_EQ(outcomes.size(), c.handled ? 1u : 0u) << c.at.x << ", " << c.at.y;
  }
}

TEST_F(Routing, GatesIgnoreTheReleaseAndADragWaitsForOneThatIsHandled) {
  auto key = make_item("Key");
  auto* door = object("Door", {0, 0, 0});
  door->_NecesseryItem = key;
  give({key});
  const Vec2 at = screen_of(Vec3{0, 0, 0});

  // This gate stops the release but not the press on the icon, so the drag begins and then has
  // nothing to end it.
  gpm->IsTouch = false;
  drag(key, at);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(tc->DraggedItem(), key) << "still dragged";
  gpm->IsTouch = true;

  gpm->IsLoading = true;
  tap(at);
  EXPECT_TRUE(outcomes.empty());
  gpm->IsLoading = false;

  tap(Vec2{1300, 100});  // off the screen
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(tc->DraggedItem(), key);

  // The door accepts only the key, so its use by a plain tap proves that the item was still in
  // hand from the drag above.
  tap(at);
  EXPECT_EQ(outcomes, Strings{"used Door"});
  EXPECT_EQ(tc->GetDraggingItem(), nullptr);
}

TEST_F(Routing, PressingAnotherIconWhileAnUnhandledDragIsRegisteredShowsTheFirstAgain) {
  auto a = make_item("A"), b = make_item("B");
  give({a, b});
  gpm->IsTouch = false;
  drag(a, {640, 300});
  // A dragged icon is hidden through its alpha, so a drag left unfinished keeps it at 0 until
  // something ends or replaces that drag.
  EXPECT_EQ(icon_of(a)->GetImage()->alpha(), 0.0f);
  gpm->IsTouch = true;
  press(screen_of(icon_of(b)->game_object()));
  EXPECT_EQ(tc->DraggedItem(), b);
  EXPECT_EQ(icon_of(a)->GetImage()->alpha(), 1.0f) << "the first icon does not stay invisible";
  EXPECT_EQ(icon_of(b)->GetImage()->alpha(), 0.0f);
}

TEST_F(Routing, SwitchingRoutingOffEndsTheDragAndIgnoresReleases) {
  auto key = make_item("Key");
  object("Door", {0, 0, 0});
  give({key});
  press(screen_of(icon_of(key)->game_object()));
  ASSERT_EQ(tc->DraggedItem(), key);
  // The effect is checked without a step, so switching off has to drop the item and restore the
  // icon at once and not in a later frame.
  tc->set_enabled(false);
  EXPECT_EQ(tc->GetDraggingItem(), nullptr);
  EXPECT_EQ(icon_of(key)->GetImage()->alpha(), 1.0f);
  // The door needs no item, so this tap would use it if the release were still handled.
  tap(screen_of(Vec3{0, 0, 0}));
  EXPECT_TRUE(outcomes.empty());
  // An icon press is ignored while routing is off.
  press(screen_of(icon_of(key)->game_object()));
  EXPECT_EQ(tc->GetDraggingItem(), nullptr);
}

TEST_F(Routing, BlockedInventoryUsesNoDraggedItemButPassesAnEmptyHandToTheCharacter) {
  auto key = make_item("Key");
  auto* door = object("Door", {0, 0, 0});
  door->_NecesseryItem = key;
  object("Sign", {5, 0, 0});
  give({key});
  gpm->IsBlockInventar = true;
  // The key is what the door requires, so without the block this drag would use it. The empty list
  // also rules out a refusal walk.
  drag(key, screen_of(Vec3{0, 0, 0}));
  EXPECT_TRUE(outcomes.empty()) << "nothing is used";
  EXPECT_EQ(tc->GetDraggingItem(), nullptr);
  EXPECT_EQ(icon_of(key)->GetImage()->alpha(), 1.0f) << "the item returns";
  // Without an item the tap goes to the character, whose own rules decide
  // whether a blocked inventory lets it walk.
  tap(screen_of(Vec3{5, 0, 0}));
  EXPECT_EQ(outcomes, Strings{"used Sign"});
}

TEST_F(Routing, AnOpenBarNeitherInteractsNorWalksButEndsTheDrag) {
  auto key = make_item("Key");
  auto* door = object("Door", {0, 0, 0});
  door->_NecesseryItem = key;
  give({key});
  bar_state->MobileAppear();
  drag(key, screen_of(Vec3{0, 0, 0}));
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(tc->GetDraggingItem(), nullptr);
  // An empty hand at a locked door would normally add "wrong"; with the bar open even that refusal
  // must not come.
  tap(screen_of(Vec3{0, 0, 0}));
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(Routing, AMouseClickObjectSwallowsTheReleaseAndHandlesItsOwnPress) {
  auto* door = object("Door", {0, 0, 0});
  GameObject* button = w.create_object("Lever");
  button->set_position({0, 0, -1});  // in front: it takes the press
  // The lever's box is smaller than the door's and lies inside it on screen, so the tap hits both
  // and the door would be used if the release were not swallowed.
  button->add_component<BoxCollider2D>()->set_size({1, 1});
  auto* mc = button->add_component<MouseClick>();
  int clicks = 0;
  mc->onEven.add_listener([&] { ++clicks; });
  (void)door;
  w.step();
  tap(screen_of(Vec3{0, 0, 0}));
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(logged("Sprite Clicked: Lever"));
  // The same gate that stops routed releases also stops the lever's own press, so the count stays
  // at 1.
  gpm->IsTouch = false;
  tap(screen_of(Vec3{0, 0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, ASelectedUIElementTakesTheTapAndLosesItsSelection) {
  object("Door", {0, 0, 0});
  GameObject* b = w.create_object("Menu", canvas);
  b->set_tag("UI");
  b->add_component<RectTransform>()->set_size_delta({100, 100});
  b->add_component<Image>();
  b->add_component<Button>();
  w.step();
  const Vec2 at = screen_of(b);
  // Pressing the button selects it; the release over the world is left to the interface.
  press(at);
  // The rest depends on this selection: without it the release over the door would be an ordinary
  // one and would use it.
  ASSERT_EQ(EventSystem::of(w).selected(), b);
  release(screen_of(Vec3{0, 0, 0}));
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(EventSystem::of(w).selected(), nullptr);
}

TEST_F(Routing, GroundTapsWalkAlongTheGraphUnlessTheCharacterIsPaused) {
  auto row = way_points("P0", "P1", "P2");
  MapPoint *p0 = row[0], *p2 = row[2];
  auto moved = std::make_shared<GameEvent>();
  moved->set_name("PlayerMoved");
  tc->moveEvent = moved;
  w.step();
  walker->SetToPoint(p0);
  // The tap at (5.5, -2) is nearest to P2 at (6, -3), so the path from P0 has to end there.
  tap(screen_of(Vec3{5.5f, -2, 0}));
  ASSERT_NE(walker->CurrentPath(), nullptr);
  EXPECT_EQ(walker->CurrentPath()->LastPoint(), p2);
  EXPECT_TRUE(walker->IsMoving());
  EXPECT_TRUE(logged("P0")) << "the path's points are logged";

  walker->Pause();
  // This tap is nearest to P1, so a path still ending at P2 shows that no new one was started.
  tap(screen_of(Vec3{0, -2, 0}));
  EXPECT_EQ(walker->CurrentPath()->LastPoint(), p2) << "a paused character does not walk";
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(NoCharacter, WithoutACharacterAnObjectIsUsedAtOnce) {
  auto* door = object("Door", {0, 0, 0});
  int used = 0;
  door->_InteractEvent.add_listener([&] { ++used; });
  w.step();
  tap(screen_of(Vec3{0, 0, 0}));
  // Checked right after the tap with no time run in between, so the use cannot be waiting for a
  // walk.
  EXPECT_EQ(used, 1);
  tap(screen_of(Vec3{6, 3, 0}));  // ground: nobody walks, nothing happens
  EXPECT_EQ(used, 1);
}

TEST(RoutingPieces, ClickCounterFiresOnEveryTargetCountthClick) {
  struct Case {
    int target;
    std::vector<int> fires;
  };
  // A target of 3 fires on clicks 3, 6 and 9, so the count starts again after each firing. A
  // target of 0 behaves like 1 and fires on every click.
  const Case cases[] = {{3, {3, 6, 9}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  const lantern::testing::LogCapture quiet;
  for (const Case& c : cases) {
    ClickCounter counter(c.target);
    std::vector<int> fired;
    int click = 0;
    // The callback reads the loop's own variable by reference, so it records the number of the
    // click being made when it fires.
    counter.OnTargetCountReached = [&] { fired.push_back(click); };
    for (click = 1; click <= 9; ++click) counter.Click();
    EXPECT_EQ(fired, c.fires) << c.target;
  }
}
