#pragma once
// A one-shot server on 127.0.0.1 for the network tests: it accepts a bounded number of clients
// on a port the system chooses and runs a script for each on its own thread. Every read has a
// time-out, so a test that goes wrong ends instead of hanging.
#include <arpa/inet.h>

#include <functional>
#include <string>
#include <thread>

#include "libs/common/net/tcpip.h"

namespace tabrix::net::testing {

class LoopbackServer {
 public:
  using Script = std::function<void(tcpip_connection&)>;

  explicit LoopbackServer(Script script, int clients = 1)
      : listener_(0, 4, htonl(INADDR_LOOPBACK)), script_(std::move(script)) {
    thread_ = std::thread([this, clients] {
      for (int k = 0; k < clients; ++k) {
        auto c = tcpip_listener_accept_connection(listener_, 5000);
        if (!c) return;
        c->set_read_timeout(5000);
        script_(*c);
      }
    });
  }
  ~LoopbackServer() { thread_.join(); }

  uint32_t address() const { return htonl(INADDR_LOOPBACK); }
  uint16_t port() const { return listener_.local_port(); }
  int port_number() const { return ntohs(listener_.local_port()); }

 private:
  tcpip_listener listener_;
  Script script_;
  std::thread thread_;
};

// Reads everything up to the empty line that ends a request header.
inline std::string read_request_header(tcpip_connection& c) {
  std::string all, line;
  while (c.read_line(line) && !line.empty()) all += line + "\n";
  return all;
}

// A self-signed certificate for "localhost" and 127.0.0.1 in temporary PEM files.
struct TestCertificate {
  std::string certificate_file;
  std::string key_file;
  TestCertificate();
  ~TestCertificate();
};

}  // namespace tabrix::net::testing
