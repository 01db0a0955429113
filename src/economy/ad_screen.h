#pragma once
// The simulated full-screen ad: a canvas above every other one whose dark
// panel takes every tap, with the ad's name and kind, a countdown and, once
// the ad has run its length, a close button. A tap on the panel is a click on
// the ad. Time runs in real seconds, so a paused game does not stop it.
#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace lantern {

class Button;
class GameObject;
class Text;
class World;

struct AdShow {
  std::string name;        // the unit, shown on the ad
  std::string kind;        // "Rewarded" or "Interstitial"
  double length = 5;       // seconds until the ad has been watched
  double close_after = -1; // the simulated viewer leaves after so many seconds; negative: never
};

class AdScreen : public Component {
  LANTERN_TYPE(AdScreen, Component)

 public:
  // Above every canvas the game's content may sort.
  static constexpr int kSortingOrder = 32000;
  enum class State { Showing, Watched, ClosedEarly };

  // Builds the overlay in the persistent scene. `clicked` runs for each tap on
  // the ad's body. In a window a person watches (or with the setting
  // "Ads.WaitForClose" on, for scripts) a watched ad stays until its close
  // button is tapped; otherwise it closes by itself at its length.
  static AdScreen* open(World& w, AdShow show, std::function<void()> clicked);

  State state() const { return state_; }
  bool finished() const { return state_ != State::Showing && !waiting_for_close(); }
  bool watched() const { return state_ == State::Watched; }
  double elapsed() const { return elapsed_; }
  // The countdown's text now: whole seconds left, "" once the ad has run.
  const std::string& countdown() const;
  bool close_shown() const;
  // What the close button does: before the length, an early close.
  void close();
  // Takes the overlay off the screen.
  void dismiss();

  void update() override;

 private:
  bool waiting_for_close() const { return state_ == State::Watched && wait_for_close_ && !closed_; }
  void tick();
  AdShow show_;
  std::function<void()> clicked_;
  double elapsed_ = 0;
  State state_ = State::Showing;
  bool wait_for_close_ = false;
  bool closed_ = false;
  Text* countdown_ = nullptr;
  GameObject* close_ = nullptr;
};

}  // namespace lantern
