#include "economy/ad_network.h"

#include <cctype>

#include "platform/engine/world.h"
#include "platform/store/settings.h"

namespace lantern {

SimulatedAdUnit SimulatedAdUnit::of(World& w, const std::string& unit) {
  const Settings& s = w.settings();
  const std::string p = "Ads." + unit + ".";
  // A designer may store a number as a whole number or a float.
  auto number = [&](const char* name, double fallback) {
    const std::string key = p + name;
    return static_cast<double>(s.get_float(key, static_cast<float>(s.get_int(key, static_cast<int>(fallback)))));
  };
  auto exact = [&](const char* name, double fallback) {
    const std::string key = p + name;
    return s.has_key(key) ? number(name, fallback) : fallback;
  };
  SimulatedAdUnit u;
  u.fill = number("Fill", 1) != 0;
  u.load_error = s.get_string(p + "LoadError");
  u.latency = exact("Latency", u.latency);
  u.ecpm = exact("Ecpm", u.ecpm);
  u.paid_micros = static_cast<std::int64_t>(exact("Paid", static_cast<double>(u.paid_micros)));
  u.can_show = number("CanShow", 1) != 0;
  u.precache = number("Precache", 0) != 0;
  u.show_error = s.get_string(p + "ShowError");
  u.length = exact("Length", u.length);
  u.close_after = exact("CloseAfter", -1);
  return u;
}

bool valid_mediation_key(const std::string& key) {
  if (key.size() != 48) return false;
  for (unsigned char c : key)
    if (!std::isxdigit(c)) return false;
  return true;
}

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
