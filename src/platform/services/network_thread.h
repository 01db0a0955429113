#pragma once
// A network's own thread: jobs run on it in order, and what it reports
// reaches the main thread through a hand-over the frame drains.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lantern {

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
