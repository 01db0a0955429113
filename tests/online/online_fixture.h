#pragma once
// A world wired for the online tests: a data folder, a scene, the network
// settings pointed at a test's server with short timeouts, and frames that
// wait for transfers (as a headless game's do).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../support/fault_server.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/engine/world.h"
#include "platform/services/http.h"

namespace lantern::testing {

// A back-end that signs every player in as "P7" and takes every function call.
inline FaultReply signs_in_as_p7(const FaultServer::Request& r) {
  if (r.target == "/v1/auth/anonymous")
    return FaultReply::json(200, R"({"player_id":"P7","access_token":"a","session_token":"s","expires_in":3600})");
  return FaultReply::json(200, R"({"output":true})");
}

class OnlineWorld : public ::testing::Test {
 protected:
  void SetUp() override { make_world(); }
  void TearDown() override { world_.reset(); }

  // A fresh world on the same data folder (a restarted game).
  void make_world() {
    world_.reset();
    world_ = std::make_unique<World>();
    world_->set_data_folder(tmp_ / "data");
    scene_ = &world_->create_scene("Boot", 0);
    world_->set_active_scene(*scene_);
    NetworkSettings& net = network_settings(*world_);
    net.connect_timeout = 1;
    net.total_timeout = 1.5;
    HttpClient::of(*world_).set_wait_in_frame(true);
  }
  void point_at(const std::string& url) { network_settings(*world_).backend_url = url; }

  // Steps frames until `done` holds; false after `frames` frames.
  bool run_until(const std::function<bool()>& done, int frames = 2000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      world_->step();
    }
    return done();
  }

  std::size_t count(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& t : log_.texts()) n += t == line;
    return n;
  }
  std::size_t count_starting(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& t : log_.texts()) n += t.rfind(prefix, 0) == 0;
    return n;
  }

  LogCapture log_;
  TempDir tmp_{"lantern-online"};
  std::unique_ptr<World> world_;
  Scene* scene_ = nullptr;
};

}  // namespace lantern::testing
