#pragma once
// The back-end's HTTP side: sign-in, the three server functions, the cloud
// key-value save, the configuration document and the analytics intake. It
// keeps nothing of its own: every token is checked against the store, so any
// number of these may serve one database.
#include <cstddef>
#include <string>

#include "store.h"

namespace httplib {
class Server;
}

namespace lantern::backend {

struct ServerOptions {
  int token_lifetime = 3600;        // seconds an access token is good for
  double relay_timeout = 3;         // seconds for a chat webhook to answer
  int config_per_minute = 120;      // configuration reads per client address
  std::size_t max_body = 1u << 20;  // bytes of a request body
  int max_events = 500;             // analytics events in one batch
};

// A random text of `bytes` random bytes in hexadecimal (the system's source).
std::string random_hex(std::size_t bytes);
std::string sha256_hex(const std::string& text);

// Adds the routes to `server`; `store` outlives it.
void install_routes(httplib::Server& server, Store& store, const ServerOptions& options);

}  // namespace lantern::backend
