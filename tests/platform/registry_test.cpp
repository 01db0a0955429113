// The type registry builds a type when it is first asked for, once, whoever asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/world.h"

using namespace lantern;

namespace {

// Each counter is raised by its type's registration body below, so it holds how often that type
// was built. They are atomic because a body may run on either of two asking threads. They last for
// the whole process, so the zero check in the first test needs that test to run before anything
// lists all types.
std::atomic<int> g_lazy_built{0};
std::atomic<int> g_listed_built{0};

class LazyCounted : public Component {
  LANTERN_TYPE(LazyCounted, Component)

 public:
  int level = 0;
};

class ListedOnly : public Component {
  LANTERN_TYPE(ListedOnly, Component)

 public:
  float weight = 0;
};

}  // namespace

LANTERN_REGISTER_AS(LazyCounted, "RegistryTestLazyCounted") {
  ++g_lazy_built;
  LANTERN_FIELD(level);
}
LANTERN_REGISTER_AS(ListedOnly, "RegistryTestListedOnly") {
  ++g_listed_built;
  LANTERN_FIELD(weight);
}

TEST(Registry, BuildsATypeOnceWhenFirstAskedEvenFromTwoThreadsAtOnce) {
  EXPECT_EQ(g_lazy_built, 0) << "built before anything asked for it";
  std::atomic<bool> go{false};
  const TypeInfo* seen[2] = {nullptr, nullptr};
  std::vector<std::thread> askers;
  // Both threads spin on the flag so that their lookups start as close together as possible. Each
  // writes its own slot, and the joins come before the reads, so the array needs no lock.
  for (int i = 0; i < 2; ++i)
    askers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[i] = registry::find("RegistryTestLazyCounted");
    });
  go = true;
  for (auto& t : askers) t.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  // The class's own accessor must lead to the same object as the lookup by name, without a second
  // build: the count stays 1.
  EXPECT_EQ(seen[0], &LazyCounted::static_type());
  EXPECT_EQ(g_lazy_built, 1);
  ASSERT_NE(seen[0]->field("level"), nullptr);
  EXPECT_EQ(seen[0]->base, &Component::static_type());
  EXPECT_EQ(registry::find("RegistryTestNoSuchType"), nullptr);
}

TEST(Registry, ListingAllBuildsTypesNobodyAskedFor) {
  const auto all = registry::all();
  // Searched for in the returned list, since asking for it by name would itself have built the
  // type.
  const auto at = std::find_if(all.begin(), all.end(), [](const TypeInfo* t) { return t->name == "RegistryTestListedOnly"; });
  ASSERT_NE(at, all.end());
  EXPECT_EQ(g_listed_built, 1);
  EXPECT_NE((*at)->field("weight"), nullptr);
  EXPECT_EQ((*at)->source_file, "tests/platform/registry_test.cpp");
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; }));
  // This compares pointers of neighbours. The list is sorted by name, so a type listed twice would
  // stand next to itself.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}
