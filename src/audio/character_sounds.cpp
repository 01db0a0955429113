/*
 * Turns a character's movement into alternating left and right footsteps, and plays its voice
 * clips on two sources in turn. FootstepsBase::update watches the velocity and flips start_; the
 * steps routine waits on that flag and calls the subclass's step for one foot after the other.
 * PersAudioList picks a random clip of the current ground, while PersAudioController plays one set
 * clip per foot. The subclasses must call add_sources in awake, before start sets the clips.
 */
#include "audio/character_sounds.h"

#include <fmt/format.h>

#include "audio/audio_state.h"
#include "navigation/character_movement.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/input.h"

namespace lantern {

LANTERN_REGISTER(ListOfSound) { LANTERN_FIELD(clipList); }

LANTERN_REGISTER(FootstepsBase) {
  LANTERN_FIELD(takt);
  LANTERN_FIELD(move);
}

LANTERN_REGISTER(PersAudioList) {
  LANTERN_FIELD(volume);
  LANTERN_FIELD(listOfSounds);
  LANTERN_OP(SetDefault);
  LANTERN_OP(SetGround);
}

LANTERN_REGISTER(PersAudioController) {
  LANTERN_FIELD(firstChannel);
  LANTERN_FIELD(secondChannel);
  LANTERN_FIELD(leftAudioClips);
  LANTERN_FIELD(rightAudioClips);
  LANTERN_OP(SetDefault);
  LANTERN_OP(LeftChannel);
  LANTERN_OP(RightChannel);
}

LANTERN_REGISTER(AuditionPers) {
  LANTERN_FIELD(leftAudioClips);
  LANTERN_FIELD(rightAudioClips);
  LANTERN_OP(SetStandart);
  LANTERN_OP(SetAudio_A);
  LANTERN_OP(SetAudio_B);
  LANTERN_OP(PlayPesrAudio);
}

LANTERN_REGISTER(ChangeAudio) {}

namespace {
// Below this squared length the character stands.
constexpr float kStanding = 1e-10f;

// A missing clip leaves the source with the one it had, so an unset field never silences a foot or
// a voice.
void set_clip_unless_empty(SoundSource* s, const std::shared_ptr<SoundClip>& clip) {
  if (s && clip) s->set_clip(clip);
}
}  // namespace

// ---- footsteps --------------------------------------------------------------

FootstepsBase::FootstepsBase(const FootstepsBase& o) : Component(o), takt(o.takt), move(o.move) {}

// Each call adds two new sources to the object and points the handles at them, so it belongs in
// awake, once per component.
void FootstepsBase::add_sources(float volume) {
  for (Handle<SoundSource>* h : {&leftAudioSource, &rightudioSource}) {
    SoundSource* s = add_routed_source(*game_object());
    s->set_volume(volume);
    h->reset(s);
  }
}

void FootstepsBase::update() {
  CharacterMovement* character = move.get();
  if (!character) {
    if (!warned_) log::warning("{0} on '{1}': no CharacterMovement, no footsteps", type().name, game_object()->path());
    // The warning comes once per component, not every frame; a move assigned later is still picked
    // up.
    warned_ = true;
    return;
  }
  const Vec2 v = character->Velocity();
  if (Input::of(world()).key_held("F2"))
    log::info("Velocity: {0}, start: {1}", fmt::format("({0:.2f}, {1:.2f})", v.x, v.y), start_ ? "True" : "False");
  // Compares squares to spare a root: 1e-10 stands for a speed of 0.00001.
  const bool standing = v.x * v.x + v.y * v.y < kStanding;
  if (standing && start_) {
    start_ = false;
    stopped();
  } else if (!standing && !start_) {
    start_ = true;
    // The routine is not ended when the character stops, it only waits. Starting another while it
    // runs would give two sets of steps.
    if (!routine_.running()) routine_ = start_routine(steps());
  }
}

Routine FootstepsBase::steps() {
  for (;;) {
    // A short halt does not reset the rhythm: with takt 0.5, stopping 0.2 s after a step and
    // walking on at 0.3 s puts the next step at about 0.5 s.
    co_await until([this] { return start_; });
    step(left_next_);
    left_next_ = !left_next_;
    co_await seconds(takt);
  }
}

// PersAudioList

void PersAudioList::awake() {
  add_sources(volume);
  if (!move.get()) {
    // Searches from the own object upwards and takes the nearest CharacterMovement; one already
    // assigned is kept.
    for (GameObject* o = game_object(); o && !move.get(); o = o->parent())
      move.reset(o->get_component<CharacterMovement>());
  }
}

void PersAudioList::start() { SetDefault(); }

void PersAudioList::SetDefault() { SetGround(0); }

void PersAudioList::SetGround(int i) {
  if (i < 0 || i >= static_cast<int>(listOfSounds.size())) {
    log::warning("PersAudioList on '{0}': no ground {1} (there are {2})", game_object()->path(), i,
                 listOfSounds.size());
    return;
  }
  // The clips are gathered in a local list first, so a ground with none leaves the previous
  // ground's clips in use.
  std::vector<std::shared_ptr<SoundClip>> clips;
  for (const auto& c : listOfSounds[static_cast<std::size_t>(i)].clipList)
    if (c) clips.push_back(c);
  if (clips.empty()) {
    log::warning("PersAudioList on '{0}': ground {1} has no clips", game_object()->path(), i);
    return;
  }
  cliplist = std::move(clips);
}

void PersAudioList::step(bool left) {
  SoundSource* s = left ? leftAudioSource.get() : rightudioSource.get();
  // Until a ground with clips has been set, steps are silent.
  if (!s || cliplist.empty()) return;
  s->set_clip(cliplist[static_cast<std::size_t>(world().random().range(0, static_cast<int>(cliplist.size())))]);
  s->play();
}

void PersAudioList::stopped() { start_routine(final_step()); }

// Closes the walk with a left step half an interval after the stop, 0.25 s for a takt of 0.5. It
// calls step directly, so left_next_ is unchanged and walking resumes with the foot that was due.
Routine PersAudioList::final_step() {
  co_await seconds(takt * 0.5f);
  step(true);
}

// PersAudioController

void PersAudioController::awake() { add_sources(1); }

void PersAudioController::start() { SetDefault(); }

void PersAudioController::SetDefault() {
  set_clip_unless_empty(leftAudioSource.get(), leftAudioClips);
  set_clip_unless_empty(rightudioSource.get(), rightAudioClips);
}

void PersAudioController::LeftChannel(std::shared_ptr<SoundClip> clip) {
  set_clip_unless_empty(leftAudioSource.get(), clip);
}

void PersAudioController::RightChannel(std::shared_ptr<SoundClip> clip) {
  set_clip_unless_empty(rightudioSource.get(), clip);
}

void PersAudioController::step(bool left) {
  SoundSource* s = left ? leftAudioSource.get() : rightudioSource.get();
  if (!s) return;
  // Set at each step, so a changed channel volume is heard from that foot's next step; the 1 given
  // in awake is only a starting value.
  s->set_volume(left ? firstChannel : secondChannel);
  s->play();
}

// ---- voices -----------------------------------------------------------------

AuditionPers::AuditionPers(const AuditionPers& o)
    : Component(o), leftAudioClips(o.leftAudioClips), rightAudioClips(o.rightAudioClips) {}

// The first two sources on the object become left and right, and missing ones are added. Having
// exactly one is logged as an error, having none is not.
void AuditionPers::awake() {
  std::vector<SoundSource*> sounds = game_object()->get_components<SoundSource>();
  if (sounds.size() == 1) {
    log::error("AuditionPers on '{0}': one sound source, two are needed; adding the second", game_object()->path());
    sounds.push_back(add_routed_source(*game_object()));
  }
  while (sounds.size() < 2) sounds.push_back(add_routed_source(*game_object()));
  leftAudioSource.reset(sounds[0]);
  rightudioSource.reset(sounds[1]);
  // Silences sources that were set to play by themselves, as these may sound only when
  // PlayPesrAudio is called.
  for (SoundSource* s : {sounds[0], sounds[1]}) {
    s->playOnAwake = false;
    s->stop();
  }
  SetStandart();
}

void AuditionPers::SetStandart() {
  set_clip_unless_empty(leftAudioSource.get(), leftAudioClips);
  set_clip_unless_empty(rightudioSource.get(), rightAudioClips);
}

void AuditionPers::SetAudio_A(std::shared_ptr<SoundClip> clip) { set_clip_unless_empty(leftAudioSource.get(), clip); }

void AuditionPers::SetAudio_B(std::shared_ptr<SoundClip> clip) { set_clip_unless_empty(rightudioSource.get(), clip); }

void AuditionPers::PlayPesrAudio() {
  SoundSource* s = check ? leftAudioSource.get() : rightudioSource.get();
  if (s && s->get_clip() && !s->is_playing()) s->play();
  // The turn passes on even when nothing was played: if the left source is still busy, that call
  // is silent and the next one goes to the right.
  check = !check;
}

}  // namespace lantern
