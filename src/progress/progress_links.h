#pragma once
// What the save menus and the play-time tracker ask of subsystems that are
// built later: scene switching beyond what the game core asks, the player
// character and analytics. Until a subsystem
// installs its implementation, a stand-in answers that has no effect.
#include <memory>
#include <optional>
#include <string>

namespace lantern {

class Asset;
class Component;
class World;

// What a slot shows of a scene-list entry.
struct SceneEntryView {
  int publicSceneNumber = 0;
  std::shared_ptr<Asset> prevImage;  // the preview picture; may be empty
};

class MenuScenes {
 public:
  virtual ~MenuScenes() = default;
  // False while no scene manipulator exists; the requests then do nothing.
  virtual bool present() const { return false; }
  virtual void LoadFromScene(int scene) {}
  virtual void LoadFromSceneAutoStart(int scene) {}
  virtual void LoadFromSceneAutoStartFast(int scene) {}
  virtual void EnableSwitching() {}
  // The scene list's first entry with that id, or none.
  virtual std::optional<SceneEntryView> GetSceneReferenceByIdScene(int id) const { return std::nullopt; }
};

class PlayerCharacter {
 public:
  virtual ~PlayerCharacter() = default;
  // The player character's movement component in the loaded scenes, or null.
  virtual Component* FindCharacter(World& world) const { return nullptr; }
  // Stops its walk (`character` is what FindCharacter gave).
  virtual void Stop(Component& character) {}
};

class ProgressAnalytics {
 public:
  virtual ~ProgressAnalytics() = default;
  // Both do nothing while no analytics manager exists.
  virtual void CompleteGame(float minutes) {}
  virtual void TimeLevel(float minutes, int level) {}
};

struct ProgressLinks {
  MenuScenes* scenes;
  PlayerCharacter* character;
  ProgressAnalytics* analytics;
};

// Never holds a null member: reset_progress_links() puts the stand-ins back.
ProgressLinks& progress_links();
void reset_progress_links();

}  // namespace lantern
