#pragma once
// Validates every file of a content tree without running any behaviour:
// scenes and templates are built under an inactive holder, assets are read.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/problems.h"

namespace lantern {

struct CheckResult {
  std::vector<ContentProblem> problems;
  int files = 0;
  bool opened = true;  // false: the folder or its catalogue is unusable
};

CheckResult check_content(const std::filesystem::path& dir);

// A check that a higher library adds for files only it understands, run after
// the others. The files of its resource folder (e.g. "Localization") are then
// not read as data assets but counted and left to it. Registered once per
// process, at static initialisation of the library that owns the folder.
class Content;
using ContentCheck = std::function<void(Content& content, ContentProblems& problems)>;
void add_content_check(std::string resource_folder, ContentCheck check);

}  // namespace lantern
