/*
 * Collects log lines and posted lines in a bounded queue and turns them, with a tool's panel text,
 * into boxes and labels appended to a frame's UI list. Lines may arrive from other threads through
 * the log listener, so the queue, its capacity and the panel text are touched only under the
 * mutex. Drawing works on copies, which keeps the lock short.
 */
#include "platform/render/dev_overlay.h"

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/render/draw_list.h"

namespace lantern {

namespace {
constexpr float kFontPixels = 14;
constexpr float kLineHeight = 18;
constexpr float kMargin = 6;

// Ranks log kinds for the listener's threshold and for the tint; errors and exceptions share the
// top rank, so a threshold of either lets both through.
int gravity(LogType t) {
  switch (t) {
    case LogType::Info: return 0;
    case LogType::Warning: return 1;
    case LogType::Error:
    case LogType::Exception: return 2;
  }
  return 0;
}

Color tint(LogType t) {
  switch (gravity(t)) {
    case 1: return {1.0f, 0.85f, 0.3f, 1};
    case 2: return {1.0f, 0.45f, 0.4f, 1};
    default: return {0.9f, 0.9f, 0.9f, 1};
  }
}
}  // namespace

void DevOverlay::draw_panel(FrameDraw& frame, float top) const {
  std::string text = panel();
  // The first PanelLines lines, without the closing line feeds.
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && ++lines == PanelLines) {
      text.resize(i);
      break;
    }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return;
  // Counted afresh, since the loop counted line feeds and the closing ones are now gone: two lines
  // of text hold one feed.
  lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const float width = std::min(static_cast<float>(frame.width) * 0.45f, 560.0f);
  const float height = kLineHeight * static_cast<float>(lines) + 2 * kMargin;
  const float left = static_cast<float>(frame.width) - width;
  UiDraw back;
  back.kind = UiDraw::Box;
  back.rect = {{left, top - height}, {width, height}};
  back.color = {0, 0, 0, 0.6f};
  frame.ui.push_back(back);
  UiDraw label;
  label.kind = UiDraw::Label;
  label.rect = {{left + kMargin, top - height + kMargin}, {width - 2 * kMargin, height - 2 * kMargin}};
  label.color = tint(LogType::Info);
  label.text = std::move(text);
  label.font_pixels = kFontPixels;
  label.rich = true;
  frame.ui.push_back(std::move(label));
}

// The listener holds this object's address, so it has to be removed before the object goes.
DevOverlay::~DevOverlay() { stop_listening(); }

DevOverlay& DevOverlay::of(World& w) { return w.attachment<DevOverlay>(); }

void DevOverlay::listen_to_log(LogType least) {
  least_ = least;
  // A second call only moves the threshold, which the listener reads for every line; registering
  // again would post each line twice.
  if (listener_) return;
  listener_ = log::add_listener([this](const std::string& text, const std::string&, LogType type) {
    if (gravity(type) >= gravity(least_)) post(type, text);
  });
}

void DevOverlay::stop_listening() {
  if (listener_) log::remove_listener(listener_);
  listener_ = 0;
}

void DevOverlay::set_capacity(std::size_t n) {
  std::lock_guard lock(mutex_);
  // At least one line is kept; lowering the capacity drops the oldest lines at once.
  capacity_ = std::max<std::size_t>(1, n);
  while (lines_.size() > capacity_) lines_.pop_front();
}

void DevOverlay::post(LogType type, std::string text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({type, log::escape_control(text)});
  while (lines_.size() > capacity_) lines_.pop_front();
}

void DevOverlay::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::vector<DevOverlay::Line> DevOverlay::lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

void DevOverlay::set_panel(std::string text) {
  std::lock_guard lock(mutex_);
  panel_ = std::move(text);
}

std::string DevOverlay::panel() const {
  std::lock_guard lock(mutex_);
  return panel_;
}

void DevOverlay::draw(FrameDraw& frame) const {
  if (!visible_ || frame.width <= 0 || frame.height <= 0) return;
  const std::vector<Line> shown = lines();
  const float width = static_cast<float>(frame.width);
  // Eight lines take 18 * 8 + 12 = 156; with no lines the band is 0 and the panel starts at the
  // frame's top edge.
  const float band = shown.empty() ? 0 : kLineHeight * static_cast<float>(shown.size()) + 2 * kMargin;
  const float top = static_cast<float>(frame.height);
  draw_panel(frame, top - band);
  if (shown.empty()) return;
  UiDraw back;
  back.kind = UiDraw::Box;
  back.rect = {{0, top - band}, {width, band}};
  back.color = {0, 0, 0, 0.7f};
  frame.ui.push_back(back);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    UiDraw label;
    label.kind = UiDraw::Label;
    // Counts down from the top, oldest first: in a frame 720 high the first line sits at 696, the
    // second at 678.
    const float y = top - kMargin - kLineHeight * static_cast<float>(i + 1);
    label.rect = {{kMargin, y}, {width - 2 * kMargin, kLineHeight}};
    label.color = tint(shown[i].type);
    label.text = shown[i].text;
    label.font_pixels = kFontPixels;
    frame.ui.push_back(std::move(label));
  }
}

}  // namespace lantern
