// Content files: scenes, assets, templates, references, events, bad content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/content_scene.h"
#include "content_fixture.h"
#include "platform/content/check.h"
#include "platform/content/content.h"
#include "platform/engine/asset.h"
#include "platform/engine/event.h"
#include "platform/store/log.h"

using namespace lantern;

namespace {

enum class Mode { Calm, Angry };

// A data asset with a number, a fraction, a text, an enum and a link to another asset of its kind,
// so that two files can point at each other.
class Sample : public Asset {
  LANTERN_TYPE(Sample, Asset)

 public:
  int count = 0;
  float weight = 0;
  std::string label;
  Mode mode = Mode::Calm;
  std::shared_ptr<Sample> next;
};
// Makes the members known to the loader: these names are the keys used in the JSON files. A key
// that is not registered is reported as an unknown field.
LANTERN_REGISTER(Sample) {
  t.field("count", &Sample::count);
  t.field("weight", &Sample::weight);
  t.field("label", &Sample::label);
  // The texts stand in the enum's own order, so "Angry" in a file becomes Mode::Angry.
  t.enum_field("mode", &Sample::mode, {"Calm", "Angry"});
  t.field("next", &Sample::next);
}

// A plain struct, neither asset nor component, used as the element of a list. It shows that a
// reference inside a list entry is resolved too.
struct Row {
  LANTERN_STRUCT(Row)
  std::string key;
  Vec3 at;
  Handle<GameObject> target;
};
LANTERN_REGISTER(Row) {
  t.field("key", &Row::key);
  t.field("at", &Row::at);
  t.field("target", &Row::target);
}

// Holds one member for each kind of value the loader has to fill: plain values, references to
// objects and components, assets, lists, templates and events. The operations write to `heard`, so
// a test can see which event calls arrived and in what order.
class Widget : public Component {
  LANTERN_TYPE(Widget, Component)

 public:
  bool flag = false;
  Color tint;
  Handle<GameObject> other;
  Handle<Widget> peer;
  std::shared_ptr<Sample> sample;
  std::vector<Row> rows;
  std::vector<int> numbers;
  Handle<GameObject> prefab;
  Event onUse;
  // Not registered below, so it cannot be set from content; it is the test's own record.
  std::vector<std::string> heard;
  void Hear(std::string s) { heard.push_back(s); }
  void Poke() { heard.push_back("poke"); }
  void Count(int n) { heard.push_back(std::to_string(n)); }
};
LANTERN_REGISTER(Widget) {
  t.field("flag", &Widget::flag);
  t.field("tint", &Widget::tint);
  t.field("other", &Widget::other);
  t.field("peer", &Widget::peer);
  t.field("sample", &Widget::sample);
  t.field("rows", &Widget::rows);
  t.field("numbers", &Widget::numbers);
  t.field("prefab", &Widget::prefab);
  t.field("onUse", &Widget::onUse);
  // Operations are what an event entry may name in "call". Their parameters decide which "arg" is
  // accepted: a text for Hear, none for Poke, a whole number for Count.
  t.op("Hear", &Widget::Hear);
  t.op("Poke", &Widget::Poke);
  t.op("Count", &Widget::Count);
}

using Quiet = lantern::testing::LogCapture;

// References go by id, not by name: "b" is the Lamp. The Door refers to it before it appears in
// the file, so references can be settled only once all objects exist. The last event entry names
// no component, which makes the object itself the target of SetActive.
const char* kGoodScene = R"({
  "objects": [
    {"id": "a", "name": "Door", "tag": "Interactable", "transform": {"position": [1, 2], "rotation": 90, "scale": [2, 2, 1]},
     "components": [
       {"type": "Widget", "flag": true, "tint": "#FF000080", "other": {"ref": "b"}, "peer": {"ref": "b", "component": "Widget"},
        "sample": {"asset": "Samples/First"}, "numbers": [1, 2, 3],
        "rows": [{"key": "k", "at": [1, 2, 3], "target": {"ref": "a"}}],
        "prefab": {"template": "templates/Spark.json"},
        "onUse": [{"target": "b", "component": "Widget", "call": "Hear", "arg": "hello"},
                  {"target": "b", "component": "Widget", "call": "Hear", "dynamic": true},
                  {"target": "b", "component": "Widget", "call": "Count", "arg": 7},
                  {"target": "b", "call": "SetActive", "arg": false}]}],
     "children": [{"id": "knob", "name": "Knob", "active": false}]},
    {"id": "b", "name": "Lamp", "components": [{"type": "Widget", "enabled": false}]}
  ]
})";

}  // namespace

TEST(Content, LoadsScenesAssetsTemplatesAndEvents) {
  Quiet q;
  ContentDir dir;
  dir.write("scenes/Main.json", kGoodScene);
  dir.write("Resources/Samples/First.json", R"({"type": "Sample", "count": 3, "weight": 1.5, "label": "один", "mode": "Angry", "next": {"asset": "Samples/Second"}})");
  // The two samples refer to each other. Loading must hand out the instance already begun when it
  // meets the first one again, or it would never end.
  dir.write("Resources/Samples/Second.json", R"({"type": "Sample", "count": 4, "next": {"asset": "Samples/First"}})");
  // "self" is the template's own id, so the reference points at the template's root; a copy must
  // have it turned to the copy.
  dir.write("templates/Spark.json", R"({"object": {"name": "Spark", "components": [{"type": "Widget", "other": {"ref": "self"}}], "id": "self"}})");

  World w;
  auto content = lantern::testing::open_content(dir.path(), w);
  ASSERT_TRUE(content);
  Scene* s = content->load_scene(content->first_scene());
  ASSERT_NE(s, nullptr);
  // The streamed text is evaluated only if the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(content->problems().empty()) << content->problems().all().front().line();

  GameObject* door = w.find("Door");
  GameObject* lamp = w.find("Lamp");
  ASSERT_TRUE(door && lamp);
  EXPECT_EQ(door->tag(), "Interactable");
  // The file gives two numbers for the position; z is then 0. A single number for the rotation is
  // the angle about z.
  EXPECT_EQ(door->local_position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(door->local_euler().z, 90);
  EXPECT_FALSE(door->find_child("Knob")->active_self());
  auto* wd = door->get_component<Widget>();
  auto* wl = lamp->get_component<Widget>();
  EXPECT_TRUE(wd->flag);
  // The last pair of digits is the alpha: hex 80 is 128, out of 255.
  EXPECT_NEAR(wd->tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(wd->other.get(), lamp);
  EXPECT_EQ(wd->peer.get(), wl);
  // A disabled component is still found and still referred to; it is merely switched off.
  EXPECT_FALSE(wl->enabled());
  ASSERT_TRUE(wd->sample);
  EXPECT_EQ(wd->sample->name(), "First");
  EXPECT_EQ(wd->sample->mode, Mode::Angry);
  EXPECT_EQ(wd->sample->label, "один");
  EXPECT_EQ(wd->sample->next->next, wd->sample);  // assets referring to each other share one instance
  ASSERT_EQ(wd->rows.size(), 1u);
  EXPECT_EQ(wd->rows[0].at, (Vec3{1, 2, 3}));
  EXPECT_EQ(wd->rows[0].target.get(), door);
  EXPECT_EQ(wd->numbers, (std::vector<int>{1, 2, 3}));

  // Templates are inactive; copies of them run, and point into themselves.
  ASSERT_TRUE(wd->prefab);
  EXPECT_FALSE(wd->prefab->active_in_hierarchy());
  GameObject* spark = w.instantiate(*wd->prefab);
  EXPECT_TRUE(spark->active_in_hierarchy());
  // The copy's reference leads to the copy, not back to the template it was made from.
  EXPECT_EQ(spark->get_component<Widget>()->other.get(), spark);

  ASSERT_TRUE(wd->onUse.has_persistent_listeners());
  // The entries run in file order. The first passes its own "hello" and ignores the raised value,
  // the dynamic one passes "raised" on, and Count gets its 7. SetActive comes last and switches
  // the Lamp off. The Lamp's widget is disabled, yet it takes the calls.
  wd->onUse.invoke(Argument::of("raised"));
  EXPECT_EQ(wl->heard, (std::vector<std::string>{"hello", "raised", "7"}));
  EXPECT_FALSE(lamp->active_self());
}

TEST(Content, AsyncLoadsCompleteInALaterFrame) {
  Quiet q;
  ContentDir dir;
  dir.write("scenes/Main.json", R"({"objects": [{"name": "One"}]})");
  dir.write("scenes/Other.json", R"({"objects": [{"name": "Two"}]})");
  dir.write("Resources/Samples/First.json", R"({"type": "Sample", "count": 3})");
  World w;
  auto content = lantern::testing::open_scene(dir.path(), w, "Main");
  ASSERT_TRUE(content);
  auto asset = content->load_asset_async("Samples/First");
  // Even a small file is not ready inside the call; the result comes with a later frame, so
  // callers can rely on one order of events.
  EXPECT_FALSE(asset.ready());
  w.step();
  ASSERT_TRUE(asset.ready());
  EXPECT_EQ(std::dynamic_pointer_cast<Sample>(*asset.value())->count, 3);

  int loaded = 0;
  content->add_scene_loaded_listener([&](Scene&) { ++loaded; });
  // The last argument holds back activation. The new scene is loaded but not shown, so the old one
  // must stay in place for as long as the flag is off, here five frames.
  auto op = content->load_scene_async("scenes/Other.json", LoadSceneMode::Single, false);
  w.run_frames(5);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);  // held until activation is allowed
  EXPECT_FALSE(op->done);
  EXPECT_NE(w.find("One"), nullptr);
  // Allowing it takes effect at the next step: the old scene goes, the new one comes in and the
  // listener is called once.
  op->allow_scene_activation = true;
  w.step();
  EXPECT_TRUE(op->done);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(w.find("One"), nullptr);  // replaced
  EXPECT_NE(w.find("Two"), nullptr);

  // A missing asset does not fail in the call either; after a step the handle reports it.
  auto missing = content->load_asset_async("Samples/Nope");
  w.step();
  EXPECT_TRUE(missing.failed());
}

TEST(Content, CatalogueUpdatesAreNoticedAndApplied) {
  Quiet q;
  ContentDir dir;
  World w;
  auto content = lantern::testing::open_content(dir.path(), w);
  ASSERT_TRUE(content);
  // Nothing has changed on disk yet, so the check succeeds with an empty list, which is not a
  // failure.
  auto none = content->check_for_catalog_updates();
  w.step();
  EXPECT_TRUE(none.value()->empty());
  // The same catalog name with version 2 instead of 1 is what makes the next check list it.
  dir.write("catalog.json", R"({"name": "main", "version": 2, "entries": {"New": "scenes/New.json"}})");
  auto some = content->check_for_catalog_updates();
  w.step();
  ASSERT_EQ(*some.value(), (std::vector<std::string>{"main"}));
  // Finding an update does not apply it; the names found are passed on to this second call.
  auto done = content->update_catalogs(*some.value());
  w.step();
  EXPECT_TRUE(*done.value());
  // The entry is looked up, not loaded, so the scene file it names need not exist.
  EXPECT_TRUE(content->catalogue_entry("New").has_value());
}

// One broken thing per case: the loader names the file, the object path and
// the field; the rest of the scene still loads.
TEST(Content, BadContentIsReportedAndSkipped) {
  struct Case {
    const char* component;  // the Door's component JSON
    // The place of the fault: the object, the component, then the field, with an index for a list
    // entry.
    const char* where;
    const char* message;
  };
  // Each row breaks one thing and expects one message. The paths show where the line is drawn:
  // ".." as a whole step is refused, even after a double slash, while "..Samples/x.." merely has
  // dots in its names. That one is accepted as a path and then not found, and with ".json" added
  // its file name ends in three dots.
  const Case cases[] = {
      {R"({"type": "Gadget"})", "Door/Gadget", "unknown component type 'Gadget'"},
      {R"({"type": "Widget", "colour": 1})", "Door/Widget.colour", "Widget has no field 'colour'"},
      {R"({"type": "Widget", "flag": 1})", "Door/Widget.flag", "expected a flag (true or false), found a whole number"},
      {R"({"type": "Widget", "numbers": [1, "x"]})", "Door/Widget.numbers[1]", "expected a whole number, found a text"},
      {R"({"type": "Widget", "other": {"ref": "ghost"}})", "Door/Widget.other", "dangling reference 'ghost'"},
      {R"({"type": "Widget", "sample": {"asset": "Samples/None"}})", "Door/Widget.sample", "asset 'Samples/None': not found (Resources/Samples/None.json)"},
      {R"({"type": "Widget", "onUse": [{"target": "lamp", "component": "Widget", "call": "Fly"}]})", "Door/Widget.onUse[0]", "Widget has no operation 'Fly'"},
      {R"({"type": "Widget", "onUse": [{"target": "lamp", "component": "Widget", "call": "Count", "arg": "x"}]})", "Door/Widget.onUse[0]", "expected a whole-number argument, found a text"},
      {R"({"type": "Widget", "peer": {"ref": "lamp", "component": "DebugLog"}})", "Door/Widget.peer", "component type 'DebugLog' is not a Widget"},
      {R"({"type": "Widget", "tint": "red"})", "Door/Widget.tint", "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"red\""},
      {R"({"type": "Widget", "sample": {"asset": "../../etc/passwd"}})", "Door/Widget.sample", "asset '../../etc/passwd': not a resource path"},
      {R"({"type": "Widget", "sample": {"asset": "Samples/../../x"}})", "Door/Widget.sample", "asset 'Samples/../../x': not a resource path"},
      {R"({"type": "Widget", "sample": {"asset": "Samples//.."}})", "Door/Widget.sample", "asset 'Samples//..': not a resource path"},
      {R"({"type": "Widget", "sample": {"asset": "..Samples/x.."}})", "Door/Widget.sample", "asset '..Samples/x..': not found (Resources/..Samples/x...json)"},
      {R"({"type": "Widget", "onUse": [{"target": "lamp", "component": "Widget", "call": "Count"}]})", "Door/Widget.onUse[0]", "expected a whole-number argument, found null"},
      {R"({"type": "Widget", "onUse": [{"target": 5, "call": "SetActive", "arg": true}]})", "Door/Widget.onUse[0]", "expected a reference {\"ref\": id} or {\"template\": path}, found an object"},
      {R"({"type": "Widget", "onUse": [{"asset": null, "call": "Poke"}]})", "Door/Widget.onUse[0]", "expected an asset reference {\"asset\": path}, found an object"},
      // Beyond 64 bits: read by the second parser, as a number.
      {R"({"type": "Widget", "numbers": [123456789012345678901234567890]})", "Door/Widget.numbers[0]", "expected a whole number, found a number"},
  };
  Quiet q;
  for (const Case& c : cases) {
    // A new folder and world for each row, so that no error or object from an earlier row is
    // counted.
    ContentDir dir;
    // The row's component goes into the Door. The Lamp follows it with a working Widget, both as a
    // target for references and as proof that loading went on after the fault.
    dir.write("scenes/Main.json", std::string(R"({"objects": [{"id": "door", "name": "Door", "components": [)") + c.component +
                                      R"(]}, {"id": "lamp", "name": "Lamp", "components": [{"type": "Widget"}]}]})");
    World w;
    // Declared outside the inner block because the scene is still looked at after the log capture
    // has ended.
    std::unique_ptr<Content> content;
    std::vector<std::string> logged;
    {
      const lantern::testing::LogCapture heard;
      content = lantern::testing::open_content(dir.path(), w);
      ASSERT_TRUE(content);
      content->load_scene("Main");
      // Errors alone are copied out, before the capture goes away at the end of the block.
      logged = heard.of(LogType::Error);
    }
    const std::string expected = std::string("scenes/Main.json:") + c.where + ": " + c.message;
    // Exactly one error: a fault must not set off further messages. Stopping here also keeps the
    // index below valid.
    ASSERT_EQ(logged.size(), 1u) << c.component;
    EXPECT_EQ(logged[0], expected);
    EXPECT_NE(w.find("Lamp"), nullptr) << "the rest of the scene loads";
    EXPECT_NE(w.find("Door"), nullptr);

    // The checker reads the same folder without a world from the test and must word the fault just
    // as the running loader does.
    auto checked = check_content(dir.path());
    ASSERT_EQ(checked.problems.size(), 1u) << c.component;
    EXPECT_EQ(checked.problems[0].line(), expected);
  }
}

TEST(Content, CheckCoversEveryFileAndMalformedJson) {
  Quiet q;
  ContentDir dir;
  dir.write("scenes/Main.json", R"({"objects": [{"name": "One", "bogus": 1}]})");
  // Cut off in the middle of a list, so the file cannot be parsed at all.
  dir.write("scenes/Broken.json", "{\"objects\": [");
  dir.write("Resources/Samples/Bad.json", R"({"type": "Nope"})");
  dir.write("Resources/Samples/Fine.json", R"({"type": "Sample", "count": 1})");
  dir.write("templates/T.json", R"({"object": {"name": "T", "components": [{"type": "Widget", "flag": "yes"}]}})");
  auto r = check_content(dir.path());
  std::vector<std::string> lines;
  for (auto& p : r.problems) lines.push_back(p.line());
  // Four faults in five content files; the fine sample adds none. The count is checked first
  // because the lines below are read by index.
  ASSERT_EQ(lines.size(), 4u);
  // rfind with position 0 tests for a beginning, leaving the rest of the parser's own message
  // open. The two colons come from the empty place: a file that does not parse has no object or
  // field to name.
  EXPECT_EQ(lines[0].rfind("scenes/Broken.json:: malformed JSON: parse error", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "scenes/Main.json:One.bogus: unknown key 'bogus'");
  EXPECT_EQ(lines[2], "templates/T.json:T/Widget.flag: expected a flag (true or false), found a text");
  EXPECT_EQ(lines[3], "Resources/Samples/Bad.json:type: unknown data asset type 'Nope'");
  // The five files written here and the fixture's catalog.json.
  EXPECT_EQ(r.files, 6);

  // A folder that does not exist is told apart from one without faults by `opened`.
  auto missing = check_content(dir.path() / "nowhere");
  EXPECT_FALSE(missing.opened);
}

// Without the window's decoder (this binary has none) a picture is judged by
// its PNG header; sounds by the game's own WAV and Ogg reader.
TEST(Content, CheckNamesMediaFilesThatAreMissingOrDoNotDecode) {
  Quiet q;
  ContentDir dir;
  dir.write("scenes/Main.json", R"({"objects": []})");
  // The length is given because the data contains zero bytes; a string made from the bare literal
  // would end at the first of them.
  dir.write("Art/good.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02", 24));
  dir.write("Art/text.png", "not a picture");
  // Begins like a WAV file but holds no sound, so it exists and yet fails to decode, unlike the
  // missing file.
  dir.write("Sounds/text.wav", "RIFF....WAVE but no chunks");
  dir.write("Resources/Sprites/Good.json", R"({"type": "Sprite", "picture": "Art/good.png"})");
  dir.write("Resources/Sprites/Gone.json", R"({"type": "Sprite", "picture": "Art/gone.png"})");
  dir.write("Resources/Sprites/Text.json", R"({"type": "Sprite", "picture": "Art/text.png"})");
  // The path exists but is a folder; it is reported in the same way as a missing file.
  dir.write("Resources/Textures/Folder.json", R"({"type": "Texture", "picture": "Art"})");
  dir.write("Resources/Sounds/Gone.json", R"({"type": "SoundClip", "file": "Sounds/gone.wav"})");
  dir.write("Resources/Sounds/Text.json", R"({"type": "SoundClip", "file": "Sounds/text.wav"})");
  std::vector<std::string> lines;
  for (const auto& p : check_content(dir.path()).problems) lines.push_back(p.line());
  // Sorted so that the comparison does not depend on the order in which the checker visits the
  // files.
  std::sort(lines.begin(), lines.end());
  // Five lines for six assets: the good picture gives none. The place is the asset's own field,
  // "file" for sounds and "picture" for the others.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Resources/Sounds/Gone.json:file: sound file 'Sounds/gone.wav' does not exist",
                       "Resources/Sounds/Text.json:file: sound file 'Sounds/text.wav' does not decode",
                       "Resources/Sprites/Gone.json:picture: picture file 'Art/gone.png' does not exist",
                       "Resources/Sprites/Text.json:picture: picture file 'Art/text.png' does not decode",
                       "Resources/Textures/Folder.json:picture: picture file 'Art' does not exist",
                   }));
}

TEST(Content, CheckRunsTheAssetsOwnConsistencyChecks) {
  Quiet q;
  ContentDir dir;
  dir.write("scenes/Main.json", R"({"objects": []})");
  // Each key and value here is well formed, so reading the file finds no fault. The trouble lies
  // between the parts: a transition leads to "Run", and "Idle" is the one state there is.
  dir.write("Resources/AnimControllers/Hero.json",
            R"({"type": "AnimationSet", "states": [{"name": "Idle", "transitions": [{"to": "Run", "hasExitTime": true}]}]})");
  auto r = check_content(dir.path());
  ASSERT_EQ(r.problems.size(), 1u);
  // The asset's own check names the place by index, first state and first transition, both counted
  // from 0.
  EXPECT_EQ(r.problems[0].line(),
            "Resources/AnimControllers/Hero.json:states[0].transitions[0]: transition from 'Idle' to missing state 'Run'");
}
