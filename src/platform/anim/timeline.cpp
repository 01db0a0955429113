/*
 * Plays a timeline: a clock moves over tracks that switch objects on and off, play animation
 * states and keyed values, raise signals and start sounds. advance() cuts a frame's step into
 * stretches that stay within one pass, and process() hands each to the tracks in list order. What
 * a track has to remember sits in runs_, which runs parallel to the tracks of running_, is filled
 * by begin() and dropped by finish(). Signals and the played event run outside code that may stop
 * or restart playback, so generation_ is compared after them and the old run is abandoned on a
 * difference.
 */
#include "platform/anim/timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/state_machine.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(TrackClip) {
  LANTERN_FIELD(start);
  LANTERN_FIELD(duration);
  LANTERN_FIELD(state);
  LANTERN_FIELD(sound);
  LANTERN_FIELD(volume);
  LANTERN_FIELD(clipIn);
}

LANTERN_REGISTER(SignalMarker) {
  LANTERN_FIELD(time);
  LANTERN_FIELD(signal);
  LANTERN_FIELD(retroactive);
  LANTERN_FIELD(emitOnce);
}

LANTERN_REGISTER(TimelineTrack) {
  LANTERN_FIELD(name);
  LANTERN_ENUM_FIELD(kind, {"Activation", "Animation", "Signal", "Audio"});
  LANTERN_FIELD(muted);
  LANTERN_ENUM_FIELD(postPlayback, {"Revert", "LeaveAsIs", "Active", "Inactive"});
  LANTERN_FIELD(clips);
  LANTERN_FIELD(signals);
  LANTERN_FIELD(curves);
}

LANTERN_REGISTER(Timeline) {
  LANTERN_FIELD(duration);
  LANTERN_FIELD(tracks);
}

LANTERN_REGISTER(TrackBinding) {
  LANTERN_FIELD(track);
  LANTERN_FIELD(target);
}

LANTERN_REGISTER(SignalReaction) {
  LANTERN_FIELD(signal);
  LANTERN_FIELD(reaction);
}

LANTERN_REGISTER(SignalReceiver) {
  LANTERN_FIELD(reactions);
  LANTERN_OP(Receive);
}

LANTERN_REGISTER(TimelinePlayer) {
  LANTERN_FIELD(asset);
  LANTERN_ENUM_FIELD(wrapMode, {"None", "Loop", "Hold"});
  LANTERN_FIELD(playOnAwake);
  LANTERN_FIELD(initialTime);
  LANTERN_FIELD(bindings);
  LANTERN_FIELD(played);
  LANTERN_FIELD(paused);
  LANTERN_FIELD(stopped);
  LANTERN_OP(Play);
  LANTERN_OP(Pause);
  LANTERN_OP(Resume);
  LANTERN_OP(Stop);
}

namespace {
// Wraps of a looping timeline handled within one frame; a frame longer than
// this many passes skips the rest.
constexpr int kMaxTimelinePassesPerFrame = 64;
}  // namespace

// ---- content ----------------------------------------------------------------

float Timeline::length() const {
  // A set duration wins even over longer content. Otherwise a clip ending at 3 and a marker at 4
  // give 4; muted tracks count as well, and an empty timeline has length 0.
  if (duration > 0) return duration;
  float end = 0;
  for (const auto& t : tracks) {
    for (const auto& c : t.clips) end = std::max(end, c.end());
    for (const auto& m : t.signals) end = std::max(end, m.time);
    for (const auto& k : t.curves) end = std::max(end, k.curve.duration());
  }
  return end;
}

const TimelineTrack* Timeline::find_track(std::string_view n) const {
  for (const auto& t : tracks)
    if (t.name == n) return &t;
  return nullptr;
}

// ---- receivers --------------------------------------------------------------

bool SignalReceiver::receive(std::string_view signal) {
  bool any = false;
  // A reaction may destroy this receiver; the loop tests the handle before it touches the list
  // again. The size is read anew each round, so a reaction added for the same signal runs within
  // this call.
  Handle<SignalReceiver> self(this);
  // By index: a reaction may add reactions.
  for (std::size_t i = 0; self && i < reactions.size(); ++i) {
    if (reactions[i].signal != signal) continue;
    any = true;
    const Event e = reactions[i].reaction;  // the reaction may change the list
    e.invoke();
  }
  return any;
}

// The pointer leads into the list and holds only until entries are added or removed. Of several
// entries for one signal this finds the first, while receive() runs them all.
Event* SignalReceiver::reaction(std::string_view signal) {
  for (auto& r : reactions)
    if (r.signal == signal) return &r.reaction;
  return nullptr;
}

Event& SignalReceiver::add_reaction(std::string signal) {
  // An entry for a signal that already has one is added beside it. The reference returned is good
  // until the list grows again.
  reactions.push_back({std::move(signal), {}});
  return reactions.back().reaction;
}

// ---- the player -------------------------------------------------------------

TimelinePlayer::TimelinePlayer(const TimelinePlayer& o)
    : Component(o),
      asset(o.asset),
      wrapMode(o.wrapMode),
      playOnAwake(o.playOnAwake),
      initialTime(o.initialTime),
      bindings(o.bindings),
      played(o.played),
      paused(o.paused),
      stopped(o.stopped) {}

void TimelinePlayer::set_asset(std::shared_ptr<Timeline> a) {
  if (a == asset) return;
  // Ends the old run while asset still names its timeline, so that is what handlers of stopped
  // see.
  if (state_ != PlayState::Stopped) finish(true);
  asset = std::move(a);
}

void TimelinePlayer::play(std::shared_ptr<Timeline> a) {
  set_asset(std::move(a));
  play();
}

void TimelinePlayer::play() {
  if (!game_object()) return;  // only a player on a scene object plays
  if (!asset) {
    log::warning("Timeline player on '{0}': nothing to play", game_object() ? game_object()->path() : "?");
    return;
  }
  if (state_ == PlayState::Paused && running_ == asset) {
    resume();
    return;
  }
  // It still puts the objects back as the tracks ask, so the new run records its originals from
  // there.
  if (state_ != PlayState::Stopped) finish(false);  // starting over is no stop
  begin();
}

void TimelinePlayer::begin() {
  // Keeps the timeline alive for the whole run, even if the asset field is changed meanwhile.
  running_ = asset;
  runs_.assign(running_->tracks.size(), TrackRun{});
  // One flag per marker, kept for the whole run: in a loop, emitOnce means once per play and not
  // once per pass.
  for (std::size_t i = 0; i < runs_.size(); ++i) runs_[i].emitted.assign(running_->tracks[i].signals.size(), false);
  // An initial time of 5 in a 3 s timeline starts at 3.
  time_ = std::clamp<double>(initialTime, 0.0, running_->length());
  state_ = PlayState::Playing;
  // Bumped before played is raised, so a handler that stops or restarts playback is noticed in the
  // next line.
  const auto gen = ++generation_;
  played.invoke();
  if (gen != generation_) return;
  if (time_ > 0) {
    // Retroactive markers before the start count as passed.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      const TimelineTrack& tr = running_->tracks[i];
      if (tr.kind != TrackKind::Signal || tr.muted) continue;
      for (std::size_t k = 0; k < tr.signals.size(); ++k)
        if (tr.signals[k].retroactive && tr.signals[k].time < time_ && !emit(i, k)) return;
    }
  }
  // A stretch of no length with its start included raises what lies exactly at the start time. The
  // first advance() leaves its own start out and would miss it.
  process(time_, time_, true);
}

void TimelinePlayer::pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  // Only sources with a running clip are touched; resume() picks the same ones, as active_clip is
  // kept.
  for (auto& r : runs_)
    if (r.source && r.active_clip >= 0) r.source->pause();
  paused.invoke();
}

void TimelinePlayer::resume() {
  if (state_ != PlayState::Paused) return;
  state_ = PlayState::Playing;
  for (auto& r : runs_)
    if (r.source && r.active_clip >= 0) r.source->unpause();
  played.invoke();
}

void TimelinePlayer::stop() {
  if (state_ == PlayState::Stopped) return;
  finish(true);
}

void TimelinePlayer::finish(bool raise) {
  if (running_) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      const TimelineTrack& tr = running_->tracks[i];
      TrackRun& run = runs_[i];
      switch (tr.kind) {
        case TrackKind::Activation:
          if (GameObject* go = target_of(i, false)) {
            // An original exists only if the track ran with a bound object; a muted or unbound one
            // has nothing to go back to. LeaveAsIs matches no branch.
            if (tr.postPlayback == PostPlayback::Revert && run.have_original) go->set_active(run.original_active);
            else if (tr.postPlayback == PostPlayback::Active) go->set_active(true);
            else if (tr.postPlayback == PostPlayback::Inactive) go->set_active(false);
          }
          break;
        case TrackKind::Animation:
          // Last bound first, so a property driven by two curves ends on the value found before
          // either wrote to it.
          if (tr.postPlayback == PostPlayback::Revert)
            for (auto it = run.curves.rbegin(); it != run.curves.rend(); ++it) it->restore();
          break;
        case TrackKind::Audio:
          if (run.source && run.active_clip >= 0) run.source->stop();
          break;
        case TrackKind::Signal: break;
      }
    }
  }
  runs_.clear();
  running_.reset();
  state_ = PlayState::Stopped;
  time_ = 0;
  ++generation_;
  // Raised last, with the player already reset: a handler may call play() and nothing here wipes
  // the new run.
  if (raise) stopped.invoke();
}

// Activation, keyed values and sounds follow the new time at once. On a stopped player the time is
// only stored, and begin() starts from initialTime all the same.
void TimelinePlayer::set_time(double t) {
  const double len = asset ? asset->length() : 0.0;
  time_ = std::clamp(t, 0.0, len);
  // Exclusive at both ends: markers and clip starts are not raised by a jump.
  if (state_ != PlayState::Stopped && running_) process(time_, time_, false);
}

void TimelinePlayer::update() { advance(world().time().delta_time()); }

void TimelinePlayer::advance(double dt) {
  if (state_ != PlayState::Playing || !running_ || dt <= 0) return;
  const auto gen = generation_;
  const double len = running_->length();
  double prev = time_;
  double cur = time_ + dt;
  if (cur < len) {
    time_ = cur;
    process(prev, cur, false);
    return;
  }
  switch (wrapMode) {
    case WrapMode::Hold:
      time_ = len;
      // The player stays in the playing state at the end, so this check keeps the end from being
      // processed again in every later frame.
      if (prev < len) process(prev, len, false);
      return;
    case WrapMode::None:
      time_ = len;
      // The end is processed before finishing, so a marker placed exactly there is still raised.
      process(prev, len, false);
      // A signal at the end may have restarted playback; finishing then would cut off the new run.
      if (gen == generation_) finish(true);
      return;
    case WrapMode::Loop: {
      // Taking away a length of 0 would never bring cur below the end.
      if (len <= 0) return;
      bool inclusive = false;
      for (int n = 0; n < kMaxTimelinePassesPerFrame; ++n) {
        if (cur < len) {
          time_ = cur;
          process(prev, cur, inclusive);
          return;
        }
        // For length 2, a step from 1.5 to 2.5 is handled as 1.5 to 2 and then 0 to 0.5.
        process(prev, len, inclusive);
        if (gen != generation_) return;
        new_pass();
        cur -= len;
        prev = 0;
        // The stretch before ended at len, not at 0, so a marker at 0 would be lost if later
        // passes left out their start.
        inclusive = true;
      }
      // Past the limit only the position is kept:
      time_ = std::fmod(cur, len);
      return;
    }
  }
}

// Forgetting the active clip lets a sound start again in the new pass even if the same clip was
// playing at the end of the last. Emitted flags, curve bindings and originals stay.
void TimelinePlayer::new_pass() {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    TrackRun& run = runs_[i];
    if (run.source && run.active_clip >= 0) run.source->stop();
    run.active_clip = -1;
  }
}

void TimelinePlayer::process(double prev, double cur, bool inclusive_start) {
  const auto gen = generation_;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    process_track(i, prev, cur, inclusive_start);
    if (gen != generation_) return;  // a signal stopped or restarted playback
  }
}

GameObject* TimelinePlayer::target_of(std::size_t i, bool fallback_self) {
  const std::string& n = running_->tracks[i].name;
  for (const auto& b : bindings)
    if (b.track == n) {
      if (GameObject* go = b.target.get()) return go;
      // The first binding with the track's name decides; if its object is empty or gone, later
      // ones are not tried.
      break;
    }
  // Signal and audio tracks fall back to the player's own object, which play() has made sure of,
  // so they use the result without a check.
  return fallback_self ? game_object() : nullptr;
}

void TimelinePlayer::warn_unbound(std::size_t i, const char* what) {
  TrackRun& run = runs_[i];
  // Tracks are processed every frame, so one message per run is enough; set_binding() allows
  // another.
  if (run.warned) return;
  run.warned = true;
  log::warning("Timeline '{0}' on '{1}': track '{2}' {3}", running_->name(), game_object()->path(),
               running_->tracks[i].name, what);
}

SoundSource* TimelinePlayer::audio_source(std::size_t i) {
  TrackRun& run = runs_[i];
  // A source that has been destroyed leaves the handle empty and is looked up or added again.
  if (SoundSource* s = run.source.get()) return s;
  GameObject* go = target_of(i, true);
  SoundSource* s = go->get_component<SoundSource>();
  if (!s) {
    s = go->add_component<SoundSource>();
    s->playOnAwake = false;
  }
  run.source.reset(s);
  return s;
}

// Returns false only when a reaction stopped or restarted playback. The caller must then return at
// once, as its references into runs_ and the timeline may no longer hold.
bool TimelinePlayer::emit(std::size_t i, std::size_t k) {
  const SignalMarker& m = running_->tracks[i].signals[k];
  TrackRun& run = runs_[i];
  if (m.emitOnce && run.emitted[k]) return true;
  run.emitted[k] = true;
  GameObject* go = target_of(i, true);
  const std::vector<SignalReceiver*> receivers = go->get_components<SignalReceiver>();
  if (receivers.empty()) warn_unbound(i, "reaches an object without a signal receiver");
  const std::string signal = m.signal;  // a reaction may replace the asset
  const auto gen = generation_;
  // Handles, as a reaction may destroy receivers that are still to come.
  std::vector<Handle<SignalReceiver>> hs(receivers.begin(), receivers.end());
  for (auto& h : hs) {
    if (h && h->enabled()) h->receive(signal);
    if (gen != generation_) return false;
  }
  return true;
}

void TimelinePlayer::process_track(std::size_t i, double prev, double cur, bool inclusive_start) {
  const TimelineTrack& tr = running_->tracks[i];
  if (tr.muted) return;
  // Leaving out the start raises a marker at 1.0 in the step from 0.9 to 1.0 and not again in the
  // one from 1.0 to 1.1.
  auto crossed = [&](double t) { return inclusive_start ? (t >= prev && t <= cur) : (t > prev && t <= cur); };
  auto containing = [&](bool need_sound) {
    int found = -1;
    for (std::size_t k = 0; k < tr.clips.size(); ++k) {
      const TrackClip& c = tr.clips[k];
      if (need_sound && !c.sound) continue;
      // The end is not part of a clip: with clips from 0 to 2 and 2 to 4, time 2 belongs to the
      // second. Where clips overlap, the later in the list wins.
      if (c.start <= cur && cur < c.end()) found = static_cast<int>(k);
    }
    return found;
  };
  TrackRun& run = runs_[i];
  switch (tr.kind) {
    case TrackKind::Signal:
      for (std::size_t k = 0; k < tr.signals.size(); ++k)
        if (crossed(tr.signals[k].time) && !emit(i, k)) return;
      return;
    case TrackKind::Activation: {
      GameObject* go = target_of(i, false);
      if (!go) return warn_unbound(i, "is not bound to an object");
      // Recorded before the track's first change to the object; taken later, it would be the
      // track's own value.
      if (!run.have_original) {
        run.have_original = true;
        run.original_active = go->active_self();
      }
      const bool on = containing(false) >= 0;
      if (go->active_self() != on) go->set_active(on);
      return;
    }
    case TrackKind::Animation: {
      GameObject* go = target_of(i, false);
      if (!go) return warn_unbound(i, "is not bound to an object");
      const auto gen = generation_;
      for (const TrackClip& c : tr.clips) {
        // Only the start of a clip matters here, its end does not stop the state. With two starts
        // in one step the later in the list is left playing.
        if (c.state.empty() || !crossed(c.start)) continue;
        if (auto* sm = go->get_component<StateMachine>()) sm->play(c.state, 0);
        else warn_unbound(i, "is bound to an object without a state machine");
        // Playing a state runs its behaviours, which may stop or restart this player.
        if (gen != generation_) return;
      }
      // Binds on first use and again after set_binding() has cleared the list. The bindings match
      // tr.curves by index.
      if (run.curves.size() != tr.curves.size()) {
        run.curves.clear();
        for (const auto& k : tr.curves) run.curves.push_back(PropertyBinding::bind(*go, k));
      }
      for (std::size_t k = 0; k < tr.curves.size(); ++k)
        run.curves[k].set(tr.curves[k].curve.evaluate(static_cast<float>(cur)));
      return;
    }
    case TrackKind::Audio: {
      const int now = containing(true);
      // A clip that goes on playing is left to its source and not set to the timeline's time
      // again.
      if (now == run.active_clip) return;
      SoundSource* src = audio_source(i);
      if (run.active_clip >= 0) src->stop();
      run.active_clip = now;
      if (now < 0) return;
      const TrackClip& c = tr.clips[static_cast<std::size_t>(now)];
      src->stop();
      src->set_clip(c.sound);
      src->set_volume(c.volume);
      // Entering late starts inside the sound: a clip from 2 with clipIn 0.5, reached at 2.3,
      // begins at 0.8.
      src->set_time(c.clipIn + static_cast<float>(cur - c.start));
      src->play();
      // set_time() on a paused player gets here; the sound is started and held so that resume()
      // can let it go on.
      if (state_ == PlayState::Paused) src->pause();
      return;
    }
  }
}

void TimelinePlayer::on_enable() {
  // Disabling stops playback, so with playOnAwake a later enabling starts again from the initial
  // time.
  if (playOnAwake && asset && state_ == PlayState::Stopped) play();
}

void TimelinePlayer::on_disable() { stop(); }

void TimelinePlayer::set_binding(std::string_view track, GameObject* target) {
  auto it = std::find_if(bindings.begin(), bindings.end(), [&](const TrackBinding& b) { return b.track == track; });
  if (it == bindings.end()) bindings.push_back({std::string(track), Handle<GameObject>(target)});
  else it->target.reset(target);
  if (!running_) return;
  // What the track reached before is looked up again.
  for (std::size_t i = 0; i < runs_.size(); ++i)
    if (running_->tracks[i].name == track) {
      // Done before the handle is dropped, since the player could not reach the old source
      // afterwards.
      if (runs_[i].source && runs_[i].active_clip >= 0) runs_[i].source->stop();
      // With no active clip, the next processing starts the current sound on the new target's
      // source.
      runs_[i].active_clip = -1;
      runs_[i].curves.clear();
      runs_[i].source.reset();
      runs_[i].warned = false;
      // The next processing records the state of the new object, so a revert does not apply the
      // old object's value to it.
      runs_[i].have_original = false;
    }
}

GameObject* TimelinePlayer::binding(std::string_view track) const {
  for (const auto& b : bindings)
    if (b.track == track) return b.target.get();
  return nullptr;
}

}  // namespace lantern
