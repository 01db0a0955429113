// Routing with the real walking character: a tap walks it to the object's
// way-point and the object is used on arrival; a ground tap walks it.
#include "routing_fixture.h"

#include "navigation/animation_controller.h"
#include "navigation/character_movement.h"
#include "navigation/point_system.h"

using namespace lantern;

namespace {

struct WithCharacter : routing::Level {
  WithCharacter() : Level(false) {
    auto row = way_points("Left", "Middle", "Right");
    left = row[0], middle = row[1], right = row[2];
    hero = w.create_object("Hero");
    move = hero->add_component<CharacterMovement>();
  }
  MapPoint *left = nullptr, *middle = nullptr, *right = nullptr;
  GameObject* hero = nullptr;
  CharacterMovement* move = nullptr;
};

}  // namespace

TEST_F(WithCharacter, ATappedObjectIsUsedWhenTheCharacterArrivesAtItsPoint) {
  auto* chest = object("Chest", {6, 0, 0});
  chest->_isPointed = true;
  chest->_Point.reset(right);
  int used = 0;
  chest->_InteractEvent.add_listener([&] { ++used; });
  w.step();
  move->SetToPoint(left);
  w.step();

  tap(screen_of(Vec3{6, 0, 0}));
  EXPECT_EQ(used, 0) << "it walks first";
  w.run_seconds(5);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(move->CurrentPoint(), right);
  EXPECT_NEAR(hero->position().x, 6, 1e-3);

  // A ground tap near the middle point walks back there.
  tap(screen_of(Vec3{0.5f, -2.5f, 0}));
  w.run_seconds(5);
  EXPECT_EQ(move->CurrentPoint(), middle);
  EXPECT_EQ(used, 1);
}

TEST_F(WithCharacter, AGroundTapNoPathServesIsRefusedWhereTheCharacterStands) {
  // A point of the graph that no edge reaches, above the row.
  GameObject* island_object = w.create_object("Island", middle->game_object()->parent());
  island_object->set_position({0, 3, 0});
  auto* island = island_object->add_component<MapPoint>();
  w.find_object_of_type<PointSystem>()->AddPoint(island);
  auto* anim = hero->add_component<AnimationController>();
  move->AnimController_.reset(anim);
  w.step();
  move->SetToPoint(left);
  w.step();

  tap(screen_of(Vec3{0.3f, 2.8f, 0}));
  EXPECT_TRUE(captured.contains("Touch Controller -> No path to Island"));
  EXPECT_TRUE(captured.contains("WRONG ANIMATION: Wrong 1")) << "the wrong-tap reaction plays";
  w.run_seconds(3);
  EXPECT_EQ(move->CurrentPoint(), left) << "no walk to the nearest point it can reach";
  EXPECT_NEAR(hero->position().x, -6, 1e-3);

  // A tap the graph can serve still walks, however far from the points.
  tap(screen_of(Vec3{5, 0.5f, 0}));
  w.run_seconds(5);
  EXPECT_EQ(move->CurrentPoint(), right);
}
