/*
 * Finds starts and stops by comparing the sources playing at the end of this frame with those kept
 * from the frame before. frame_end() takes a snapshot, writes what ended, then what began, and
 * keeps the snapshot for the next call. A sound that begins and ends between two frame ends
 * therefore leaves no line.
 */
#include "platform/audio/audio_trace.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

bool AudioTrace::open(const std::filesystem::path& file) {
  out_.open(file, std::ios::out | std::ios::trunc);
  if (!out_) {
    log::error("Audio trace: cannot write {0}", file.string());
    return false;
  }
  return true;
}

void AudioTrace::write(const char* event, double time, const Playing& p) {
  if (!out_) return;
  nlohmann::json line = {{"event", event},
                         {"time", std::round(time * 1000.0) / 1000.0},
                         {"object", p.object},
                         {"clip", p.clip_name},
                         {"gain", std::round(static_cast<double>(p.gain) * 10000.0) / 10000.0}};
  out_ << line.dump() << '\n';
  out_.flush();
}

void AudioTrace::frame_end(World& w) {
  const double now = w.time().unscaled_time();
  std::vector<Playing> seen;
  for (SoundSource* s : w.find_objects_of_type<SoundSource>()) {
    if (!s->is_playing() || !s->get_clip()) continue;
    // Path and name are copied because the source may be gone when its stop is written; the stored
    // pointers are only compared.
    seen.push_back({s, s->get_clip().get(), s->game_object()->path(), s->get_clip()->name(), s->time(),
                    s->effective_gain(), s->loop});
  }
  // Stops first, so a clip started over on one source reads stop, then start.
  for (const Playing& old : playing_) {
    auto it = std::find_if(seen.begin(), seen.end(),
                           [&](const Playing& n) { return n.source == old.source && n.clip == old.clip; });
    // Without looping, a play head that moved back counts as a restart: 2.0 s last frame and 0.1 s
    // now writes a stop here and a start below.
    if (it == seen.end() || (it->time < old.time && !old.loop)) write("stop", now, old);
  }
  for (Playing& n : seen) {
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const Playing& o) { return o.source == n.source && o.clip == n.clip; });
    if (it == playing_.end() || (n.time < it->time && !n.loop)) write("start", now, n);
  }
  playing_ = std::move(seen);
}

void AudioTrace::close(World& w) {
  for (const Playing& p : playing_) write("stop", w.time().unscaled_time(), p);
  playing_.clear();
  out_.close();
}

}  // namespace lantern
