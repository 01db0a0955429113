#pragma once
// What pointer routing and the inventory ask of other subsystems. Each is an
// interface the named component implements; until it exists, lookups find
// nothing and the calls have no effect.
#include <memory>
#include <string>

#include "navigation/character_links.h"
#include "navigation/character_movement.h"
#include "navigation/path.h"
#include "platform/engine/event.h"
#include "platform/engine/world.h"

namespace lantern {

class InteractableObject;
class Item;
class ItemAnimation;
class MapPoint;
class SpriteRenderer;
class Timeline;

// The walking character as routing sees it: CharacterMovement, through the
// adapter below; tests put a double of their own in its place.
class CharacterMovementLink {
 public:
  using PathPtr = std::shared_ptr<PathCharackter::Path>;
  virtual ~CharacterMovementLink() = default;
  virtual void Move(PathPtr path) = 0;
  // Walks to the object's way-point when needed, then calls its Interact().
  virtual void MoveAndInteract(PathPtr path, InteractableObject* target) = 0;
  // Walks there and plays the refusal.
  virtual void MoveWrong(PathPtr path) = 0;
  virtual void Pause() = 0;
  virtual void Continue() = 0;
  virtual void Stop() = 0;
  // The IsPaused, CurrentPoint and PrevPoint properties (names of their own,
  // so the walker may keep fields of those names).
  virtual bool is_paused() const = 0;
  virtual MapPoint* current_point() const = 0;
  virtual MapPoint* prev_point() const = 0;
};

class CharacterMovementAdapter : public CharacterMovementLink {
 public:
  void bind(CharacterMovement* m) { m_.reset(m); }
  CharacterMovement* bound() const { return m_.get(); }
  void Move(PathPtr path) override { if (m_) m_->Move(std::move(path)); }
  void MoveAndInteract(PathPtr path, InteractableObject* target) override;
  void MoveWrong(PathPtr path) override { if (m_) m_->MoveWrong(std::move(path)); }
  void Pause() override { if (m_) m_->Pause(); }
  void Continue() override { if (m_) m_->Continue(); }
  void Stop() override { if (m_) m_->Stop(); }
  bool is_paused() const override { return m_ && m_->IsPaused(); }
  MapPoint* current_point() const override { return m_ ? m_->CurrentPoint() : nullptr; }
  MapPoint* prev_point() const override { return m_ ? m_->PrevPoint() : nullptr; }

 private:
  Handle<CharacterMovement> m_;
};

// The scene's cut-scene queue: implemented by TimelineManager (cutscenes).
class TimelineQueueLink {
 public:
  virtual ~TimelineQueueLink() = default;
  // Starts at once when the queue was empty.
  virtual void AddToQueue(std::shared_ptr<Timeline> clip) = 0;
};

// The event and cut-scene of an object's current state for an offered item:
// implemented by StatesChecker (object progress).
struct StateValues {
  const Event* event = nullptr;  // none: nothing to raise
  std::shared_ptr<Timeline> timeline;
};
class StatesCheckerLink {
 public:
  virtual ~StatesCheckerLink() = default;
  virtual StateValues GetValues(const std::shared_ptr<Item>& item) = 0;
};

// A label showing a localised text: implemented by LocalizeTextTMP (menus
// and localisation).
class LocalizedTextLink {
 public:
  virtual ~LocalizedTextLink() = default;
  virtual void SetKey(const std::string& key) = 0;
  virtual void RefreshString() = 0;
};

// Progress reports: implemented by AnalyticsManager (analytics). Null while
// no analytics manager exists.
class InteractionAnalytics {
 public:
  virtual ~InteractionAnalytics() = default;
  virtual void InteractiveObjectInvoke(const std::string& objectName) = 0;
  virtual void OnAddingItemAnalitic(const Item& item) = 0;
  virtual void OnRemoveItemAnalitic(const Item& item) = 0;
};
InteractionAnalytics* interaction_analytics();
void set_interaction_analytics(InteractionAnalytics* analytics);

// The implementation behind a designer reference, or null.
template <class L>
L* link_of(const Handle<Component>& h) {
  return dynamic_cast<L*>(h.get());
}

}  // namespace lantern
