// The registry's index for designers (`lantern types`) and the editor's
// "$schema" key in content files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/log_capture.h"
#include "content_fixture.h"
#include "platform/content/check.h"
#include "platform/content/type_index.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"

using namespace lantern;
using json = nlohmann::ordered_json;

namespace {

enum class Mood { Calm, Angry };

// Its defaults appear nested in the default of the `knots` list, as {"label": "loose", "at": [1,
// 2]}.
struct Knot {
  LANTERN_STRUCT(Knot)
  std::string label = "loose";
  Vec2 at{1, 2};
};

class Rope : public Asset {
  LANTERN_TYPE(Rope, Asset)

 public:
  float length = 2.5f;
};

// The member initialisers below are the defaults the index must report. Changing one means
// changing its row in the table of expected fields too.
class Lantern : public Component {
  LANTERN_TYPE(Lantern, Component)

 public:
  void Light(int brightness) { lit = brightness; }
  void SetRope(std::shared_ptr<Rope> r) { rope = std::move(r); }
  int lit = 3;
  Mood mood = Mood::Angry;
  Color glow{1, 0.5f, 0, 1};
  std::shared_ptr<Rope> rope;
  // Holds one element so that the list's default has a record to show.
  std::vector<Knot> knots{Knot{}};
};

}  // namespace

// Content files and the index know these types by the registered names given here, not by their
// C++ names.
LANTERN_REGISTER_AS(Knot, "TypeIndexTestKnot") {
  LANTERN_FIELD(label);
  LANTERN_FIELD(at);
}
LANTERN_REGISTER_AS(Rope, "TypeIndexTestRope") { LANTERN_FIELD(length); }
LANTERN_REGISTER_AS(Lantern, "TypeIndexTestLantern") {
  LANTERN_FIELD(lit);
  // The names stand in the order of the enumerators, so the default Mood::Angry is reported as
  // "Angry".
  LANTERN_ENUM_FIELD(mood, {"Calm", "Angry"});
  LANTERN_FIELD(glow);
  LANTERN_FIELD(rope);
  LANTERN_FIELD(knots);
  LANTERN_OP(Light);
  LANTERN_OP(SetRope);
}

TEST(TypeIndex, FieldsCarryKindAndDefaultAndCallsTheirArgument) {
  const json e = type_entry(Lantern::static_type());
  EXPECT_EQ(e["kind"], "component");
  EXPECT_EQ(e["base"], "Component");
  // This is the path of the very file that holds the registration, so moving or renaming the file
  // changes the expected text.
  EXPECT_EQ(e["source"], "tests/content/type_index_test.cpp");

  struct Want {
    const char* name;
    const char* kind;
    json value;
  };
  // An asset field that is unset has a JSON null as its default, while colours and points come out
  // as arrays of numbers.
  const Want fields[] = {
      {"lit", "a whole number", 3},
      {"mood", "a choice of Calm, Angry", "Angry"},
      {"glow", "a colour", json::array({1.0, 0.5, 0.0, 1.0})},
      {"rope", "a data asset TypeIndexTestRope", nullptr},
      {"knots", "a list of a record TypeIndexTestKnot", json::array({json{{"label", "loose"}, {"at", {1.0, 2.0}}}})},
  };
  for (const Want& w : fields) {
    const json* found = nullptr;
    // Iterating by reference matters: `found` keeps the address of an element of `e`, which lives
    // until the test ends.
    for (const auto& f : e["fields"])
      if (f["name"] == w.name) found = &f;
    ASSERT_NE(found, nullptr) << w.name;
    EXPECT_EQ((*found)["kind"], w.kind) << w.name;
    EXPECT_EQ((*found)["default"], w.value) << w.name;
  }

  // Own calls and the ones every component inherits.
  auto call = [&](const std::string& name) -> json {
    for (const auto& op : e["operations"])
      if (op["name"] == name) return op;
    // A null value differs from the expected object, so a missing operation fails its check.
    return nullptr;
  };
  EXPECT_EQ(call("Light"), (json{{"name", "Light"}, {"argument", "int"}}));
  EXPECT_EQ(call("SetRope"), (json{{"name", "SetRope"}, {"argument", "asset"}, {"argumentType", "TypeIndexTestRope"}}));
  EXPECT_EQ(call("set_enabled")["argument"], "bool");
}

TEST(TypeIndex, NamesTheSourceOfEveryType) {
  const json all = type_index();
  // Without this floor an empty index would pass, since the loop would have nothing to check.
  ASSERT_GT(all.size(), 100u);
  for (const auto& t : all) {
    const std::string source = t["source"];
    EXPECT_TRUE(source.starts_with("src/") || source.starts_with("tests/")) << t["name"] << ": " << source;
    EXPECT_TRUE(source.ends_with(".cpp")) << t["name"] << ": " << source;
  }
  EXPECT_EQ(registry::find("InteractableObject")->source_file, "src/interaction/interactable_object.cpp");
  // field_defaults gives plain name and value pairs, without the kinds that type_entry adds.
  EXPECT_EQ(field_defaults(Rope::static_type()), (json{{"length", 2.5}}));
}

TEST(TypeIndex, EveryKindOfContentFileMayNameItsSchema) {
  lantern::testing::LogCapture log;
  ContentDir dir;
  // The same key opens all four files, whatever their kind and folder depth. None of them may
  // report it as an unknown field.
  const char* schema = R"("$schema": "../lantern.schema.json")";
  dir.write("catalog.json", std::string("{") + schema +
                                R"(, "name": "main", "firstScene": "Main", "entries": {"Main": "scenes/Main.json"}})");
  dir.write("scenes/Main.json", std::string("{") + schema +
                                    R"(, "objects": [{"name": "Lamp", "components": [{"type": "TypeIndexTestLantern",
                                       "rope": {"asset": "Ropes/Long"}}]}]})");
  dir.write("templates/Spark.json", std::string("{") + schema + R"(, "object": {"name": "Spark"}})");
  dir.write("Resources/Ropes/Long.json", std::string("{") + schema + R"(, "type": "TypeIndexTestRope", "length": 9})");
  const CheckResult r = check_content(dir.path());
  // Adding a failure for each problem prints its text, which a bare comparison of counts would
  // hide.
  for (const auto& p : r.problems) ADD_FAILURE() << p.line();
  // One catalog, one scene, one template and one asset were written, hence four.
  EXPECT_EQ(r.files, 4);
}
