/*
 * Runs posted jobs one after another on a worker thread and holds their reports until drain runs
 * them on its caller's thread. Jobs and reports have separate mutexes, and neither is held while a
 * job or report runs, so both may post or hand over more.
 */
#include "platform/services/network_thread.h"

namespace lantern {

NetworkThread::NetworkThread() : worker_([this] { run(); }) {}

NetworkThread::~NetworkThread() { stop(); }

void NetworkThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(jobs_mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void NetworkThread::hand_over(std::function<void()> report) {
  std::lock_guard lock(reports_mutex_);
  reports_.push_back(std::move(report));
}

void NetworkThread::drain() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard lock(reports_mutex_);
    now.swap(reports_);
  }
  for (auto& report : now) report();
}

void NetworkThread::stop() {
  {
    std::lock_guard lock(jobs_mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  // Joined before the reports are cleared, so those of the last job are dropped too; a second stop
  // finds nothing to join.
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(reports_mutex_);
  reports_.clear();
}

void NetworkThread::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(jobs_mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace lantern
