/*
 * Checks that two back-end processes can serve the same players from one database, first on a
 * SQLite file and then on PostgreSQL. Both tests run the same helper, which writes through one
 * back-end and reads through the other. Requests go through the fixture world's HTTP client, and
 * post() steps frames until the answer is in, so the calls run strictly one after another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/backend_process.h"
#include "../support/postgres_cluster.h"
#include "online_fixture.h"

using namespace lantern;
using namespace lantern::testing;
using nlohmann::json;

namespace {

class SharedStore : public OnlineWorld {
 protected:
  json post(const std::string& url, const std::string& body, const std::string& token = {}) {
    HttpRequest r = HttpRequest::post_json(url, body);
    if (!token.empty()) r.headers.push_back("Authorization: Bearer " + token);
    json out;
    bool done = false;
    HttpClient::of(*world_).send(r, [&](const HttpResponse& a) {
      // Parsing without exceptions turns a malformed body into a discarded value, which fails the
      // caller's check instead of ending the test with a throw.
      out = json::parse(a.body, nullptr, false);
      done = true;
    });
    EXPECT_TRUE(run_until([&] { return done; }, 100));
    return out;
  }

  // Two back-ends on one database: a token issued by one is good at the
  // other, a record written by one is read by the other.
  void two_backends_share(const std::string& db) {
    BackendProcess a(db), b(db);
    ASSERT_FALSE(a.url().empty());
    ASSERT_FALSE(b.url().empty());
    json signed_in = post(a.url() + "/v1/auth/anonymous", "{}");
    ASSERT_TRUE(signed_in.contains("access_token")) << signed_in.dump();
    const std::string token = signed_in["access_token"];
    json written = post(a.url() + "/v1/functions/FirstRegistration", R"({"params":{"buildVersion":17}})", token);
    EXPECT_EQ(written["output"]["IsRegistration"], true);
    // No build is sent here, so the 17 can only come from the record written through the other
    // back-end.
    json read = post(b.url() + "/v1/functions/FirstRegistration", "{}", token);
    EXPECT_EQ(read["output"]["Build"], 17) << read.dump();
    EXPECT_EQ(read["output"]["IsRegistration"], false);
    // The session names the same player at either.
    json again = post(b.url() + "/v1/auth/anonymous", json{{"session_token", signed_in["session_token"]}}.dump());
    EXPECT_EQ(again["player_id"], signed_in["player_id"]);
    post(b.url() + "/v1/cloud-save/save", R"({"data":{"countPlay":4}})", again["access_token"]);
    json loaded = post(a.url() + "/v1/cloud-save/load", R"({"keys":["countPlay","other"]})", token);
    // A key that was not saved is left out of the answer rather than returned as null.
    EXPECT_EQ(loaded["data"], json::parse(R"({"countPlay":4})"));
    // Analytics duplicates are known across back-ends too.
    EXPECT_EQ(post(a.url() + "/v1/analytics/events", R"({"installation":"i","events":[{"seq":1},{"seq":2}]})"),
              json::parse(R"({"accepted":2,"duplicates":0})"));
    // Number 2 was already accepted by the first back-end and 3 is new, hence one of each.
    EXPECT_EQ(post(b.url() + "/v1/analytics/events", R"({"installation":"i","events":[{"seq":2},{"seq":3}]})"),
              json::parse(R"({"accepted":1,"duplicates":1})"));
  }
};

TEST_F(SharedStore, TwoBackendsOnOneSqliteFile) { two_backends_share((tmp_ / "shared.db").string()); }

TEST_F(SharedStore, TwoBackendsOnOnePostgresDatabase) {
  std::filesystem::create_directories(tmp_ / "cluster");
  // Lives in the test body, so it outlasts both back-ends, which end inside the helper.
  PostgresCluster cluster(tmp_ / "cluster");
  ASSERT_EQ(cluster.error(), "");
  two_backends_share(cluster.url());
}

}  // namespace
