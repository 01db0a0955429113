#pragma once
// The character's footsteps (clips that follow the ground, or one fixed clip
// per foot) and its voice sounds played from animation events.
#include <memory>
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/engine/component.h"

namespace lantern {

class CharacterMovement;
class SoundSource;

// The step clips of one kind of ground.
struct ListOfSound {
  LANTERN_STRUCT(ListOfSound)
  std::vector<std::shared_ptr<SoundClip>> clipList;
};

// What both footstep players share: two routed sources, the step routine
// that pauses while the character stands and resumes with the next foot.
class FootstepsBase : public Component {
  LANTERN_TYPE(FootstepsBase, Component)

 public:
  float takt = 0.5f;  // seconds between steps
  Handle<CharacterMovement> move;

  FootstepsBase() = default;
  FootstepsBase(const FootstepsBase& o);
  SoundSource* left_source() const { return leftAudioSource.get(); }
  SoundSource* right_source() const { return rightudioSource.get(); }
  bool stepping() const { return start_; }
  void update() override;

 protected:
  void add_sources(float volume);
  // Plays the step of one foot.
  virtual void step(bool left) = 0;
  virtual void stopped() {}
  Handle<SoundSource> leftAudioSource;
  Handle<SoundSource> rightudioSource;

 private:
  Routine steps();
  Routine last_step();
  RoutineHandle routine_;
  bool start_ = false;
  bool left_next_ = true;
  bool held_ = false;  // paused between steps
  bool warned_ = false;
};

class PersAudioList : public FootstepsBase {
  LANTERN_TYPE(PersAudioList, FootstepsBase)

 public:
  float volume = 0.5f;
  std::vector<ListOfSound> listOfSounds;  // one per ground; the first is the default

  PersAudioList() = default;
  PersAudioList(const PersAudioList& o) = default;
  void SetDefault();
  void SetGround(int i);
  const std::vector<std::shared_ptr<SoundClip>>& current_clips() const { return cliplist; }

  void awake() override;
  void start() override;

 protected:
  void step(bool left) override;
  void stopped() override;

 private:
  Routine final_step();
  std::vector<std::shared_ptr<SoundClip>> cliplist;
};

class PersAudioController : public FootstepsBase {
  LANTERN_TYPE(PersAudioController, FootstepsBase)

 public:
  float firstChannel = 0.5f;
  float secondChannel = 0.5f;
  std::shared_ptr<SoundClip> leftAudioClips;
  std::shared_ptr<SoundClip> rightAudioClips;

  PersAudioController() { takt = 0.43f; }
  PersAudioController(const PersAudioController& o) = default;
  void SetDefault();
  void LeftChannel(std::shared_ptr<SoundClip> clip);
  void RightChannel(std::shared_ptr<SoundClip> clip);

  void awake() override;
  void start() override;

 protected:
  void step(bool left) override;
};

class AuditionPers : public Component {
  LANTERN_TYPE(AuditionPers, Component)

 public:
  std::shared_ptr<SoundClip> leftAudioClips;
  std::shared_ptr<SoundClip> rightAudioClips;

  AuditionPers() = default;
  AuditionPers(const AuditionPers& o);
  void SetStandart();
  void SetAudio_A(std::shared_ptr<SoundClip> clip);
  void SetAudio_B(std::shared_ptr<SoundClip> clip);
  void PlayPesrAudio();
  SoundSource* left_source() const { return leftAudioSource.get(); }
  SoundSource* right_source() const { return rightudioSource.get(); }

  void awake() override;

 private:
  Handle<SoundSource> leftAudioSource;
  Handle<SoundSource> rightudioSource;
  bool check = true;  // the left source is next
};

class ChangeAudio : public AuditionPers {
  LANTERN_TYPE(ChangeAudio, AuditionPers)
};

}  // namespace lantern
