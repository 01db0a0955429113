/*
 * Keeps analytics events in memory and in a file of JSON lines until the back-end confirms them.
 * record() numbers an event and appends it; frame_begin posts the oldest batch when no post is in
 * flight and the pause after a failure has passed. The answer leads either to acknowledged(),
 * which drops the confirmed events and rewrites the file, or to failed(), which keeps them and
 * lengthens the pause. Batches and acknowledgements both rely on pending_ staying in ascending
 * sequence order.
 */
#include "platform/services/analytics.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/services/http.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

namespace {

// The steady clock does not jump when the system time is changed, so a pause keeps its length.
double steady_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kFirstPause = 2;  // seconds after the first failure
constexpr double kLongestPause = 300;
constexpr const char* kInstallationKey = "UniqueGameString";

}  // namespace

AnalyticsService& AnalyticsService::of(World& w) { return w.ensure_system<AnalyticsService>(); }

AnalyticsService::AnalyticsService(World& w) : world_(w) {
  Settings& s = w.settings();
  // The lower bound is applied before the cast; a negative setting would otherwise turn into a
  // huge unsigned cap.
  max_events_ = static_cast<std::size_t>(std::max(1, s.get_int("analytics.max_events", 10000)));
  batch_ = static_cast<std::size_t>(std::clamp(s.get_int("analytics.batch", 200), 1, 500));
  load();
  quit_listener_ = w.add_quit_listener([this] { quit_try(2); });
}

AnalyticsService::~AnalyticsService() {
  world_.remove_listener(quit_listener_);
  if (journal_) std::fclose(journal_);
}

std::filesystem::path AnalyticsService::path(const char* name) const { return world_.data_folder() / name; }

void AnalyticsService::load() {
  {
    std::ifstream seq(path(kSequence));
    std::int64_t last = 0;
    // The file holds the last number given out: 41 makes the next event 42. Without the file
    // numbering starts at 1.
    if (seq >> last) next_seq_ = last + 1;
  }
  std::ifstream in(path(kJournal), std::ios::binary);
  std::string line;
  std::size_t skipped = 0;
  bool dirty = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // With exceptions turned off, a broken line yields a discarded value instead of throwing.
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object() || !e.contains("seq") || !e["seq"].is_number_integer()) {
      ++skipped;
      continue;
    }
    // The journal can be ahead of the sequence file, which only rewrite() updates. If the file
    // says 40 and the journal ends at 57, the next number is 58.
    next_seq_ = std::max(next_seq_, e["seq"].get<std::int64_t>() + 1);
    pending_.push_back(std::move(e));
  }
  // A crash mid-append leaves a line without its end: only that line goes.
  if (skipped > 0) {
    log::warning("Analytics journal: skipped {0} unreadable line(s)", skipped);
    dirty = true;
  }
  if (pending_.size() > max_events_) {
    trim(max_events_);
    dirty = true;
  }
  // Without this, the next append would be joined to a last line that lacks its line end.
  if (dirty) rewrite();
}

// Changes memory only; the caller has to call rewrite() to bring the file in line.
void AnalyticsService::trim(std::size_t keep) {
  if (pending_.size() <= keep) return;
  const std::size_t drop = pending_.size() - keep;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
  log::warning("Analytics journal full: dropped the {0} oldest event(s)", drop);
}

// The journal is replaced whole (written beside it, then renamed), so a crash
// here leaves either the old or the new file.
void AnalyticsService::rewrite() {
  // An open handle would go on pointing at the replaced file. record() opens the new one when it
  // next appends.
  if (journal_) {
    std::fclose(journal_);
    journal_ = nullptr;
  }
  const auto file = path(kJournal);
  const auto temp = path("analytics.jsonl.tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& e : pending_) out << e.dump() << '\n';
    if (!out) {
      log::error("Analytics journal could not be written: {0}", temp.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) log::error("Analytics journal could not be replaced: {0}", ec.message());
  // The sequence survives an empty journal, so numbers are never reused.
  const auto seq_temp = path("analytics.seq.tmp");
  {
    std::ofstream out(seq_temp, std::ios::trunc);
    // The last number given out, to match the + 1 in load().
    out << next_seq_ - 1 << '\n';
  }
  std::filesystem::rename(seq_temp, path(kSequence), ec);
}

void AnalyticsService::record(const std::string& channel, const std::string& name, const nlohmann::json& params,
                              const std::string& player) {
  nlohmann::json e{
      {"seq", next_seq_++},
      {"time",
       std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count()},
      {"channel", channel},
      {"name", name},
      {"params", params.is_object() ? params : nlohmann::json::object()}};
  if (!player.empty()) e["player"] = player;
  // The text is made before the event is moved into pending_.
  const std::string line = e.dump() + '\n';
  pending_.push_back(std::move(e));
  // With a cap of 10000, the 10001st event trims the queue to 9000, leaving room for 1000 more.
  // The rewrite already includes the new event, so nothing is appended.
  if (pending_.size() > max_events_) {
    // Down to nine tenths, so a full journal is not rewritten on every event.
    trim(max_events_ - max_events_ / 10);
    rewrite();
    return;
  }
  // Opened on demand, since rewrite() closes it. The flush hands each line to the system, so it
  // outlives a crash of the process.
  if (!journal_) journal_ = std::fopen(path(kJournal).c_str(), "ab");
  if (!journal_ || std::fwrite(line.data(), 1, line.size(), journal_) != line.size() || std::fflush(journal_) != 0)
    log::error("Analytics journal could not be appended to: {0}", path(kJournal).string());
}

bool AnalyticsService::can_send() const {
  const NetworkSettings& net = network_settings(world_);
  return sending_ == 0 && !pending_.empty() && !net.backend_url.empty() && net.reachable() &&
         world_.settings().has_key(kInstallationKey);
}

void AnalyticsService::send_now() {
  if (!can_send()) return;
  const std::string installation = world_.settings().get_string(kInstallationKey);
  nlohmann::json events = nlohmann::json::array();
  const std::size_t n = std::min(batch_, pending_.size());
  for (std::size_t i = 0; i < n; ++i) events.push_back(pending_[i]);
  // Taken by value now, because pending_ may grow or be trimmed before the answer arrives.
  const std::int64_t last = pending_[n - 1]["seq"].get<std::int64_t>();
  // Set before the call, so that an answer handled at once would still leave it at 0.
  sending_ = n;
  const nlohmann::json body{{"installation", installation}, {"events", std::move(events)}};
  HttpRequest request =
      HttpRequest::post_json(network_settings(world_).backend_url + "/v1/analytics/events", body.dump());
  HttpClient::of(world_).send(
      std::move(request),
      [this, last, n](const HttpResponse& r) {
        sending_ = 0;
        if (!r.ok()) return failed(r.transferred() ? "HTTP " + std::to_string(r.status) : r.error);
        // For a batch of 200, 150 accepted and 50 duplicates pass, while 150 and 0 count as a
        // failure and the whole batch is kept.
        const nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
        // Accepted plus duplicates must cover the batch: anything else is not the
        // intake's acknowledgement of these events.
        if (!j.is_object() || !j.contains("accepted") || !j["accepted"].is_number_integer() ||
            !j.contains("duplicates") || !j["duplicates"].is_number_integer() ||
            j["accepted"].get<std::int64_t>() + j["duplicates"].get<std::int64_t>() != static_cast<std::int64_t>(n))
          return failed("the answer is not an acknowledgement");
        acknowledged(last);
      },
      alive_);
}

// Goes by sequence number and not by count, so a trim during the post cannot make it remove events
// that were not sent.
void AnalyticsService::acknowledged(std::int64_t last_seq) {
  while (!pending_.empty() && pending_.front()["seq"].get<std::int64_t>() <= last_seq) pending_.pop_front();
  backoff_ = 0;
  next_try_ = 0;
  rewrite();
}

void AnalyticsService::failed(const std::string& why) {
  // Pauses run 2, 4, 8 and so on up to 256, then stay at 300 until a success resets them.
  backoff_ = backoff_ == 0 ? kFirstPause : std::min(kLongestPause, backoff_ * 2);
  next_try_ = steady_now() + backoff_;
  log::warning("Analytics: {0} event(s) kept, next try in {1} s ({2})", pending_.size(), backoff_, why);
}

void AnalyticsService::frame_begin(World&) {
  if (pending_.empty() || sending_ != 0) return;
  // Zero means that no failure is outstanding.
  if (next_try_ != 0 && steady_now() < next_try_) return;
  send_now();
}

// Skips the back-off check in frame_begin. If a post is already in flight, send_now does nothing
// and that post is waited for.
void AnalyticsService::quit_try(double seconds) {
  send_now();
  if (sending_ != 0) HttpClient::of(world_).wait_all(seconds);
}

}  // namespace lantern
