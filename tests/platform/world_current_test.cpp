/*
 * Checks which world counts as running on a thread. Outside a frame it is the newest world still
 * alive there, and null when there is none. A frame, a construction batch or an explicit scope
 * puts its own world in front for as long as it lasts, even an older one. The last test is
 * separate and covers reflected lists of flags.
 */
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

#include "platform/engine/component.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

using namespace lantern;

TEST(WorldRunning, OutsideAnyFrameIsTheNewestLiveWorldOfTheThread) {
  EXPECT_EQ(World::running(), nullptr);
  {
    World a;
    EXPECT_EQ(World::running(), &a);
    {
      World b;
      EXPECT_EQ(World::running(), &b);
      // Another thread sees no world although two are alive here.
      std::thread([] { EXPECT_EQ(World::running(), nullptr); }).join();
    }
    EXPECT_EQ(World::running(), &a);
  }
  EXPECT_EQ(World::running(), nullptr);
}

namespace {
class SeesRunning : public Component {
  LANTERN_TYPE(SeesRunning, Component)

 public:
  World* in_awake = nullptr;
  World* in_update = nullptr;
  void awake() override { in_awake = World::running(); }
  void update() override { in_update = World::running(); }
};
LANTERN_REGISTER(SeesRunning) {}
}  // namespace

TEST(WorldRunning, DuringAFrameOrAConstructionIsThatWorld) {
  World older;
  World newer;
  // The older world is used on purpose: the newer one is the default answer, so only an override
  // can make the hooks see this one.
  older.begin_construction();
  auto* seen = older.create_object("Probe")->add_component<SeesRunning>();
  older.end_construction();
  EXPECT_EQ(seen->in_awake, &older);
  older.step();
  EXPECT_EQ(seen->in_update, &older);
  EXPECT_EQ(World::running(), &newer);
  {
    World::RunningScope scope(older);
    EXPECT_EQ(World::running(), &older);
  }
  EXPECT_EQ(World::running(), &newer);
}

namespace {
struct FlagRow {
  std::vector<Flag> flags;
};
}  // namespace

TEST(Reflect, FlagListElementsAreFilledAsBools) {
  FieldInfo f;
  f.name = "flags";
  detail::describe<std::vector<Flag>>(f);
  ASSERT_EQ(f.kind, FieldKind::List);
  EXPECT_EQ(f.element->kind, FieldKind::Bool);
  FlagRow row;
  // The element is written through a plain bool pointer, which the packed bits of
  // std::vector<bool> could not offer.
  f.list_resize(&row.flags, 2);
  *static_cast<bool*>(f.list_at(&row.flags, 1)) = true;
  EXPECT_FALSE(row.flags[0]);
  EXPECT_TRUE(row.flags[1]);
}
