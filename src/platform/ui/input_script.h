#pragma once
// Scripted input for headless runs: a text file of timed pointer, touch and
// key events (see docs/script.md). The player feeds an InputSink at the
// start of each frame, before input is read.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/input_sink.h"

namespace lantern {

struct ScriptCommand {
  enum class Op { Wait, Frames, Move, Press, Release, Tap, TapName, Drag, Touch, Key, KeyDown, KeyUp, Log, Resize,
                  PressName, ReleaseName, Type };
  Op op = Op::Wait;
  int line = 0;
  double seconds = 0;
  int count = 0;
  int button = 0;
  Vec2 a, b;
  std::string text;  // object name, key name or log text
  TouchPhase phase = TouchPhase::Began;
};

struct InputScript {
  std::vector<ScriptCommand> commands;
  // Parses a script; on failure returns nullopt with "LINE: message".
  static std::optional<InputScript> parse(const std::string& text, std::string* error);
};

class ScriptPlayer : public WorldSystem {
 public:
  // `locate` gives the screen point of an object by name (for "tap NAME").
  using Locate = std::function<std::optional<Vec2>(const std::string& name)>;
  ScriptPlayer(InputScript script, InputSink& sink, Locate locate);

  void frame_begin(World& w) override;
  bool done() const { return next_ >= script_.commands.size() && pending_.empty() && !waiting(); }
  std::size_t position() const { return next_; }
  // Commands that could not run (a tap on an object that is not there).
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  // Where the named object is on screen; else an error and a failure, naming the line.
  std::optional<Vec2> find(const ScriptCommand& c, const char* verb);
  bool waiting() const { return wait_frames_ > 0 || wait_until_ >= 0; }
  struct Delayed {
    int frames;
    std::function<void()> act;
  };
  InputScript script_;
  InputSink& sink_;
  Locate locate_;
  std::size_t next_ = 0;
  int wait_frames_ = 0;
  double wait_until_ = -1;
  std::vector<Delayed> pending_;
  std::vector<std::string> failures_;
};

}  // namespace lantern
