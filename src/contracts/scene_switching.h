#pragma once
// What lower floors ask of scene switching (provided by the scenes' manipulator).
// The null object answers as a game with no switcher: no scene is current,
// requests change nothing and a load from a save is let through.
#include <memory>
#include <optional>

namespace lantern {

class Asset;

// What a save slot shows of a scene-list entry.
struct SceneEntryView {
  int publicSceneNumber = 0;
  std::shared_ptr<Asset> prevImage;  // the preview picture; may be empty
};

class SceneSwitching {
 public:
  virtual ~SceneSwitching() = default;
  // The id of the scene being played; none while nothing switches scenes.
  virtual std::optional<int> current_scene_id() const { return std::nullopt; }
  // The scene switched away from (-1 after loading a save); 0 until a switch
  // has happened.
  virtual int last_scene_id() const { return 0; }
  // The scene list's first entry with that id, or none.
  virtual std::optional<SceneEntryView> scene_entry(int id) const { return std::nullopt; }

  // Asks for `sceneId` to be loaded from a save; false when the request is
  // dropped (another switch is running).
  virtual bool LoadFromSave(int sceneId) { return true; }
  virtual void LoadFromScene(int scene) {}
  virtual void LoadFromSceneAutoStart(int scene) {}
  virtual void LoadFromSceneAutoStartFast(int scene) {}
  // The screen is dark: a waiting switch may go on.
  virtual void EnableSwitching() {}
  // The exit routine: waits until switching is possible, then quits.
  virtual void start_exit() {}
};

}  // namespace lantern
