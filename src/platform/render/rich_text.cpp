/*
 * Splits a label's text into runs of one colour by scanning for '<' and keeping a stack of open
 * colours, whose top applies to the text that follows. A recognised tag first flushes the text
 * before it, then changes the stack. Stripping runs the same scan and joins the runs, so both
 * agree on what counts as a tag.
 */
#include "platform/render/rich_text.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace lantern {

namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color> named_or_hex(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  static constexpr std::array<std::pair<std::string_view, Color>, 10> names{{
      {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},
      {"lime", {0, 1, 0, 1}},
      {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.65f, 0, 1}},
      {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
  }};
  for (const auto& [name, c] : names)
    if (v == name) return c;
  // Names are matched exactly, case included; the rest must be '#' with 6 or 8 digits.
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return std::nullopt;
  float ch[4] = {1, 1, 1, 1};
  for (std::size_t i = 1; i + 1 < v.size(); i += 2) {
    const int hi = hex(v[i]), lo = hex(v[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // i is 1, 3, 5, 7, so i / 2 gives channels 0 to 3. "#FF8000" yields 1, 128/255 and 0, and
    // alpha keeps its preset 1.
    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

void append(std::vector<TextRun>& runs, std::string_view text, const std::vector<Color>& stack) {
  if (text.empty()) return;
  const bool coloured = !stack.empty();
  const Color c = coloured ? stack.back() : Color{};
  // Joining equal neighbours keeps one run where a tag repeats the current colour.
  if (!runs.empty() && runs.back().coloured == coloured && runs.back().color == c) {
    runs.back().text.append(text);
    return;
  }
  runs.push_back({std::string(text), coloured, c});
}

}  // namespace

// True is a hint: "<color=foo>" passes, yet nothing is stripped. False is certain, since a closing
// tag counts after an opening one.
bool has_colour_tags(const std::string& text) { return text.find(kOpen) != std::string::npos; }

std::vector<TextRun> colour_runs(const std::string& text) {
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  const std::string_view s = text;
  std::size_t plain = 0;  // start of the text not yet in a run
  std::size_t i = 0;
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (s.substr(i, kOpen.size()) == kOpen) {
      const std::size_t end = s.find('>', i);
      const auto c = end == std::string_view::npos ? std::nullopt
                                                   : named_or_hex(s.substr(i + kOpen.size(), end - i - kOpen.size()));
      if (c) {
        append(runs, s.substr(plain, i - plain), stack);
        stack.push_back(*c);
        plain = i = end + 1;
        continue;
      }
    } else if (s.substr(i, kClose.size()) == kClose && !stack.empty()) {
      append(runs, s.substr(plain, i - plain), stack);
      stack.pop_back();
      plain = i = i + kClose.size();
      continue;
    }
    // Not a tag: step past this '<' but leave `plain` alone, so the characters stay in the pending
    // text.
    ++i;
  }
  append(runs, s.substr(plain), stack);
  return runs;
}

std::string strip_colour_tags(const std::string& text) {
  std::string out;
  for (const TextRun& r : colour_runs(text)) out += r.text;
  return out;
}

}  // namespace lantern
