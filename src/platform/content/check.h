#pragma once
// Validates every file of a content tree without running any behaviour:
// scenes and templates are built under an inactive holder, assets are read.
#include <filesystem>
#include <functional>
#include <memory>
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

class Asset;
// Rules across the assets of a tree (ids that must differ, say), added by the
// library that owns those kinds of asset. `check_content` runs every rule on
// the assets under Resources/ once they are read.
struct CheckedAsset {
  std::string file;  // relative to the content root
  std::shared_ptr<Asset> asset;
};
using TreeReport = std::function<void(const std::string& file, const std::string& where, const std::string& message)>;
using TreeCheck = void (*)(const std::vector<CheckedAsset>& assets, const TreeReport& report);
// For a static initialiser: always true.
bool add_tree_check(TreeCheck check);

}  // namespace lantern
