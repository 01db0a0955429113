#pragma once
// A content tree written into a temporary folder, file by file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct ContentDir {
  std::filesystem::path root;
  ContentDir() {
    char tmpl[] = "/tmp/lantern-content-XXXXXX";
    root = ::mkdtemp(tmpl);
    write("catalog.json", R"({"name": "main", "version": 1, "firstScene": "Main", "entries": {"Main": "scenes/Main.json"}})");
  }
  ~ContentDir() { std::filesystem::remove_all(root); }
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << text;
  }
};
