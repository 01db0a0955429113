/*
 * Turns a text script into a checked list of commands and plays it frame by frame into an
 * InputSink. parse() refuses the whole script at its first bad line, so the player casts numbers
 * and passes on key names without checking them again. On each frame the player first runs the
 * queued actions that are due, then counts down any wait, then issues commands until one takes
 * time or the script ends. Taps, drags and key strokes queue their later steps in pending_ and set
 * wait_frames_ to outlast them, so the next command starts after the release.
 */
#include "platform/ui/input_script.h"

#include "platform/engine/screen.h"

#include <cmath>
#include <sstream>

#include "platform/engine/screen.h"
#include "platform/store/log.h"

namespace lantern {

namespace {

// The rest of the line after the command word; object names may hold spaces.
std::string name_after(const std::string& raw, const std::string& op) {
  // The command is the first word, so the first match is the command itself, even if the name
  // repeats it. Blanks inside the name stay: "tap  Big  Door " gives "Big  Door".
  std::string text = raw.substr(raw.find(op) + op.size());
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t\r") + 1);
  return text;
}

bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole word must be a finite number: "12x", "inf" and "nan" are refused, "1e3" passes.
  return end && *end == '\0' && std::isfinite(out);
}

// The names the keyboard reports; a script naming any other key is a typo.
bool known_key(const std::string& k) {
  static const char* const named[] = {"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Escape", "Space", "Return",
                                      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  for (const char* n : named)
    if (k == n) return true;
  // Case matters: "A" passes and "a" does not.
  return k.size() == 1 && ((k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9'));
}

// Bounds that keep every conversion to int or float defined: far beyond any
// real script, far below where the casts and frame arithmetic overflow.
constexpr double kMaxFrames = 1e7;
// Also bounds a drag's step count: 1e5 seconds at 60 frames a second is 6,000,000 steps, well
// within an int.
constexpr double kMaxSeconds = 1e5;
// Applies to either sign. A float this large still resolves a sixteenth of a pixel.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxFinger = 64;

std::optional<TouchPhase> phase_of(const std::string& s) {
  if (s == "began") return TouchPhase::Began;
  if (s == "moved") return TouchPhase::Moved;
  if (s == "stationary") return TouchPhase::Stationary;
  if (s == "ended") return TouchPhase::Ended;
  if (s == "canceled" || s == "cancelled") return TouchPhase::Canceled;
  return std::nullopt;
}

}  // namespace

std::optional<InputScript> InputScript::parse(const std::string& text, std::string* error) {
  InputScript s;
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  // Captures line_no by reference, so the message carries the line being read when it fails. A
  // null error pointer just drops the message.
  auto fail = [&](const std::string& m) {
    if (error) *error = std::to_string(line_no) + ": " + m;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++line_no;
    // A '#' starts a comment anywhere, so object names and the text of type and log cannot contain
    // one.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // Blank and comment lines yield no command but have been counted, which keeps reported line
    // numbers true to the text.
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = line_no;
    const std::string& op = w[0];
    // Reads n words starting at index from. On failure out may be partly filled, so callers must
    // not use it then.
    auto nums = [&](std::size_t from, std::size_t n, double* out) {
      if (w.size() < from + n) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (!number(w[from + i], out[i]) || std::fabs(out[i]) > kMaxCoordinate) return false;
      return true;
    };
    double v[4] = {0, 0, 0, 0};
    if (op == "wait") {
      if (w.size() != 2 || !number(w[1], v[0]) || v[0] < 0 || v[0] > kMaxSeconds)
        return fail("wait takes seconds: wait 1.5");
      c.op = ScriptCommand::Op::Wait;
      c.seconds = v[0];
    } else if (op == "frames") {
      if (w.size() != 2 || !number(w[1], v[0]) || v[0] < 1 || v[0] > kMaxFrames || v[0] != std::floor(v[0]))
        return fail("frames takes a count: frames 10");
      c.op = ScriptCommand::Op::Frames;
      c.count = static_cast<int>(v[0]);
    } else if ((op == "press" || op == "release") && w.size() >= 2 && !number(w[1], v[0])) {
      // A held button on an object: press NAME ... release NAME.
      c.op = op == "press" ? ScriptCommand::Op::PressName : ScriptCommand::Op::ReleaseName;
      c.text = name_after(raw, op);
    } else if (op == "move" || op == "press" || op == "release") {
      // A press or release gets here only if its second word is a number or missing; the named
      // form is taken above. "press 10 20" is a point, "press Red Door" a name.
      const bool right = w.size() == 4 && w[3] == "right";
      if (!(w.size() == 3 || right) || !nums(1, 2, v)) return fail(op + " takes a screen point: " + op + " X Y [right]");
      c.op = op == "move" ? ScriptCommand::Op::Move : op == "press" ? ScriptCommand::Op::Press : ScriptCommand::Op::Release;
      if (op == "move" && right) return fail("move takes no button");
      c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
      c.button = right ? 1 : 0;
    } else if (op == "tap") {
      // Exactly two numbers make a point; anything else is a name, so "tap Door 2" looks for "Door
      // 2".
      if (w.size() == 3 && nums(1, 2, v)) {
        c.op = ScriptCommand::Op::Tap;
        c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
      } else if (w.size() >= 2) {
        c.op = ScriptCommand::Op::TapName;
        c.text = name_after(raw, op);
      } else {
        return fail("tap takes a screen point or an object name: tap X Y | tap NAME");
      }
    } else if (op == "drag") {
      if ((w.size() != 5 && w.size() != 6) || !nums(1, 4, v)) return fail("drag takes two points: drag X1 Y1 X2 Y2 [SECONDS]");
      c.op = ScriptCommand::Op::Drag;
      c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
      c.b = {static_cast<float>(v[2]), static_cast<float>(v[3])};
      c.seconds = 0.5;
      if (w.size() == 6) {
        double d = 0;
        if (!number(w[5], d) || d <= 0 || d > kMaxSeconds) return fail("drag seconds must be above 0 and up to 100000");
        c.seconds = d;
      }
    } else if (op == "touch") {
      double f = 0;
      // Testing the phase here is what allows the unchecked dereference of phase_of() below.
      if (w.size() != 5 || !number(w[1], f) || f < 0 || f > kMaxFinger || f != std::floor(f) || !phase_of(w[2]) ||
          !nums(3, 2, v))
        return fail("touch takes a finger, a phase and a point: touch 0 began X Y");
      c.op = ScriptCommand::Op::Touch;
      c.count = static_cast<int>(f);
      c.phase = *phase_of(w[2]);
      c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    } else if (op == "key" || op == "keydown" || op == "keyup") {
      if (w.size() != 2) return fail(op + " takes a key name: " + op + " Escape");
      if (!known_key(w[1])) return fail("unknown key '" + w[1] + "' (UpArrow, DownArrow, LeftArrow, RightArrow, Escape, Space, Return, F1..F12, A..Z, 0..9)");
      c.op = op == "key" ? ScriptCommand::Op::Key : op == "keydown" ? ScriptCommand::Op::KeyDown : ScriptCommand::Op::KeyUp;
      c.text = w[1];
    } else if (op == "resize") {
      // Whole sizes up to 16384 are exact in a float, so the cast back to int in the player loses
      // nothing.
      if (w.size() != 3 || !number(w[1], v[0]) || !number(w[2], v[1]) || v[0] < 1 || v[1] < 1 || v[0] > 16384 ||
          v[1] > 16384 || v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]))
        return fail("resize takes a screen size in pixels: resize 1024 768");
      c.op = ScriptCommand::Op::Resize;
      c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    } else if (op == "type") {
      c.op = ScriptCommand::Op::Type;
      // Taken from the raw line, not the split words, to keep the spacing inside the text. If only
      // blanks follow, the erase below empties it and the command is refused.
      c.text = raw.substr(raw.find("type") + 4);
      c.text.erase(0, c.text.find_first_not_of(" \t"));
      if (c.text.empty()) return fail("type takes the text to type: type P7_3_1766000000.save");
    } else if (op == "log") {
      c.op = ScriptCommand::Op::Log;
      c.text = raw.substr(raw.find("log") + 3);
      c.text.erase(0, c.text.find_first_not_of(" \t"));
    } else {
      return fail("unknown command '" + op + "'");
    }
    s.commands.push_back(std::move(c));
  }
  return s;
}

std::optional<Vec2> ScriptPlayer::find(const ScriptCommand& c, const char* verb) {
  // With no locate function every name counts as not found. The caller then skips the command and
  // goes on with the next one in the same frame.
  auto p = locate_ ? locate_(c.text) : std::nullopt;
  if (!p) {
    const std::string why = "line " + std::to_string(c.line) + ": no object '" + c.text + "' on screen to " + verb;
    log::error("Script: {0}", why);
    failures_.push_back(why);
  }
  return p;
}

ScriptPlayer::ScriptPlayer(InputScript script, InputSink& sink, Locate locate)
    : script_(std::move(script)), sink_(sink), locate_(std::move(locate)) {}

void ScriptPlayer::frame_begin(World& w) {
  // Actions due this frame (releases after taps, drag steps).
  for (std::size_t i = 0; i < pending_.size();) {
    // This loop runs before new commands are issued, so an action queued with 1 fires on the next
    // frame, not on the one that queued it.
    if (--pending_[i].frames <= 0) {
      // Moved out first because erase destroys the entry. The index stays put, since the next
      // entry slides into its place.
      auto act = std::move(pending_[i].act);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      act();
    } else {
      ++i;
    }
  }
  // Falls through on the frame the count reaches 0: after "frames 10" issued on frame 5, the next
  // command runs on frame 15.
  if (wait_frames_ > 0 && --wait_frames_ > 0) return;
  if (wait_until_ >= 0) {
    // The small tolerance keeps rounding in the summed time from costing an extra frame.
    if (w.time().time() + 1e-9 < wait_until_) return;
    wait_until_ = -1;
  }
  while (next_ < script_.commands.size()) {
    // next_ advances before the command runs, so a command that returns to wait is not repeated.
    const ScriptCommand& c = script_.commands[next_++];
    switch (c.op) {
      case ScriptCommand::Op::Wait:
        // Even "wait 0" ends this frame's commands; the test above lets the script go on at the
        // next frame.
        wait_until_ = w.time().time() + c.seconds;
        return;
      case ScriptCommand::Op::Frames:
        wait_frames_ = c.count;
        return;
      case ScriptCommand::Op::Move: sink_.pointer_move(c.a); break;
      case ScriptCommand::Op::Press:
        sink_.pointer_move(c.a);
        sink_.pointer_button(c.button, true, c.a);
        break;
      case ScriptCommand::Op::Release:
        sink_.pointer_move(c.a);
        sink_.pointer_button(c.button, false, c.a);
        break;
      case ScriptCommand::Op::PressName:
      case ScriptCommand::Op::ReleaseName: {
        const bool down = c.op == ScriptCommand::Op::PressName;
        auto p = find(c, down ? "press" : "release");
        if (!p) break;
        sink_.pointer_move(*p);
        sink_.pointer_button(0, down, *p);
        break;
      }
      case ScriptCommand::Op::Tap:
      case ScriptCommand::Op::TapName: {
        Vec2 at = c.a;
        if (c.op == ScriptCommand::Op::TapName) {
          auto p = find(c, "tap");
          if (!p) break;
          at = *p;
        }
        sink_.pointer_move(at);
        sink_.pointer_button(0, true, at);
        // The action captures this, so the player must stay at the same address while actions are
        // pending.
        pending_.push_back({1, [this, at] { sink_.pointer_button(0, false, at); }});
        // The tap takes this frame and the next.
        wait_frames_ = 2;
        return;
      }
      case ScriptCommand::Op::Drag: {
        // At least one step, and a frame rate below 1 counts as 1. The default 0.5 seconds at 60
        // frames a second gives 30 steps.
        const int steps = std::max(1, static_cast<int>(std::lround(c.seconds * std::max(1, w.time().target_frame_rate()))));
        sink_.pointer_move(c.a);
        sink_.pointer_button(0, true, c.a);
        for (int i = 1; i <= steps; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(steps);
          // The last step has t = 1 and lands on the end point. From (0,0) to (30,60) in 30 steps,
          // step 15 is at (15,30).
          const Vec2 p = c.a + (c.b - c.a) * t;
          pending_.push_back({i, [this, p] { sink_.pointer_move(p); }});
        }
        // The release comes one frame after the last move. With 30 steps, moves fall on frames 1
        // to 30 after the press, the release on 31 and the next command on 32.
        pending_.push_back({steps + 1, [this, to = c.b] { sink_.pointer_button(0, false, to); }});
        wait_frames_ = steps + 2;
        return;
      }
      // Takes no frame of its own, so consecutive touch commands can put several fingers down in
      // one frame.
      case ScriptCommand::Op::Touch: sink_.touch(c.count, c.phase, c.a); break;
      case ScriptCommand::Op::Key:
        sink_.key(c.text, true);
        // The name is copied into the action, which runs on a later frame.
        pending_.push_back({1, [this, k = c.text] { sink_.key(k, false); }});
        wait_frames_ = 2;
        return;
      case ScriptCommand::Op::KeyDown: sink_.key(c.text, true); break;
      case ScriptCommand::Op::KeyUp: sink_.key(c.text, false); break;
      case ScriptCommand::Op::Log: log::info("{0}", c.text); break;
      case ScriptCommand::Op::Type: sink_.text(c.text); break;
      case ScriptCommand::Op::Resize: {
        // Acts on the screen directly instead of through the sink, and keeps the current mode.
        Screen& screen = Screen::of(w);
        screen.set_resolution(static_cast<int>(c.a.x), static_cast<int>(c.a.y), screen.mode());
        break;
      }
    }
  }
}

}  // namespace lantern
