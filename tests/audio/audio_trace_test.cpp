// The headless record of clip starts and stops.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "audio_fixture.h"
#include "platform/audio/audio_trace.h"

using namespace lantern;
using audiotest::clip;

using Trace = audiotest::AudioWorldTest;

TEST_F(Trace, NotesStartsStopsAndStartsOver) {
  const auto file = dir_.path() / "trace.jsonl";
  auto* trace = new AudioTrace();
  ASSERT_TRUE(trace->open(file));
  // The world takes ownership here; the raw pointer stays usable for close() because w is still
  // alive then.
  w.adopt_system(std::unique_ptr<WorldSystem>(trace));
  SoundSource* once = speaker("Once", 0.5f);
  SoundSource* looping = speaker("Loop", 1);
  looping->loop = true;
  looping->clip = clip("Hum", 0.3f);
  looping->play();
  once->clip = clip("Ding", 1);
  once->play();
  run(0.5);
  once->play();  // starts over
  run(0.2);
  once->stop();
  run(0.1);
  // Hum is still looping, so closing is what writes its stop line.
  trace->close(w);

  std::vector<std::string> seen;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    seen.push_back(j.at("event").get<std::string>() + " " + j.at("object").get<std::string>() + " " +
                   j.at("clip").get<std::string>());
    // Stop lines are checked as well as start lines, so the gain must still be 0.5 when Ding ends.
    if (j.at("clip") == "Ding") {
      EXPECT_DOUBLE_EQ(j.at("gain").get<double>(), 0.5);
    }
  }
  // Starting over at 0.5 s gives a stop and a new start. Once comes before Loop although Loop was
  // played first, so lines of one frame do not follow the order of the play() calls.
  EXPECT_EQ(seen, (std::vector<std::string>{"start Once Ding", "start Loop Hum", "stop Once Ding", "start Once Ding",
                                            "stop Once Ding", "stop Loop Hum"}))
      << "a loop wrapping round is no new start";

  EXPECT_FALSE(AudioTrace().open(dir_.path() / "missing" / "trace.jsonl"));
}
