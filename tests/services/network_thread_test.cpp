// A network's thread and its hand-over: reports reach the main thread in
// arrival order, only when drained, and none after the thread stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/services/network_thread.h"

using namespace lantern;

namespace {

void wait_for(const std::atomic<int>& n, int want) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (n.load() < want && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(NetworkThread, ReportsArriveInOrderOnTheDrainingThread) {
  NetworkThread net;
  std::atomic<int> posted{0};
  std::vector<int> seen;  // main thread only
  int unsafe_counter = 0;  // written by reports alone: a race if one ran on the worker
  const auto main_id = std::this_thread::get_id();
  bool all_on_main = true;
  for (int i = 0; i < 200; ++i) {
    net.post([&, i] {
      EXPECT_TRUE(net.on_worker());
      net.hand_over([&, i] {
        seen.push_back(i);
        ++unsafe_counter;
        all_on_main = all_on_main && std::this_thread::get_id() == main_id;
      });
      ++posted;
    });
    if (i % 50 == 0) net.drain();
  }
  wait_for(posted, 200);
  net.drain();
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(unsafe_counter, 200);
  EXPECT_TRUE(all_on_main);
}

TEST(NetworkThread, NothingIsDeliveredAfterStop) {
  NetworkThread net;
  std::atomic<int> reported{0};
  int delivered = 0;
  for (int i = 0; i < 20; ++i)
    net.post([&] {
      net.hand_over([&] { ++delivered; });
      ++reported;
    });
  wait_for(reported, 5);
  net.stop();
  net.drain();
  net.post([&] { ++reported; });
  EXPECT_EQ(delivered, 0);
  const int after = reported.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(reported.load(), after) << "a stopped thread runs no job";
}

}  // namespace
