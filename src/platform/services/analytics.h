#pragma once
// The analytics service behind both of the game's channels ("firebase" and
// "platform"). Nothing recorded is lost to a crash or a bad network: each
// event is appended at once as one JSON line to "analytics.jsonl" in the data
// folder, and only the intake's acknowledgement removes events from it. A
// sender posts batches to the back-end's intake from the frame; a failure
// (no answer, a timeout, an error status, an answer that is not an
// acknowledgement) keeps the events and waits longer before the next try. The
// intake ignores a sequence number it already has, so a batch resent after a
// lost answer counts once.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/world.h"

namespace lantern {

class AnalyticsService : public WorldSystem {
 public:
  explicit AnalyticsService(World& w);
  ~AnalyticsService() override;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // The world's service, made on first use (it reads the journal then).
  static AnalyticsService& of(World& w);

  // Appends one event. `player` is the signed-in player's id (empty: none).
  void record(const std::string& channel, const std::string& name,
              const nlohmann::json& params = nlohmann::json::object(), const std::string& player = {});

  // Events recorded and not yet acknowledged, oldest first.
  const std::deque<nlohmann::json>& pending() const { return pending_; }
  std::size_t in_flight() const { return sending_; }
  // Seconds of real time before the next try after a failure (0: none failed).
  double backoff() const { return backoff_; }
  // Settings keys: "analytics.max_events" (cap of the journal, default 10000),
  // "analytics.batch" (events per post, default 200, at most 500).
  std::size_t max_events() const { return max_events_; }

  // Tries to send now, whatever the back-off (tests, the quit try).
  void send_now();
  // The last try at quit: one post, waited for at most `seconds`.
  void quit_try(double seconds);

  void frame_begin(World&) override;

  static constexpr const char* kJournal = "analytics.jsonl";
  static constexpr const char* kSequence = "analytics.seq";

 private:
  void load();
  void rewrite();
  void trim(std::size_t keep);
  bool can_send() const;
  void acknowledged(std::int64_t last_seq);
  void failed(const std::string& why);
  std::filesystem::path path(const char* name) const;

  World& world_;
  std::deque<nlohmann::json> pending_;
  std::FILE* journal_ = nullptr;
  std::int64_t next_seq_ = 1;
  std::size_t max_events_ = 10000;
  std::size_t batch_ = 200;
  std::size_t sending_ = 0;  // events in the post in flight
  double backoff_ = 0;
  double next_try_ = 0;  // steady-clock seconds
  int quit_listener_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lantern
