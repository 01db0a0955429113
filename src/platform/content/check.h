#pragma once
// Validates every file of a content tree without running any behaviour:
// scenes and templates are built under an inactive holder, assets are read.
#include <filesystem>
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
class Content;
// Rules across a tree's assets (ids that must differ, sprites naming their
// atlases, languages offered without a table), added by the library that owns
// those kinds of asset; they run once every asset under Resources/ has been
// read, with those assets and their files.
struct CheckedAsset {
  std::string file;  // relative to the content root
  std::shared_ptr<Asset> asset;
};
using TreeCheck = void (*)(Content& content, const std::vector<CheckedAsset>& assets, ContentProblems& problems);
// For a static initialiser: always true. With an owned resource folder (e.g.
// "Localization"), its files are not read as data assets but counted and left
// to the rule.
bool add_tree_check(TreeCheck check, std::string owned_folder = {});

}  // namespace lantern
