#include "platform/content/json_doc.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/content/content.h"
#include "platform/store/files.h"

namespace lantern {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {
std::vector<std::unique_ptr<simdjson::dom::parser>>& parser_pool() {
  thread_local std::vector<std::unique_ptr<simdjson::dom::parser>> pool;
  return pool;
}

// For callers that still want an nlohmann document.
json from_simd(JsonValue e) {
  switch (e.type()) {
    case simdjson::dom::element_type::ARRAY: {
      json a = json::array();
      for (JsonValue x : as_array(e)) a.push_back(from_simd(x));
      return a;
    }
    case simdjson::dom::element_type::OBJECT: {
      json o = json::object();
      // Appended as they come: a repeated key is read twice and the last wins,
      // as with a plain parse.
      auto& members = o.get_ref<json::object_t&>();
      for (auto field : as_object(e)) members.emplace_back(std::string(field.key), from_simd(field.value));
      return o;
    }
    case simdjson::dom::element_type::INT64: return e.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: return e.get_uint64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE: return e.get_double().value_unsafe();
    case simdjson::dom::element_type::STRING: return std::string(e.get_string().value_unsafe());
    case simdjson::dom::element_type::BOOL: return e.get_bool().value_unsafe();
    case simdjson::dom::element_type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

// simdjson reads nearly every file; what it refuses is either refused here
// too or read by nlohmann (a whole number beyond 64 bits, say).
struct Parsed {
  std::unique_ptr<JsonDoc> simd;
  std::optional<json> plain;
};

Parsed parse_file(const fs::path& root, const std::string& rel, ContentProblems& problems) {
  Parsed out;
  std::string why;
  auto text = files::read_all(root / rel, &why, files::kMaxReadBytes, simdjson::SIMDJSON_PADDING);
  if (!text) {
    problems.add(rel, "", why);
    return out;
  }
  // The parser's depth limit keeps what it accepts within what readers may recurse.
  if ((out.simd = parse_json_text(*text, true))) return out;
  // Refused or not valid JSON. Too deep a file is refused before the second
  // parser recurses into it; otherwise that one names the line and column.
  if (std::string deep = files::json_nesting_problem(*text); !deep.empty()) {
    problems.add(rel, "", "refused: " + deep);
    return out;
  }
  try {
    out.plain = json::parse(*text);
  } catch (const json::exception& e) {
    // nlohmann's message carries the line and column; a number beyond a
    // double ("1e400") is refused by both parsers alike.
    std::string msg = e.what();
    if (auto p = msg.find("parse error"); p != std::string::npos) msg = msg.substr(p);
    else if (auto q = msg.find("] "); q != std::string::npos) msg = msg.substr(q + 2);
    problems.add(rel, "", "malformed JSON: " + msg);
  }
  return out;
}
}  // namespace

JsonDoc::JsonDoc() {
  auto& pool = parser_pool();
  if (!pool.empty()) {
    parser_ = std::move(pool.back());
    pool.pop_back();
    return;
  }
  parser_ = std::make_unique<simdjson::dom::parser>();
  [[maybe_unused]] const auto err = parser_->allocate(simdjson::SIMDJSON_PADDING * 1024, files::kMaxJsonDepth);
}

JsonDoc::~JsonDoc() {
  // A few parsers cover templates read while a scene is built; each keeps
  // the buffers of the largest file it read.
  if (auto& pool = parser_pool(); parser_ && pool.size() < 4) pool.push_back(std::move(parser_));
}

std::unique_ptr<JsonDoc> parse_json_text(std::string_view text, bool padded) {
  auto doc = std::make_unique<JsonDoc>();
  // Unless padded, the parser copies the text into its own padded buffer, kept for the next file.
  if (doc->parser_->parse(text.data(), text.size(), !padded).get(doc->root) != simdjson::SUCCESS) return nullptr;
  return doc;
}

std::unique_ptr<JsonDoc> reparse(const json& doc) {
  return parse_json_text(doc.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::unique_ptr<JsonDoc> read_json_doc(const fs::path& root, const std::string& rel, ContentProblems& problems) {
  Parsed p = parse_file(root, rel, problems);
  if (p.simd || !p.plain) return std::move(p.simd);
  auto doc = reparse(*p.plain);
  if (!doc) problems.add(rel, "", "malformed JSON: not readable as a document");
  return doc;
}

std::optional<json> read_json_file(const fs::path& root, const std::string& rel, ContentProblems& problems) {
  Parsed p = parse_file(root, rel, problems);
  if (p.simd) return from_simd(p.simd->root);
  return std::move(p.plain);
}

}  // namespace lantern
