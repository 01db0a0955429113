/*
 * Checks how a world picks who answers calls to a contract: the newest provider still registered,
 * or a null object when there is none. Providing returns a token, and resetting or destroying that
 * token withdraws the provider, so the tests steer the answer through token lifetimes. Each
 * provider returns its own number, with 0 for the null doorbell and -1 for the null meter, so an
 * expected value tells who answered.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

using namespace lantern;

namespace {
// A contract whose null object is itself: every call has no effect.
class Doorbell {
 public:
  virtual ~Doorbell() = default;
  virtual int Ring() { return 0; }
};

// An abstract contract names its null object.
class Meter {
 public:
  // Only declared here, because it derives from the enclosing class, which is complete only after
  // its closing brace.
  struct Null;
  virtual ~Meter() = default;
  virtual int Read() const = 0;
};
struct Meter::Null : Meter {
  int Read() const override { return -1; }
};

struct Bell : Doorbell {
  explicit Bell(int number) : n(number) {}
  int Ring() override { return n; }
  int n;
};

// A component providing itself while it is enabled.
class BellComponent : public Component, public Doorbell {
  LANTERN_TYPE(BellComponent, Component)
 public:
  int Ring() override { return 7; }
  // The token has to be kept: one dropped at the end of this line would withdraw the service again
  // at once.
  void on_enable() override { token_ = world().provide<Doorbell>(this); }
  void on_disable() override { token_.reset(); }

 private:
  MemberToken token_;
};
LANTERN_REGISTER(BellComponent) {}
}  // namespace

TEST(Services, WithoutAProviderCallsReachTheNullObject) {
  World w;
  EXPECT_EQ(w.get<Doorbell>().Ring(), 0);
  EXPECT_EQ(w.get<Meter>().Read(), -1);
  EXPECT_FALSE(w.services().has<Doorbell>());
}

TEST(Services, TheNewestProviderAnswersAndWithdrawingBringsThePreviousBack) {
  World w;
  Bell first(1), second(2), third(3);
  ServiceToken a = w.provide<Doorbell>(&first);
  // Held by pointer so that it can be withdrawn in the middle of the inner block, out of the order
  // in which scopes would end.
  auto b = std::make_unique<ServiceToken>(w.provide<Doorbell>(&second));
  EXPECT_EQ(w.get<Doorbell>().Ring(), 2);
  {
    ServiceToken c = w.provide<Doorbell>(&third);
    EXPECT_EQ(w.get<Doorbell>().Ring(), 3);
    // The older token goes first: the newest stays in charge.
    b.reset();
    EXPECT_EQ(w.get<Doorbell>().Ring(), 3);
  }
  // The third provider left with its block and the second was withdrawn before it, so the answer
  // goes from 3 straight to 1, never back to 2.
  EXPECT_EQ(w.get<Doorbell>().Ring(), 1);
  ServiceToken moved = std::move(a);
  // Moving hands the registration over and leaves the source empty. The provider is not withdrawn
  // on the way, so 1 still answers.
  EXPECT_FALSE(a);
  EXPECT_TRUE(moved);
  EXPECT_EQ(w.get<Doorbell>().Ring(), 1);
  moved.reset();
  EXPECT_EQ(w.get<Doorbell>().Ring(), 0);
}

TEST(Services, ContractsAndWorldsAreKeptApart) {
  World one, two;
  Bell bell(5);
  ServiceToken t = one.provide<Doorbell>(&bell);
  EXPECT_EQ(one.get<Doorbell>().Ring(), 5);
  EXPECT_EQ(two.get<Doorbell>().Ring(), 0);
  EXPECT_EQ(one.get<Meter>().Read(), -1);
}

TEST(Services, AComponentProvidesWhileEnabledAndATokenMayOutliveItsWorld) {
  ServiceToken outlives;
  {
    World w;
    GameObject* o = w.create_object("Bell");
    o->add_component<BellComponent>();
    EXPECT_EQ(w.get<Doorbell>().Ring(), 7);
    o->set_active(false);
    EXPECT_EQ(w.get<Doorbell>().Ring(), 0);
    o->set_active(true);
    EXPECT_EQ(w.get<Doorbell>().Ring(), 7);
    w.destroy(o);
    w.step();  // destruction waits for the end of a frame
    EXPECT_EQ(w.get<Doorbell>().Ring(), 0);
    Bell bell(9);
    outlives = w.provide<Doorbell>(&bell);
  }
  // The end of the world empties the token by itself, before any reset.
  EXPECT_FALSE(outlives);
  outlives.reset();  // a no-op once the registry is gone
}

TEST(Services, AnObjectCopyProvidesForItselfAndLeavesTheOriginalsServiceAlone) {
  World w;
  GameObject* o = w.create_object("Bell");
  o->add_component<BellComponent>();
  GameObject* copy = w.instantiate(*o);
  ASSERT_NE(copy->get_component<BellComponent>(), nullptr);
  // Both components return 7, so this value cannot tell which one answers. The check that matters
  // comes after the copy is destroyed.
  EXPECT_EQ(w.get<Doorbell>().Ring(), 7);
  w.destroy(copy);
  w.step();
  EXPECT_EQ(w.get<Doorbell>().Ring(), 7) << "the copy withdrew only its own";
  w.destroy(o);
  w.step();
  EXPECT_EQ(w.get<Doorbell>().Ring(), 0);
}
