#pragma once
// PHP's built-in web server on a copy of the project's server/ folder, on a
// free loopback port, stopped by its process id when the object goes: the
// upload endpoint's tests talk to PHP's own form parser.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fault_server.h"
#include "temp_dir.h"

extern char** environ;

namespace lantern::testing {

// The names in an upload folder (its .gitignore aside), sorted, and a file's bytes.
inline std::vector<std::string> stored_uploads(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != ".gitignore") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
inline std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PhpServer {
 public:
  // `ini`: "-d" settings such as "upload_max_filesize=1K".
  explicit PhpServer(const std::vector<std::string>& ini = {}) {
    std::filesystem::copy(std::filesystem::path(LANTERN_SOURCE_DIR) / "server", root_.path(),
                          std::filesystem::copy_options::recursive);
    port_ = FaultServer::closed_port();
    std::vector<std::string> all{"php"};
    for (const auto& d : ini) {
      all.push_back("-d");
      all.push_back(d);
    }
    all.insert(all.end(), {"-S", "127.0.0.1:" + std::to_string(port_), "-t", root_.path().string()});
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its request log would crowd the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "php", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; pid_ > 0 && i < 200 && !accepting(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ~PhpServer() { stop(); }
  PhpServer(const PhpServer&) = delete;
  PhpServer& operator=(const PhpServer&) = delete;

  bool running() const { return pid_ > 0 && accepting(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::filesystem::path files() const { return root_.path() / "upload" / "files"; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  bool accepting() const {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }
  TempDir root_{"lantern-php"};
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace lantern::testing
