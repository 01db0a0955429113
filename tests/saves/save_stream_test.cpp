/*
 * Writes progress records to the binary stream form and reads them back, then feeds the reader
 * damaged and hand-made streams. The first group builds records in memory and checks both the
 * result and the bytes, because the writer shares repeated texts and objects and records details
 * such as spare list capacity. The second group uses a small byte builder whose calls must follow
 * the order of the stream, since it checks nothing itself. A read yields either a root record or a
 * reason, and the tests rely on having exactly one of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "saves/save_data.h"
#include "saves/save_stream.h"

using namespace lantern;

namespace {
// Library name handed to the writer. The reader takes no such name, only the bytes.
const char* kLib = "Lantern, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Builds a record with null, empty, repeated and non-ASCII texts. A length prefix holds 7 bits per
// byte, so two bytes reach 16383 and 20000 needs a third. The three scenes repeat the same keys
// and values, which gives the writer something to share.
std::shared_ptr<GameProgressData> sample(std::size_t long_text = 20000) {
  auto g = std::make_shared<GameProgressData>();
  g->LastScene = 7;
  g->PlayerProgress->Inventory = std::vector<SaveText>{"Key", std::nullopt, "Key", "Лампа"};
  g->PlayerProgress->LastPoint = "Point_12";
  g->PlayerProgress->LastSide = std::nullopt;
  g->PlayerProgress->Animator = std::string(long_text, 'a');  // 20000: a three-byte length prefix
  for (int i = 1; i <= 3; ++i) {
    auto s = std::make_shared<SceneSaveData>(i);
    s->ObjectStates->set("door", "open");
    s->ObjectStates->set("Сундук", std::string(200, 'x'));
    s->ObjectStates->set("empty", "");
    s->ObjectStates->set("nothing", std::nullopt);
    g->ScenesProgress->push_back(s);
  }
  return g;
}

// Null if the read failed or the root is another class. The fatal form of the check cannot be used
// in a function that returns a value, so callers must test the pointer themselves.
std::shared_ptr<GameProgressData> read_progress(const std::string& bytes) {
  auto r = save_stream::read(bytes);
  EXPECT_TRUE(r) << r.error;
  return std::dynamic_pointer_cast<GameProgressData>(r.root);
}

// Moves on by one character after a match, so overlapping matches count: a run of 201 x holds the
// 200-character text twice, a run of 200 holds it once.
std::size_t count_of(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}
}  // namespace

TEST(SaveStream, RoundTripKeepsEverything) {
  auto g = sample();
  // A map that lost its only entry, one that never held any, a null map and a
  // null scene entry.
  auto lost = std::make_shared<SceneSaveData>(10);
  lost->ObjectStates->set("k", "v");
  // Removing the entry leaves the map empty but with storage, unlike scene 11 below, whose map is
  // untouched.
  lost->ObjectStates->remove("k");
  g->ScenesProgress->push_back(lost);
  g->ScenesProgress->push_back(std::make_shared<SceneSaveData>(11));
  auto null_map = std::make_shared<SceneSaveData>(12);
  null_map->ObjectStates.reset();
  g->ScenesProgress->push_back(null_map);
  g->ScenesProgress->push_back(nullptr);

  const std::string bytes = save_stream::write(*g, kLib);
  auto back = read_progress(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == *g);
  EXPECT_EQ(back->ScenesProgress->capacity(), g->ScenesProgress->capacity());
  // Indices 3 and 4 follow the three sample scenes: the map that lost its entry keeps its storage,
  // the unused one has none.
  EXPECT_TRUE((*back->ScenesProgress)[3]->ObjectStates->has_storage());
  EXPECT_FALSE((*back->ScenesProgress)[4]->ObjectStates->has_storage());
  // Writing what was read gives the same bytes.
  EXPECT_EQ(save_stream::write(*back, kLib), bytes);
  // Equal texts are written once and referenced after.
  EXPECT_EQ(count_of(bytes, "open"), 1u);
  // The same 200-character value sits in three scenes, so one occurrence shows that the other two
  // are references.
  EXPECT_EQ(count_of(bytes, std::string(200, 'x')), 1u);
}

TEST(SaveStream, FreshRecordReadsBackEmpty) {
  GameProgressData g;
  auto back = read_progress(save_stream::write(g, kLib));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->LastScene, 0);
  ASSERT_TRUE(back->PlayerProgress);
  EXPECT_EQ(back->PlayerProgress->Inventory, std::vector<SaveText>{});
  // Compared with empty strings and not with null: a fresh record's texts are present but empty,
  // and the stream must keep that difference.
  EXPECT_EQ(back->PlayerProgress->LastPoint, std::string());
  EXPECT_EQ(back->PlayerProgress->LastSide, std::string());
  EXPECT_EQ(back->PlayerProgress->Animator, std::string());
  ASSERT_TRUE(back->ScenesProgress);
  EXPECT_TRUE(back->ScenesProgress->empty());
}

TEST(SaveStream, MapEntryListPresentOnlyOnceTheMapHeldAnEntry) {
  SceneSaveData never(1);
  // The member is left out altogether for an unused map, so even its name must be missing from the
  // bytes.
  EXPECT_EQ(count_of(save_stream::write(never, kLib), "KeyValuePairs"), 0u);
  SceneSaveData lost(1);
  lost.ObjectStates->set("only", "x");
  lost.ObjectStates->remove("only");
  const auto bytes = save_stream::write(lost, kLib);
  EXPECT_EQ(count_of(bytes, "KeyValuePairs"), 1u);
  auto r = save_stream::read(bytes);
  ASSERT_TRUE(r) << r.error;
  auto* sc = dynamic_cast<SceneSaveData*>(r.root.get());
  ASSERT_TRUE(sc);
  EXPECT_TRUE(sc->ObjectStates->empty());
  EXPECT_TRUE(sc->ObjectStates->has_storage());
}

TEST(SaveStream, ListSpareCapacityIsWrittenAsNullSlots) {
  GameProgressData g;
  for (int i = 0; i < 3; ++i) g.ScenesProgress->push_back(std::make_shared<SceneSaveData>(i));
  // Three entries in a list of capacity 4 leave one spare slot, the case this test needs.
  ASSERT_EQ(g.ScenesProgress->capacity(), 4u);
  const auto bytes = save_stream::write(g, kLib);
  // The scene array: one-dimensional, 4 slots; the fourth is a lone null.
  std::int32_t length = 0;
  bool found = false;
  // The class name can occur in several places, so the bytes before it decide. Counting back from
  // the name: 1 holds its length 13, 2 the type, 6 to 3 the array length, 10 to 7 the rank, 11 the
  // shape, 15 to 12 the id and 16 the record type. The check for 16 keeps these reads inside the
  // string.
  for (auto p = bytes.find("SceneSaveData"); p != std::string::npos; p = bytes.find("SceneSaveData", p + 1)) {
    // BinaryArray: type 07, id, shape 0, rank 1, length, type Class(4), name.
    if (p >= 16 && bytes[p - 1] == 13 && bytes[p - 2] == 4 && bytes[p - 16] == 7) {
      // The number can start at any offset, so it is copied out and not read through a cast
      // pointer. The stream stores it low byte first, which matches a little-endian host.
      std::memcpy(&length, bytes.data() + p - 6, 4);
      found = true;
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(length, 4);
  auto back = read_progress(bytes);
  ASSERT_TRUE(back);
  // The spare slot must come back as capacity and not as a fourth, null scene.
  EXPECT_EQ(back->ScenesProgress->size(), 3u);
  EXPECT_EQ(back->ScenesProgress->capacity(), 4u);
}

TEST(SaveStream, SharedSceneIsWrittenOnceAndStaysShared) {
  GameProgressData g;
  auto s = std::make_shared<SceneSaveData>(5);
  s->ObjectStates->set("a", "b");
  g.ScenesProgress->push_back(s);
  g.ScenesProgress->push_back(s);
  const auto bytes = save_stream::write(g, kLib);
  // Each used map writes this member name, so one occurrence means the second list entry is a
  // reference to the first scene.
  EXPECT_EQ(count_of(bytes, "KeyValuePairs"), 1u);
  auto back = read_progress(bytes);
  ASSERT_TRUE(back);
  // Compares addresses: two equal copies would not pass, because a later change to one would no
  // longer reach the other.
  EXPECT_EQ((*back->ScenesProgress)[0], (*back->ScenesProgress)[1]);
}

TEST(SaveStream, RepeatedLongTextsTheWriterSharesReadBack) {
  // Written once and referenced 40 times: 4 MB read back from a 100 KB stream.
  GameProgressData g;
  const std::string item(100000, 'k');
  g.PlayerProgress->Inventory = std::vector<SaveText>(40, item);
  const auto bytes = save_stream::write(g, kLib);
  // Separate copies would take 40 x 100,000 = 4,000,000 bytes. The limit of 200,000 leaves room
  // for one copy and the references, but not for two.
  EXPECT_LT(bytes.size(), 2 * item.size()) << "the writer shares the text";
  auto back = read_progress(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->PlayerProgress->Inventory->size(), 40u);
  EXPECT_EQ((*back->PlayerProgress->Inventory)[39], item);
}

TEST(SaveStream, EveryDistinctTextIsWrittenOnceHoweverManyThereAre) {
  // Far more distinct texts than the writer's sharing table starts with, each
  // key used in two scenes and each value in one, so the table grows while
  // it is being filled.
  GameProgressData g;
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_shared<SceneSaveData>(i);
    for (int j = 0; j < 500; ++j) s->ObjectStates->set("key_" + std::to_string(j), "value_" + std::to_string(i) + "_" + std::to_string(j) + "|");
    g.ScenesProgress->push_back(s);
  }
  const auto bytes = save_stream::write(g, kLib);
  // Both scenes use the same 500 keys, so 1000 uses shrink to 500 texts. The values contain the
  // scene number, so 2 x 500 remain distinct.
  EXPECT_EQ(count_of(bytes, "key_"), 500u);
  EXPECT_EQ(count_of(bytes, "value_"), 1000u);
  auto back = read_progress(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same_records(back.get(), &g));
  EXPECT_EQ(save_stream::write(*back, kLib), bytes);
}

TEST(SaveStream, RootOfAnotherRecordClassIsReturnedForTheCallerToJudge) {
  // The reader accepts a root that is not the progress record and reports its class name. Deciding
  // whether that class is wanted is left to the caller, as read_progress does with its cast.
  PlayerSaveData p("Start");
  auto r = save_stream::read(save_stream::write(p, kLib));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.root_class, "PlayerSaveData");
  EXPECT_TRUE(dynamic_cast<PlayerSaveData*>(r.root.get()));
}

TEST(SaveStream, EveryCutShortStreamIsRefused) {
  // The short Animator text keeps the sweep quick, since the stream is read again for each prefix.
  // At 300 characters it still needs a two-byte length, so cuts inside a length prefix are tried
  // too.
  const auto bytes = save_stream::write(*sample(300), kLib);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    auto r = save_stream::read(std::string_view(bytes).substr(0, n));
    ASSERT_FALSE(r) << "prefix of " << n << " bytes was accepted";
    ASSERT_FALSE(r.error.empty());
  }
  // The end record must be the last byte, so a single extra byte is refused as well.
  auto longer = bytes + "x";
  EXPECT_NE(save_stream::read(longer).error.find("after the message-end"), std::string::npos);
}

TEST(SaveStream, EveryByteFlipIsReadOrRefusedCleanly) {
  // Not a proof, but a cheap sweep: any single corrupted byte gives either a
  // record or an error, never a crash (the sanitizers watch this run).
  SceneSaveData s(3);
  s.ObjectStates->set("lamp", "on");
  const auto bytes = save_stream::write(s, kLib);
  // The three values reach different paths: 0x7f is the largest one-byte length, while 0xff has
  // the bit that says another length byte follows.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    for (int v : {0x00, 0x7f, 0xff}) {
      std::string b = bytes;
      b[i] = static_cast<char>(v);
      auto r = save_stream::read(b);
      // A result without a record must carry a reason, and a result with one must not.
      EXPECT_EQ(static_cast<bool>(r), r.error.empty());
    }
}

// Hand-made streams for what a writer of ours never produces.
namespace {
// Appends raw fields and returns itself so that calls can be chained in stream order. Nothing is
// checked for sense, which is what allows faulty streams to be built. Numbers are copied in the
// host's byte order, and that has to be little-endian to suit the format.
struct Bytes {
  std::string s;
  Bytes& u8(int v) { s.push_back(static_cast<char>(v)); return *this; }
  Bytes& i32(std::int32_t v) { char b[4]; std::memcpy(b, &v, 4); s.append(b, 4); return *this; }
  // Writes a one-byte length, so the text must stay below 128 bytes. Longer text would set the
  // continuation bit and needs its prefix written by hand, as the streams below do.
  Bytes& str(const std::string& t) { u8(static_cast<int>(t.size())); s += t; return *this; }
  // Record type, root id, header id and the two version numbers: 17 bytes in all.
  Bytes& header(int root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  // Gives the library the id 2, which the class records below refer to.
  Bytes& lib() { return u8(12).i32(2).str("L"); }
  // A SceneSaveData with a typed member list; `states` writes the map value.
  Bytes& scene_head(int id, int index) {
    // The type bytes for both members come first (0 primitive, 3 system class), then their
    // details: 8 for a 32-bit integer and the class name for the map. The library id and the index
    // value follow, so the next bytes appended must be the map.
    u8(5).i32(id).str("SceneSaveData").i32(2).str("SceneIndex").str("ObjectStates").u8(0).u8(3).u8(8);
    return str("System.Collections.Generic.Dictionary`2[[A],[B]]").i32(2).i32(index);
  }
  Bytes& map_head(int id, int pairs_id) {
    u8(4).i32(id).str("System.Collections.Generic.Dictionary`2[[A],[B]]").i32(4);
    str("Version").str("Comparer").str("HashSize").str("KeyValuePairs").u8(0).u8(3).u8(0).u8(3);
    u8(8).str("System.Collections.Generic.GenericEqualityComparer`1[[A]]").u8(8).str("System.Collections.Generic.KeyValuePair`2[[A],[B]][]");
    // Values in member order: version 1, a null comparer, hash size 3 and a reference to the
    // pairs. That reference points forward, so an object with pairs_id has to be appended later.
    return i32(1).u8(10).i32(3).u8(9).i32(pairs_id);
  }
  Bytes& pair_array(int id, int n) {
    // One dimension with n slots. The caller must append exactly n entries, or a null run that
    // covers the rest.
    return u8(7).i32(id).u8(0).i32(1).i32(n).u8(3).str("System.Collections.Generic.KeyValuePair`2[[A],[B]]");
  }
  // With meta 0 the pair carries its full class description. Otherwise meta is the id of an
  // earlier pair whose description is reused, so that pair must come first. Key and value are new
  // strings and need ids of their own.
  Bytes& pair(int id, int meta, const std::string& k, const std::string& v, int kid, int vid) {
    if (meta == 0) u8(4).i32(id).str("System.Collections.Generic.KeyValuePair`2[[A],[B]]").i32(2).str("key").str("value").u8(1).u8(1);
    else u8(1).i32(id).i32(meta);
    u8(6).i32(kid).str(k);
    return u8(6).i32(vid).str(v);
  }
  Bytes& end() { return u8(11); }
};
}  // namespace

TEST(SaveStream, HandMadeSceneIsRead) {
  Bytes b;
  // Scene 1 refers to map 3, which refers to array 4 with two slots. Pair -5 describes the class
  // and pair -8 reuses it, with the strings numbered 6, 7, 9 and 10.
  b.header().lib().scene_head(1, 4).u8(9).i32(3).map_head(3, 4).pair_array(4, 2);
  b.pair(-5, 0, "a", "1", 6, 7).pair(-8, -5, "b", "2", 9, 10).end();
  auto r = save_stream::read(b.s);
  ASSERT_TRUE(r) << r.error;
  auto* sc = dynamic_cast<SceneSaveData*>(r.root.get());
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->SceneIndex, 4);
  ASSERT_EQ(sc->ObjectStates->size(), 2u);
  EXPECT_EQ(*sc->ObjectStates->find("b"), "2");
}

TEST(SaveStream, HostileStreamsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the message
  };
  // Writes a sound scene up to the point where object 4, the pair array, is due. The callback
  // supplies that object or something faulty in its place, so the fault under test is the first
  // one the reader meets.
  auto scene_with_pairs = [](auto&& add_pairs) {
    Bytes b;
    b.header().lib().scene_head(1, 4).u8(9).i32(3).map_head(3, 4);
    add_pairs(b);
    return b.end().s;
  };
  std::string huge_string = Bytes().header().u8(6).i32(1).s;
  // Copied before any length bytes are added, so both strings share the same start and differ in
  // the length they claim.
  std::string long_string = huge_string;
  // Four bytes of 7 bits give 28, and 0x0f adds four more for a full 32. That no longer fits a
  // signed 32-bit length, so the length itself is refused.
  huge_string += std::string("\xff\xff\xff\xff\x0f", 5);  // 4 294 967 295 bytes
  huge_string += std::string(80, 'x');
  // With 0x07 as the last byte the value has 31 bits and is a valid length, so the refusal must
  // come from comparing it with the bytes that remain.
  long_string += std::string("\xff\xff\xff\xff\x07", 5);  // 2 147 483 647 bytes, in a 100-byte stream
  long_string += std::string(80, 'x');
  std::string bomb;
  {
    // One scene referenced from a list 20000 times is fine (shared), but one
    // long string referenced from 20000 inventory slots must not be copied.
    Bytes b;
    b.header().lib().u8(5).i32(1).str("PlayerSaveData").i32(4).str("Inventory").str("LastPoint").str("LastSide").str("Animator");
    // Type 6 is a string array and 1 a string. After the library id come the values: a reference
    // to array 3 and three nulls.
    b.u8(6).u8(1).u8(1).u8(1).i32(2).u8(9).i32(3).u8(10).u8(10).u8(10);
    // The first slot holds string 4 itself. Its length bytes e8 07 mean 0x68 + 7 x 128 = 104 + 896
    // = 1000.
    b.u8(17).i32(3).i32(20000).u8(6).i32(4).u8(0xe8).u8(0x07);
    b.s += std::string(1000, 'z');
    // The other 19,999 slots take five bytes each, so about 100 KB of stream stands for 20,000 x
    // 1000 = 20 MB of text. The 4 MB that the repeated-text test expands to must still be
    // accepted, so the limit lies between the two.
    for (int i = 1; i < 20000; ++i) b.u8(9).i32(4);
    bomb = b.end().s;
  }
  std::string deep = Bytes().header().lib().s;
  // Each record is the Inventory value of the one before, 200 levels down. No values or end record
  // follow, so the depth has to be noticed before the data runs out.
  for (int i = 0; i < 200; ++i) deep += Bytes().u8(5).i32(i + 1).str("PlayerSaveData").i32(1).str("Inventory").u8(2).i32(2).s;
  // Each reason is a fragment that only has to occur in the message. As an example, the null run
  // that overruns declares an array of 2 slots and then a run of 3 nulls.
  const Case cases[] = {
      {"empty", "", "serialization header"},
      {"text file", "{\"LastScene\":1}", "serialization header"},
      {"four-billion-byte string", huge_string, "out of range"},
      {"two-billion-byte string", long_string, "cut short"},
      {"no message end", Bytes().header().u8(6).i32(1).str("x").s, "message-end"},
      {"other class", Bytes().header().lib().u8(5).i32(1).str("System.IO.FileInfo").i32(0).i32(2).end().s, "System.IO.FileInfo"},
      {"method call", Bytes().header().u8(21).end().s, "record type 21"},
      {"negative member count", Bytes().header().lib().u8(5).i32(1).str("PlayerSaveData").i32(-1).end().s, "negative count"},
      {"huge member count", Bytes().header().lib().u8(5).i32(1).str("PlayerSaveData").i32(1 << 30).end().s, "exceeds"},
      {"unknown library", Bytes().header().u8(5).i32(1).str("SceneSaveData").i32(0).i32(9).end().s, "library"},
      {"duplicate id", Bytes().header().u8(6).i32(1).str("a").u8(6).i32(1).str("b").end().s, "defined twice"},
      {"dangling reference", scene_with_pairs([](Bytes& b) { b.u8(16).i32(4).i32(1).u8(9).i32(99); }), "does not hold"},
      {"null run overruns", scene_with_pairs([](Bytes& b) { b.u8(16).i32(4).i32(2).u8(13).u8(3); }), "overruns"},
      {"null pair", scene_with_pairs([](Bytes& b) { b.u8(16).i32(4).i32(1).u8(10); }), "pair is null"},
      {"duplicate key", scene_with_pairs([](Bytes& b) { b.pair_array(4, 2).pair(-5, 0, "a", "1", 6, 7).pair(-8, -5, "a", "2", 9, 10); }), "twice"},
      // The first fault in the list is the one reported, a repeated key or not.
      {"duplicate key, then a null pair", scene_with_pairs([](Bytes& b) {
         // Slot 1 repeats the key and slot 2 is null, so the repeated key has to be the one
         // reported.
         b.pair_array(4, 3).pair(-5, 0, "a", "1", 6, 7).pair(-8, -5, "a", "2", 9, 10).u8(10);
       }), "the dictionary key 'a' appears twice"},
      {"null pair, then a duplicate key", scene_with_pairs([](Bytes& b) {
         // Here the null is in slot 0 and the repeat in slot 2, so the order of the answer turns
         // round. A reader that looked for repeats in a separate pass could get one of these two
         // cases wrong.
         b.pair_array(4, 3).u8(10).pair(-5, 0, "a", "1", 6, 7).pair(-8, -5, "a", "2", 9, 10);
       }), "pair is null"},
      {"duplicate key, then a key not a string", scene_with_pairs([](Bytes& b) {
         // The third pair reuses the description of pair -5, which declares strings, but supplies
         // a typed integer 5 as its key. The repeat in slot 1 comes earlier and wins.
         b.pair_array(4, 3).pair(-5, 0, "b", "1", 6, 7).pair(-8, -5, "b", "2", 9, 10).u8(1).i32(-11).i32(-5).u8(8).u8(8).i32(5).u8(10);
       }), "the dictionary key 'b' appears twice"},
      {"pair key not a string", scene_with_pairs([](Bytes& b) {
         // This pair declares its key as a 32-bit integer in the class description itself, so the
         // key is the bare number 5, followed by a null value.
         b.pair_array(4, 1).u8(4).i32(-5).str("System.Collections.Generic.KeyValuePair`2[[A],[B]]").i32(2).str("key").str("value").u8(0).u8(1).u8(8).i32(5).u8(10);
       }), "wrong kind"},
      {"primitive array for pairs", scene_with_pairs([](Bytes& b) { b.u8(15).i32(4).i32(2).u8(8).i32(1).i32(2); }), "wrong kind"},
      {"giant primitive array", scene_with_pairs([](Bytes& b) { b.u8(15).i32(4).i32(0x7fffffff).u8(9); }), "exceeds"},
      {"multi-dimensional", scene_with_pairs([](Bytes& b) { b.u8(7).i32(4).u8(2).i32(2).i32(5).i32(5).u8(2); }), "multi-dimensional"},
      {"missing member", Bytes().header().lib().u8(5).i32(1).str("SceneSaveData").i32(1).str("SceneIndex").u8(0).u8(8).i32(2).i32(3).end().s, "no member ObjectStates"},
      {"root is a string", Bytes().header().u8(6).i32(1).str("hello").end().s, "System.String"},
      {"version 2", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end().s, "version"},
      {"reference bomb", bomb, "expands"},
      {"deep nesting", deep, "nested too deeply"},
  };
  for (const auto& c : cases) {
    auto r = save_stream::read(c.bytes);
    // Being refused is not enough: a stream turned away for some other reason would leave the
    // intended check untested, so the message is compared too.
    EXPECT_FALSE(r) << c.name;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
  }
}
