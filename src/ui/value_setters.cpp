/*
 * Copies an image's colour and raycast flag to the images below it, but only in frames where
 * either has changed.
 */
#include "ui/value_setters.h"

namespace lantern {

LANTERN_REGISTER(ImageValueSetter) {
  t.field("_ParentComponent", static_cast<Handle<Image> ImageValueSetter::*>(&ImageValueSetter::_ParentComponent));
}

bool ImageValueSetter::CheckChanges() {
  if (!_ParentComponent) return false;
  const Color c = _ParentComponent->color();
  const bool raycast = _ParentComponent->raycast_target();
  if (c == _LastColor && raycast == _LastRaycastState) return false;
  _LastColor = c;
  _LastRaycastState = raycast;
  return true;
}

// Writes the values CheckChanges stored, not the parent's current ones, so that call must come
// first.
void ImageValueSetter::UpdateValues() {
  for (const auto& child : _ChildComponents) {
    if (!child) continue;
    child->set_color(_LastColor);
    child->set_raycast_target(_LastRaycastState);
  }
}

}  // namespace lantern
