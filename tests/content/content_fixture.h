#pragma once
// A content tree written into a temporary folder, file by file, starting from
// a catalog whose first scene is "Main".
#include "../support/temp_dir.h"

struct ContentDir : lantern::testing::TempDir {
  ContentDir() : TempDir("lantern-content") {
    write("catalog.json", R"({"name": "main", "version": 1, "firstScene": "Main", "entries": {"Main": "scenes/Main.json"}})");
  }
};
