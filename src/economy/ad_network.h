#pragma once
// The simulated ad networks. No vendor service exists here: each ad unit
// behaves as its settings say ("Ads.<unit>.<Name>" in the world's settings):
//   Fill (1/0), LoadError (text: the load fails with it), Latency (seconds
//   to answer a load), Ecpm (predicted price), Paid (micros paid at a show),
//   CanShow (1/0), Precache (1/0: a precache ad), ShowError (text: the show
//   fails with it), Length (seconds the ad runs), CloseAfter (seconds: the
//   viewer closes it early; unset or negative: never), ExpireAfter (seconds
//   a loaded ad stays showable; unset or negative: for ever).
// "Ads.InitErrors" (text, comma-separated): what the Appodeal-style network
//   reports as failed at initialisation.
// The Appodeal-style network answers on a thread of its own; its callbacks
// reach the game through a hand-over drained on the main thread.
#include <cstdint>
#include <string>

#include "platform/services/network_thread.h"

namespace lantern {

class World;

struct SimulatedAdUnit {
  bool fill = true;
  std::string load_error;
  double latency = 0.5;
  double ecpm = 12;
  std::int64_t paid_micros = 15000;
  bool can_show = true;
  bool precache = false;
  std::string show_error;
  double length = 5;
  double close_after = -1;
  double expire_after = -1;

  static SimulatedAdUnit of(World& w, const std::string& unit);
  // Why the load fails, or "" when an ad is filled.
  std::string load_failure() const { return !load_error.empty() ? load_error : fill ? "" : "No fill."; }
  // Whether the viewer stays to the end.
  bool watched() const { return close_after < 0 || close_after >= length; }
  double shown_for() const { return watched() ? length : close_after; }
};

// True for exactly 48 hexadecimal characters.
bool valid_mediation_key(const std::string& key);

}  // namespace lantern
