/*
 * Runs the HTTP client against a small server that answers as a test tells it, and checks how a
 * transfer ends and what the server received. Requests go through the client of the fixture's
 * world, and their callbacks write into local variables while the world is stepped, so a test
 * waits for the callback or for in_flight to reach 0 before it judges the answer. The last test
 * needs no server: it checks base addresses and the loading of network settings.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "../online/online_fixture.h"
#include "../support/fault_server.h"
#include "platform/store/settings.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

class Http : public OnlineWorld {};

TEST_F(Http, EachFaultEndsTheTransferWithItsReason) {
  const struct {
    const char* name;
    std::function<FaultReply()> reply;  // null: nothing listening
    // Transferred means that a whole answer arrived, whatever its status: the 500 page counts, the
    // cut body does not, though it began with 200. The status is compared for transferred rows
    // only.
    bool transferred;
    int status;
  } cases[] = {
      {"nothing listening", nullptr, false, 0},
      {"no answer", [] { FaultReply r; r.silent = true; return r; }, false, 0},
      {"500 with HTML", [] { return FaultReply::html(500, "<p>down</p>"); }, true, 500},
      {"slow trickle",
       [] {
         // The body is 202 bytes, sent two at a time with 30 ms between: about 101 pieces and 3
         // seconds, more than the transfer is given.
         FaultReply r = FaultReply::json(200, std::string(200, ' ') + "{}");
         r.chunk = 2;
         r.pause = std::chrono::milliseconds(30);
         return r;
       },
       false, 200},
      {"cut body",
       [] {
         FaultReply r = FaultReply::json(200, R"({"output": true, "padding": "xxxxxxxxxxxxxxxxxxxx"})");
         r.cut_after = r.bytes.size() - 12;
         return r;
       },
       false, 200},
      {"a proper answer", [] { return FaultReply::json(200, "{}"); }, true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_world();
    FaultServer server([&](const FaultServer::Request&) { return c.reply(); });
    // A row without a reply must not reach the server, whose handler would call an empty function;
    // it goes to a closed port instead.
    const std::string url = c.reply ? server.url() : "http://127.0.0.1:" + std::to_string(FaultServer::closed_port());
    HttpResponse got;
    bool done = false;
    HttpClient::of(*world_).send(HttpRequest::get(url + "/x"), [&](const HttpResponse& r) {
      got = r;
      done = true;
    });
    ASSERT_TRUE(run_until([&] { return done; }, 50));
    EXPECT_EQ(got.transferred(), c.transferred) << got.error;
    EXPECT_EQ(got.error.empty(), c.transferred);
    if (c.transferred) {
      EXPECT_EQ(got.status, c.status);
    } else {
      EXPECT_TRUE(got.body.empty());
    }
    // The world ends here, while the server and the locals captured by the callback still exist.
    world_.reset();
  }
}

TEST_F(Http, AnswersOverTheLimitFailAndOwnersThatLeftHearNothing) {
  FaultServer server([](const FaultServer::Request&) { return FaultReply::json(200, std::string(5000, 'x')); });
  HttpClient& client = HttpClient::of(*world_);
  HttpRequest big = HttpRequest::get(server.url() + "/big");
  big.max_answer = 1000;
  HttpResponse got;
  bool heard = false, owner_heard = false;
  client.send(big, [&](const HttpResponse& r) {
    got = r;
    heard = true;
  });
  auto owner = std::make_shared<int>(1);
  client.send(HttpRequest::get(server.url() + "/small"), [&](const HttpResponse&) { owner_heard = true; }, owner);
  // The owner is gone before a frame has run. Its transfer still goes to the end, but the callback
  // is skipped, so the wait has to look at in_flight and not at owner_heard.
  owner.reset();
  ASSERT_TRUE(run_until([&] { return client.in_flight() == 0; }, 100));
  ASSERT_TRUE(heard);
  EXPECT_FALSE(got.transferred());
  EXPECT_NE(got.error.find("larger than 1000"), std::string::npos) << got.error;
  EXPECT_TRUE(got.body.empty());
  EXPECT_FALSE(owner_heard);
}

TEST_F(Http, MultipartAndJsonPostsArriveWhole) {
  FaultServer server([](const FaultServer::Request&) { return FaultReply::json(200, "{}"); });
  HttpClient& client = HttpClient::of(*world_);
  int done = 0;
  // ok() adds 0 or 1, so done reaches 2 just when both posts succeed.
  client.send(HttpRequest::post_multipart(server.url() + "/upload",
                                          {{"kind", "", "", "save"}, {"file", "Player.log", "text/plain", "line 1\nline 2"}}),
              [&](const HttpResponse& r) { done += r.ok(); });
  client.send(HttpRequest::post_json(server.url() + "/json", R"({"a":"Привет"})"), [&](const HttpResponse& r) { done += r.ok(); });
  ASSERT_TRUE(run_until([&] { return done == 2; }, 100));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The two transfers may arrive in either order, so the target tells them apart.
  const auto& upload = requests[0].target == "/upload" ? requests[0] : requests[1];
  const auto& json = requests[0].target == "/json" ? requests[0] : requests[1];
  EXPECT_NE(upload.head.find("multipart/form-data; boundary="), std::string::npos);
  EXPECT_NE(upload.body.find("name=\"file\"; filename=\"Player.log\""), std::string::npos);
  EXPECT_NE(upload.body.find("line 1\nline 2"), std::string::npos);
  EXPECT_EQ(json.body, R"({"a":"Привет"})");
}

TEST_F(Http, ARealClockFrameNeverWaitsASimulatedOneDoes) {
  FaultServer server([](const FaultServer::Request&) {
    FaultReply r = FaultReply::json(200, "{}");
    r.chunk = 4;
    r.pause = std::chrono::milliseconds(30);
    return r;
  });
  HttpClient& client = HttpClient::of(*world_);
  client.set_wait_in_frame(false);
  bool done = false;
  client.send(HttpRequest::get(server.url()), [&](const HttpResponse&) { done = true; });
  world_->step();
  EXPECT_FALSE(done);  // the answer takes a few hundred milliseconds
  // The same transfer goes on: with waiting switched on, one step is enough to bring the whole
  // answer.
  client.set_wait_in_frame(true);
  world_->step();
  EXPECT_TRUE(done);
}

TEST_F(Http, BaseAddressesAreCheckedAndSettingsFillTheGaps) {
  const struct {
    const char* url;
    bool ok;
  } urls[] = {{"http://127.0.0.1:8080", true},        {"https://backend.example.org/game", true},
              {"ftp://example.org", false},            {"http://", false},
              {"http://host:99999", false},            {"http://ho st", false},
              {"http://example.org/?token=1", false},  {"file:///etc/passwd", false}};
  for (const auto& u : urls) {
    std::string why;
    EXPECT_EQ(valid_base_url(u.url, &why), u.ok) << u.url;
    // A reason must be given exactly when the address is refused; why is new for each address, so
    // an old reason cannot hide an absent one.
    EXPECT_EQ(why.empty(), u.ok) << u.url;
  }
  world_->settings().set_string("network.backend", "http://127.0.0.1:9/");
  world_->settings().set_int("network.offline", 1);
  std::string why;
  ASSERT_TRUE(load_network_settings(*world_, &why)) << why;
  // The trailing slash is taken off, so a path such as /x can be appended without doubling it.
  EXPECT_EQ(network_settings(*world_).backend_url, "http://127.0.0.1:9");
  EXPECT_TRUE(network_settings(*world_).offline);

  make_world();
  world_->settings().set_string("network.backend", "backend:8080");
  EXPECT_FALSE(load_network_settings(*world_, &why));
  EXPECT_EQ(why, "the address must start with http:// or https://");
}

}  // namespace
