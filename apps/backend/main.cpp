// lantern-backend: the game's reference back-end (sign-in, server functions,
// cloud save, configuration, analytics intake) and its admin commands.
#include <curl/curl.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server.h"
#include "store.h"

namespace {

using namespace lantern::backend;

// Printed to standard output by --help, -h and help. The defaults named here repeat the initial
// values in ServerOptions and the host fallback in serve(), so a change there needs the same
// change in this text.
const char* kHelp = R"(usage: lantern-backend COMMAND [options]

  serve --db DB [--host ADDRESS] [--port N] [--token-lifetime SECONDS]
        [--relay-timeout SECONDS] [--config-per-minute N]
      Serves the game's back-end. DB is a SQLite file, or a PostgreSQL address
      (postgresql://...) that several back-ends may share. Port 0 (the
      default) takes a free port. The first line printed is
      "Listening on http://ADDRESS:PORT". Stops on SIGINT or SIGTERM.
      Defaults: host 127.0.0.1, token lifetime 3600, relay timeout 3,
      120 configuration reads a minute per client.

  admin --db DB set-flags PLAYER [--dev 0|1] [--discord 0|1] [--temp 0|1] [--magic 0|1]
  admin --db DB set-min-build N        players below build N are told they are outdated
  admin --db DB set-default-discord 0|1  the chat flag of newly registered players
  admin --db DB set-achievements ID...   the achievement ids players may report (replaces the list)
  admin --db DB achievements             lists them
  admin --db DB set-config FILE        the configuration document ({"values": {...}})
  admin --db DB set-webhook main|error reads the chat webhook address from standard input
                                       (empty: none); it is never printed
  admin --db DB players                lists the player ids

Exit status: 0 done, 1 failed, 2 bad usage.
)";

// Returns exit status 2 for a command-line mistake, so a caller can end with `return usage(...)`;
// failed work returns 1 instead.
int usage(const std::string& why) {
  std::fprintf(stderr, "lantern-backend: %s (see --help)\n", why.c_str());
  return 2;
}

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::string error;
};

Args parse(int argc, char** argv, int from) {
  Args a;
  for (int i = from; i < argc; ++i) {
    std::string s = argv[i];
    if (s.rfind("--", 0) == 0) {
      if (i + 1 >= argc) {
        a.error = s + " needs a value";
        return a;
      }
      // The next word is taken whatever it looks like, and a repeated option keeps its last value.
      a.options[s.substr(2)] = argv[++i];
    } else {
      a.positional.push_back(s);
    }
  }
  return a;
}

// Accepts a whole number from lo to hi, both included. stoll stops at the first character it
// cannot use, so `used` must reach the end: 12abc gives used = 2 of 5 and is refused. Empty or
// overflowing text throws and becomes false. `out` may be overwritten even when the answer is
// false.
bool to_int(const std::string& s, long long lo, long long hi, long long& out) {
  try {
    std::size_t used = 0;
    out = std::stoll(s, &used);
    return used == s.size() && out >= lo && out <= hi;
  } catch (...) {
    return false;
  }
}

bool to_number(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && out > 0;
  } catch (...) {
    return false;
  }
}

// Returns null with the reason printed when the database cannot be opened. at() throws when the
// option is absent, so main() checks for --db first.
std::unique_ptr<Store> open(const Args& a) {
  std::string why;
  auto store = open_store(a.options.at("db"), &why);
  if (!store) std::fprintf(stderr, "lantern-backend: cannot open the database: %s\n", why.c_str());
  return store;
}

int serve(const Args& a) {
  ServerOptions options;
  long long port = 0, n = 0;
  double seconds = 0;
  // The options are checked before the database is opened or a port bound, so a mistyped one ends
  // with status 2 and no side effects.
  for (const auto& [k, v] : a.options) {
    if (k == "db" || k == "host") continue;
    if (k == "port") {
      if (!to_int(v, 0, 65535, port)) return usage("--port needs a number from 0 to 65535");
    } else if (k == "token-lifetime") {
      if (!to_int(v, 1, 1LL << 31, n)) return usage("--token-lifetime needs whole seconds");
      options.token_lifetime = static_cast<int>(n);
    } else if (k == "relay-timeout") {
      if (!to_number(v, seconds)) return usage("--relay-timeout needs seconds");
      options.relay_timeout = seconds;
    } else if (k == "config-per-minute") {
      if (!to_int(v, 1, 1000000, n)) return usage("--config-per-minute needs a whole number");
      options.config_per_minute = static_cast<int>(n);
    } else {
      return usage("unknown option --" + k);
    }
  }
  if (!a.positional.empty()) return usage("unexpected argument '" + a.positional.front() + "'");
  // Declared before the server, so it is destroyed after it: the routes keep a reference to the
  // store.
  auto store = open(a);
  if (!store) return 1;
  const std::string host = a.options.count("host") ? a.options.at("host") : "127.0.0.1";

  // SIGINT and SIGTERM go to one waiting thread, which stops the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Threads inherit the mask, so the signals must be blocked before the server or the stopper
  // starts. In a thread without it, either signal would take its default action and end the
  // process at once.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  httplib::Server server;
  install_routes(server, *store, options);
  int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, static_cast<int>(port)) ? static_cast<int>(port) : -1);
  if (bound <= 0) {
    std::fprintf(stderr, "lantern-backend: cannot listen on %s:%lld\n", host.c_str(), port);
    return 1;
  }
  std::printf("Listening on http://%s:%d\n", host.c_str(), bound);
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for the port
  // would not see this line while the server runs.
  std::fflush(stdout);
  // Lets the stopper leave its wait when the accept loop ended before is_running() was seen true;
  // otherwise the join below could hang.
  std::atomic<bool> listen_over{false};
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    // A signal that comes before the accept loop has started would be lost
    // (stopping a server that is not running does nothing).
    while (!listen_over && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  const bool ok = server.listen_after_bind();
  listen_over = true;
  if (stopper.joinable()) {
    // The server may have ended on its own: wake the waiting thread.
    if (server.is_running() || !ok) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return ok ? 0 : 1;
}

int admin(const Args& a) {
  if (a.positional.empty()) return usage("admin needs a command");
  const std::string& cmd = a.positional[0];
  auto arg = [&](std::size_t i) { return i < a.positional.size() ? a.positional[i] : std::string(); };
  if (cmd == "set-flags") {
    if (a.positional.size() != 2) return usage("set-flags needs one player id");
    auto store = open(a);
    if (!store) return 1;
    if (!store->has_player(arg(1))) {
      std::fprintf(stderr, "lantern-backend: no player %s\n", arg(1).c_str());
      return 1;
    }
    StoredRecord r = store->record(arg(1)).value_or(StoredRecord{});
    // The pointers lead into the local copy `r`, which is written once after the loop, so a bad
    // flag or value leaves the stored record as it was. Flags not named keep their value.
    std::map<std::string, bool*> flags = {
        {"dev", &r.is_dev}, {"discord", &r.is_discord}, {"temp", &r.is_temp}, {"magic", &r.is_magic}};
    for (const auto& [k, v] : a.options) {
      if (k == "db") continue;
      auto f = flags.find(k);
      if (f == flags.end()) return usage("unknown flag --" + k);
      if (v != "0" && v != "1") return usage("--" + k + " is 0 or 1");
      *f->second = v == "1";
    }
    store->put_record(arg(1), r);
    return 0;
  }
  if (cmd == "set-min-build" || cmd == "set-default-discord") {
    long long n = 0;
    const bool flag = cmd == "set-default-discord";
    // The bounds are those of a 32-bit int, because the server reads min_build back with stoi and
    // falls back to 0 when that fails. The chat flag takes the same path with the range 0 to 1.
    if (a.positional.size() != 2 || !to_int(arg(1), flag ? 0 : -(1LL << 31), flag ? 1 : (1LL << 31) - 1, n))
      return usage(cmd + (flag ? " needs 0 or 1" : " needs a whole number"));
    auto store = open(a);
    if (!store) return 1;
    store->set_setting(flag ? "default_discord" : "min_build", std::to_string(n));
    return 0;
  }
  if (cmd == "set-config") {
    if (a.positional.size() != 2) return usage("set-config needs a file");
    std::ifstream in(arg(1));
    if (!in) {
      std::fprintf(stderr, "lantern-backend: cannot read %s\n", arg(1).c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off: bad JSON comes back as a discarded value,
    // which the next test looks at before it asks for members.
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
      std::fprintf(stderr, "lantern-backend: %s is not a {\"values\": {...}} document\n", arg(1).c_str());
      return 1;
    }
    auto store = open(a);
    if (!store) return 1;
    store->set_setting("config", doc.dump());
    return 0;
  }
  if (cmd == "set-webhook") {
    if (a.positional.size() != 2 || (arg(1) != "main" && arg(1) != "error"))
      return usage("set-webhook needs main or error");
    std::string url;
    // Standard input keeps the address out of the process list. An empty line or no input leaves
    // `url` empty, which is stored and makes SendToDiscord answer false.
    std::getline(std::cin, url);
    while (!url.empty() && (url.back() == '\r' || url.back() == ' ')) url.pop_back();
    // rfind at position 0 is a prefix test. relay() lets curl use the same two protocols.
    if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      std::fprintf(stderr, "lantern-backend: the webhook address must start with http:// or https://\n");
      return 1;
    }
    auto store = open(a);
    if (!store) return 1;
    store->set_setting("webhook." + arg(1), url);
    return 0;
  }
  if (cmd == "set-achievements") {
    // The ids the game may report; replaces the list. An id is plain text, so
    // a report can only name one of these.
    std::vector<std::string> ids(a.positional.begin() + 1, a.positional.end());
    // The ids are checked before the store is opened, so one bad id leaves the present list
    // untouched.
    for (const auto& id : ids)
      if (id.empty() || id.size() > 200) return usage("an achievement id is 1 to 200 characters");
    auto store = open(a);
    if (!store) return 1;
    store->set_achievement_ids(ids);
    return 0;
  }
  if (cmd == "achievements") {
    auto store = open(a);
    if (!store) return 1;
    for (const auto& id : store->achievement_ids()) std::printf("%s\n", id.c_str());
    return 0;
  }
  if (cmd == "players") {
    auto store = open(a);
    if (!store) return 1;
    for (const auto& id : store->players()) std::printf("%s\n", id.c_str());
    return 0;
  }
  return usage("unknown admin command '" + cmd + "'");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("a command is needed");
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // curl wants its global setup done before other threads exist; relay() later uses it from the
  // server's request threads.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  Args a = parse(argc, argv, 2);
  if (!a.error.empty()) return usage(a.error);
  // An unknown command passes this test and reaches the last line, instead of being asked for a
  // database.
  if ((cmd == "serve" || cmd == "admin") && !a.options.count("db")) return usage("--db is required");
  try {
    if (cmd == "serve") return serve(a);
    if (cmd == "admin") return admin(a);
  } catch (const StoreError& e) {
    std::fprintf(stderr, "lantern-backend: database error: %s\n", e.what());
    return 1;
  }
  return usage("unknown command '" + cmd + "'");
}
