// The back-end under load: sign-in plus "FirstRegistration" over loopback,
// four clients at once, on a SQLite store. Target: at least 1,000 calls a
// second in all (items_per_second counts calls).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "server.h"
#include "store.h"

namespace {

using namespace lantern::backend;

// Runs a real HTTP server on a loopback port inside the benchmark process and drives it with
// client threads. The constructor opens the store, installs the routes and binds the port before
// the listening thread starts, then waits until the server runs, so clients find a valid port. The
// destructor goes the other way: stop ends the listening call, which lets join return, and only
// then are the store and its folder removed.
struct Running {
  std::filesystem::path dir;
  std::unique_ptr<Store> store;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  Running() {
    char pattern[] = "/tmp/lantern-backend-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    std::string why;
    store = open_sqlite((dir / "bench.db").string(), &why);
    if (!store) std::abort();
    install_routes(server, *store, ServerOptions{});
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Running() {
    server.stop();
    thread.join();
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// Initialisation of a local static is thread-safe, so the four benchmark threads share one server,
// built by whichever arrives first.
Running& backend() {
  static Running r;
  return r;
}

void SignInAndRegister(benchmark::State& state) {
  // Each thread has its own client and so its own connection, kept open between calls.
  httplib::Client client("127.0.0.1", backend().port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::int64_t calls = 0;
  for (auto _ : state) {
    auto signed_in = client.Post("/v1/auth/anonymous", "{}", "application/json");
    if (!signed_in || signed_in->status != 200) {
      state.SkipWithError("sign-in failed");
      break;
    }
    const std::string token = nlohmann::json::parse(signed_in->body)["access_token"];
    httplib::Headers headers{{"Authorization", "Bearer " + token}};
    auto record = client.Post("/v1/functions/FirstRegistration", headers, R"({"params":{"buildVersion":7}})",
                              "application/json");
    if (!record || record->status != 200) {
      state.SkipWithError("FirstRegistration failed");
      break;
    }
    // Two requests make one iteration; the library adds up the items of all threads.
    calls += 2;
  }
  state.SetItemsProcessed(calls);
}
// Real time is needed because much of the work happens in server threads, which a client thread's
// CPU time doesn't include.
BENCHMARK(SignInAndRegister)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
