/*
 * Reads the current scene's public number through SceneManipulator, giving 0 when the manipulator
 * or its current entry is absent.
 */
#include "economy/scene_number.h"

#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

int current_scene_number(World& w) {
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  const auto* entry = scenes ? scenes->CurrentSceneReference().get() : nullptr;
  return entry ? entry->publicSceneNumber : 0;
}

}  // namespace lantern
