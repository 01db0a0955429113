#pragma once
// A scene's cut-scene queue, implemented by the cut-scene floor's timeline
// manager; interactive objects reach it through a designer reference.
#include <memory>

namespace lantern {

class Timeline;

class TimelineQueue {
 public:
  virtual ~TimelineQueue() = default;
  // Starts at once when the queue was empty.
  virtual void AddToQueue(std::shared_ptr<Timeline> clip) = 0;
};

}  // namespace lantern
