// Crash safety: the walkthrough killed with SIGKILL at random moments. After
// every kill each save file still reads, settings.json still parses, and at
// most one temporary file per target is left (the next write replaces it).
// LANTERN_KILLS sets the number of kills (scripts/killtest.sh runs many).
#include <chrono>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/store/files.h"
#include "run.h"
#include "saves/save_manager.h"

namespace fs = std::filesystem;

namespace {
// Starts the walkthrough on `data` and kills it after `after`; false when it
// ended by itself first.
bool play_and_kill(const fs::path& data, std::chrono::microseconds after) {
  const std::string script = LANTERN_SOURCE_DIR "/content/demo/walkthrough.script";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    ::execl(LANTERN_BIN, LANTERN_BIN, "play", "--headless", "--script", script.c_str(), "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + after;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

int kills_wanted() {
  const char* n = std::getenv("LANTERN_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 24;
}
}  // namespace

TEST(CrashSafety, KilledAtRandomMomentsTheDataFolderStaysReadable) {
  TempDir tmp;
  const fs::path data = tmp.path();
  // How long a whole run takes here, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_FALSE(play_and_kill(data, std::chrono::seconds(60))) << "the walkthrough did not end within a minute";
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_TRUE(fs::exists(data / "AutoSave.save"));

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<long long> when(0, whole.count());
  int killed = 0;
  for (int i = 0; i < kills_wanted(); ++i) {
    const auto after = std::chrono::microseconds(when(rng));
    if (play_and_kill(data, after)) ++killed;
    std::set<std::string> temporaries;
    for (const auto& e : fs::directory_iterator(data)) {
      const fs::path& p = e.path();
      SCOPED_TRACE(p.string() + " after a kill at " + std::to_string(after.count()) + " us");
      if (p.extension() == ".save") {
        std::string why;
        const auto bytes = lantern::files::read_all(p, &why);
        ASSERT_TRUE(bytes) << why;
        const auto r = lantern::SaveManager::from_bytes(*bytes);
        EXPECT_TRUE(r) << r.error;
      } else if (p.extension() == ".json") {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(nlohmann::json::parse(text.str(), nullptr, false).is_discarded()) << text.str();
      } else if (p.extension() == ".tmp") {
        temporaries.insert(p.filename().string());
      }
    }
    // A temporary is named after its target and replaced by the next write:
    // at most one per file the game writes whole.
    static const std::set<std::string> written_whole = {"AutoSave.save.tmp", "settings.json.tmp", "play_games.json.tmp",
                                                        "RemoteConfig.json.tmp", "cloud_save.json.tmp", "cloud_session.json.tmp",
                                                        "analytics.jsonl.tmp", "analytics.seq.tmp"};
    for (const auto& t : temporaries) EXPECT_TRUE(written_whole.count(t)) << t;
  }
  EXPECT_GT(killed, kills_wanted() / 2) << "most runs should be cut short, not end by themselves";
}
