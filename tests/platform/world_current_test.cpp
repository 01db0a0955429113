#include <gtest/gtest.h>

#include <type_traits>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

using namespace lantern;

TEST(WorldCurrent, IsTheNewestLiveWorld) {
  EXPECT_EQ(World::current(), nullptr);
  {
    World a;
    EXPECT_EQ(World::current(), &a);
    {
      World b;
      EXPECT_EQ(World::current(), &b);
    }
    EXPECT_EQ(World::current(), &a);
  }
  EXPECT_EQ(World::current(), nullptr);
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
  f.list_resize(&row.flags, 2);
  *static_cast<bool*>(f.list_at(&row.flags, 1)) = true;
  EXPECT_FALSE(row.flags[0]);
  EXPECT_TRUE(row.flags[1]);
}
