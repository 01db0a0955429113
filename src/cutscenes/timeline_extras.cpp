/*
 * TimelineRunner runs one endless routine: wait a random time, hold back while the character is on
 * the tube point, hide the blockers, play a clip, show them again and count the run.
 * SignalTransformChanger holds its object at stored local values that the registered setters
 * change. ClipParams supplies a limited volume.
 */
#include "cutscenes/timeline_extras.h"

#include <algorithm>

#include "navigation/character_movement.h"
#include "navigation/map_point.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace lantern {

LANTERN_REGISTER(TimelineRunner) {
  LANTERN_FIELD(_Director);
  LANTERN_FIELD(interactiveDoor);
  LANTERN_FIELD(tubePoint);
  LANTERN_FIELD(characterMovement);
  LANTERN_FIELD(_Clips);
  LANTERN_FIELD(_IsRandom);
  LANTERN_FIELD(minWait);
  LANTERN_FIELD(maxWait);
  LANTERN_FIELD(_RunCountForEvent);
  LANTERN_FIELD(_Event);
}

LANTERN_REGISTER(SignalTransformChanger) {
  LANTERN_FIELD(_Position);
  LANTERN_FIELD(_Rotation);
  t.op("set_PosX", &SignalTransformChanger::SetPosX);
  t.op("set_PosY", &SignalTransformChanger::SetPosY);
  t.op("set_PosZ", &SignalTransformChanger::SetPosZ);
  t.op("set_RotX", &SignalTransformChanger::SetRotX);
  t.op("set_RotY", &SignalTransformChanger::SetRotY);
  t.op("set_RotZ", &SignalTransformChanger::SetRotZ);
}

LANTERN_REGISTER(ClipParams) {
  LANTERN_FIELD(_Clip);
  LANTERN_FIELD(_MaxVolume);
}

// TimelineRunner

void TimelineRunner::awake() {
  if (!characterMovement) characterMovement.reset(world().find_object_of_type<CharacterMovement>(true));
}

void TimelineRunner::start() { start_routine(run()); }

TimelinePlayer* TimelineRunner::director() {
  if (!_Director) _Director.reset(game_object()->get_component<TimelinePlayer>());
  return _Director.get();
}

// Switches both objects outright; their earlier active state is not remembered.
void TimelineRunner::show_blockers(bool on) {
  if (MapPoint* point = tubePoint.get()) point->game_object()->set_active(on);
  if (GameObject* door = interactiveDoor.get()) door->set_active(on);
}

Routine TimelineRunner::run() {
  for (;;) {
    co_await seconds(world().random().range(minWait, maxWait));
    auto on_tube = [this] {
      // With no character or no tube point set, nothing holds the clip back.
      CharacterMovement* character = characterMovement.get();
      return character && tubePoint && character->CurrentPoint() == tubePoint.get();
    };
    while (on_tube()) co_await seconds(1.0f);
    // Gives up a frame in every turn, even when the wait is 0 and there is nothing to play.
    co_await next_frame();
    TimelinePlayer* player = director();
    if (!player || _Clips.empty()) continue;  // nothing to play: wait for the next turn
    show_blockers(false);
    const int n = static_cast<int>(_Clips.size());
    // In sequence, three clips run 0, 1, 2, 0, as the index starts at -1; a random pick may repeat
    // the last clip.
    _CurrentIndex = _IsRandom ? world().random().range(0, n) : (_CurrentIndex + 1 >= n ? 0 : _CurrentIndex + 1);
    player->play(_Clips[static_cast<std::size_t>(_CurrentIndex)]);
    // A player that is still not playing after this frame counts as finished.
    co_await next_frame();
    while ((player = director()) && player->is_playing()) co_await next_frame();
    // The player may have gone during the clip; the run is counted and the blockers return all the
    // same.
    if (player) player->set_asset(nullptr);
    ++RunCount;
    show_blockers(true);
    // With 3 the event comes on runs 3, 6 and 9. The test for above 0 also keeps the remainder
    // from dividing by zero.
    if (_RunCountForEvent > 0 && RunCount % _RunCountForEvent == 0) _Event.invoke();
  }
}

// SignalTransformChanger

void SignalTransformChanger::start() {
  // Replaces any registered values with the present transform, so the first update moves nothing.
  _Position = game_object()->local_position();
  _Rotation = game_object()->local_euler();
}

void SignalTransformChanger::update() {
  GameObject* o = game_object();
  if (!(o->local_position() == _Position)) o->set_local_position(_Position);
  if (!(o->local_euler() == _Rotation)) o->set_local_euler(_Rotation);
}

float ClipParams::MaxVolume() const { return std::clamp(_MaxVolume, 0.0f, 1.0f); }

}  // namespace lantern
