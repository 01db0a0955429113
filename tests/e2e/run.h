#pragma once
// Runs the lantern binary and captures what it prints.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct RunResult {
  int code = -1;
  std::string out;  // stdout and stderr together
};

inline RunResult run_lantern(const std::string& args) {
  RunResult r;
  const std::string cmd = std::string(LANTERN_BIN) + " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
