// The brightness option over the level's colour adjustment, and the colour
// and alpha filters over groups.
#include <gtest/gtest.h>

#include <memory>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "display/brightness.h"
#include "display/filters.h"
#include "navigation/color_filter.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/post_process.h"
#include "platform/render/renderers.h"
#include "platform/store/settings.h"
#include "platform/ui/graphic.h"

namespace lantern {
namespace {

using lantern::testing::LogCapture;

// The corrector sits in the persistent scene and meets one level after another. `adjust` points
// into the profile of the last level loaded, so after an unload it must not be used until
// load_level has set it again.
class BrightnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_data_folder(data.path());
    GameObject* game = world.create_object("Game", &world.persistent_scene());
    lighter = game->add_component<LighterCorrector>();
    lighter->onLight.add_listener([this] { ++lights; });
    lighter->onDarkr.add_listener([this] { ++darks; });
    lighter->endTransitionLight.add_listener([this] { ++ends; });
    world.step();
  }
  // A level whose volume carries a colour adjustment at `exposure`.
  void load_level(float exposure) {
    Scene& s = world.create_scene("Level");
    auto* v = world.create_object("Volume", &s)->add_component<PostProcessVolume>();
    v->profile = std::make_shared<VolumeProfile>();
    v->profile->hasColorAdjustments = true;
    v->profile->colorAdjustments.postExposure = exposure;
    adjust = &v->profile->colorAdjustments;
    // The volume and its exposure are complete before the load is reported, since the corrector
    // reacts to that report.
    world.report_scene_loaded(s);
  }
  // Reads the file anew on each call. The default of -1 keeps "nothing stored" apart from a stored
  // 0.
  int stored() { return Settings(data.path() / "settings.json").get_int("BrightnessStatus", -1); }

  lantern::testing::TempDir data{"lantern-brightness"};
  World world;
  LighterCorrector* lighter = nullptr;
  ColorAdjustments* adjust = nullptr;
  int lights = 0, darks = 0, ends = 0;
};

TEST_F(BrightnessTest, FirstSwitchLightensAndTheNextLevelIsBroughtToItAgain) {
  load_level(0.2f);
  EXPECT_FLOAT_EQ(adjust->postExposure, 0.2f);  // nothing stored: the level's own
  lighter->SwitchLighter();
  EXPECT_EQ(lights, 1);
  // The stored numbers run against intuition: 0 stands for the lighter setting and 1 for the
  // standard one.
  EXPECT_EQ(stored(), 0);
  // A transition takes about a second, so at 0.5 s the exposure is on its way from 0.2 to 1, and
  // at 1.1 s it has arrived.
  world.run_seconds(0.5);
  EXPECT_GT(adjust->postExposure, 0.5f);
  EXPECT_LT(adjust->postExposure, 1.0f);
  lighter->SwitchLighter();  // ignored while running
  EXPECT_EQ(lights, 1);
  EXPECT_EQ(darks, 0);
  world.run_seconds(0.6);
  EXPECT_FLOAT_EQ(adjust->postExposure, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(lighter->isLighter);

  world.unload_scene(*world.find_scene("Level"));
  // This level comes with an exposure of 0. The stored choice is played again as a full
  // transition, which raises onLight a second time.
  load_level(0);
  world.run_seconds(1.1);
  EXPECT_FLOAT_EQ(adjust->postExposure, 1);
  EXPECT_EQ(lights, 2);
  // Back to standard.
  lighter->SwitchLighter();
  world.run_seconds(1.1);
  // Standard is a fixed 0.5, not the 0 this level was made with.
  EXPECT_FLOAT_EQ(adjust->postExposure, 0.5f);
  EXPECT_EQ(darks, 1);
  EXPECT_EQ(stored(), 1);
}

TEST_F(BrightnessTest, ATransitionCutShortByDeactivationFreesTheOption) {
  load_level(0);
  lighter->SwitchLighter();
  world.run_seconds(0.3);
  // Deactivation stops the transition before its end, where the running flag would be cleared. If
  // the flag stayed set, every later switch would be ignored.
  lighter->game_object()->set_active(false);
  lighter->game_object()->set_active(true);
  EXPECT_FALSE(lighter->isBrightnessChanged);
  lighter->SwitchLighter();
  // The choice had already changed to lighter when the first switch began, so the next one goes
  // dark even though the light was never reached.
  EXPECT_EQ(darks, 1);
}

TEST_F(BrightnessTest, NoVolumeOrAStoredValueOfAnotherKind) {
  LogCapture log;
  // A float under a key that is read as an integer.
  world.settings().set_float("BrightnessStatus", 1.0f);
  Scene& bare = world.create_scene("Bare");
  world.report_scene_loaded(bare);
  EXPECT_TRUE(log.contains("Volume with ColorAdjustments not found in the scene!"));
  // With no colour adjustment to change, the switch raises neither event.
  lighter->SwitchLighter();
  EXPECT_EQ(lights + darks, 0);
  world.unload_scene(bare);
  load_level(0.3f);
  EXPECT_TRUE(log.contains("BrightnessStatus", LogType::Warning));
  world.run_seconds(1.1);
  EXPECT_FLOAT_EQ(adjust->postExposure, 0.3f);  // read as absent: no replay
}

// No load is reported here, so the corrector has to look for the volume when it starts, in the
// step below.
TEST(Brightness, TheVolumeOfTheSceneLoadedBeforeStartTakesTheOption) {
  lantern::testing::TempDir data("lantern-brightness");
  World world;
  world.set_data_folder(data.path());
  auto* v = world.create_object("Volume")->add_component<PostProcessVolume>();
  v->profile = std::make_shared<VolumeProfile>();
  v->profile->hasColorAdjustments = true;
  v->profile->colorAdjustments.postExposure = 0.5f;
  auto* lighter = world.create_object("Game")->add_component<LighterCorrector>();
  int lights = 0;
  lighter->onLight.add_listener([&] { ++lights; });
  world.step();
  lighter->SwitchLighter();
  EXPECT_EQ(lights, 1);
  world.run_seconds(1.1);
  EXPECT_FLOAT_EQ(v->profile->colorAdjustments.postExposure, 1);
}

// Two sprites under one group with reds of 0.2 and 0.4, so a filter that overwrote the tint would
// show up. The second child is inactive.
class GroupFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group = world.create_object("Group");
    for (int i = 0; i < 2; ++i) {
      GameObject* child = world.create_object("Child", group);
      child->set_active(i == 0);  // inactive ones are filtered too
      auto* r = child->add_component<SpriteRenderer>();
      r->color = {0.2f * (i + 1), 0.5f, 0.7f, 1};
      sprites.push_back(r);
    }
  }
  World world;
  GameObject* group = nullptr;
  std::vector<SpriteRenderer*> sprites;
};

TEST_F(GroupFilterTest, ColorFilterOnlyAlphaFadesWhileEachKeepsItsTint) {
  auto* filter = group->add_component<ColorFilter>();
  filter->OnlyAlpha = true;
  // Lets the filter start with its initial colour, so that the assignments below count as changes.
  world.step();
  // Alpha stays at 1, so in this mode nothing may reach the sprites.
  filter->FilterColor = {0, 1, 1, 1};  // only red changed
  world.step();
  EXPECT_FLOAT_EQ(sprites[0]->color.r, 0.2f);
  filter->FilterColor.a = 0.25f;
  world.step();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(sprites[i]->color.a, 0.25f);
    EXPECT_FLOAT_EQ(sprites[i]->color.r, 0.2f * (i + 1));
  }
  // With the mode off the whole colour is written, and the tints are lost. The inactive sprite is
  // the one checked.
  filter->OnlyAlpha = false;
  filter->FilterColor = {1, 0, 0, 1};
  world.step();
  EXPECT_EQ(sprites[1]->color, (Color{1, 0, 0, 1}));
}

TEST_F(GroupFilterTest, SmoothTransitionToZeroEndsExactlyThereThenCallsBack) {
  auto* alpha = group->add_component<AlphaFilter>();
  auto* fade = group->add_component<SmoothTransition>();
  fade->alphaFilter.reset(alpha);
  int called = 0;
  fade->callback.add_listener([&] { ++called; });
  world.step();
  fade->Transition(0);
  world.run_seconds(0.5);
  EXPECT_GT(alpha->AlphaColor, 0);
  EXPECT_EQ(called, 0);
  world.run_seconds(0.6);
  // Compared exactly and not within a tolerance: the last step must set the end value itself,
  // since a sum of frame steps could stop just short of 0.
  EXPECT_EQ(alpha->AlphaColor, 0);
  EXPECT_EQ(sprites[1]->color.a, 0);
  EXPECT_FLOAT_EQ(sprites[1]->color.r, 0.4f);
  EXPECT_EQ(called, 1);
  // No time: the end value at once.
  fade->transitionTime = 0;
  fade->Transition(1);
  // No step is run in between, so with no transition time both the value and the callback must be
  // done inside Transition.
  EXPECT_EQ(sprites[0]->color.a, 1);
  EXPECT_EQ(called, 2);
}

TEST(AlphaFilter, AValueSetBeforeCreationIsKeptAndApplied) {
  World world;
  GameObject* group = world.create_object("Group");
  group->set_active(false);
  auto* r = world.create_object("Child", group)->add_component<SpriteRenderer>();
  auto* alpha = group->add_component<AlphaFilter>();
  // The group is still inactive, so the value is only remembered and the sprite keeps its alpha of
  // 1. Activation must then apply it and not replace it with a default.
  alpha->SetColor(0.3f);
  EXPECT_EQ(r->color.a, 1);
  group->set_active(true);
  EXPECT_FLOAT_EQ(alpha->AlphaColor, 0.3f);
  EXPECT_FLOAT_EQ(r->color.a, 0.3f);
}

TEST(ColorFilterUI, GivesEveryImageTheColourWhenItChanges) {
  World world;
  GameObject* group = world.create_object("Panel");
  auto* a = world.create_object("A", group)->add_component<Image>();
  // One level deeper than the first image, so the filter has to search all descendants and not
  // just direct children.
  auto* b = world.create_object("B", world.create_object("Inner", group))->add_component<Image>();
  auto* filter = group->add_component<ColorFilterUI>();
  // The filter starts here, before the colour is changed, so the next step sees a difference to
  // pass on.
  world.step();
  filter->FilterColor = {0.5f, 0.5f, 0.5f, 0.5f};
  world.step();
  EXPECT_EQ(a->color(), filter->FilterColor);
  EXPECT_EQ(b->color(), filter->FilterColor);
}

}  // namespace
}  // namespace lantern
