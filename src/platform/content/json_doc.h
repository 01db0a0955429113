#pragma once
// The loader's own reading of content files: values are read straight from
// simdjson's document, with no second tree built from it. Used inside the
// content library only; the nlohmann forms in fields.h and scene_builder.h
// are kept for callers that hold such a document.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>
#include <simdjson.h>

#include "platform/content/fields.h"
#include "platform/content/scene_builder.h"

namespace lantern {

using JsonValue = simdjson::dom::element;

// A list's or an object's view, for a value already known to be one.
inline simdjson::dom::array as_array(JsonValue v) {
  simdjson::dom::array a;
  [[maybe_unused]] const auto err = v.get_array().get(a);
  return a;
}
inline simdjson::dom::object as_object(JsonValue v) {
  simdjson::dom::object o;
  [[maybe_unused]] const auto err = v.get_object().get(o);
  return o;
}

// A parsed file; `root` lives as long as this. Its parser goes back to a
// per-thread pool, so files read while another is being built (templates,
// assets) each keep their own document.
class JsonDoc {
 public:
  JsonDoc();
  ~JsonDoc();
  JsonDoc(const JsonDoc&) = delete;
  JsonDoc& operator=(const JsonDoc&) = delete;
  JsonValue root;

 private:
  friend std::unique_ptr<JsonDoc> parse_json_text(std::string_view text, bool padded);
  std::unique_ptr<simdjson::dom::parser> parser_;
};

// Reads and parses a file as read_json_file does, with the same problems.
std::unique_ptr<JsonDoc> read_json_doc(const std::filesystem::path& root, const std::string& rel,
                                       ContentProblems& problems);
// Null when simdjson refuses the text. `padded`: simdjson::SIMDJSON_PADDING
// readable bytes follow the text, so it is parsed where it is.
std::unique_ptr<JsonDoc> parse_json_text(std::string_view text, bool padded = false);
// The same values as an nlohmann document; null if it cannot be written.
std::unique_ptr<JsonDoc> reparse(const nlohmann::ordered_json& doc);

std::optional<JsonValue> checked_member(JsonValue object, std::string_view key, JsonKind want, FieldContext& ctx);
void apply_fields(const TypeInfo& type, void* instance, JsonValue json, FieldContext& ctx,
                  std::initializer_list<const char*> skip = {"type"});
bool parse_field(const FieldInfo& f, void* addr, JsonValue v, FieldContext& ctx);

SceneHeader read_scene_header(JsonValue doc, const std::string& fallback_name, FieldContext& ctx);
// `objects` a list of objects; build_object builds one object under `parent`.
BuildResult build_objects(World& w, Scene* scene, GameObject* parent, JsonValue objects, FieldContext& ctx);
BuildResult build_object(World& w, GameObject* parent, JsonValue object, FieldContext& ctx);

}  // namespace lantern
