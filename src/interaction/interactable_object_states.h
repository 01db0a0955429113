#pragma once
// A tappable object whose reaction and cut-scene come from its state checker's
// match for the offered item (object progress).
#include "interaction/interactable_object.h"

namespace lantern {

class StatesChecker;

class InteractableObjectStates : public InteractableObject {
  LANTERN_TYPE(InteractableObjectStates, InteractableObject)

 public:
  Handle<StatesChecker> Checker;

  // Takes the match's reaction and cut-scene as this object's; accepts only
  // when the match gives both.
  bool Check(const std::shared_ptr<Item>& item) override;

  void start() override;
};

}  // namespace lantern
