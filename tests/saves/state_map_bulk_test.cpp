/*
 * Compares two ways of filling a StateMap: add_new for each key, and add_unindexed followed by a
 * single index_added that builds the index and looks for duplicates. A null result from
 * index_added means that all keys differ, and the map must then behave like any other.
 */
#include <gtest/gtest.h>

#include <string>

#include "saves/save_data.h"

using namespace lantern;

namespace {
std::string key(int i) { return "Object_" + std::to_string(i); }
}  // namespace

TEST(StateMapBulk, FillingInBulkGivesTheMapAddingOneByOneGives) {
  // With room reserved and without (the index then grows when built).
  for (bool reserved : {true, false}) {
    StateMap one, bulk;
    if (reserved) bulk.reserve(100);
    for (int i = 0; i < 100; ++i) {
      *one.add_new(key(i)) = "v" + std::to_string(i);
      *bulk.add_unindexed(key(i)) = "v" + std::to_string(i);
    }
    ASSERT_EQ(bulk.index_added(), nullptr);
    EXPECT_TRUE(bulk == one);
    EXPECT_EQ(bulk.hash_size(), one.hash_size());
    EXPECT_EQ(bulk.version(), one.version());
    for (int i = 0; i < 100; ++i) ASSERT_EQ(*bulk.find(key(i)), "v" + std::to_string(i)) << reserved;
    EXPECT_FALSE(bulk.contains("Object_100"));
    // Whole afterwards: added to, removed from and looked up as any map.
    EXPECT_EQ(bulk.add_new(key(5)), nullptr);
    EXPECT_TRUE(bulk.remove(key(7)));
    bulk.set("late", "x");
    EXPECT_EQ(*bulk.find("late"), "x");
    EXPECT_EQ(*bulk.find(key(99)), "v99");
    EXPECT_FALSE(bulk.contains(key(7)));
  }
}

TEST(StateMapBulk, TheFirstKeyToRepeatAnEarlierOneIsNamed) {
  StateMap m;
  m.reserve(6);
  for (const char* k : {"a", "b", "c", "d", "b", "a"}) m.add_unindexed(k);
  // "b" at position 4 repeats position 1 before "a" at position 5 repeats position 0, so "b" is
  // named although "a" was added earlier.
  const std::string* twice = m.index_added();
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(*twice, "b");
}
