#pragma once
// The per-level cut-scene queue: clips play one after another on the level's
// timeline player; pointer routing is off while a non-looping clip plays, and
// input comes back, the game autosaves and the end is announced once the
// queue has run dry. A level opens with the entry cut-scene chosen by the
// scene the player came from.
#include <memory>
#include <string>
#include <vector>

#include "contracts/timeline_queue.h"
#include "platform/anim/timeline.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"

namespace lantern {

class CharacterMovement;
class TouchController;
class Random;

// One queue entry.
class TimelineClip {
 public:
  TimelineClip(std::shared_ptr<Timeline> asset, bool isLoop) : Asset(std::move(asset)), IsLoop(isLoop) {}
  std::shared_ptr<Timeline> Asset;
  bool IsLoop;
};

// A set of cut-scenes of which one is picked at random each time.
class TimelineStart : public Asset {
  LANTERN_TYPE(TimelineStart, Asset)

 public:
  std::vector<std::shared_ptr<Timeline>> _Starts;
  bool _IsLoop = false;
  bool IsLoop() const { return _IsLoop; }
  // One of the starts, drawn from the game's random numbers; null when the set is empty.
  std::shared_ptr<Timeline> Get(Random& random) const;
};

// Chooses the entry cut-scene by the previous scene.
class TimelineIniter : public Component {
  LANTERN_TYPE(TimelineIniter, Component)

 public:
  std::shared_ptr<TimelineStart> _DefaultClip;
  std::vector<int> _Scenes;
  std::vector<std::shared_ptr<TimelineStart>> _Starts;  // parallel to _Scenes

  std::shared_ptr<TimelineStart> GetStart(int prevScene) const;
  void ChangeStart(int scene, std::shared_ptr<TimelineStart> newStart);
};

class TimelineIniterChanger : public Component {
  LANTERN_TYPE(TimelineIniterChanger, Component)

 public:
  int _Scene = 0;
  Handle<TimelineIniter> _Initer;
  void ChangeStart(std::shared_ptr<TimelineStart> newStart);
};

// Interactive objects append their cut-scenes through the TimelineQueue contract.
class TimelineManager : public Component, public TimelineQueue {
  LANTERN_TYPE(TimelineManager, Component)

 public:
  Handle<TimelineIniter> _Initer;
  Handle<TouchController> _TouchCotroller;  // the scene's pointer routing
  Handle<TimelinePlayer> _Director;
  std::vector<std::shared_ptr<TimelineClip>> _ClipQueue;
  std::shared_ptr<TimelineClip> _CurrentClip;
  bool isInitManager = false;
  Handle<CharacterMovement> _CharacterMovement;
  bool isPause = false;
  bool isSetIniter = false;
  bool endTimeLine = true;

  bool IsPlaying() const;

  void AddToQueue(std::shared_ptr<Timeline> newEl) override;
  void AddToQueue(const std::shared_ptr<TimelineStart>& someTimelines) { AddToQueue(someTimelines, false); }
  // Returns the picked clip's length in seconds when asked, else 0.
  double AddToQueue(const std::shared_ptr<TimelineStart>& someTimelines, bool returnDuration);
  // Plays the clip now; the interrupted head stays queued and starts over
  // after it.
  void AddForward(std::shared_ptr<Timeline> newEl);
  void RemoveFromQueue(const std::shared_ptr<Timeline>& el);
  void Next();
  void Pause();
  void Resume();
  void SetIniter(TimelineIniter* initer);

  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  std::shared_ptr<TimelineClip> entry_for(const std::shared_ptr<Timeline>& asset, bool isLoop);
  void append(std::shared_ptr<Timeline> asset, bool isLoop, bool startLoop);
  void Set(const std::shared_ptr<Timeline>& asset, bool isLoop);
  void TouchEnabled();
  void Initialise();
  Routine entry();
  bool player_busy() const;

  int stopped_listener_ = 0;
  std::int64_t stopped_frame_ = -1;
};

}  // namespace lantern
