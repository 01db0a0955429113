#pragma once
// A loopback HTTP server on a thread of its own that answers each request the
// way a test asks: a proper answer, or one of the ways networks and servers
// fail (silence, a slow trickle, a body cut short, garbage). Requests are kept
// for the test to read. Connections are served one after another, so a
// silent answer holds back every later request until the server goes.
//
//   FaultServer server([](const FaultServer::Request& r) { return FaultReply::json(500, R"({"error":"x"})"); });
//   client.get(server.url() + "/path");
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lantern::testing {

struct FaultReply {
  std::string bytes;            // everything sent: status line, headers, body
  bool silent = false;          // read the request, never answer
  std::size_t chunk = 0;        // > 0: send this many bytes at a time ...
  std::chrono::milliseconds pause{0};  // ... with this pause between chunks
  std::size_t cut_after = std::string::npos;  // close the connection after this many bytes

  static FaultReply raw(int status, const std::string& content_type, const std::string& body,
                        const std::string& extra_headers = {}) {
    FaultReply r;
    r.bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + content_type +
              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra_headers +
              "\r\n" + body;
    return r;
  }
  static FaultReply json(int status, const std::string& body) { return raw(status, "application/json", body); }
  static FaultReply html(int status, const std::string& body) { return raw(status, "text/html", body); }
};

class FaultServer {
 public:
  struct Request {
    std::string method, target, head, body;
  };
  using Handler = std::function<FaultReply(const Request&)>;

  explicit FaultServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FaultServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A loopback port nobody listens on (bound, then released).
  static int closed_port() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }

 private:
  // Waits for `fd` to be readable, giving up when the server stops.
  bool wait_readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  bool read_request(int fd, Request& r) {
    std::string data;
    char buf[4096];
    std::size_t head_end = std::string::npos;
    std::size_t want = std::string::npos;
    while (want == std::string::npos || data.size() < want) {
      if (!wait_readable(fd)) return false;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      data.append(buf, static_cast<std::size_t>(n));
      if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
        r.head = data.substr(0, head_end);
        std::string lower = r.head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::size_t length = 0;
        if (auto at = lower.find("content-length:"); at != std::string::npos)
          length = std::stoul(lower.substr(at + 15));
        want = head_end + 4 + length;
      }
    }
    r.body = data.substr(head_end + 4);
    const auto sp = r.head.find(' ');
    r.method = r.head.substr(0, sp);
    r.target = r.head.substr(sp + 1, r.head.find(' ', sp + 1) - sp - 1);
    return true;
  }

  void answer(int fd, const FaultReply& reply) {
    if (reply.silent) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return;
    }
    const std::string bytes = reply.bytes.substr(0, std::min(reply.bytes.size(), reply.cut_after));
    const std::size_t chunk = reply.chunk ? reply.chunk : bytes.size();
    for (std::size_t at = 0; at < bytes.size() && !stop_; at += chunk) {
      if (::send(fd, bytes.data() + at, std::min(chunk, bytes.size() - at), MSG_NOSIGNAL) < 0) return;
      if (reply.pause.count() > 0) std::this_thread::sleep_for(reply.pause);
    }
  }

  void serve() {
    while (wait_readable(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      Request r;
      if (read_request(fd, r)) {
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(r);
        }
        answer(fd, handler_(r));
      }
      ::close(fd);
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace lantern::testing
