/*
 * Opens a content folder and turns its JSON files into shared data assets, object templates and
 * scenes. open() reads the catalogue, and attach() then joins a World, which templates and scenes
 * need but data assets do not. Assets and templates are entered in their caches before their
 * fields are read, which ends reference cycles. Asynchronous asset, template and catalogue calls
 * queue a callback in next_frame_, scene loads queue an operation in scene_ops_, and frame_begin()
 * works through both. Faults in the files are collected in problems_, while the error strings tell
 * a caller why it got nothing.
 */
#include "platform/content/content.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/content/fields.h"
#include "platform/content/json_doc.h"
#include "platform/content/scene_builder.h"
#include "platform/engine/asset.h"
#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

Content* Content::of(World& w) { return w.system<Content>(); }

Content* Content::running() {
  World* w = World::running();
  return w ? of(*w) : nullptr;
}

namespace {
// Compares whole parts between slashes, so "scenes/../x.json" is refused while "a..b/x.json"
// passes. An empty path is refused too, which means load_all("") returns nothing.
bool safe_relative(const std::string& p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
  // No part of it is "..": asked of the text, as every asset reference asks it.
  for (std::size_t at = 0; at <= p.size();) {
    const std::size_t end = std::min(p.find('/', at), p.size());
    if (std::string_view(p).substr(at, end - at) == "..") return false;
    at = end + 1;
  }
  return true;
}

// A version that is missing, not an integer or outside the int range counts as 0. The range is
// tested on 64 bits before narrowing: 2147483648 gives 0 and not a negative number.
int catalogue_version(const json& doc, FieldContext& ctx) {
  const json* v = checked_member(doc, "version", JsonKind::Whole, ctx);
  return v && v->is_number_integer() && v->get<std::int64_t>() >= INT32_MIN && v->get<std::int64_t>() <= INT32_MAX
             ? v->get<int>()
             : 0;
}

}  // namespace

std::unique_ptr<Content> Content::open(const fs::path& dir, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (error) *error = "content folder " + dir.string() + " does not exist or is not a folder";
    return nullptr;
  }
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<Content> c(new Content());
  // Made absolute, so a later change of the working directory does not move the tree.
  c->root_ = fs::absolute(dir, ec);
  if (!c->read_catalogue(error)) return nullptr;
  return c;
}

namespace {
// Assets may refer to each other in cycles; cutting their asset references
// when the content goes lets the shared instances be freed.
void drop_asset_refs(const FieldInfo& f, void* addr) {
  // Lists and structs are followed down to the references inside them, so a reference within a
  // list of structs is reached through both cases.
  switch (f.kind) {
    case FieldKind::AssetRef: f.asset_set(addr, nullptr); break;
    case FieldKind::List:
      for (std::size_t i = 0, n = f.list_size(addr); i < n; ++i) drop_asset_refs(*f.element, f.list_at(addr, i));
      break;
    case FieldKind::Struct:
      for (const FieldInfo* sf : f.ref_type()->all_fields()) drop_asset_refs(*sf, sf->address(addr));
      break;
    default: break;
  }
}
}  // namespace

Content::~Content() {
  // Leaves the world first, so that it does not go on calling a destroyed system. The loop then
  // clears references in each cached asset, including those still held elsewhere, which live on
  // with empty asset fields.
  if (world_) world_->remove_system(this);
  for (auto& [path, a] : assets_) {
    void* self = a->type().self(*a);
    for (const FieldInfo* f : a->type().all_fields()) drop_asset_refs(*f, f->address(self));
  }
}

// Also used by update_catalogs() to read the file again. Both failures return before any member of
// the loaded catalogue changes, so the old one stays in use. A bad entry is reported and left out,
// but does not fail the read.
bool Content::read_catalogue(std::string* error) {
  if (!fs::exists(root_ / "catalog.json")) {
    if (error) *error = "content folder " + root_.string() + " has no catalog.json";
    return false;
  }
  auto doc = read_json_file(root_, "catalog.json", problems_);
  if (!doc || !doc->is_object()) {
    if (error) *error = "catalog.json of " + root_.string() + " is unusable (see the log)";
    return false;
  }
  FieldContext ctx;
  ctx.problems = &problems_;
  ctx.file = "catalog.json";
  const json* name = checked_member(*doc, "name", JsonKind::Text, ctx);
  catalogue_name_ = name ? name->get<std::string>() : "main";
  catalogue_version_ = catalogue_version(*doc, ctx);
  const json* first = checked_member(*doc, "firstScene", JsonKind::Text, ctx);
  first_scene_ = first ? first->get<std::string>() : std::string();
  // Cleared so that keys taken out of the file disappear on a second read.
  entries_.clear();
  if (doc->contains("entries")) {
    if (!(*doc)["entries"].is_object()) {
      problems_.add("catalog.json", "entries", "expected an object of key: file");
    } else {
      for (auto& [k, v] : (*doc)["entries"].items()) {
        if (!v.is_string()) problems_.add("catalog.json", "entries." + k, "expected a file path");
        // The same rule as every other path a content file names: inside the tree.
        else if (!safe_relative(v.get<std::string>()))
          problems_.add("catalog.json", "entries." + k,
                        "refused: '" + v.get<std::string>() + "' is not a path inside the content folder");
        else entries_[k] = v.get<std::string>();
      }
    }
  }
  return true;
}

void Content::attach(World& w) {
  // Joining the same world twice would add this system twice.
  if (world_ == &w) return;
  if (world_) world_->remove_system(this);
  world_ = &w;
  w.add_system(this);
}

// ---- data assets ------------------------------------------------------------

bool Content::resource_exists(const std::string& path) const {
  std::error_code ec;
  return safe_relative(path) && fs::is_regular_file(root_ / "Resources" / (path + ".json"), ec);
}

// Failures before the type is known are not cached, so a file that was missing is looked for again
// on the next call.
std::shared_ptr<Asset> Content::asset(const std::string& path, std::string* error) {
  if (auto it = assets_.find(path); it != assets_.end()) return it->second;
  return read_asset(path, error);
}

std::shared_ptr<Asset> Content::read_asset(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Asset> {
    if (error) *error = why;
    return nullptr;
  };
  if (!safe_relative(path)) return fail("not a resource path");
  const std::string rel = "Resources/" + path + ".json";
  std::error_code ec;
  if (!fs::is_regular_file(root_ / rel, ec)) return fail("not found (" + rel + ")");
  auto doc = read_json_doc(root_, rel, problems_);
  if (!doc) return fail("unreadable (" + rel + ")");
  auto type_value = doc->root.is_object() ? as_object(doc->root).at_key("type")
                                          : simdjson::simdjson_result<JsonValue>(simdjson::INCORRECT_TYPE);
  // The comma records the problem first and then returns the null that fail() gives.
  if (type_value.error() != simdjson::SUCCESS || !type_value.value_unsafe().is_string())
    return problems_.add(rel, "", "a data asset needs \"type\""), fail("no type (" + rel + ")");
  const std::string type_name(type_value.value_unsafe().get_string().value_unsafe());
  const TypeInfo* type = registry::find(type_name);
  // A registered type is refused as well when it is not an asset or has no create function; the
  // kind test is what makes the static_cast below valid.
  if (!type || type->kind != TypeInfo::Kind::Asset || !type->create) {
    problems_.add(rel, "type", "unknown data asset type '" + type_name + "'");
    return fail("unknown type '" + type_name + "' (" + rel + ")");
  }
  std::unique_ptr<Object> made = type->create();
  std::shared_ptr<Asset> a(static_cast<Asset*>(made.release()));
  a->set_name(fs::path(path).filename().string());
  a->set_source(rel);
  // If A and B name each other, reading B finds A here, with its fields not yet all filled,
  // instead of reading A again without end.
  assets_[path] = a;  // before the fields: assets may refer to each other
  FieldContext ctx;
  ctx.content = this;
  ctx.problems = &problems_;
  ctx.file = rel;
  apply_fields(*type, type->self(*a), doc->root, ctx, {"type", "$schema"});  // "$schema": the editor's, not a field
  return a;
}

std::vector<std::shared_ptr<Asset>> Content::load_all(const std::string& folder) {
  std::vector<std::shared_ptr<Asset>> out;
  if (!safe_relative(folder)) return out;
  std::error_code ec;
  const fs::path dir = root_ / "Resources" / folder;
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<std::string> names;
  // Looks at the folder itself and not at its subfolders. Names are sorted because directory
  // iteration has no fixed order.
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  for (auto& n : names)
    if (auto a = asset(folder + "/" + n)) out.push_back(a);
  return out;
}

// ---- templates --------------------------------------------------------------

GameObject* Content::template_object(const std::string& path, std::string* error) {
  // The cached pointer can be null, either while that template is still being built or when its
  // build gave no object; error is left untouched then.
  if (auto it = templates_.find(path); it != templates_.end()) return it->second;
  if (!world_) {
    if (error) *error = "no world to hold templates";
    return nullptr;
  }
  if (!safe_relative(path)) {
    if (error) *error = "not a content path";
    return nullptr;
  }
  std::error_code ec;
  if (!fs::is_regular_file(root_ / path, ec)) {
    if (error) *error = "not found";
    return nullptr;
  }
  auto doc = read_json_doc(root_, path, problems_);
  auto object = doc && doc->root.is_object() ? as_object(doc->root).at_key("object")
                                             : simdjson::simdjson_result<JsonValue>(simdjson::NO_SUCH_FIELD);
  if (object.error() != simdjson::SUCCESS) {
    if (doc) problems_.add(path, "", "a template needs \"object\"");
    if (error) *error = "unusable template";
    return nullptr;
  }
  // Made on first use and shared by the templates built after it.
  if (!template_holder_) {
    // Templates live under an inactive holder that survives scene switches:
    // they never run, and copies of them do.
    template_holder_ = world_->create_object("Templates", &world_->persistent_scene());
    template_holder_->set_active(false);
  }
  templates_[path] = nullptr;  // a template that refers to itself gets no copy of itself
  FieldContext ctx;
  ctx.content = this;
  ctx.problems = &problems_;
  ctx.file = path;
  BuildResult r = build_object(*world_, template_holder_, object.value_unsafe(), ctx);
  GameObject* root = r.roots.empty() ? nullptr : r.roots.front();
  if (!root && !template_holder_->children().empty()) root = template_holder_->children().back().get();
  templates_[path] = root;
  return root;
}

// ---- scenes -----------------------------------------------------------------

std::optional<std::string> Content::scene_file(const std::string& key_or_file) const {
  // A catalogue key wins over a file of the same name, and its file is not tested for existence
  // here. Anything else has to be an existing file inside the tree.
  if (auto it = entries_.find(key_or_file); it != entries_.end()) return it->second;
  std::error_code ec;
  if (safe_relative(key_or_file) && fs::is_regular_file(root_ / key_or_file, ec)) return key_or_file;
  return std::nullopt;
}

std::optional<std::string> Content::catalogue_entry(const std::string& key) const {
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  return std::nullopt;
}

void Content::build_scene(SceneLoadOperation& op) {
  // Read before anything is unloaded, so an unusable file leaves the current scenes standing.
  auto doc = read_json_doc(root_, op.file, problems_);
  if (!doc || !doc->root.is_object()) {
    if (doc) problems_.add(op.file, "", "a scene file must be a JSON object");
    op.error = "unusable scene file " + op.file;
    op.done = true;
    return;
  }
  if (op.mode == LoadSceneMode::Single)
    for (Scene* s : world_->scenes())
      if (!s->is_persistent()) world_->unload_scene(*s);
  FieldContext ctx;
  ctx.content = this;
  ctx.problems = &problems_;
  ctx.file = op.file;
  // Hands in the file name without folder and extension, "Menu" for "scenes/Menu.json".
  const SceneHeader header = read_scene_header(doc->root, fs::path(op.file).stem().string(), ctx);
  Scene& scene = world_->create_scene(header.name, header.index);
  if (auto objects = as_object(doc->root).at_key("objects"); objects.error() == simdjson::SUCCESS)
    build_objects(*world_, &scene, nullptr, objects.value_unsafe(), ctx);
  world_->set_active_scene(scene);
  // The operation is complete before the listeners run, so one that looks at it sees the scene and
  // done set.
  op.scene = &scene;
  op.progress = 1;
  op.done = true;
  // Runs over a copy, because a listener may add or remove listeners, which would invalidate the
  // iteration over scene_loaded_.
  auto listeners = scene_loaded_;
  for (auto& [id, f] : listeners) f(scene);
  world_->report_scene_loaded(scene);
}

Scene* Content::load_scene(const std::string& key_or_file, LoadSceneMode mode) {
  if (!world_) return nullptr;
  auto file = scene_file(key_or_file);
  if (!file) {
    log::error("Content: no scene '{0}' in the catalogue or the content folder", key_or_file);
    return nullptr;
  }
  SceneLoadOperation op;
  op.key = key_or_file;
  op.file = *file;
  op.mode = mode;
  build_scene(op);
  // Null when the build failed, since build_scene() sets scene only on success.
  return op.scene;
}

std::shared_ptr<SceneLoadOperation> Content::load_scene_async(const std::string& key_or_file, LoadSceneMode mode,
                                                              bool allow_activation) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->key = key_or_file;
  op->mode = mode;
  op->allow_scene_activation = allow_activation;
  // The file is settled at request time, so a catalogue update before activation does not change
  // it. An unknown name returns an operation that is already done with its error set and never
  // enters the queue.
  if (auto file = scene_file(key_or_file)) {
    op->file = *file;
    scene_ops_.push_back(op);
  } else {
    op->error = "no scene '" + key_or_file + "'";
    op->done = true;
    log::error("Content: no scene '{0}' in the catalogue or the content folder", key_or_file);
  }
  return op;
}

int Content::add_scene_loaded_listener(std::function<void(Scene&)> f) {
  scene_loaded_.emplace_back(next_listener_, std::move(f));
  return next_listener_++;
}

void Content::remove_scene_loaded_listener(int id) {
  std::erase_if(scene_loaded_, [&](auto& p) { return p.first == id; });
}

void Content::frame_begin(World&) {
  // Completions queued last frame land now, so every async result arrives in
  // a later frame than its request.
  if (!next_frame_.empty()) {
    // The queue is moved out first: a callback that makes a new request adds to the emptied
    // next_frame_, which waits for the next frame and does not disturb this loop.
    auto due = std::move(next_frame_);
    next_frame_.clear();
    for (auto& f : due) f();
  }
  // Scene loads: reading (0.5), ready (0.9), then activation when allowed.
  for (std::size_t i = 0; i < scene_ops_.size(); ++i) {
    // Activation runs listeners that may start another load and make scene_ops_ grow. The index
    // and the copied pointer stay valid then, where an iterator or reference might not. An
    // operation added that way is reached in this same pass and takes its first stage.
    auto op = scene_ops_[i];
    if (op->stage == 0) {
      op->stage = 1;
      op->progress = 0.5f;
    } else if (op->stage == 1) {
      op->stage = 2;
      op->progress = 0.9f;
    } else if (op->allow_scene_activation) {
      // Reached on the third pass at the earliest, after 0.5 and 0.9. Without permission the
      // operation stays at 0.9 and is asked again each frame.
      build_scene(*op);
    }
  }
  // build_scene() sets done on failure too, so a broken scene is not tried again; the caller's
  // shared pointer keeps the outcome.
  std::erase_if(scene_ops_, [](auto& op) { return op->done; });
}

// ---- addressable assets -----------------------------------------------------

Async<std::shared_ptr<Asset>> Content::load_asset_async(const std::string& key) {
  Async<std::shared_ptr<Asset>> result;
  // key is captured by value, as the callback runs after the caller's string may be gone.
  next_frame_.push_back([this, key, result]() mutable {
    // Looked up when the callback runs, so an update_catalogs() queued earlier already counts. A
    // key without an entry is taken as the path itself.
    auto file = catalogue_entry(key);
    std::string path = file ? *file : key;
    // Catalogue entries of data assets point into Resources/.
    if (path.rfind("Resources/", 0) == 0) path = path.substr(10);
    // Together with the line above, "Resources/Items/Key.json" becomes "Items/Key", the form
    // asset() expects.
    if (path.size() > 5 && path.ends_with(".json")) path.resize(path.size() - 5);
    std::string why;
    auto a = asset(path, &why);
    if (a) result.complete(a);
    else result.fail("addressable asset '" + key + "': " + why);
  });
  return result;
}

Async<GameObject*> Content::load_template_async(const std::string& key) {
  Async<GameObject*> result;
  next_frame_.push_back([this, key, result]() mutable {
    auto file = catalogue_entry(key);
    std::string why;
    // The path goes in whole, with folder and extension, since template_object() takes a content
    // path and not a resource path.
    GameObject* t = template_object(file ? *file : key, &why);
    if (t) result.complete(t);
    else result.fail("addressable template '" + key + "': " + why);
  });
  return result;
}

Async<std::vector<std::string>> Content::check_for_catalog_updates() {
  Async<std::vector<std::string>> result;
  next_frame_.push_back([this, result]() mutable {
    std::vector<std::string> names;
    // A separate problem list keeps a catalogue that is broken on disk out of problems_; the
    // result is then an empty list and not a failure.
    ContentProblems quiet;
    quiet.set_quiet(true);
    if (auto doc = read_json_file(root_, "catalog.json", quiet); doc && doc->is_object()) {
      FieldContext ctx;
      ctx.problems = &quiet;
      ctx.file = "catalog.json";
      const json* name = checked_member(*doc, "name", JsonKind::Text, ctx);
      // Only a higher number counts: with version 3 loaded, 4 on disk is reported and 3 or 2 is
      // not. The loaded catalogue stays as it is.
      if (catalogue_version(*doc, ctx) > catalogue_version_) names.push_back(name ? name->get<std::string>() : "main");
    }
    result.complete(std::move(names));
  });
  return result;
}

Async<bool> Content::update_catalogs(const std::vector<std::string>& names) {
  Async<bool> result;
  next_frame_.push_back([this, names, result]() mutable {
    // Completes with false when the loaded catalogue is not among the names, which is different
    // from failing.
    if (std::find(names.begin(), names.end(), catalogue_name_) == names.end()) {
      result.complete(false);
      return;
    }
    std::string why;
    // The version is not compared here, so an equal or older file is taken over as well. Assets,
    // templates and scenes already loaded stay; only later key lookups see the new entries.
    if (read_catalogue(&why)) {
      log::info("Content: catalogue '{0}' updated to version {1}", catalogue_name_, catalogue_version_);
      result.complete(true);
    } else {
      result.fail(why);
    }
  });
  return result;
}

}  // namespace lantern
