// The demo's puzzle hall played headless by its script: from the scene, from
// the menu through level 1's door, and a run stopped half-way then resumed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

namespace {

const char* kScript = LANTERN_SOURCE_DIR "/content/demo/puzzles.script";

// The pieces are joined as they stand, so a non-empty `from` must end in a space: the default
// yields `--seed 3 --scene Puzzles --script ...`. An empty `from` names no scene, and the run
// begins at the menu.
std::string play(const TempDir& tmp, const std::string& script, const std::string& from = "--scene Puzzles ") {
  return play_clean(tmp, "--seed 3 " + from + "--script " + script);
}

// Reads the save under `data`, the folder each test creates before its first run.
std::string dump(const TempDir& tmp) { return dump_autosave(tmp.path() / "data"); }

// Each close-up's solution, in the order the gates let them be solved.
const std::vector<std::string> kSolutions = {
    "TryOPen -> Comb 101010100, IsLamp: true, door: Closed ",
    "TryOPen -> Comb 101010101, IsLamp: true, door: Closed ",
    "Puzzles: the safe opens",          "Puzzles: the way to the ring opens",
    "Puzzles: the ring is closed",      "Puzzles: the way to the board opens",
    "Puzzles: the board is all up",     "Puzzles: the way to the door row opens",
    "Puzzles: the door row stands open", "Puzzles: the way to the figure opens",
    "Puzzles: the figure faces right",  "Puzzles: the way to the swords opens",
    "Puzzles: no arrow was left in",    "Puzzles: the swords read 101",
    "Puzzles: the way to the music box opens",
    // One turn, then closed and reopened: the dials start over, so three more turns reach 3.
    "Puzzles: the music box is closed", "Puzzles: the music box is opened", "TOCH RIGHT",
    "Puzzles: the music box plays",     "Puzzles: the way to the timed buttons opens",
    "Puzzles: the timer is charged",    "Puzzles: both timed buttons held",
    "Puzzles: the hall is solved",
};

// Kept apart from kSolutions because each list is checked for order on its own; nothing is claimed
// about how their lines interleave.
const std::vector<std::string> kMachines = {
    "Puzzles: the first tube is oiled", "Puzzles: the mechanism comes out", "Puzzles: the cup is hoisted",
    "Puzzles: the coffee is ready",     "Puzzles: the floor switch is pressed", "Puzzles: the power switch turns",
    "Puzzles: the floor is lit",        "Puzzles: the water is gone",       "Puzzles: the slot holds the BugJar",
    "Puzzles: the slot holds the HalfBugJar", "Puzzles: the slot holds the FullBugJar", ">>>> START RIGHT",
    ">>>> SET RIGHT",                   "Puzzles: the octopus lights up",
};

// Fragments of the dump's text, written with no space around the colon. Both full playthroughs
// must end with them, the close-ups' states and the machines' alike.
const std::vector<std::string> kSolvedSave = {
    R"("SafeCode":"101010101")", R"("SafeDoor":"Opened")", R"("SafeLamp":"Fitted")", R"("Ring":"11111111")", R"("Board":"Solved")",
    R"("DoorRow":"Opened")",     R"("Figure":"Solved")",   R"("Swords":"101")",      R"("Music":"Solved")",  R"("Timed":"Solved")",
    R"("CentreLadder":"2")",     R"("CentreTube":"Set")",  R"("Kettle":"Ready")",    R"("Floor":"On")",      R"("Water":"Gone")",
    R"("Slot":"FullBug")",
};

// A file that cannot be opened gives an empty string, not an error.
std::string read(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The script's lines up to (not including) the first line that starts with `stop`.
std::string script_until(const std::string& stop) {
  // `rfind(stop, 0)` matches only at the start of a line, so the same words further in do not end
  // the copy. If no line starts with `stop`, the whole script comes back. getline strips the
  // newline, hence the one put back.
  std::istringstream in(read(kScript));
  std::string out, line;
  while (std::getline(in, line) && line.rfind(stop, 0) != 0) out += line + "\n";
  return out;
}

}  // namespace

TEST(PuzzleHall, TheScriptSolvesEveryCloseUpInTurnAndTheMachines) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const std::string out = play(tmp, kScript);
  expect_in_order(out, kSolutions);
  expect_in_order(out, kMachines);
  // Without the charge the timed buttons matched no rule and came back.
  expect_in_order(out, {"TimedA", "TimedB", "Puzzles: the timer is charged", "TimedA", "TimedB", "Puzzles: both timed buttons held"});
  expect_contains(dump(tmp), kSolvedSave);
}

TEST(PuzzleHall, FromTheMenuThroughLevelOnesDoor) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const auto script = tmp.path() / "menu.script";
  // The added lines lead from the menu through level 1 to the hall, where the script of the first
  // test takes over. The temporary stream closes at the end of the statement, so the file is
  // complete before the game reads it.
  std::ofstream(script) << "wait 1\ntap PlayButton\nwait 2\ntap PuzzlesDoor\nwait 3\n" << read(kScript);
  const std::string out = play(tmp, script.string(), "");
  expect_in_order(out, {"Lantern demo: level 1 has started", ">>> Loading ...Get Scene: 8", "Puzzles: the hall has started"});
  expect_in_order(out, kSolutions);
  const std::string saved = dump(tmp);
  expect_contains(saved, kSolvedSave);
  expect_contains(saved, {R"("LastScene":8)"});
}

TEST(PuzzleHall, AHalfWayRunResumesFromTheMenuAndTheRestCanBeSolved) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const auto half = tmp.path() / "half.script";
  // Stops before the dials: the swords are solved but the music box is not, which is why the save
  // below holds an empty `Music`.
  std::ofstream(half) << "wait 1\ntap PlayButton\nwait 2\ntap PuzzlesDoor\nwait 3\n" << script_until("# The dials");
  expect_in_order(play(tmp, half.string(), ""), {"Puzzles: the swords read 101"});
  expect_contains(dump(tmp), {R"("SafeCode":"101010101")", R"("Ring":"11111111")", R"("DoorRow":"Opened")", R"("Swords":"101")", R"("Music":"")"});

  const auto resume = tmp.path() / "resume.script";
  // The logged word `resumed` splits the output into what the save replays and what the new taps
  // do. The lever is tapped before the timed buttons, which match no rule until the timer is
  // charged.
  std::ofstream(resume) << "wait 1\ntap ResumeButton\nwait 5\nlog resumed\n"
                           // The safe's digits came back: one more knob shows them.
                           "tap SafeKnob2\nwait 0.3\ntap SafeKnob2\nwait 0.3\n"
                           "tap DialLeft\nwait 0.2\ntap DialLeft\nwait 0.2\ntap DialLeft\nwait 0.2\n"
                           "tap DialRight\nwait 0.2\ntap DialRight\nwait 0.5\n"
                           "tap TimerLever\nwait 0.2\ntap TimedA\nwait 0.3\ntap TimedB\nwait 1\n";
  const std::string out = play(tmp, resume.string(), "");
  expect_in_order(out, {"Save: AutoSave loaded!", ">>> Loading ...Get Scene: 8"});
  // Each replayed line is paired with the marker on its own, so they must come before the new taps
  // but may do so in whatever order.
  for (const char* replayed : {"Puzzles: restored SafeDoor Opened", "Puzzles: restored SafeLamp Fitted", "Puzzles: the ring is closed",
                               "Puzzles: restored Board Solved", "Puzzles: restored DoorRow Opened", "Puzzles: restored Figure Solved",
                               "Puzzles: restored Swords 101", "Puzzles: the way to the music box opens"})
    expect_in_order(out, {replayed, "resumed"});
  // Each tap on the second knob flips the second digit: 101010101 becomes 111010101, then
  // 101010101 again. The code thus ends as it was saved, and the door reads Opened both times.
  expect_in_order(out, {"resumed", "TryOPen -> Comb 111010101, IsLamp: true, door: Opened ",
                        "TryOPen -> Comb 101010101, IsLamp: true, door: Opened ", "Puzzles: the music box plays",
                        "Puzzles: the way to the timed buttons opens", "Puzzles: both timed buttons held"});
  // `Music` has gone from empty to `Solved`, while the entries repeated from the first check show
  // that resuming kept the earlier progress.
  expect_contains(dump(tmp), {R"("SafeCode":"101010101")", R"("Ring":"11111111")", R"("DoorRow":"Opened")", R"("Swords":"101")",
                           R"("Music":"Solved")", R"("Timed":"Solved")"});
}
