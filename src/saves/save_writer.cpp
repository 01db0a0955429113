/*
 * Runs save writes on one background thread shared by the process. Callers put bytes into a
 * per-path record and the path into a queue; the thread takes the oldest path, writes its newest
 * bytes with the mutex released, then stores an outcome for take() to collect. One mutex guards
 * all of this state: work_ wakes the thread, and idle_ wakes callers waiting for writes to finish.
 */
#include "saves/save_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/store/files.h"

namespace lantern::save_writer {
namespace {

struct File {
  std::optional<std::string> queued;  // the newest bytes not yet taken by the thread
  std::uint64_t queued_ticket = 0;
  bool writing = false;
  std::optional<Outcome> outcome;
};

class Writer {
 public:
  ~Writer() {
    std::unique_lock lock(mutex_);
    // Drains the queue before stop_ is set, so destruction blocks until the last queued file has
    // been attempted.
    idle_.wait(lock, [&] { return order_.empty() && !writing_; });
    stop_ = true;
    work_.notify_all();
    lock.unlock();
    if (thread_.joinable()) thread_.join();
  }

  std::uint64_t write_later(const std::filesystem::path& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    File& f = files_[path.string()];
    // A path sits in order_ only while it has queued bytes, so a second request swaps the bytes
    // and keeps its place. With the thread busy, requests A, B, A take tickets 1, 2, 3: A is
    // written first with ticket 3, and ticket 1 gets no outcome.
    if (!f.queued) order_.push_back(path.string());
    f.queued = std::move(bytes);
    f.queued_ticket = ++tickets_;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    work_.notify_one();
    return f.queued_ticket;
  }

  bool busy(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(path.string());
    return it != files_.end() && (it->second.queued || it->second.writing);
  }

  void wait(const std::filesystem::path& path) {
    std::unique_lock lock(mutex_);
    const std::string key = path.string();
    idle_.wait(lock, [&] {
      auto it = files_.find(key);
      return it == files_.end() || (!it->second.queued && !it->second.writing);
    });
  }

  std::optional<Outcome> take(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(path.string());
    if (it == files_.end()) return std::nullopt;
    return std::exchange(it->second.outcome, std::nullopt);
  }

  void wait_all() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return order_.empty() && !writing_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !order_.empty(); });
      if (order_.empty()) return;  // stopping, nothing left
      const std::string key = std::move(order_.front());
      order_.pop_front();
      File& f = files_[key];
      std::string bytes = std::move(*f.queued);
      const std::uint64_t ticket = f.queued_ticket;
      // A moved-from optional still counts as holding a value; without the reset, busy() would
      // stay true and write_later would not put this path in order_ again.
      f.queued.reset();
      f.writing = writing_ = true;
      lock.unlock();
      Outcome done{ticket, {}};
      // An empty error means success, so a failure that gave no reason gets a message here.
      if (!files::write_atomic(key, bytes, &done.error) && done.error.empty()) done.error = "cannot write " + key;
      lock.lock();
      File& g = files_[key];
      g.writing = writing_ = false;
      g.outcome = std::move(done);
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::unordered_map<std::string, File> files_;
  std::deque<std::string> order_;  // files with queued bytes, oldest request first
  std::uint64_t tickets_ = 0;
  bool writing_ = false;
  bool stop_ = false;
  std::thread thread_;
};

Writer& writer() {
  static Writer w;
  return w;
}

}  // namespace

std::uint64_t write_later(const std::filesystem::path& path, std::string bytes) {
  return writer().write_later(path, std::move(bytes));
}
bool busy(const std::filesystem::path& path) { return writer().busy(path); }
void wait(const std::filesystem::path& path) { writer().wait(path); }
std::optional<Outcome> take(const std::filesystem::path& path) { return writer().take(path); }
void wait_all() { writer().wait_all(); }

}  // namespace lantern::save_writer
