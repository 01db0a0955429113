#pragma once
// The colour tags labels may carry: `<color=red>text</color>`, or
// `<color=#RRGGBB>` / `<color=#RRGGBBAA>`, nested. Anything else that looks
// like a tag (an unknown colour, a stray `</color>`) is text, shown as written.
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace lantern {

struct TextRun {
  std::string text;
  bool coloured = false;  // false: the label's own colour
  Color color;
  bool operator==(const TextRun&) const = default;
};

// The text split where its colour changes, tags removed; runs are never empty.
std::vector<TextRun> colour_runs(const std::string& text);
// Cheap test whether `colour_runs` can find anything to strip.
bool has_colour_tags(const std::string& text);
// The text without its colour tags.
std::string strip_colour_tags(const std::string& text);

}  // namespace lantern
