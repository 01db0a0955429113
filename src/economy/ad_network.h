#pragma once
// The simulated ad networks. No vendor service exists here: each ad unit
// behaves as its settings say ("Ads.<unit>.<Name>" in the world's settings):
//   Fill (1/0), LoadError (text: the load fails with it), Latency (seconds
//   to answer a load), Ecpm (predicted price), Paid (micros paid at a show),
//   CanShow (1/0), Precache (1/0: a precache ad), ShowError (text: the show
//   fails with it), Length (seconds the ad runs), CloseAfter (seconds: the
//   viewer closes it early; unset or negative: never).
// The Appodeal-style network answers on a thread of its own; its callbacks
// reach the game through a hand-over drained on the main thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

  static SimulatedAdUnit of(World& w, const std::string& unit);
  // Why the load fails, or "" when an ad is filled.
  std::string load_failure() const { return !load_error.empty() ? load_error : fill ? "" : "No fill."; }
  // Whether the viewer stays to the end.
  bool watched() const { return close_after < 0 || close_after >= length; }
  double shown_for() const { return watched() ? length : close_after; }
};

// True for exactly 48 hexadecimal characters.
bool valid_mediation_key(const std::string& key);

// A worker thread that runs jobs in order, and the queue through which what
// it reports reaches the main thread. Stopping joins the thread; reports not
// drained by then are dropped, as are jobs not yet run.
class NetworkThread {
 public:
  NetworkThread();
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Runs `job` on the worker thread, after the jobs before it.
  void post(std::function<void()> job);
  // From the worker thread: `report` runs on the main thread at the next drain.
  void hand_over(std::function<void()> report);
  // On the main thread: runs the reports handed over so far, in arrival order.
  void drain();
  void stop();
  bool on_worker() const { return std::this_thread::get_id() == worker_.get_id(); }

 private:
  void run();
  std::mutex jobs_mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::mutex reports_mutex_;
  std::vector<std::function<void()>> reports_;
  std::thread worker_;
};

}  // namespace lantern
