#pragma once
// Validates every file of a content tree without running any behaviour:
// scenes and templates are built under an inactive holder, assets are read.
#include <filesystem>
#include <vector>

#include "platform/content/problems.h"

namespace lantern {

struct CheckResult {
  std::vector<ContentProblem> problems;
  int files = 0;
  bool opened = true;  // false: the folder or its catalogue is unusable
};

CheckResult check_content(const std::filesystem::path& dir);

class Content;
// Rules across a tree's assets, added by the library whose assets refer to
// each other (atlas sprites and their atlases); they run after every asset
// has been read. Returns true, for a static initialiser.
using TreeCheck = void (*)(Content& content, ContentProblems& problems);
bool add_tree_check(TreeCheck check);

}  // namespace lantern
