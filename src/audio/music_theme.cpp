/*
 * Keeps one music theme playing across scenes and changes it when a level asks for another.
 * OnLoadLevel reads the scene number: levels go to evaluate_theme, other scenes fade the music
 * out. The theme comes from the scene entry itself when IsMobile_ is set, otherwise from an
 * asynchronous load, and both ways end in play_group, which starts the clip sequence. At the end
 * of its clips the sequence evaluates the theme again, so music goes on while a level lasts.
 * Nothing starts while _playNow is false.
 */
#include "audio/music_theme.h"

#include "audio/audio_state.h"
#include "audio/audio_utils.h"
#include "platform/audio/sound_source.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

LANTERN_REGISTER(ListThemsGroup) {
  LANTERN_FIELD(Main);
  LANTERN_FIELD(Dop);
}

LANTERN_REGISTER(MainMusicTheme) {
  LANTERN_FIELD(mainMixer);
  t.property("IsMobile", &MainMusicTheme::IsMobile_, &MainMusicTheme::SetIsMobile);
  t.op("set_PlayNow", &MainMusicTheme::SetPlayNow);
  LANTERN_OP(StartThemMusic);
  LANTERN_OP(StopThemMusic);
  LANTERN_OP(OnLoadLevel);
}

namespace {
constexpr float kThemeFade = 3.0f;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 90;
}  // namespace

// A list that holds only null clips counts as empty too, since sequence would skip them all.
bool ListThemsGroup::empty() const {
  for (const auto* list : {&Main, &Dop})
    for (const auto& clip : *list)
      if (clip) return false;
  return true;
}

// Without content the caller gets an Async that has already failed, and treats it like any failed
// load.
Async<std::shared_ptr<Asset>> ContentThemeLoader::load(World& w, const AssetReference& ref) {
  Content* content = Content::of(w);
  if (!content) {
    Async<std::shared_ptr<Asset>> none;
    none.fail("no content");
    return none;
  }
  last_ = content->load_asset_async(ref.key);
  return last_;
}

// Only the settings are copied. The loader, routines and playing state belong to one instance, and
// awake makes a new loader when needed.
MainMusicTheme::MainMusicTheme(const MainMusicTheme& o)
    : Component(o), mainMixer(o.mainMixer), IsMobile_(o.IsMobile_) {}

MainMusicTheme* MainMusicTheme::Instance() {
  World* w = World::running();
  return w ? audio_world(*w).theme.get() : nullptr;
}

void MainMusicTheme::set_loader(std::unique_ptr<ThemeLoader> loader) { loadAdressableResource = std::move(loader); }

void MainMusicTheme::awake() {
  AudioWorld& audio = audio_world(world());
  // A second theme player stops here, without a loader; the first one stays the world's theme.
  if (!keep_first_across_scenes(audio.theme)) return;
  if (!loadAdressableResource) loadAdressableResource = std::make_unique<ContentThemeLoader>();
}

void MainMusicTheme::start() {
  find_source();
  // This is the full level that later fades return to, so it has to be read before any of them
  // changes the source.
  if (SoundSource* s = audioSource.get()) _volume = s->get_volume();
}

void MainMusicTheme::find_source() {
  if (!audioSource.get()) audioSource.reset(game_object()->get_component<SoundSource>());
}

void MainMusicTheme::on_destroy() {
  AudioWorld& audio = audio_world(world());
  // A duplicate that is destroyed must not clear the handle of the player in use.
  if (audio.theme.get() == this) audio.theme.reset();
}

void MainMusicTheme::StartThemMusic() {
  log::info("START MUSIC THEMS. Is Mobile: {0}", IsMobile_ ? "True" : "False");
  // Set before OnLoadLevel, because play_group returns at once while it is false.
  _playNow = true;
  OnLoadLevel();
}

void MainMusicTheme::StopThemMusic() {
  log::info("STOP MUSIC THEMS");
  _playNow = false;
  stop_sequence();
}

void MainMusicTheme::stop_sequence() {
  stop_routine(sequence_);
  sequence_ = {};
}

void MainMusicTheme::OnLoadLevel() {
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  // With no scene manipulator the number is -1, which lies outside the levels and so leads to the
  // fade-out.
  _currentScene = scenes ? scenes->Current() : -1;
  if (_currentScene >= kFirstLevel && _currentScene <= kLastLevel) {
    evaluate_theme();
    return;
  }
  // The flag keeps a second scene outside the levels from restarting a fade-out already under way.
  if (is_playing() && !fading_out_) {
    // A fade-in may still be running, and both would write the same volume.
    stop_routine(fade_);
    fading_out_ = true;
    fade_ = start_routine(fade_out_then_stop());
  }
}

Routine MainMusicTheme::fade_out_then_stop() {
  co_await AudioUtils::SetVolume(_volume, 0.0f, kThemeFade, audioSource.get(), this);
  // Not reached when the routine is stopped midway, so cancel_fade_out clears the flag itself.
  fading_out_ = false;
  stop_sequence();
}

// Turns a running fade-out round. With _volume 0.6, one second into the 3-second fade the source
// is at 0.4, and it climbs back to 0.6 over a new 3 seconds.
void MainMusicTheme::cancel_fade_out() {
  if (!fading_out_) return;
  fading_out_ = false;
  stop_routine(fade_);
  fade_ = {};
  find_source();
  // Back to the full level from wherever the fade had got to.
  if (SoundSource* s = audioSource.get())
    fade_ = start_routine(AudioUtils::SetVolume(s->get_volume(), _volume, kThemeFade, s, this));
}

void MainMusicTheme::evaluate_theme() {
  // Going back to a lower level keeps the music: a theme started at scene 20 plays on when scene 7
  // loads.
  if (_currentScene < _numberScenePlaying && is_playing()) {
    cancel_fade_out();
    return;
  }
  if (!IsMobile_) {
    start_routine(evaluate_desktop());
    return;
  }
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  auto ref = scenes ? scenes->GetSceneReferenceByIdScene(_currentScene) : nullptr;
  if (!ref) {
    log::warning("MainMusicTheme: scene {0} has no entry in the scene list", _currentScene);
    return;
  }
  auto group = std::dynamic_pointer_cast<ListThemsGroup>(ref->themsLocal);
  if (ref->themsLocal && !group)
    log::warning("MainMusicTheme: themsLocal of scene {0} is not a ListThemsGroup", _currentScene);
  // Groups are compared by pointer, so levels that share one group object go on without a restart.
  if (!is_playing() || group != _currentThemsLoaded) {
    _currentThemsLoaded = group;
    _numberScenePlaying = _currentScene;
    play_group(group);
  } else {
    cancel_fade_out();
  }
}

Routine MainMusicTheme::evaluate_desktop() {
  // One load at a time: a call made while another is waiting for its asset ends here.
  if (isLoadMusic) co_return;
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  auto ref = scenes ? scenes->GetSceneReferenceByIdScene(_currentScene) : nullptr;
  if (!ref) {
    log::warning("MainMusicTheme: scene {0} has no entry in the scene list", _currentScene);
    co_return;
  }
  // From here on each way out has to clear the flag, or no later theme could load.
  isLoadMusic = true;
  const AssetReference thems = ref->thems;
  // loaded_any_ makes the first call count as different, whatever the keys hold.
  const bool same = loaded_any_ && thems.key == _currentAssetReferenceLoaded.key;
  if (is_playing() && same) {
    isLoadMusic = false;
    cancel_fade_out();
    co_return;
  }
  if (!same) {
    loadAdressableResource->release();
    _currentThemsLoaded.reset();
    std::shared_ptr<Asset> loaded;
    if (thems.RuntimeKeyIsValid()) {
      Async<std::shared_ptr<Asset>> load = loadAdressableResource->load(world(), thems);
      std::optional<std::shared_ptr<Asset>> result = co_await load;
      if (result) loaded = *result;
    }
    // A failed load is remembered as well, so the same key is not requested again while it stays
    // the current one.
    loaded_any_ = true;
    _currentAssetReferenceLoaded = thems;
    _currentThemsLoaded = std::dynamic_pointer_cast<ListThemsGroup>(loaded);
    if (!_currentThemsLoaded) log::warning("listThemsGroup on scene {0} is NUll", thems.key);
  }
  isLoadMusic = false;
  // Playing or not, a group that is there starts (a stopped theme restarts
  // from its first clip without a reload).
  if (_currentThemsLoaded) start_current_theme();
}

void MainMusicTheme::start_current_theme() {
  _numberScenePlaying = _currentScene;
  play_group(_currentThemsLoaded);
}

void MainMusicTheme::play_group(const std::shared_ptr<ListThemsGroup>& group) {
  // Checked here, at the end of both ways, so a stop that arrives during a load still prevents the
  // start.
  if (!_playNow) return;
  // The old sequence ends before the group is checked, so an empty group also ends the running
  // one.
  stop_sequence();
  if (!group || group->empty()) {
    log::warning("Thems in NULL");
    return;
  }
  find_source();
  SoundSource* s = audioSource.get();
  if (!s) {
    log::warning("MainMusicTheme on '{0}': no sound source", game_object()->path());
    return;
  }
  sequence_ = start_routine(sequence(group));
  // After a finished fade-out the source is at exactly 0, as SetVolume ends on its target, and the
  // theme fades in. At any other volume it starts without a fade.
  if (fading_out_) cancel_fade_out();
  else if (s->get_volume() == 0.0f) fade_ = start_routine(AudioUtils::SetVolume(0.0f, _volume, kThemeFade, s, this));
}

// The group is held by value, so its clips stay alive when _currentThemsLoaded is reset for the
// next load.
Routine MainMusicTheme::sequence(std::shared_ptr<ListThemsGroup> group) {
  for (const auto* list : {&group->Main, &group->Dop}) {
    for (const std::shared_ptr<SoundClip>& clip : *list) {
      if (!clip) continue;
      SoundSource* s = audioSource.get();
      if (!s) co_return;
      s->set_clip(clip);
      s->play();
      co_await next_frame();
      // Waits in real time for the clip's length, so the order of clips does not depend on the
      // source reporting its end.
      co_await real_seconds(clip->seconds());
    }
  }
  // Cleared before evaluating, because that can reach play_group, whose stop_sequence would
  // otherwise stop this very routine while it is running.
  sequence_ = {};
  // Outside the levels (the menu) there is no theme to take over: the music
  // ends, and the loaded group stays for the next level.
  if (_currentScene >= kFirstLevel && _currentScene <= kLastLevel) evaluate_theme();
}

}  // namespace lantern
