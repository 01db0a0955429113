// The demo's music played through headless, read back from the audio trace
// and the stored switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run.h"

namespace {

struct Played {
  std::string event, object, clip;
  double time = 0;
  double gain = 0;
};

std::vector<Played> read_trace(const std::filesystem::path& file) {
  std::vector<Played> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    out.push_back({j.at("event"), j.at("object"), j.at("clip"), j.at("time"), j.at("gain")});
  }
  return out;
}

std::vector<Played> of(const std::vector<Played>& all, const std::string& object, const std::string& event) {
  std::vector<Played> out;
  for (const auto& p : all)
    if (p.object == object && p.event == event) out.push_back(p);
  return out;
}

nlohmann::json stored(const std::filesystem::path& data) {
  std::ifstream in(data / "settings.json");
  return nlohmann::json::parse(in);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(Music, TheDemoWalkthroughFollowsTheLevelsAndTheSwitches) {
  const TempDir tmp("lantern-e2e");
  const auto trace_file = tmp / "trace.jsonl";
  RunResult r = run_lantern("play --headless --seed 3 --data-dir " + (tmp / "data").string() + " --script " +
                            std::string(LANTERN_DEMO_DIR) + "/music.script --audio-trace " + trace_file.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NUll"), std::string::npos) << r.out;
  const auto trace = read_trace(trace_file);
  const auto music = of(trace, "Audio", "start");
  ASSERT_GE(music.size(), 6u);

  // Level 1 and level 2 share one theme: it plays on, A then B, then the furnace's own.
  EXPECT_EQ(music[0].clip, "Music_LevelsA");
  EXPECT_EQ(music[1].clip, "Music_LevelsB");
  std::size_t i = 2;
  ASSERT_EQ(music[i].clip, "Music_FurnaceA");
  while (i < music.size() && starts_with(music[i].clip, "Music_Furnace")) ++i;
  ASSERT_LT(i, music.size());
  const double back_in_level = music[i].time;

  // Back in the menu the theme fades out: the furnace clip sounding then ends below full level.
  double full = 0, last_furnace_stop_gain = 1;
  for (const auto& p : of(trace, "Audio", "stop")) {
    if (p.time < back_in_level && starts_with(p.clip, "Music_Furnace")) last_furnace_stop_gain = p.gain;
    if (p.time < back_in_level) full = std::max(full, p.gain);
  }
  ASSERT_GT(full, 0.5);
  EXPECT_LT(last_furnace_stop_gain, full * 0.9);

  // Music off: the next level's theme plays, but silent; on again, it is heard.
  EXPECT_EQ(music[i].clip, "Music_LevelsA");
  EXPECT_EQ(music[i].gain, 0);
  bool heard_after_on = false;
  bool silent_while_off = true;
  for (const auto& p : of(trace, "Audio", "stop")) {
    if (p.time <= back_in_level) continue;
    if (p.clip == "Music_LevelsA" && p.gain > 0.5) heard_after_on = true;
    else if (!heard_after_on && p.gain != 0) silent_while_off = false;
  }
  EXPECT_TRUE(silent_while_off);
  EXPECT_TRUE(heard_after_on);

  // Footsteps on both grounds and a voice in the furnace.
  bool stone = false, metal = false;
  for (const auto& p : of(trace, "Hero/Footsteps", "start")) {
    stone = stone || starts_with(p.clip, "Step_Stone");
    metal = metal || starts_with(p.clip, "Step_Metal");
  }
  EXPECT_TRUE(stone);
  EXPECT_TRUE(metal);
  EXPECT_FALSE(of(trace, "Hero/Visual", "start").empty());
  // Every start has its stop (the run's end closes what still sounds).
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const Played& p) { return p.event == "start"; }) * 2,
            static_cast<long>(trace.size()));

  const auto settings = stored(tmp / "data");
  EXPECT_EQ(settings.value("Music", -1), 1);
  EXPECT_EQ(settings.value("Sound", -1), 1);
}

TEST(Music, TheStoredSwitchHoldsInTheNextRun) {
  const TempDir tmp("lantern-e2e");
  const auto data = (tmp / "data").string();
  const auto off = tmp / "off.script";
  std::ofstream(off) << "wait 1\ntap MusicOffButton\nwait 1\n";
  RunResult r = run_lantern("play --headless --data-dir " + data + " --script " + off.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(stored(tmp / "data").value("Music", -1), 0);

  const auto level = tmp / "level.script";
  std::ofstream(level) << "wait 1\ntap PlayButton\nwait 4\n";
  const auto trace_file = tmp / "trace.jsonl";
  r = run_lantern("play --headless --data-dir " + data + " --script " + level.string() + " --audio-trace " +
                  trace_file.string());
  ASSERT_EQ(r.code, 0) << r.out;
  const auto trace = read_trace(trace_file);
  const auto music = of(trace, "Audio", "stop");
  ASSERT_FALSE(music.empty());
  for (const auto& p : music) EXPECT_EQ(p.gain, 0) << p.clip << " at " << p.time;
  EXPECT_EQ(stored(tmp / "data").value("Music", -1), 0) << "the stored 0 is written back as 0";
}

TEST(Music, TheStoveSoundsWhileItBurnsAndTheCutSceneDucksIt) {
  const TempDir tmp("lantern-e2e");
  const auto trace_file = tmp / "trace.jsonl";
  RunResult r = run_lantern("play --headless --data-dir " + (tmp / "data").string() + " --script " +
                            std::string(LANTERN_DEMO_DIR) + "/walkthrough.script --audio-trace " + trace_file.string());
  ASSERT_EQ(r.code, 0) << r.out;
  const auto trace = read_trace(trace_file);
  const auto starts = of(trace, "Stove", "start");
  const auto stops = of(trace, "Stove", "stop");
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(starts[0].clip, "Stove_Burn");
  // The burning state lasts half a second; the loop lasts exactly as long.
  EXPECT_NEAR(stops[0].time - starts[0].time, 0.5, 0.05);
  // The source plays at 0.6 with the scene mixer at +4 dB; the fire cut-scene halves it down meanwhile.
  EXPECT_LT(starts[0].gain, 0.6 * 1.58);
  EXPECT_LT(stops[0].gain, starts[0].gain);
}

TEST(Music, ABadTraceFileIsRefusedBeforeTheRun) {
  const TempDir tmp("lantern-e2e");
  RunResult r = run_lantern("play --headless --frames 1 --data-dir " + (tmp / "data").string() + " --audio-trace " +
                            (tmp / "no" / "such" / "trace.jsonl").string());
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.out.find("--audio-trace needs a file in an existing folder"), std::string::npos) << r.out;
}

}  // namespace
