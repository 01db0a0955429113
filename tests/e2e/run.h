#pragma once
// Runs the lantern binary and captures what it prints.
#include <array>
#include <gtest/gtest.h>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "../support/temp_dir.h"

struct RunResult {
  int code = -1;
  std::string out;  // stdout and stderr together
};

// Runs a shell command line.
inline RunResult run_command(const std::string& line) {
  RunResult r;
  const std::string cmd = line + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The binary on the null back-end, even where the developer's desktop names a
// display (window runs name their own in run_command).
inline RunResult run_lantern(const std::string& args) {
  return run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(LANTERN_BIN) + " " + args);
}

using lantern::testing::TempDir;

// Each line must appear in the output, in this order.
inline void expect_in_order(const std::string& out, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const auto& l : lines) {
    const auto found = out.find(l, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << l << "\n" << out;
    at = found + l.size();
  }
}

// A headless run with its data in `tmp`/data that must end well and log no
// error; its output.
inline std::string play_clean(const TempDir& tmp, const std::string& args) {
  RunResult r = run_lantern("play --headless --data-dir " + (tmp.path() / "data").string() + " " + args);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  return r.out;
}

// Each text must appear in `text`, in any order.
inline void expect_contains(const std::string& text, const std::vector<std::string>& parts) {
  for (const std::string& p : parts) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
}

// The autosave of a data folder as `lantern save dump` prints it.
inline std::string dump_autosave(const std::filesystem::path& data_dir) {
  RunResult d = run_lantern("save dump " + (data_dir / "AutoSave.save").string());
  EXPECT_EQ(d.code, 0) << d.out;
  return d.out;
}
