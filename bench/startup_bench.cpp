// The game binary itself, from process start to exit: `lantern play` for one
// frame (start-up) and the demo's whole walkthrough headless, reported as
// game time per second of wall time.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  bool ok = false;
  double seconds = 0;
  std::string out;
};

// Runs the binary with `args`, its standard output read back, its errors dropped.
Run run(std::vector<std::string> args) {
  Run r;
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fd[1]);
  if (spawned == 0) {
    char buf[4096];
    for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  close(pipe_fd[0]);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

// Game seconds from the run's last line "Stopped after N frames (S s of game time)".
double game_seconds(const std::string& out) {
  const auto at = out.rfind(" frames (");
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 9);
}

std::vector<std::string> play_args(const std::filesystem::path& data, const std::vector<std::string>& extra) {
  std::vector<std::string> args{LANTERN_BIN, "play", "--headless", "--content", LANTERN_DEMO_DIR, "--data-dir", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// `returning`: every run starts from the data folder one earlier run left (its
// settings and journals, without its autosave, which would resume the game),
// so each is a player's second start and the journals do not grow from run to
// run; otherwise every run is a first start.
void play(benchmark::State& state, std::vector<std::string> extra, bool returning = false) {
  namespace fs = std::filesystem;
  const auto data = fs::temp_directory_path() / ("lantern-startup-bench-" + std::to_string(getpid()));
  const auto earlier = data.string() + "-earlier";
  double game = 0, wall = 0;
  fs::remove_all(data);
  fs::remove_all(earlier);
  if (returning) {
    if (!run(play_args(earlier, {"--frames", "1"})).ok) {
      state.SkipWithError("lantern play failed");
      return;
    }
    fs::remove(fs::path(earlier) / "AutoSave.save");
  }
  for (auto _ : state) {
    fs::remove_all(data);
    if (returning) fs::copy(earlier, data, fs::copy_options::recursive);
    const Run r = run(play_args(data, extra));
    if (!r.ok) {
      state.SkipWithError("lantern play failed");
      break;
    }
    state.SetIterationTime(r.seconds);
    game += game_seconds(r.out);
    wall += r.seconds;
  }
  fs::remove_all(data);
  fs::remove_all(earlier);
  state.counters["times_real_time"] = wall > 0 ? game / wall : 0;
}

void BM_PlayOneFrame(benchmark::State& state) { play(state, {"--frames", "1"}); }
BENCHMARK(BM_PlayOneFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// A player's later start: the first start's settings writes are behind it.
void BM_PlayOneFrameReturning(benchmark::State& state) { play(state, {"--frames", "1"}, true); }
BENCHMARK(BM_PlayOneFrameReturning)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Walkthrough(benchmark::State& state) { play(state, {"--script", LANTERN_DEMO_DIR "/walkthrough.script"}); }
BENCHMARK(BM_Walkthrough)->UseManualTime()->Unit(benchmark::kMillisecond);

// The binary's own start and exit, with no game: the floor under every row above.
void BM_Help(benchmark::State& state) {
  for (auto _ : state) {
    const Run r = run({LANTERN_BIN, "--help"});
    if (!r.ok) {
      state.SkipWithError("lantern --help failed");
      break;
    }
    state.SetIterationTime(r.seconds);
  }
}
BENCHMARK(BM_Help)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
