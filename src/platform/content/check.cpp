/*
 * Loads a whole content tree into a temporary World and returns the problems met on the way.
 * check_content() opens the catalogue, then goes through scenes, templates and data assets, and
 * their readers all add to the ContentProblems of the one Content. The registered tree checks run
 * last, since they work on the list of assets gathered before them.
 */
#include "platform/content/check.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/content/json_doc.h"
#include "platform/content/scene_builder.h"
#include "platform/engine/asset.h"

namespace lantern {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

static std::vector<std::string> json_files_under(const fs::path& root, const std::string& sub) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(root / sub, ec)) return out;
  for (auto& e : fs::recursive_directory_iterator(root / sub, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(fs::relative(e.path(), root).generic_string());
  // Directory iteration has no fixed order; sorting makes the reports come out alike on each run.
  std::sort(out.begin(), out.end());
  return out;
}

namespace {
struct TreeRule {
  TreeCheck check;
  std::string owned;  // "Resources/Localization/", or empty
};
std::vector<TreeRule>& tree_checks() {
  // Created on first call, so static initialisers of other source files can register before this
  // file's own statics are set up.
  static std::vector<TreeRule> checks;
  return checks;
}
}  // namespace

bool add_tree_check(TreeCheck check, std::string owned_folder) {
  // The closing slash limits the match to that folder: "Localization" owns
  // "Resources/Localization/en.json" but not "Resources/LocalizationOld/en.json".
  tree_checks().push_back({check, owned_folder.empty() ? std::string() : "Resources/" + owned_folder + "/"});
  return true;
}

CheckResult check_content(const fs::path& dir) {
  CheckResult r;
  std::string why;
  // Declared before content, so it is destroyed after it: the destructor of Content still calls
  // remove_system() on this world.
  World world;
  auto content = Content::open(dir, &why);
  if (!content) {
    r.opened = false;
    r.problems.push_back({"catalog.json", "", why});
    return r;
  }
  ContentProblems& problems = content->problems();
  problems.set_quiet(true);
  // Needed before the templates are read, as template_object() refuses to build without a world.
  content->attach(world);
  // The catalogue itself counts as the first file.
  r.files = 1;

  for (auto& [key, file] : content->catalogue()) {
    std::error_code ec;
    if (!fs::is_regular_file(content->root() / file, ec))
      problems.add("catalog.json", "entries." + key, "file '" + file + "' does not exist");
  }
  if (!content->first_scene().empty() && !content->scene_file(content->first_scene()))
    problems.add("catalog.json", "firstScene", "no scene '" + content->first_scene() + "'");

  // Nothing runs: every tree is built under this inactive holder.
  Scene& scratch = world.create_scene("check");
  GameObject* holder = world.create_object("check", &scratch);
  holder->set_active(false);

  // Scenes of the store's asset packs are scene files too.
  std::vector<std::string> scene_files = json_files_under(content->root(), "scenes");
  for (auto& file : json_files_under(content->root(), "AssetPacks")) scene_files.push_back(file);
  for (auto& file : scene_files) {
    ++r.files;
    auto doc = read_json_doc(content->root(), file, problems);
    if (!doc) continue;
    if (!doc->root.is_object()) {
      problems.add(file, "", "a scene file must be a JSON object");
      continue;
    }
    FieldContext ctx;
    ctx.content = content.get();
    ctx.problems = &problems;
    ctx.file = file;
    read_scene_header(doc->root, file, ctx);
    if (auto objects = as_object(doc->root).at_key("objects"); objects.error() == simdjson::SUCCESS)
      build_objects(world, nullptr, holder, objects.value_unsafe(), ctx);
  }
  for (auto& file : json_files_under(content->root(), "templates")) {
    ++r.files;
    std::string twhy;
    // The returned object and twhy are not used here; faults in the file's JSON go to problems as
    // it is read.
    content->template_object(file, &twhy);
  }
  std::vector<CheckedAsset> assets;
  for (auto& file : json_files_under(content->root(), "Resources")) {
    ++r.files;
    const bool owned = std::any_of(tree_checks().begin(), tree_checks().end(), [&](const TreeRule& rule) {
      return !rule.owned.empty() && file.rfind(rule.owned, 0) == 0;
    });
    if (owned) continue;
    std::string path = file.substr(std::string("Resources/").size());
    // Takes off ".json", so "Resources/Items/Key.json" is asked for as "Items/Key".
    path.resize(path.size() - 5);
    if (auto a = content->asset(path)) {
      a->validate([&](const std::string& where, const std::string& message) { problems.add(file, where, message); });
      assets.push_back({file, a});
    }
  }
  for (const TreeRule& rule : tree_checks()) rule.check(*content, assets, problems);
  // Problems of assets met through references were recorded once, where read.
  r.problems = problems.all();
  return r;
}

}  // namespace lantern
