/*
 * Runs the player-data call against a set of network faults and checks that the caller gets an
 * empty answer and a single matching log line. A table pairs each fault with the start of its
 * line. Every pass builds a new world and points it at a server that accepts the sign-in but
 * spoils the function call, or at a closed port. Frames are then stepped until the answer is
 * ready.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "../support/fault_server.h"
#include "online/cloud_code.h"
#include "online_fixture.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

const char* kSignedIn = R"({"player_id":"p1","access_token":"a","session_token":"s","expires_in":3600})";

class CloudFaults : public OnlineWorld {};

struct FaultCase {
  const char* name;
  std::function<FaultReply()> reply;  // the answer to the function call
  bool nothing_listening;
  const char* line;  // how the log line starts
};

TEST_F(CloudFaults, EveryNetworkFaultEndsInItsLogLineAndAnEmptyResult) {
  auto trickle = [] {
    FaultReply r = FaultReply::json(200, R"({"output":{"Build":3,"IsDev":true}})");
    // At one byte per 100 ms the 35-byte body alone needs about 3.5 s, so the fixture's total
    // timeout of 1.5 s has to end a transfer that is still making progress.
    r.chunk = 1;
    r.pause = std::chrono::milliseconds(100);
    return r;
  };
  auto cut = [] {
    FaultReply r = FaultReply::json(200, R"({"output":{"Build":3,"IsDev":true,"IsDiscord":true}})");
    // The text breaks off inside the name "IsDiscord", so what arrives is not complete JSON.
    r.cut_after = r.bytes.size() - 10;
    return r;
  };
  const FaultCase cases[] = {
      {"nothing listening", nullptr, true, "CallEndpointAsync Exception "},
      {"no answer", [] { FaultReply r; r.silent = true; return r; }, false, "CallEndpointAsync Exception "},
      {"500 with an error document", [] { return FaultReply::json(500, R"({"error":{"code":"x","message":"boom"}})"); },
       false, "CLOUD HTTP ERROR LOG TRY: boom"},
      {"500 with HTML", [] { return FaultReply::html(500, "<html><body>Internal Server Error</body></html>"); }, false,
       "CallEndpointAsync Exception "},
      {"garbage JSON", [] { return FaultReply::json(200, "{\"output\": {\"Build\": 3,,"); }, false,
       "CallEndpointAsync Exception "},
      {"wrong shape", [] { return FaultReply::json(200, R"({"output":"a record"})"); }, false,
       "CallEndpointAsync Exception the result is not a record, Error"},
      {"slow trickle", trickle, false, "CallEndpointAsync Exception "},
      {"cut body", cut, false, "CallEndpointAsync Exception "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_world();
    // The log belongs to the fixture and outlives make_world(); without this, lines from earlier
    // rows would add to the count of one.
    log_.clear();
    FaultServer server([&](const FaultServer::Request& r) {
      if (r.target == "/v1/auth/anonymous") return FaultReply::json(200, kSignedIn);
      return c.reply();
    });
    point_at(c.nothing_listening ? "http://127.0.0.1:" + std::to_string(FaultServer::closed_port()) : server.url());
    auto answer = CloudCodeManager(*world_).GetUserData();
    ASSERT_TRUE(run_until([&] { return answer.ready(); }, 400));
    // The outer value says the call came to an end, the inner one whether it brought a record.
    ASSERT_TRUE(answer.value().has_value());
    EXPECT_FALSE(answer.value()->has_value());
    EXPECT_EQ(count_starting(c.line), 1u) << ::testing::PrintToString(log_.texts());
    world_.reset();  // before the server: nothing is left in flight
  }
}

}  // namespace
