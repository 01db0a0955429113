// The bathyscaphe level: choosing a stop's rope, travelling and arriving,
// the hook's pull on live segments, and the restore after a load.
#include "level_fixture.h"

#include <cmath>

#include "cutscenes/timeline_manager.h"
#include "levels/bathyscaphe.h"
#include "platform/anim/timeline.h"
#include "platform/physics/rigidbody2d.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Sets up four ropes and three stops that share some of them. A rope number is a position in the
// current stop's own list, not a fixed name for a rope: ropes[2] is number 2 at the top stop but
// number 0 at the middle one. Most of the tests rest on that difference.
class Bathyscaphe : public LevelWorld {
 protected:
  double frame_seconds() const override { return 0.02; }  // one physics step a frame
  void SetUp() override {
    LevelWorld::SetUp();
    // Everything up to the closing call is built as one batch, so the stops already have their
    // ropes and clips, and the craft its states, when construction ends.
    world->begin_construction();
    GameObject* d = world->create_object("Director", scene);
    d->add_component<TimelinePlayer>();
    timelines = d->add_component<TimelineManager>();

    GameObject* r = world->create_object("Remote", scene);
    // The first list holds the flags read with get_bool, the second the number read with
    // get_integer, and the last the state names, as the craft's machine below shows.
    remote_anim = machine(r, {{"IsAppear", "IsDisappear"}, {"Rope"}, {}, {}});
    remote = r->add_component<BatiskafController_19>();

    GameObject* b = world->create_object("Batiskaf", scene);
    craft_anim = machine(b, {{}, {}, {}, {"Top", "Middle", "Bottom"}});
    craft = b->add_component<Batiskaf_19>();
    craft->_BatiskafState.reset(b->add_component<State>());
    craft->_RopeState.reset(b->add_component<State>());

    for (int i = 0; i < 4; ++i) ropes.push_back(rope("Rope" + std::to_string(i)));
    top = stop("Top", {ropes[0], ropes[1], ropes[2]}, 3);
    middle = stop("Middle", {ropes[2], ropes[3]}, 1);  // rope 3 has no travel clip here
    bottom = stop("Bottom", {}, 0);
    initer = world->create_object("Initer", scene)->add_component<BatiskafIniter_19>();
    world->end_construction();
  }

  // Makes a rope of two segments without gravity, so a segment at rest moves only when something
  // pulls it. The segments are only parented to the rope and not put into _Parts here; a test
  // below expects the rope to have found both.
  Rope_19* rope(const std::string& name) {
    GameObject* o = world->create_object(name, scene);
    auto* r = o->add_component<Rope_19>();
    for (int k = 0; k < 2; ++k) {
      GameObject* seg = world->create_object(name + "Part" + std::to_string(k), scene);
      seg->set_parent(o);
      auto* body = seg->add_component<Rigidbody2D>();
      body->set_gravity_scale(0);
      seg->add_component<RopePart_19>();
    }
    return r;
  }
  // Clips pair up with ropes by position. Passing fewer clips than ropes leaves the later ropes
  // selectable but without a way to travel.
  Point_19* stop(const std::string& name, std::vector<Rope_19*> rs, std::size_t clips) {
    auto* p = world->create_object(name + "Stop", scene)->add_component<Point_19>();
    p->_Name = name;
    for (Rope_19* r : rs) p->_Ropes.emplace_back(r);
    for (std::size_t k = 0; k < clips; ++k) {
      auto clip = std::make_shared<Timeline>();
      clip->set_name(name + "Travel" + std::to_string(k));
      clip->duration = 1;
      p->_RopeClips.push_back(clip);
    }
    return p;
  }
  // Returns positions in the fixture's own list, in rising order, so a single expected value also
  // proves that no other rope is live.
  std::vector<int> live() const {
    std::vector<int> out;
    for (std::size_t k = 0; k < ropes.size(); ++k)
      if (ropes[k]->IsAttractive()) out.push_back(static_cast<int>(k));
    return out;
  }
  // Compares the clip object itself, not its name, and answers false when nothing has been queued.
  bool playing(const std::shared_ptr<Timeline>& clip) const {
    return timelines->_CurrentClip && timelines->_CurrentClip->Asset == clip;
  }

  TimelineManager* timelines = nullptr;
  StateMachine* remote_anim = nullptr;
  StateMachine* craft_anim = nullptr;
  BatiskafController_19* remote = nullptr;
  Batiskaf_19* craft = nullptr;
  BatiskafIniter_19* initer = nullptr;
  std::vector<Rope_19*> ropes;
  Point_19 *top = nullptr, *middle = nullptr, *bottom = nullptr;
};

TEST_F(Bathyscaphe, RopeNumbersOutsideTheStopsRopesChooseRopeZero) {
  world->run_frames(1);
  // Before any stop only the number is kept, 0..2.
  craft->SetRope(5);
  EXPECT_EQ(craft->CurrentRopeId(), 0);
  craft->SetRope(2);
  EXPECT_EQ(craft->CurrentRopeId(), 2);
  // Without a stop there is no list to look the number up in, so the number is remembered while no
  // rope is chosen or made live.
  EXPECT_EQ(craft->CurrentRope.get(), nullptr);
  EXPECT_TRUE(live().empty());

  // chosen is the position in the stop's list and live_rope the position in the fixture's list.
  // Middle with 1 gives ropes[3]; middle with 2 is past its two ropes, so it falls back to 0,
  // which is ropes[2].
  struct Case {
    Point_19* at;
    int asked, chosen, live_rope;
  };
  for (const Case& c : {Case{top, 1, 1, 1}, Case{top, 5, 0, 0}, Case{top, -1, 0, 0}, Case{middle, 1, 1, 3},
                        Case{middle, 2, 0, 2}}) {
    craft->SetToPoint(c.at);
    craft->SetRope(c.asked);
    EXPECT_EQ(craft->CurrentRopeId(), c.chosen) << c.at->Name() << " " << c.asked;
    EXPECT_EQ(craft->CurrentRope.get(), ropes[c.live_rope]);
    // Each round begins with the previous rope live, so this also checks that choosing a rope lets
    // go of the last one.
    EXPECT_EQ(live(), std::vector<int>{c.live_rope}) << c.at->Name() << " " << c.asked;
    for (const Handle<RopePart_19>& part : ropes[c.live_rope]->_Parts) EXPECT_TRUE(part->IsAttractive());
  }
  EXPECT_EQ(ropes[0]->_Parts.size(), 2u);
  // Falling back to rope 0 is ordinary behaviour and is not reported.
  EXPECT_EQ(captured.of(LogType::Warning).size(), 0u);
}

TEST_F(Bathyscaphe, GoQueuesTheTravelAndArrivalPublishesTheStopAndTheRopeTravelled) {
  world->run_frames(1);
  craft->SetToPoint(top);
  EXPECT_EQ(craft_anim->current_state_name(), "Top");
  remote->SetRope(2);
  craft->SetRope(2);
  EXPECT_EQ(remote_anim->get_integer("Rope"), 2);
  craft->Go();
  // The clip is picked by the rope's number at the stop being left, here 2.
  EXPECT_TRUE(playing(top->RopeClips()[2]));
  EXPECT_TRUE(remote_anim->get_bool("IsDisappear"));
  // Go raised this flag on the remote; Animated has to clear it, or it would still be set when the
  // remote appears again.
  remote->Animated();
  EXPECT_FALSE(remote_anim->get_bool("IsDisappear"));

  // Rope 2 of the top is rope 0 of the middle stop.
  craft->ArriveTo(middle);
  EXPECT_EQ(craft_anim->current_state_name(), "Middle");
  EXPECT_EQ(craft->_BatiskafState->Value(), "Middle");
  // The published number belongs to the new stop. The rope is the same object as before, but its
  // number changes from 2 to 0.
  EXPECT_EQ(craft->_RopeState->Value(), "0");
  EXPECT_EQ(craft->CurrentRope.get(), ropes[2]);
  EXPECT_TRUE(remote_anim->get_bool("IsAppear"));

  // Arriving along a rope the new stop does not list takes its rope 0.
  craft->SetToPoint(top);
  craft->SetRope(1);
  // The top's rope 1 is ropes[1], which the middle stop does not list, so the craft takes the
  // middle's first rope, ropes[2].
  craft->ArriveTo(middle);
  EXPECT_EQ(craft->_RopeState->Value(), "0");
  EXPECT_EQ(live(), std::vector<int>{2});
}

TEST_F(Bathyscaphe, GoWithoutATravelClipIsRefusedAndTheCraftStays) {
  world->run_frames(1);
  craft->SetToPoint(middle);
  craft->SetRope(1);  // listed, but the stop has one clip only
  craft->Go();
  craft->SetToPoint(bottom);  // no ropes at all
  craft->SetRope(0);
  EXPECT_EQ(craft->CurrentRope.get(), nullptr);
  craft->Go();
  EXPECT_FALSE(timelines->IsPlaying());
  // A refused Go must not send the remote away, since no arrival would follow to bring it back.
  EXPECT_FALSE(remote_anim->get_bool("IsDisappear"));
  EXPECT_EQ(captured.of(LogType::Warning).size(), 3u);  // two refusals and the ropeless stop
  EXPECT_EQ(errors(), 0u);
}

TEST_F(Bathyscaphe, ARopeRestoredBeforeItsStopWaitsAndBothArePublished) {
  world->run_frames(1);
  initer->InitRope(1);
  // Several frames pass to show that the restored rope number is kept until a stop arrives, and
  // that the remote stays away until then.
  world->run_frames(3);
  EXPECT_EQ(craft->CurrentRope.get(), nullptr);
  EXPECT_FALSE(remote_anim->get_bool("IsAppear"));

  initer->InitPoint(top);
  // The stop is published within the call itself, while the rope is only looked for after the next
  // frame.
  EXPECT_EQ(craft->_BatiskafState->Value(), "Top");
  world->run_frames(1);
  EXPECT_EQ(craft->CurrentRope.get(), ropes[1]);
  EXPECT_EQ(craft->_RopeState->Value(), "1");
  EXPECT_EQ(live(), std::vector<int>{1});
  EXPECT_TRUE(remote_anim->get_bool("IsAppear"));

  // In the other order the rope follows at once.
  initer->InitPoint(middle);
  initer->InitRope(1);
  world->run_frames(1);
  EXPECT_EQ(craft->_BatiskafState->Value(), "Middle");
  EXPECT_EQ(craft->_RopeState->Value(), "1");
  // Rope 1 of the middle stop is ropes[3]. ropes[1], live a moment ago, has been let go.
  EXPECT_EQ(live(), std::vector<int>{3});
}

TEST_F(Bathyscaphe, TheHookPullsOnlyTheNearestLiveSegmentTowardsItself) {
  world->begin_construction();
  GameObject* h = world->create_object("Hook", scene);
  h->set_position({0, 0, 0});
  auto* hook_body = h->add_component<Rigidbody2D>();
  // A kinematic body is not moved by forces, so the hook stays at the origin and the distances
  // below hold. Its mass still enters the pull.
  hook_body->set_body_type(BodyType2D::Kinematic);
  hook_body->set_mass(2);
  auto* hook = h->add_component<RopeTaker_19>();
  hook->_AttractPower = 3;
  world->end_construction();
  world->run_frames(1);

  RopePart_19* dead = ropes[0]->_Parts[0].get();
  RopePart_19* far = ropes[1]->_Parts[0].get();
  RopePart_19* near = ropes[1]->_Parts[1].get();
  ropes[1]->SetIsAttractive(true);
  // The dead segment is the closest at 0.5, the near one is at 1 and the far one at 3. A hook that
  // ignored liveness would pull the first, and one that ignored distance could pull the last.
  dead->game_object()->set_position({0.5f, 0, 0});
  near->game_object()->set_position({-1, 0, 0});
  far->game_object()->set_position({0, -3, 0});
  for (RopePart_19* p : {dead, far, near}) hook->_AttractObjects.emplace_back(p);

  const std::int64_t steps = world->time().physics_step_count();
  world->run_frames(1);
  // The expected speed is that of exactly one step, so a frame with none or two would make the
  // numbers below meaningless.
  ASSERT_EQ(world->time().physics_step_count() - steps, 1);
  // Power 3 x masses 2 and 1 x distance 1, along +x, for one step.
  const float dt = world->time().fixed_delta_time();
  // A force of 6 on a mass of 1 adds 6 times dt to the speed; with a step of 0.02 s that is 0.12.
  EXPECT_NEAR(near->body()->velocity().x, 6 * dt, 1e-3);
  EXPECT_NEAR(far->body()->velocity().y, 0, 1e-6);
  EXPECT_NEAR(dead->body()->velocity().x, 0, 1e-6);

  // A segment right on the hook is left alone, never a NaN.
  near->game_object()->set_position({0, 0, 0});
  // Clears the speed left from the first pull, so anything but zero after the next frame comes
  // from the hook. At zero distance there is no direction to pull in, and dividing by the length
  // would give NaN.
  near->body()->set_velocity({0, 0});
  world->run_frames(1);
  EXPECT_FALSE(std::isnan(near->body()->velocity().x));
  EXPECT_EQ(near->body()->velocity().x, 0);
}

TEST_F(Bathyscaphe, SegmentsSettleForTwoSecondsThenOnlyLiveOnesSimulate) {
  world->run_frames(1);
  ropes[0]->SetIsAttractive(true);
  RopePart_19* still = ropes[1]->_Parts[0].get();
  EXPECT_TRUE(still->body()->simulated());  // the level settles first
  // A little more than the two seconds of settling, so the end of that time is surely past when
  // the bodies are checked.
  world->run_seconds(2.2);
  EXPECT_FALSE(still->body()->simulated());
  EXPECT_TRUE(ropes[0]->_Parts[0]->body()->simulated());
  ropes[0]->SetIsAttractive(false);
  // No frame runs in between: once the settling is over, switching a rope off stops its segments
  // at once.
  EXPECT_FALSE(ropes[0]->_Parts[0]->body()->simulated());
}

}  // namespace
