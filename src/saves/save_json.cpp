/*
 * Turns a progress record into a JSON document and back. dump() walks the record tree and writes
 * null wherever the record holds nothing; parse() first has the nesting checked, then reads the
 * document and fills a fresh record, refusing members it does not know. The helpers report a fault
 * by throwing Bad with the path of the place, such as PlayerProgress.Inventory[2], and parse()
 * turns that, or an exception of the JSON library, into a null result with the error text.
 */
#include "saves/save_json.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/store/files.h"

namespace lantern::save_json {
namespace {
using Json = nlohmann::ordered_json;

// An absent text becomes null and an empty one "", so the two stay apart when the document is read
// back.
Json text(const SaveText& t) { return t ? Json(*t) : Json(nullptr); }

struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

SaveText text_at(const Json& j, const std::string& where) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_string()) throw Bad(where + " must be a string or null");
  return j.get<std::string>();
}

int int_at(const Json& j, const std::string& where) {
  // The test goes by how the number is written: 3 passes, while 3.0 is parsed as floating point
  // and refused.
  if (!j.is_number_integer()) throw Bad(where + " must be a whole number");
  const auto v = j.get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw Bad(where + " does not fit a 32-bit integer");
  return static_cast<int>(v);
}

// Without this check a misspelt member would go unnoticed, and the record would quietly keep its
// fresh value for the member that was meant.
void only_keys(const Json& j, const std::string& where, std::initializer_list<const char*> keys) {
  if (!j.is_object()) throw Bad(where + " must be an object");
  for (auto& [k, v] : j.items()) {
    bool known = false;
    for (auto* key : keys) known = known || k == key;
    if (!known) throw Bad(where + " has an unknown member \"" + k + "\"");
  }
}

std::shared_ptr<PlayerSaveData> player(const Json& j) {
  if (j.is_null()) return nullptr;
  only_keys(j, "PlayerProgress", {"Inventory", "LastPoint", "LastSide", "Animator"});
  auto p = std::make_shared<PlayerSaveData>();
  // The const operator[] must not be given a key the object lacks, so each lookup here stands
  // behind contains().
  if (j.contains("Inventory")) {
    const Json& inv = j["Inventory"];
    if (inv.is_null()) {
      p->Inventory.reset();
    } else {
      if (!inv.is_array()) throw Bad("PlayerProgress.Inventory must be an array or null");
      // A fresh PlayerSaveData starts with an engaged, empty Inventory, so the pushes need no
      // emplace first.
      for (std::size_t i = 0; i < inv.size(); ++i)
        p->Inventory->push_back(text_at(inv[i], "PlayerProgress.Inventory[" + std::to_string(i) + "]"));
    }
  }
  if (j.contains("LastPoint")) p->LastPoint = text_at(j["LastPoint"], "PlayerProgress.LastPoint");
  if (j.contains("LastSide")) p->LastSide = text_at(j["LastSide"], "PlayerProgress.LastSide");
  if (j.contains("Animator")) p->Animator = text_at(j["Animator"], "PlayerProgress.Animator");
  return p;
}

std::shared_ptr<SceneSaveData> scene(const Json& j, const std::string& where) {
  if (j.is_null()) return nullptr;
  only_keys(j, where, {"SceneIndex", "ObjectStates"});
  if (!j.contains("SceneIndex")) throw Bad(where + " needs a SceneIndex");
  auto s = std::make_shared<SceneSaveData>(int_at(j["SceneIndex"], where + ".SceneIndex"));
  if (j.contains("ObjectStates")) {
    const Json& states = j["ObjectStates"];
    if (states.is_null()) {
      s->ObjectStates.reset();
    } else {
      if (!states.is_object()) throw Bad(where + ".ObjectStates must be an object or null");
      for (auto& [k, v] : states.items()) s->ObjectStates->set(k, text_at(v, where + ".ObjectStates[\"" + k + "\"]"));
    }
  }
  return s;
}
}  // namespace

std::string dump(const GameProgressData& g, int indent) {
  Json j;
  j["LastScene"] = g.LastScene;
  if (const auto& p = g.PlayerProgress) {
    Json pj;
    if (p->Inventory) {
      // Made before the loop, so that an empty inventory comes out as [] and not as the null of an
      // absent one; ObjectStates below does the same with {}.
      pj["Inventory"] = Json::array();
      for (auto& item : *p->Inventory) pj["Inventory"].push_back(text(item));
    } else {
      pj["Inventory"] = nullptr;
    }
    pj["LastPoint"] = text(p->LastPoint);
    pj["LastSide"] = text(p->LastSide);
    pj["Animator"] = text(p->Animator);
    j["PlayerProgress"] = std::move(pj);
  } else {
    j["PlayerProgress"] = nullptr;
  }
  if (g.ScenesProgress) {
    j["ScenesProgress"] = Json::array();
    for (auto& s : *g.ScenesProgress) {
      if (!s) {
        // A null scene keeps its place in the array, so the scenes after it keep their positions.
        j["ScenesProgress"].push_back(nullptr);
        continue;
      }
      Json sj;
      sj["SceneIndex"] = s->SceneIndex;
      if (s->ObjectStates) {
        sj["ObjectStates"] = Json::object();
        for (const auto& e : *s->ObjectStates) sj["ObjectStates"][e.key] = text(e.value);
      } else {
        sj["ObjectStates"] = nullptr;
      }
      j["ScenesProgress"].push_back(std::move(sj));
    }
  } else {
    j["ScenesProgress"] = nullptr;
  }
  // Texts in a save are not always valid UTF-8; show them, do not fail.
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<GameProgressData> parse(std::string_view json, std::string* error) {
  // This has to come before Json::parse(), which would otherwise already have worked through the
  // nesting.
  if (std::string deep = files::json_nesting_problem(json); !deep.empty()) {
    if (error) *error = "not valid JSON: " + deep;
    return nullptr;
  }
  try {
    const Json j = Json::parse(json);
    only_keys(j, "the document", {"LastScene", "PlayerProgress", "ScenesProgress"});
    // The pushes into ScenesProgress below dereference the optional, so a fresh record must come
    // with its list engaged.
    auto g = std::make_shared<GameProgressData>();
    if (j.contains("LastScene")) g->LastScene = int_at(j["LastScene"], "LastScene");
    if (j.contains("PlayerProgress")) g->PlayerProgress = player(j["PlayerProgress"]);
    if (j.contains("ScenesProgress")) {
      const Json& list = j["ScenesProgress"];
      if (list.is_null()) {
        g->ScenesProgress.reset();
      } else {
        if (!list.is_array()) throw Bad("ScenesProgress must be an array or null");
        for (std::size_t i = 0; i < list.size(); ++i)
          g->ScenesProgress->push_back(scene(list[i], "ScenesProgress[" + std::to_string(i) + "]"));
      }
    }
    return g;
  } catch (const Bad& e) {
    if (error) *error = e.what();
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = std::string("not valid JSON: ") + e.what();
  }
  return nullptr;
}

}  // namespace lantern::save_json
