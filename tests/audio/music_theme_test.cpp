// The level music: theme groups per scene, playlists and idle music, on the
// null output frame by frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/music_theme.h"
#include "audio/playlists.h"
#include "audio_fixture.h"
#include "cutscenes/timeline_extras.h"

using namespace lantern;
using audiotest::clip;

namespace {

std::shared_ptr<ListThemsGroup> group(const std::string& name, std::vector<std::shared_ptr<SoundClip>> main,
                                      std::vector<std::shared_ptr<SoundClip>> dop = {}) {
  auto g = std::make_shared<ListThemsGroup>();
  g->set_name(name);
  g->Main = std::move(main);
  g->Dop = std::move(dop);
  return g;
}

// Serves theme groups by key at once, counting the loads.
class MapLoader : public ThemeLoader {
 public:
  explicit MapLoader(std::map<std::string, std::shared_ptr<Asset>> assets, int* loads)
      : assets_(std::move(assets)), loads_(loads) {}
  // The result is complete or failed before it is returned, so a load takes no frames. The count
  // goes up before the lookup, so failed loads are counted too.
  Async<std::shared_ptr<Asset>> load(World&, const AssetReference& ref) override {
    ++*loads_;
    Async<std::shared_ptr<Asset>> a;
    if (auto it = assets_.find(ref.key); it != assets_.end()) a.complete(it->second);
    else a.fail("no such key");
    return a;
  }
  // There is nothing to free: the map shares ownership of the assets.
  void release() override {}

 private:
  std::map<std::string, std::shared_ptr<Asset>> assets_;
  // The counter lives in the test body, which can still read it after the loader has been moved
  // into the theme.
  int* loads_;
};

// Puts a music source at volume 0.8 and three scene entries into the world. Scene 5 has group A;
// scenes 7 and 8 share group B, so going from 7 to 8 changes the scene but not the music. A test
// calls enter() for a scene, lets frames pass with run() and reads the clip starts that the base
// class noted on the watched source.
class Themes : public audiotest::AudioWorldTest {
 protected:
  Themes() {
    music_source = speaker("Music", 0.8f);
    theme = music_source->game_object()->add_component<MainMusicTheme>();
    // The mobile way takes the group from themsLocal; the desktop way goes through thems.key and
    // the loader.
    theme->SetIsMobile(true);
    watch(music_source);
    for (int id : {5, 7, 8}) entries[id] = scene_entry(id);
    // The groups are declared further down but already exist here, since member initialisers run
    // before the constructor's body.
    entries[5]->themsLocal = a;
    entries[7]->themsLocal = b;
    entries[8]->themsLocal = b;
    w.step();
  }
  void enter(int scene) {
    // The scene number has to be set first, because OnLoadLevel picks the theme by it.
    scenes->_CurrentScene = scene;
    theme->OnLoadLevel();
  }
  std::shared_ptr<SoundClip> m1 = clip("M1", 1), m2 = clip("M2", 1), d1 = clip("D1", 0.5f);
  std::shared_ptr<ListThemsGroup> a = group("A", {m1, m2}, {d1});
  std::shared_ptr<ListThemsGroup> b = group("B", {clip("B1", 2)});
  std::shared_ptr<ListThemsGroup> slow = group("Slow", {clip("S1", 20)});
  std::map<int, std::shared_ptr<scenes::SceneReference>> entries;
  SoundSource* music_source = nullptr;
  MainMusicTheme* theme = nullptr;
};

}  // namespace

TEST_F(Themes, AGroupPlaysMainThenDopAndRepeatsWhileTheSceneStays) {
  enter(5);
  // A lasts 1 + 1 + 0.5 = 2.5 s, so 5.1 s hold two rounds; the small delay at each start keeps the
  // third round out.
  run(5.1);
  EXPECT_EQ(started(), (std::vector<std::string>{"M1", "M2", "D1", "M1", "M2", "D1"}));
  ASSERT_GE(starts.size(), 3u);
  // Each clip starts when the one before has had its length (plus the frame the start takes).
  EXPECT_NEAR(starts[1].second - starts[0].second, 1.0, 0.05);
  EXPECT_NEAR(starts[3].second - starts[2].second, 0.5, 0.05);
  EXPECT_EQ(theme->number_scene_playing(), 5);
}

TEST_F(Themes, AnEarlierSceneKeepsTheLaterThemeUntilItEnds) {
  enter(7);
  run(0.5);
  // 5 is lower than 7, so its theme has to wait: at 1.5 s B1, two seconds long, still sounds.
  enter(5);
  run(1.0);
  EXPECT_EQ(started(), std::vector<std::string>{"B1"});
  EXPECT_EQ(theme->number_scene_playing(), 7);
  run(1.0);  // B1 has had its two seconds
  EXPECT_EQ(started(), (std::vector<std::string>{"B1", "M1"}));
  EXPECT_EQ(theme->number_scene_playing(), 5);
}

TEST_F(Themes, TheSameGroupInTheNextSceneDoesNotRestart) {
  enter(7);
  run(1.0);
  // The position is noted so that the later check shows B1 moving on, which a start over in scene
  // 8 would break.
  const float at = music_source->time();
  enter(8);
  run(0.2);
  EXPECT_EQ(started(), std::vector<std::string>{"B1"});
  EXPECT_GT(music_source->time(), at);
  EXPECT_EQ(theme->number_scene_playing(), 7) << "the theme still counts as the one of the scene that started it";
}

TEST_F(Themes, ScenesOutsideTheLevelsFadeTheMusicOutOverThreeSeconds) {
  // A 20 s clip outlasts the whole fade, so no change of clip can disturb the volume.
  entries[7]->themsLocal = slow;
  for (int outside : {0, 91, -1}) {
    SCOPED_TRACE(outside);
    // The pass before left the volume at 0 and the theme ended, so each pass restores 0.8 between
    // a stop and a start.
    theme->StopThemMusic();
    music_source->set_volume(0.8f);
    theme->StartThemMusic();
    enter(7);
    run(0.2);
    ASSERT_TRUE(theme->is_playing());
    enter(outside);
    run(1.5);
    // Halfway through the three seconds the volume is 0.8 * (1 - 1.5 / 3) = 0.4.
    EXPECT_NEAR(music_source->get_volume(), 0.4f, 0.03f);
    EXPECT_TRUE(theme->is_playing());
    run(1.6);
    EXPECT_FLOAT_EQ(music_source->get_volume(), 0);
    EXPECT_FALSE(theme->is_playing());
    EXPECT_TRUE(music_source->is_playing()) << "the source itself is left playing, at volume 0";
  }
}

TEST_F(Themes, AfterStopNothingStartsUntilStart) {
  theme->StopThemMusic();
  // The scene is entered while the music is stopped, yet StartThemMusic alone is enough to start
  // its theme later.
  enter(5);
  run(0.5);
  EXPECT_TRUE(started().empty());
  EXPECT_FALSE(theme->is_playing());
  theme->StartThemMusic();
  run(0.1);
  EXPECT_EQ(started(), std::vector<std::string>{"M1"});
  EXPECT_TRUE(logs.contains("START MUSIC THEMS. Is Mobile: True"));
  EXPECT_TRUE(logs.contains("STOP MUSIC THEMS"));
}

TEST_F(Themes, StopLetsTheSoundingClipEndButNoneFollows) {
  enter(5);
  run(0.5);
  theme->StopThemMusic();
  EXPECT_TRUE(music_source->is_playing());
  // M1 has half a second left when the theme stops; two seconds would be long enough for M2 to
  // start and show up.
  run(2.0);
  EXPECT_EQ(started(), std::vector<std::string>{"M1"});
  EXPECT_FALSE(music_source->is_playing());
}

TEST_F(Themes, EmptyGroupsAndMissingEntriesAreLoggedAndPlayNothing) {
  struct Case {
    const char* what;
    std::shared_ptr<Asset> local;
    int scene;
    const char* logged;
  };
  // Both lists have an entry, so they are not empty, but the entries are null and have no length
  // to wait for.
  auto only_empty_entries = group("Holes", {nullptr}, {nullptr});
  // This is an asset of another type, which the theme has to turn down.
  auto not_a_group = std::make_shared<ClipParams>();
  const Case cases[] = {
      {"no clips at all", group("Empty", {}), 9, "Thems in NULL"},
      {"entries without clips", only_empty_entries, 9, "Thems in NULL"},
      {"another type", not_a_group, 9, "is not a ListThemsGroup"},
      {"no entry for the scene", nullptr, 42, "scene 42 has no entry"},
  };
  entries[9] = scene_entry(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logs.clear();
    // The last case enters scene 42, which has no entry, so its null group on scene 9 is never
    // looked at.
    entries[9]->themsLocal = c.local;
    enter(c.scene);
    run(0.5);  // a group that restarted in one frame for ever would hang here
    EXPECT_FALSE(theme->is_playing());
    EXPECT_TRUE(started().empty());
    EXPECT_TRUE(logs.contains(c.logged, LogType::Warning));
  }
}

TEST_F(Themes, ALevelLoadedDuringTheFadeOutBringsTheMusicBack) {
  entries[7]->themsLocal = slow;
  entries[8]->themsLocal = slow;
  enter(7);
  run(0.5);
  enter(0);  // the menu
  run(1.0);
  // After one of three seconds the volume is about 0.8 * 2 / 3 = 0.53, caught in mid-fade.
  const float caught = music_source->get_volume();
  ASSERT_GT(caught, 0.0f);
  ASSERT_LT(caught, 0.8f);
  enter(8);  // resume, same group: it plays on
  // This is longer than the whole fade, so both the old fade-out and the fade-in would have
  // finished by now.
  run(3.1);
  EXPECT_TRUE(theme->is_playing()) << "the pending fade-out must not stop the kept theme";
  EXPECT_NEAR(music_source->get_volume(), 0.8f, 1e-4);
  EXPECT_EQ(started(), std::vector<std::string>{"S1"});

  enter(0);
  run(1.0);
  entries[9] = scene_entry(9);
  entries[9]->themsLocal = a;
  enter(9);  // another group starts and fades back in from where the fade-out was
  run(0.1);
  EXPECT_GT(music_source->get_volume(), 0.0f);
  run(3.0);
  EXPECT_TRUE(theme->is_playing());
  EXPECT_NEAR(music_source->get_volume(), 0.8f, 1e-4);
  // In the 3.1 s since scene 9 was entered, A gets through M1, M2 and D1 (2.5 s) and is in its
  // second M1.
  EXPECT_EQ(started(), (std::vector<std::string>{"S1", "M1", "M2", "D1", "M1"}));
}

TEST_F(Themes, AfterAFullFadeOutTheNextThemeFadesInFromSilence) {
  enter(7);
  run(0.2);
  enter(0);
  run(3.2);
  ASSERT_FLOAT_EQ(music_source->get_volume(), 0);
  // 5 is lower than 7, but that theme has ended with the fade-out, so there is nothing to wait
  // for.
  enter(5);
  run(1.5);
  EXPECT_NEAR(music_source->get_volume(), 0.4f, 0.03f);
  run(1.6);
  EXPECT_FLOAT_EQ(music_source->get_volume(), 0.8f);
}

TEST_F(Themes, TheDesktopWayLoadsEachReferenceOnceAndReportsBadOnes) {
  int loads = 0;
  theme->set_loader(std::make_unique<MapLoader>(
      std::map<std::string, std::shared_ptr<Asset>>{{"ThemeA", a}, {"Clip", std::make_shared<ClipParams>()}}, &loads));
  // The entries still have the groups set by the constructor, but only the keys count now: scene 7
  // plays on with ThemeA, not with B.
  theme->SetIsMobile(false);
  entries[5]->thems.key = "ThemeA";
  entries[7]->thems.key = "ThemeA";
  entries[8]->thems.key = "Clip";
  entries[9] = scene_entry(9);
  entries[9]->thems.key = "Missing";

  enter(5);
  run(0.1);
  EXPECT_EQ(started(), std::vector<std::string>{"M1"});
  enter(7);  // same reference: no reload, no restart
  run(0.1);
  // Scenes 5 and 7 name the same key, so the second one asks the loader for nothing.
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(started().size(), 1u);

  theme->StopThemMusic();
  theme->StartThemMusic();  // a stopped theme restarts from its first clip without a reload
  run(0.1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(started(), (std::vector<std::string>{"M1", "M1"}));

  // Scene 8's key loads an asset of another type and scene 9's key fails to load; both are
  // reported in the same words.
  for (int bad : {8, 9}) {
    logs.clear();
    enter(bad);
    run(0.1);
    EXPECT_TRUE(logs.contains("listThemsGroup on scene " + entries[bad]->thems.key + " is NUll", LogType::Warning));
  }
  EXPECT_TRUE(theme->is_playing()) << "a bad reference leaves the playing theme alone";
  // One load for ThemeA and one for each bad key.
  EXPECT_EQ(loads, 3);
}

// ---- playlist and idle music ----------------------------------------------

namespace {
std::shared_ptr<ClipParams> params(const std::string& name, float length, float max_volume = 0.5f) {
  auto p = std::make_shared<ClipParams>();
  p->_Clip = clip(name, length);
  p->_MaxVolume = max_volume;
  return p;
}

// A playlist player on a source that starts at volume 0, with half-second linear fades. The curves
// run between 0 and 1; the player fits their loud end to each clip's _MaxVolume.
class Playlist : public audiotest::AudioWorldTest {
 public:
  Playlist() {
    source = speaker("Playlist", 0);
    player = source->game_object()->add_component<MainThemeAudio>();
    player->_Appear = Curve::linear(0, 0, 0.5f, 1);
    player->_Disappear = Curve::linear(0, 1, 0.5f, 0);
    watch(source);
  }
  SoundSource* source = nullptr;
  MainThemeAudio* player = nullptr;
};
}  // namespace

TEST_F(Playlist, ClipsPlayInTurnWithRandomSilencesBetween) {
  player->_Clips = {params("P0", 1), params("P1", 1), params("P2", 1)};
  player->_MinWait = 0.3f;
  player->_MaxWait = 0.6f;
  run(8.0);
  const auto names = started();
  // Even with the longest silences a turn takes about 1.5 s, so 8 s leave room for five starts,
  // enough to see the order wrap from P2 to P0.
  ASSERT_GE(names.size(), 5u);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], "P" + std::to_string(i % 3)) << i;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const double silence = starts[i].second - starts[i - 1].second - 0.9;  // the clip counts as over 0.1 s early
    // The slack on both bounds covers a few frames, since starts are noted only once a frame.
    EXPECT_GE(silence, 0.3 - 0.05) << i;
    EXPECT_LE(silence, 0.6 + 0.07) << i;
  }
}

TEST_F(Playlist, FadesEndAtTheClipsOwnLevel) {
  player->_Clips = {params("Loud", 2, 0.9f)};
  run(0.3);
  // At 0.3 s of the 0.5 s fade the volume is near 0.9 * 0.6 = 0.54.
  EXPECT_GT(source->get_volume(), 0.3f);
  run(0.4);
  // The last value is the one of the last frame within the curve's length.
  EXPECT_NEAR(source->get_volume(), 0.9f, 0.04f) << "the fade-in ends at MaxVolume";
  // The clip's level is written into the curves themselves: the last key of the fade-in and the
  // first key of the fade-out both become 0.9.
  EXPECT_FLOAT_EQ(player->_Appear.keys.back().value, 0.9f);
  EXPECT_FLOAT_EQ(player->_Disappear.keys.front().value, 0.9f);
  // This is about 1.9 s into the 2 s clip, so some 0.4 s of the fade-out are gone and the volume
  // is near 0.9 * 0.2 = 0.18.
  run(1.2);  // inside the last half second the fade-out runs
  EXPECT_LT(source->get_volume(), 0.5f);
}

TEST(PlaylistOrder, AFadeLongerThanTheSilenceSkipsNoClip) {
  // However many frames the fade outlasts the clip, the next clip is the next one.
  for (float fade : {1.0f, 1.3f, 1.5f}) {
    SCOPED_TRACE(fade);
    // Deriving from the fixture with an empty TestBody gives each fade length a fresh world and
    // player inside one test.
    struct Run : Playlist {
      void TestBody() override {}
    } t;
    t.player->_Clips = {params("P0", 2), params("P1", 2), params("P2", 2)};
    t.player->_Disappear = Curve::linear(0, 1, fade, 0);
    // With no silence at all, any fade that runs on past the clip reaches into the next turn.
    t.player->_MinWait = 0;
    t.player->_MaxWait = 0;
    t.run(9.0);
    const auto names = t.started();
    ASSERT_GE(names.size(), 4u);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], "P" + std::to_string(i % 3)) << i;
  }
}

TEST_F(Playlist, WithoutClipsNothingIsTakenAndTheIndexWrapsSafely) {
  run(0.5);
  EXPECT_TRUE(started().empty());
  struct Case {
    int clips, set, expect;
  };
  // 3 and -1 wrap round to the first and last of three clips, 1 stays as it is, and an empty list
  // gives 0 for any index, where a plain remainder would divide by zero.
  for (const Case c : {Case{3, 3, 0}, Case{3, -1, 2}, Case{3, 1, 1}, Case{0, -1, 0}, Case{0, 4, 0}}) {
    // All slots share one entry, as only the number of clips matters.
    player->_Clips.assign(static_cast<std::size_t>(c.clips), params("X", 1));
    player->SetCurrentClip(c.set);
    EXPECT_EQ(player->CurrentClip(), c.expect) << c.clips << " clips, set " << c.set;
  }
}

TEST_F(Playlist, EntriesWithoutAClipAreSkipped) {
  auto hole = std::make_shared<ClipParams>();
  player->_Clips = {hole, params("P1", 1)};
  // Half a second is too short for a whole turn, so the hole must cost next to no time before P1
  // starts.
  run(0.5);
  EXPECT_EQ(started(), std::vector<std::string>{"P1"});
  EXPECT_TRUE(logs.contains("without a clip", LogType::Warning));
}

TEST_F(Themes, IdleMusicWaitsARandomPauseBetweenClipsAndNeverPlaysWithoutClips) {
  SoundSource* idle_source = speaker("Idle", 1);
  // Both sources are watched, but no scene is entered, so the theme is silent and every start
  // noted here is the idle music's.
  watch(idle_source);
  auto* idle = idle_source->game_object()->add_component<BezdeystvieMusic>();
  idle->minPause = 1;
  idle->maxPause = 2;
  idle->clips = {clip("I0", 0.5f)};
  idle->_Appear = Curve::linear(0, 0, 0.2f, 1);
  run(0.9);
  EXPECT_TRUE(started().empty());
  // At 2.1 s the longest pause of 2 s is over, while a second clip cannot start before 1 + 0.5 + 1
  // = 2.5 s.
  run(1.2);
  ASSERT_EQ(started(), std::vector<std::string>{"I0"});
  EXPECT_GE(starts[0].second, 1.0);
  EXPECT_TRUE(logs.contains("PLAY AUDIO"));
  idle->ResetCounter();
  // A reset at 2.1 s puts the next start at 3.1 s or later; the old pause could have ended from
  // 2.5 s on.
  run(0.9);
  EXPECT_EQ(started().size(), 1u) << "a reset waits a fresh pause";

  auto* empty = speaker("Empty")->game_object()->add_component<BezdeystvieMusic>();
  empty->ResetCounter();
  run(3.0);
  EXPECT_FALSE(empty->game_object()->get_component<SoundSource>()->is_playing());
}

TEST_F(Themes, AThemeEndingInTheMenuLeavesTheLoadedGroupForTheNextLevel) {
  int loads = 0;
  theme->set_loader(std::make_unique<MapLoader>(std::map<std::string, std::shared_ptr<Asset>>{{"ThemeA", a}}, &loads));
  theme->SetIsMobile(false);
  entries[5]->thems.key = "ThemeA";
  entries[7]->thems.key = "ThemeA";
  scene_entry(0);  // the menu: an entry without a theme
  enter(5);
  run(2.0);
  // The theme is 2.0 s into its 2.5 s when the three-second fade begins, so its last clip ends
  // while the fade still runs.
  enter(0);  // the fade-out runs past the end of the sequence (2.5 s)
  run(3.5);
  EXPECT_FALSE(theme->is_playing());
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(logs.of(LogType::Warning).empty()) << logs.of(LogType::Warning).front();
  enter(7);
  run(0.1);
  EXPECT_EQ(loads, 1) << "the group loaded for scene 5 serves scene 7 without a reload";
  EXPECT_EQ(started().back(), "M1");
}
