#pragma once
// A bare world for the audio layer on the null output: 50 frames a second,
// a scene list behind the scene switcher, clips by name and length, and a
// recorder of the clips each source starts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"

namespace audiotest {

inline std::shared_ptr<lantern::SoundClip> clip(const std::string& name, float length) {
  auto c = std::make_shared<lantern::SoundClip>();
  c->set_name(name);
  c->length = length;
  return c;
}

class AudioWorldTest : public ::testing::Test {
 public:
  static constexpr float kFrame = 0.02f;
  AudioWorldTest() : w(std::make_unique<lantern::SimulatedClock>(kFrame)) {
    w.set_data_folder(dir_.path());
    scenes = w.create_object("Scenes")->add_component<lantern::SceneManipulator>();
    scenes->sceneList = std::make_shared<lantern::scenes::SceneList>();
  }
  std::shared_ptr<lantern::scenes::SceneReference> scene_entry(int id) {
    auto ref = std::make_shared<lantern::scenes::SceneReference>();
    ref->id = id;
    scenes->sceneList->scenes.push_back(ref);
    return ref;
  }
  lantern::SoundSource* speaker(const std::string& name, float volume = 1) {
    auto* s = w.create_object(name)->add_component<lantern::SoundSource>();
    s->playOnAwake = false;
    s->set_volume(volume);
    return s;
  }
  // Steps the world, noting each clip start on the watched sources.
  void run(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      w.step();
      for (Watch& watch : watched_) {
        lantern::SoundSource* s = watch.source.get();
        if (!s) continue;
        const auto* now = s->is_playing() ? s->get_clip().get() : nullptr;
        if (now && (now != watch.clip || s->time() < watch.time))
          starts.push_back({now->name(), w.time().unscaled_time()});
        watch.clip = now;
        watch.time = s->time();
      }
    }
  }
  void watch(lantern::SoundSource* s) { watched_.push_back({lantern::Handle<lantern::SoundSource>(s), nullptr, 0}); }
  std::vector<std::string> started() const {
    std::vector<std::string> names;
    for (const auto& s : starts) names.push_back(s.first);
    return names;
  }

  lantern::testing::TempDir dir_{"lantern-audio"};  // outlives the world
  lantern::testing::LogCapture logs;
  lantern::World w;
  lantern::SceneManipulator* scenes = nullptr;
  std::vector<std::pair<std::string, double>> starts;  // clip, real time

 private:
  struct Watch {
    lantern::Handle<lantern::SoundSource> source;
    const lantern::SoundClip* clip;
    float time;
  };
  std::vector<Watch> watched_;
};

}  // namespace audiotest
