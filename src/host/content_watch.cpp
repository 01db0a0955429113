/*
 * Reloads the current scene when its content files change on disk, using inotify. Each frame,
 * frame_begin lets read_events drain the pending events into a set of changed paths, and apply
 * acts on that set. apply finds the file behind the active scene, has why_unusable check it and
 * the changed files, and only then drops the old content and loads again. watch_tree and
 * read_events share dirs_, which turns a watch descriptor back into a folder, so every added watch
 * needs its entry there.
 */
#include "host/content_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/engine/reflect.h"
#include "platform/store/log.h"

namespace lantern {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// IN_CLOSE_WRITE reports a file written in place once its writer closes it, and IN_MOVED_TO one
// saved by renaming over the old. IN_CREATE is also needed to notice new subfolders.
constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

// The folders whose files make up scenes; the catalogue is read once, at start.
const char* const kWatched[] = {"scenes", "templates", "Resources", "AssetPacks"};

enum class FileKind { None, Scene, Template, Asset };

// Expects a path relative to the content root with forward slashes: "scenes/cave.json" is a Scene.
// A file directly in the root has no slash, so its whole name is compared and it comes out as
// None.
FileKind kind_of(const std::string& rel) {
  if (!rel.ends_with(".json")) return FileKind::None;
  const std::string top = rel.substr(0, rel.find('/'));
  if (top == "scenes" || top == "AssetPacks") return FileKind::Scene;
  if (top == "templates") return FileKind::Template;
  if (top == "Resources") return FileKind::Asset;
  return FileKind::None;
}

}  // namespace

ContentWatch::ContentWatch(World& world, Content& content) : world_(world), content_(content) {
  // Non-blocking, so that reading with nothing pending returns at once instead of stalling the
  // frame. On failure fd_ stays negative, which watching() reports and frame_begin checks.
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    log::warning("Watch: cannot watch {0}: {1}", content_.root().string(), std::strerror(errno));
    return;
  }
  // The root is watched for new entries only, so that a content folder created after the start can
  // still be picked up by read_events.
  const int root = ::inotify_add_watch(fd_, content_.root().c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
  if (root >= 0) dirs_[root] = "";
  std::error_code ec;
  for (const char* folder : kWatched)
    if (fs::is_directory(content_.root() / folder, ec)) watch_tree(folder);
  log::info("Watch: reloading the current scene when a file of {0} changes", content_.root().string());
}

ContentWatch::~ContentWatch() {
  // Closing the inotify descriptor also releases every watch added to it.
  if (fd_ >= 0) ::close(fd_);
}

void ContentWatch::watch_tree(const fs::path& rel) {
  const fs::path dir = content_.root() / rel;
  // inotify does not watch subfolders by itself, so each gets its own watch. Adding the watch
  // before listing means a subfolder created in between is listed or reported; if both happen,
  // inotify returns the same descriptor and the map entry is just rewritten.
  const int wd = ::inotify_add_watch(fd_, dir.c_str(), kMask | IN_ONLYDIR);
  if (wd < 0) {
    log::warning("Watch: cannot watch {0}: {1}", dir.string(), std::strerror(errno));
    return;
  }
  dirs_[wd] = rel.generic_string();
  std::error_code ec;
  // is_directory follows symbolic links, so links are excluded explicitly; a link to a parent
  // folder would otherwise recurse without end.
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.is_directory(ec) && !e.is_symlink(ec)) watch_tree(rel / e.path().filename());
}

void ContentWatch::read_events(std::set<std::string>& changed) {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events vary in length: a 16-byte header with a 16-byte name field takes 32 bytes. The
      // position moves on before any continue below, so skipped events cannot stall the loop.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      auto dir = dirs_.find(e->wd);
      // Events without a name concern the watched folder itself, such as the notice that its watch
      // was removed.
      if (dir == dirs_.end() || e->len == 0) continue;
      const std::string name = e->name;
      const std::string rel = dir->second.empty() ? name : dir->second + "/" + name;
      // A new folder needs watches of its own. The top folder is compared because the root watch
      // also reports folders that hold no scene content.
      if (e->mask & IN_ISDIR) {
        const std::string top = rel.substr(0, rel.find('/'));
        bool wanted = false;
        for (const char* folder : kWatched) wanted = wanted || top == folder;
        if (wanted && (e->mask & (IN_CREATE | IN_MOVED_TO))) watch_tree(rel);
        continue;
      }
      if (kind_of(rel) != FileKind::None) changed.insert(rel);
    }
  }
}

// Checks from the outside in: the file exists, parses, is an object, then has what its kind needs.
// These are checks of shape; nothing is built or changed in the world.
std::string ContentWatch::why_unusable(const std::string& rel) const {
  std::error_code ec;
  if (!fs::is_regular_file(content_.root() / rel, ec)) return rel + ": the file is gone";
  ContentProblems problems;
  problems.set_quiet(true);
  auto doc = read_json_file(content_.root(), rel, problems);
  // Prefers the reader's first recorded problem and falls back to a general reason, so a failed
  // read never returns the empty string that means usable.
  if (!doc) return problems.empty() ? rel + ": unreadable" : problems.all().front().line();
  if (!doc->is_object()) return rel + ": not a JSON object";
  switch (kind_of(rel)) {
    case FileKind::Scene:
      // The loader would build an empty scene in its place.
      if (auto objects = doc->find("objects"); objects != doc->end() && !objects->is_array())
        return rel + ": \"objects\" must be a list";
      break;
    case FileKind::Template:
      if (!doc->contains("object")) return rel + ": a template needs \"object\"";
      break;
    case FileKind::Asset: {
      const auto type = doc->find("type");
      if (type == doc->end() || !type->is_string()) return rel + ": a data asset needs \"type\"";
      const TypeInfo* t = registry::find(type->get<std::string>());
      // The name must belong to a registered type that is an asset and can be created; being
      // registered is not enough.
      if (!t || t->kind != TypeInfo::Kind::Asset || !t->create)
        return rel + ": unknown data asset type '" + type->get<std::string>() + "'";
      break;
    }
    default: break;
  }
  return {};
}

std::string ContentWatch::current_scene_file() const {
  const Scene* scene = world_.active_scene();
  if (!scene) return {};
  // A scene's name is its header's "name", else its file's stem.
  std::vector<std::string> files;
  // Catalogue files go first, so they win when two files give the same scene name. The folder scan
  // may list them again, which is harmless because the first match returns.
  for (const auto& [key, file] : content_.catalogue()) files.push_back(file);
  std::error_code ec;
  for (const char* folder : {"scenes", "AssetPacks"})
    if (fs::is_directory(content_.root() / folder, ec))
      for (auto& e : fs::recursive_directory_iterator(content_.root() / folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json")
          files.push_back(fs::relative(e.path(), content_.root(), ec).generic_string());
  for (const auto& file : files) {
    if (kind_of(file) != FileKind::Scene) continue;
    ContentProblems quiet;
    quiet.set_quiet(true);
    auto doc = read_json_file(content_.root(), file, quiet);
    // The stem stands unless a readable header gives a string name, so "scenes/cave.json" without
    // one is "cave". A file that does not parse can still match by its stem, which lets apply
    // report why it is unusable.
    std::string name = fs::path(file).stem().string();
    if (doc && doc->is_object())
      if (auto n = doc->find("name"); n != doc->end() && n->is_string()) name = n->get<std::string>();
    if (name == scene->name()) return file;
  }
  return {};
}

// Needs a non-empty set, since the messages use its first entry; frame_begin checks this.
void ContentWatch::apply(const std::set<std::string>& changed) {
  const std::string scene_file = current_scene_file();
  if (scene_file.empty()) {
    log::warning("Watch: {0} changed, but the current scene comes from no file of the content tree",
                 *changed.begin());
    return;
  }
  // Every changed file, and the scene itself, must load before anything goes.
  std::set<std::string> to_check = changed;
  to_check.insert(scene_file);
  bool refused = false;
  // Goes through all files even after a failure so that each problem is logged in one go, while
  // refusals_ rises by one for the whole batch.
  for (const auto& rel : to_check) {
    const std::string why = why_unusable(rel);
    if (why.empty()) continue;
    refused = true;
    log::error("Reload refused, the scene goes on as it was: {0}", why);
  }
  if (refused) {
    ++refusals_;
    return;
  }
  // Forgetting comes after every check, so a refused change leaves the loaded content as it was.
  for (const auto& rel : changed) content_.forget_file(rel);
  World::RunningScope running(world_);
  if (content_.load_scene(scene_file)) {
    ++reloads_;
    log::info("Watch: reloaded {0} after a change to {1}", scene_file, *changed.begin());
  } else {
    ++refusals_;
    log::error("Reload of {0} failed", scene_file);
  }
}

void ContentWatch::frame_begin(World&) {
  if (fd_ < 0) return;
  // A set merges repeated events for one path, and saving three files within a frame leads to one
  // reload at most.
  std::set<std::string> changed;
  read_events(changed);
  if (!changed.empty()) apply(changed);
}

}  // namespace lantern
