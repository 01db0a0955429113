#pragma once
// The audio layer's per-world state: the music and sound switches, the
// single theme player, and the audio contract it provides to lower floors.
#include <memory>

#include "contracts/audio_control.h"
#include "platform/engine/object.h"
#include "platform/engine/services.h"

namespace lantern {

class GameObject;
class MainMusicTheme;
class SoundMusicAudioControl;
class World;

class AudioControlService : public AudioControl {
 public:
  explicit AudioControlService(World& w) : world_(&w) {}
  void SetVolume(const Curve& curve, SoundSource* source, Component* owner) override;
  bool IsMusic() const override;
  bool IsSound() const override;

 private:
  World* world_;
};

struct AudioWorld {
  bool isMusic = false;  // off until the switches are read at start
  bool isSound = true;
  Handle<MainMusicTheme> theme;
  Handle<SoundMusicAudioControl> control;  // the first one; a copy in a reloaded menu stays idle
  std::unique_ptr<AudioControlService> service;
  ServiceToken token;
};

// Made on first use; the first use also provides the audio contract.
AudioWorld& audio_world(World& w);

// Sends a source made at run time to the theme player's main group (when
// there is a theme player); it does not play on creation.
void route_to_main(SoundSource& source);
// Adds such a source to the object.
SoundSource* add_routed_source(GameObject& object);

}  // namespace lantern
