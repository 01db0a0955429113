#pragma once
// A record of what the game played, for headless runs and their checks: one
// JSON line per clip start and stop,
//   {"event":"start","time":1.25,"object":"Boot/Music","clip":"Theme1","gain":0.5}
// with the world's real time in seconds and the gain the listener heard
// (at a stop: the last gain heard). A source that starts its clip over (or
// takes another) stops the old one first.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace lantern {

class AudioTrace : public WorldSystem {
 public:
  // False (logged) when the file cannot be written.
  bool open(const std::filesystem::path& file);
  void frame_end(World& w) override;
  // Ends every clip still sounding (the run stops).
  void close(World& w);

 private:
  struct Playing {
    const void* source;
    const void* clip;
    std::string object;
    std::string clip_name;
    float time;
    float gain;
    bool loop;  // wrapping round is not a new start
  };
  void write(const char* event, double time, const Playing& p);
  std::ofstream out_;
  std::vector<Playing> playing_;
};

}  // namespace lantern
