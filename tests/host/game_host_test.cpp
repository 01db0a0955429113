// Games started through the host: what keeps one from starting, a whole
// scripted run, two games side by side in one process, and seeded runs that
// repeat exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../content/content_fixture.h"
#include "../support/log_capture.h"
#include "core/event_channels.h"
#include "core/event_components.h"
#include "core/game_progress_manager.h"
#include "host/game_host.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/engine/routine.h"
#include "platform/engine/screen.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// Waits half a second of its own world's game time, then notes the frame.
class HalfSecond : public Component {
  LANTERN_TYPE(HalfSecond, Component)

 public:
  // Stays -1 until the wait is over; calling start again begins a new wait that overwrites it.
  long long done_at = -1;
  void start() override { start_routine(Wait()); }

 private:
  Routine Wait() {
    co_await seconds(0.5);
    done_at = world().time().frame_count();
  }
};
// Has no fields to load, but the scene can name the type only once it is registered.
LANTERN_REGISTER(HalfSecond) {}

// Ping hides the lamp through the listener, which lets a test see whose event was raised. The
// delay event draws its wait from 0 to 10 seconds.
constexpr const char* kScene = R"({"name": "Main", "index": 0, "objects": [
  {"id": "registry", "name": "EventRegistry", "components": [{"type": "EventInstance"}]},
  {"id": "listener", "name": "Listener", "components": [{"type": "GameEventListener",
    "gameEvent": {"asset": "Events/Ping"},
    "response": [{"target": "lamp", "call": "SetActive", "arg": false}]}]},
  {"id": "timer", "name": "Timer", "components": [{"type": "HalfSecond"}]},
  {"id": "delay", "name": "Delay", "components": [{"type": "DelayEventRandom",
    "randomFromTime": 0, "randomToTime": 10}]},
  {"id": "lamp", "name": "Lamp"}]})";

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    content.write("Resources/Events/Ping.json", R"({"type": "GameEvent"})");
    content.write("scenes/Main.json", kScene);
  }

  // A game on the test's content with its own data folder and frame length.
  std::unique_ptr<GameHost> game(const fs::path& data, double frame, std::optional<std::uint64_t> seed = {}) {
    GameConfig config;
    config.content = content.path();
    config.data_folder = data;
    // Each step advances game time by exactly this length, so frame numbers can be worked out
    // beforehand.
    config.clock = std::make_unique<SimulatedClock>(frame);
    config.seed = seed;
    auto host = std::make_unique<GameHost>(std::move(config));
    std::string why;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(host->start(&why)) << why;
    return host;
  }
  // The frame in which the delayed event of a seeded game fires.
  long long delayed_event_frame(std::uint64_t seed) {
    auto host = game(content.path() / ("data" + std::to_string(seed)), 0.01, seed);
    auto* delay = host->world().find("Delay")->get_component<DelayEventRandom>();
    long long fired = -1;
    // Captures locals by reference, which holds because the host, and the world with it, ends with
    // this function.
    delay->delayEvent.add_listener([&] { fired = host->world().time().frame_count(); });
    delay->SetEventRandom();
    while (fired < 0 && host->world().time().time() < 11) host->world().step();
    // Still -1 if nothing fired within 11 seconds, one more than the longest delay, so a missing
    // event cannot loop forever.
    return fired;
  }

  const lantern::testing::LogCapture quiet;
  ContentDir content;
};

TEST_F(Host, SaysWhatKeepsTheGameFromStarting) {
  // An ordinary file where a folder is needed, for the data folder case.
  const fs::path not_a_folder = content.path() / "file";
  content.write("file", "x");
  ContentDir no_first;
  no_first.write("catalog.json", R"({"name": "main", "entries": {}})");
  struct Case {
    fs::path content;
    std::string scene;
    fs::path data;
    std::string screenshot;
    std::string error;
  } cases[] = {
      {content.path() / "nowhere", "", "", "", "content folder " + (content.path() / "nowhere").string() + " does not exist or is not a folder"},
      {no_first.path(), "", "", "", no_first.path().string() + "/catalog.json names no firstScene"},
      {content.path(), "Elsewhere", "", "", content.path().string() + " has no scene 'Elsewhere'"},
      {content.path(), "", not_a_folder, "", "cannot use data folder " + not_a_folder.string()},
      {content.path(), "", content.path() / "data", (content.path() / "shot.png").string(),
       "cannot draw for the screenshot: nothing here draws frames"},
  };
  // Each case spoils one thing, and the whole message is compared, so a change of wording or of
  // the path shown fails here.
  for (const auto& c : cases) {
    GameConfig config;
    config.content = c.content;
    config.first_scene = c.scene;
    config.data_folder = c.data;
    config.screenshot = c.screenshot;
    GameHost host(std::move(config));
    std::string why;
    EXPECT_FALSE(host.start(&why));
    EXPECT_EQ(why, c.error);
    // A failed start has to leave the host in a state where run can still be called and reports
    // the failure.
    EXPECT_FALSE(host.run().ok) << "a game that did not start does not run";
  }
}

TEST_F(Host, PlaysAScriptedWalkThroughToItsEndAndSummarisesIt) {
  const fs::path data = content.path() / "data";
  GameConfig config;
  config.content = LANTERN_SOURCE_DIR "/content/demo";
  config.first_scene = "Walk";
  config.data_folder = data;
  std::string why;
  config.script = InputScript::parse(*files::read_all(LANTERN_SOURCE_DIR "/content/demo/walk.script"), &why);
  // Checked before the config is moved into the host, while why still holds the parser's reason.
  ASSERT_TRUE(config.script) << why;
  GameHost host(std::move(config));
  ASSERT_TRUE(host.start(&why)) << why;
  EXPECT_FALSE(host.windowed());
  // Called without limits, so it is the end of the script that stops the run.
  const RunOutcome out = host.run();
  EXPECT_TRUE(out.ok) << out.error;
  ASSERT_NE(host.script(), nullptr);
  EXPECT_TRUE(host.script()->done());
  EXPECT_TRUE(host.script()->failures().empty());
  EXPECT_LT(host.world().time().time(), 600) << "the run ends with the script";
  // Has to come before the check below, as stopping is what saves the settings.
  host.stop();
  EXPECT_TRUE(fs::exists(data / "settings.json")) << "settings are saved when the game stops";
  const RunSummary s = host.summary();
  EXPECT_EQ(s.scene, "Walk");
  // Compares the path alone; it does not ask whether an autosave was written.
  EXPECT_EQ(s.autosave, data / "AutoSave.save");
}

TEST_F(Host, TwoGamesRunSideBySideAndNeitherSeesTheOther) {
  // Both games read the same content folder, so whatever differs below comes from separate state
  // and not from separate files.
  auto a = game(content.path() / "a", 0.1);
  auto b = game(content.path() / "b", 0.05);
  World& wa = a->world();
  World& wb = b->world();
  for (int i = 0; i < 12; ++i) {
    wa.step();
    wb.step();
  }
  // Clocks, and the routines that wait on them.
  EXPECT_NEAR(wa.time().time(), 1.2, 1e-6);
  EXPECT_NEAR(wb.time().time(), 0.6, 1e-6);
  // Each wait begins in frame 1. For game a that is 0.1 s, so it ends at 0.6 s, frame 6; for game
  // b it is 0.05 s, ending at 0.55 s, frame 11.
  EXPECT_EQ(wa.find("Timer")->get_component<HalfSecond>()->done_at, 6);
  EXPECT_EQ(wb.find("Timer")->get_component<HalfSecond>()->done_at, 11);
  // Started between frames, a routine still waits on its own world's time.
  auto* timer = wa.find("Timer")->get_component<HalfSecond>();
  // Game b stepped last and its clock stands at 0.6 s. A wait measured on that clock would be due
  // at 1.1 s, already past for game a, and would end in frame 13. On its own clock it runs from
  // 1.2 to 1.7 s, frame 17.
  timer->start();
  for (int i = 0; i < 6; ++i) {
    wb.step();
    wa.step();
  }
  EXPECT_EQ(timer->done_at, 17);

  // Settings and data folders.
  wa.settings().set_int("Only", 1);
  EXPECT_FALSE(wb.settings().has_key("Only"));
  EXPECT_EQ(wa.settings().file(), content.path() / "a" / "settings.json");
  EXPECT_EQ(wb.settings().file(), content.path() / "b" / "settings.json");

  // Content, screen and sound.
  EXPECT_EQ(Content::of(wa), &a->content());
  EXPECT_EQ(Content::of(wb), &b->content());
  Screen::of(wa).set_resolution(800, 600, FullScreenMode::Windowed);
  // Still the width it started with, untouched by the other game's change to 800.
  EXPECT_EQ(Screen::of(wb).width(), 1280);
  AudioSystem::of(wa).set_paused(true);
  EXPECT_FALSE(AudioSystem::of(wb).paused());

  // The game's static accessors answer for the world that runs.
  for (World* w : {&wa, &wb}) {
    // Selects the world the static accessors answer for until the end of this pass of the loop.
    World::RunningScope running(*w);
    ASSERT_NE(EventInstance::Instance(), nullptr);
    EXPECT_EQ(&EventInstance::Instance()->world(), w);
    // The scene lists no such component, yet each running world must have a manager, and its own
    // one.
    ASSERT_NE(GameProgressManager::Manager(), nullptr);
    EXPECT_EQ(&GameProgressManager::Manager()->world(), w);
  }

  // Event channels: a raise in one game reaches its own listeners only.
  {
    World::RunningScope running(wa);
    EventInstance::registry(wa).events.at("Ping")->Invoke();
  }
  // A lookup by name passes over inactive objects, so null here means hidden, not destroyed.
  EXPECT_EQ(wa.find("Lamp"), nullptr) << "the lamp of game a went out";
  EXPECT_NE(wb.find("Lamp"), nullptr);
  // Two channel objects, although both were loaded from the same Ping.json.
  EXPECT_NE(EventInstance::registry(wa).events.at("Ping"), EventInstance::registry(wb).events.at("Ping"));
}

TEST_F(Host, ASeedMakesTheRandomDelayRepeatExactly) {
  const long long first = delayed_event_frame(7);
  // Without this, two runs in which the event never fired would both give -1 and pass as equal.
  ASSERT_GT(first, 0);
  EXPECT_EQ(delayed_event_frame(7), first);
  // The delay is the seeded world's first draw.
  Random expected;
  // Must make no other draw before range, or it would no longer match the first number of the
  // game.
  expected.seed(7);
  // The event fires in the first frame that reaches the delay, so it may be up to one frame of
  // 0.01 s late: a delay of 3.456 s would fire at 3.46 s. The tolerance is just above that.
  EXPECT_NEAR(static_cast<double>(first) * 0.01, expected.range(0.0f, 10.0f), 0.011);
  EXPECT_NE(delayed_event_frame(8), first);
}

}  // namespace
}  // namespace lantern
