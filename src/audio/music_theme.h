#pragma once
// The music of the levels: each scene names a theme group, and one player for
// the whole run plays the current level's group, clip after clip, changing it
// when a later level needs another one. Waits and fades run on real time, as
// the source does, so a time scale or the advertisements' pause cannot let
// them drift apart from what sounds.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_clip.h"
#include "platform/content/asset_reference.h"
#include "platform/engine/component.h"
#include "platform/engine/services.h"

namespace lantern {

class Asset;
class SoundSource;
class World;

// The clips of one theme: Main first, then Dop, each in list order.
class ListThemsGroup : public Asset {
  LANTERN_TYPE(ListThemsGroup, Asset)

 public:
  std::vector<std::shared_ptr<SoundClip>> Main;
  std::vector<std::shared_ptr<SoundClip>> Dop;
  // No clip at all (entries without a clip do not count).
  bool empty() const;
};

// Loads theme groups by reference, releasing the previous one first. A
// running sequence keeps its own reference, so a release never frees what
// plays.
class ThemeLoader {
 public:
  virtual ~ThemeLoader() = default;
  virtual Async<std::shared_ptr<Asset>> load(World& w, const AssetReference& ref) = 0;
  virtual void release() = 0;
};

// Loads through the world's content and keeps the last load (and so its
// asset) until released.
class ContentThemeLoader : public ThemeLoader {
 public:
  Async<std::shared_ptr<Asset>> load(World& w, const AssetReference& ref) override;
  void release() override { last_ = {}; }

 private:
  Async<std::shared_ptr<Asset>> last_;
};

class MainMusicTheme : public Component {
  LANTERN_TYPE(MainMusicTheme, Component)

 public:
  // Designer fields.
  MixerGroupRef mainMixer;  // where every other source of the game is routed

  MainMusicTheme() = default;
  MainMusicTheme(const MainMusicTheme& o);

  // The running world's player, or null.
  static MainMusicTheme* Instance();

  bool IsMobile() const { return IsMobile_; }
  void SetIsMobile(bool mobile) { IsMobile_ = mobile; }
  bool PlayNow() const { return _playNow; }
  void SetPlayNow(bool now) { _playNow = now; }

  void StartThemMusic();
  void StopThemMusic();
  void OnLoadLevel();

  // Music counts as playing while a clip sequence runs.
  bool is_playing() const { return sequence_.running(); }
  int number_scene_playing() const { return _numberScenePlaying; }
  const std::shared_ptr<ListThemsGroup>& current_group() const { return _currentThemsLoaded; }
  SoundSource* audio_source() const { return audioSource.get(); }
  // Another loader in place of the content's (tests, other asset back-ends).
  void set_loader(std::unique_ptr<ThemeLoader> loader);

  void awake() override;
  void start() override;
  void on_destroy() override;

  bool IsMobile_ = false;

 private:
  void find_source();
  void evaluate_theme();
  Routine evaluate_desktop();
  void start_current_theme();
  void play_group(const std::shared_ptr<ListThemsGroup>& group);
  Routine sequence(std::shared_ptr<ListThemsGroup> group);
  Routine fade_out_then_stop();
  void stop_sequence();
  // A theme is kept or started: a pending fade-out no longer applies.
  void cancel_fade_out();

  Handle<SoundSource> audioSource;
  RoutineHandle sequence_;
  RoutineHandle fade_;
  bool fading_out_ = false;
  int _currentScene = -1;
  float _volume = 1;
  int _numberScenePlaying = -1;
  AssetReference _currentAssetReferenceLoaded;
  bool loaded_any_ = false;  // the start value equals no scene's reference
  std::shared_ptr<ListThemsGroup> _currentThemsLoaded;
  std::unique_ptr<ThemeLoader> loadAdressableResource;
  bool _playNow = true;
  bool isLoadMusic = false;
};

}  // namespace lantern
