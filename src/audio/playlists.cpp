/*
 * Plays scene music through routines that watch a sound source and shape its volume with curves.
 * In the playlist, monitor runs for the life of the source and treats a source without a clip as a
 * request for the next entry; it hands that entry to SetClip, whose routine waits out any fade,
 * swaps the clip and fades in. Both sides share the volume and clipSwitching handles, which tell
 * them whether a fade or a change is still under way. The idle player is simpler: one routine
 * alternates a random pause with a random clip and can be restarted from outside.
 */
#include "audio/playlists.h"

#include <algorithm>

#include "audio/audio_utils.h"
#include "cutscenes/timeline_extras.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(MainThemeAudio) {
  LANTERN_FIELD(_StartClip);
  LANTERN_FIELD(_Appear);
  LANTERN_FIELD(_Disappear);
  LANTERN_FIELD(_MinWait);
  LANTERN_FIELD(_MaxWait);
  LANTERN_FIELD(_Clips);
  // A plain field: the list may be read after it, so it wraps when used.
  LANTERN_FIELD(_CurrenClip);
  t.op("set_CurrentClip", &MainThemeAudio::SetCurrentClip);
  LANTERN_OP(SetClip);
  LANTERN_OP(EnableVolume);
  LANTERN_OP(DisableVolume);
}

LANTERN_REGISTER(BezdeystvieMusic) {
  LANTERN_FIELD(clips);
  LANTERN_FIELD(audioSource);
  LANTERN_FIELD(minPause);
  LANTERN_FIELD(maxPause);
  LANTERN_FIELD(_Appear);
  LANTERN_FIELD(_Disappear);
  LANTERN_OP(ResetCounter);
  LANTERN_OP(EnableVolume);
  LANTERN_OP(DisableVolume);
}

namespace {
// A clip this close to its end counts as ended.
constexpr float kEndMargin = 0.1f;
// Seconds between two looks at a source that is still busy.
constexpr float kIdleRecheck = 3.0f;

// Equal or reversed bounds skip the draw and give the lower bound, never below zero: 5 and 2 give
// 5, -1 and -1 give 0.
float random_wait(World& w, float lo, float hi) { return lo < hi ? w.random().range(lo, hi) : std::max(0.0f, lo); }

// The second key's time: the fade's length.
float fade_length(const Curve& c) { return c.length() >= 2 ? c.keys[1].time : c.duration(); }
}  // namespace

// ---- MainThemeAudio ---------------------------------------------------------

MainThemeAudio::MainThemeAudio(const MainThemeAudio& o)
    : Component(o),
      _StartClip(o._StartClip),
      _Appear(o._Appear),
      _Disappear(o._Disappear),
      _MinWait(o._MinWait),
      _MaxWait(o._MaxWait),
      _Clips(o._Clips),
      _CurrenClip(o._CurrenClip) {}

// Overshoot is not carried over as a modulo would do: with three clips 3 and 5 both give 0, and -1
// and -4 both give 2.
void MainThemeAudio::SetCurrentClip(int value) {
  const int n = static_cast<int>(_Clips.size());
  if (n == 0) _CurrenClip = 0;
  else if (value >= n) _CurrenClip = 0;
  else if (value < 0) _CurrenClip = n - 1;
  else _CurrenClip = value;
}

// The start clip goes onto the source before monitor begins, so monitor finds a clip there and
// leaves the list untouched until this one has ended.
void MainThemeAudio::start() {
  source_.reset(game_object()->get_component<SoundSource>());
  if (!source_.get()) {
    log::warning("MainThemeAudio on '{0}': no sound source", game_object()->path());
    return;
  }
  if (_StartClip && _StartClip->Clip()) {
    source_->set_clip(_StartClip->Clip());
    SetClip(_StartClip);
  }
  start_routine(monitor());
}

// One handle serves both directions, so a new fade replaces the running one and two routines never
// write the volume against each other.
void MainThemeAudio::fade(const Curve& curve) {
  stop_routine(volume);
  volume = start_routine(AudioUtils::SetVolume(curve, source_.get(), this));
}

void MainThemeAudio::EnableVolume() { fade(_Appear); }
void MainThemeAudio::DisableVolume() { fade(_Disappear); }

// The check comes before the stop, so a bad entry leaves a change in progress alone. A valid one
// replaces a change still waiting for its fade; the fade itself has its own handle and runs on.
void MainThemeAudio::SetClip(std::shared_ptr<ClipParams> clipParam) {
  if (!clipParam || !clipParam->Clip()) {
    log::warning("MainThemeAudio on '{0}': an entry without a clip is skipped", game_object()->path());
    return;
  }
  stop_routine(clipSwitching);
  clipSwitching = start_routine(switch_clip(std::move(clipParam)));
}

Routine MainThemeAudio::switch_clip(std::shared_ptr<ClipParams> clipParam) {
  SoundSource* s = source_.get();
  if (!s) co_return;
  // A silent source goes straight to the swap, and a fade already running is waited for instead of
  // being started again.
  if (s->get_volume() != 0.0f && !volume.running()) DisableVolume();
  while (volume.running()) co_await next_frame();
  // The source may have been destroyed while this routine was suspended, so the handle is asked
  // again before the pointer is used.
  if (!(s = source_.get())) co_return;
  s->set_clip(clipParam->Clip());
  s->play();
  // The fade-in ends at the clip's own level and the fade-out starts from it.
  const float peak = clipParam->MaxVolume();
  // Both curves are rewritten before the fade-in starts. With a peak of 0.6 and a second _Appear
  // key at 2 s, that key becomes (2, 0.6) and the first _Disappear key becomes (0, 0.6). The time
  // is read first because removing the key loses it.
  if (_Appear.length() >= 2 && _Disappear.length() >= 1) {
    const float t = _Appear.keys[1].time;
    _Appear.remove_key(1);
    _Disappear.remove_key(0);
    _Disappear.add_key(0, peak);
    _Appear.add_key(t, peak);
  }
  EnableVolume();
}

Routine MainThemeAudio::monitor() {
  for (;;) {
    SoundSource* s = source_.get();
    if (!s) co_return;
    if (!s->get_clip()) {
      // While a change waits for its fade the source has no clip yet: taking
      // another one now would skip clips.
      if (!clipSwitching.running() && !_Clips.empty()) {
        // At zero volume switch_clip has no reason to start a fade-out of its own.
        s->set_volume(0);
        // Brings a value set directly in the field into range before it is used as an index.
        SetCurrentClip(_CurrenClip);
        std::shared_ptr<ClipParams> taken = _Clips[static_cast<std::size_t>(_CurrenClip)];
        // The index moves on before the entry is tried, so an empty entry is passed over on the
        // next frame. It therefore names the next clip, not the one playing.
        SetCurrentClip(_CurrenClip + 1);
        if (taken && taken->Clip()) {
          SetClip(std::move(taken));
        } else if (!warned_) {
          // A list made only of empty entries comes through here every frame, so the warning is
          // given once.
          warned_ = true;
          log::warning("MainThemeAudio on '{0}': an entry without a clip is skipped", game_object()->path());
        }
      }
    } else {
      const float left = s->get_clip()->seconds() - s->time();
      const bool ended = !s->is_playing() && !s->is_paused() && !clipSwitching.running();
      // A 60 s clip at 59.95 s has 0.05 s left and counts as ended. The second test catches a
      // source that stopped earlier; a paused source or a pending change does not count.
      if (left <= kEndMargin || ended) {
        // Clearing the clip is what makes a later pass take the next entry. After the wait the
        // loop starts over and fetches the source again, since it may have gone or been given a
        // clip meanwhile.
        s->set_clip(nullptr);
        s->stop();
        co_await real_seconds(random_wait(world(), _MinWait, _MaxWait));
        continue;
      }
      // With a fade of 2 s this begins when 2 s of the clip are left. The running test keeps the
      // following frames from restarting it.
      if (left <= fade_length(_Disappear) && !volume.running()) DisableVolume();
    }
    co_await next_frame();
  }
}

// ---- BezdeystvieMusic -------------------------------------------------------

BezdeystvieMusic::BezdeystvieMusic(const BezdeystvieMusic& o)
    : Component(o),
      clips(o.clips),
      audioSource(o.audioSource),
      minPause(o.minPause),
      maxPause(o.maxPause),
      _Appear(o._Appear),
      _Disappear(o._Disappear) {}

// Null entries do not count, matching the filter in wait_and_play, which needs at least one
// playable clip.
bool BezdeystvieMusic::has_clips() const {
  return std::any_of(clips.begin(), clips.end(), [](const auto& c) { return c != nullptr; });
}

void BezdeystvieMusic::start() {
  if (!audioSource.get()) audioSource.reset(game_object()->get_component<SoundSource>());
  // With nothing to play the routine would only draw from an empty range.
  if (has_clips() && audioSource.get()) routine_ = start_routine(wait_and_play());
}

// Starts the pause afresh: with both bounds at 10, a call 8 s into the pause means 10 s more. A
// clip already sounding is not stopped; the new routine waits for it after its pause.
void BezdeystvieMusic::ResetCounter() {
  if (!has_clips() || !audioSource.get()) return;
  stop_routine(routine_);
  routine_ = start_routine(wait_and_play());
}

void BezdeystvieMusic::EnableVolume() {
  stop_routine(volume);
  volume = start_routine(AudioUtils::SetVolume(_Appear, audioSource.get(), this));
}

// Shares its handle with EnableVolume, so a fade-in begun during this fade also cancels the stop
// that would have followed.
void BezdeystvieMusic::DisableVolume() {
  stop_routine(volume);
  volume = start_routine(fade_out_and_stop());
}

Routine BezdeystvieMusic::fade_out_and_stop() {
  co_await AudioUtils::SetVolume(_Disappear, audioSource.get(), this);
  if (SoundSource* s = audioSource.get()) s->stop();
}

// The playable clips are gathered once, so changes to the list take effect only when the routine
// is started again.
Routine BezdeystvieMusic::wait_and_play() {
  std::vector<std::shared_ptr<SoundClip>> playable;
  for (const auto& c : clips)
    if (c) playable.push_back(c);
  for (;;) {
    co_await real_seconds(random_wait(world(), minPause, maxPause));
    for (;;) {
      SoundSource* s = audioSource.get();
      if (!s) co_return;
      // The source may still be busy with something this routine did not start; it is left to
      // finish, with no new random pause.
      if (s->is_playing()) {
        co_await real_seconds(kIdleRecheck);
        log::info("CHECK AUDIO");
        continue;
      }
      // The reference stays valid across the wait below because playable lives in the routine's
      // frame and is not changed after it is filled.
      const auto& clip =
          playable[static_cast<std::size_t>(world().random().range(0, static_cast<int>(playable.size())))];
      log::info("PLAY AUDIO");
      s->set_clip(clip);
      EnableVolume();
      s->play();
      // The next pause counts from the clip's end: a 30 s clip and a 10 s pause put the next start
      // about 40 s after this one.
      co_await real_seconds(clip->seconds());
      break;  // a fresh pause follows every clip
    }
  }
}

}  // namespace lantern
