#pragma once
// A throw-away PostgreSQL cluster for a test: initdb and pg_ctl of the
// installed server, in the test's folder, on a free loopback port, with
// password-less local access. PostgreSQL refuses to run as root, so under
// root (CI) the cluster runs as the unprivileged user "nobody". Stopped by
// the postmaster's process id when the object goes.
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fault_server.h"

namespace lantern::testing {

class PostgresCluster {
 public:
  explicit PostgresCluster(const std::filesystem::path& folder) : folder_(folder) {
    const std::filesystem::path bin = find_bin();
    if (bin.empty()) {
      error_ = "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin)";
      return;
    }
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("nobody");
      if (!pw) {
        error_ = "running as root and there is no user 'nobody' to run PostgreSQL as";
        return;
      }
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      // The user must reach the folder (and only this folder).
      for (auto p = folder_; p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        const auto perms = std::filesystem::status(p, ec).permissions();
        if (p == folder_) (void)!::chown(p.c_str(), uid_, gid_);
        else if ((perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none)
          std::filesystem::permissions(p, std::filesystem::perms::others_exec, std::filesystem::perm_options::add, ec);
      }
    }
    port_ = FaultServer::closed_port();
    const std::string data = (folder_ / "pg").string();
    if (run({(bin / "initdb").string(), "-D", data, "-U", "lantern", "--auth=trust", "-E", "UTF8", "--no-sync"}) != 0) {
      error_ = "initdb failed: " + read_log();
      return;
    }
    const std::string options = "-p " + std::to_string(port_) + " -k " + folder_.string() +
                                " -c listen_addresses=127.0.0.1 -c fsync=off";
    if (run({(bin / "pg_ctl").string(), "-D", data, "-l", (folder_ / "server.log").string(), "-o", options, "-w",
             "start"}) != 0) {
      error_ = "pg_ctl start failed: " + read_log();
      return;
    }
    std::ifstream pid_file(folder_ / "pg" / "postmaster.pid");
    pid_file >> pid_;
    if (pid_ <= 0) error_ = "the server wrote no process id";
  }
  ~PostgresCluster() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);  // a fast shutdown
    for (int i = 0; i < 500 && ::kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // Empty when the cluster runs.
  const std::string& error() const { return error_; }
  std::string url() const { return "postgresql://lantern@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

 private:
  static std::filesystem::path find_bin() {
    std::error_code ec;
    std::filesystem::path best;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(e.path() / "bin" / "initdb") && e.path() > best) best = e.path();
    return best.empty() ? best : best / "bin";
  }

  std::string read_log() const {
    std::ifstream in(folder_ / "command.log");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all;
  }

  // Runs a command as the cluster's user, its output into command.log.
  int run(std::vector<std::string> args) const {
    const std::string log = (folder_ / "command.log").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (uid_ != 0 && (::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(126);
      FILE* out = std::fopen(log.c_str(), "w");
      if (out) {
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path folder_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int port_ = 0;
  pid_t pid_ = 0;
  std::string error_;
};

}  // namespace lantern::testing
