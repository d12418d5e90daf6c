/*
 * Runs the TCP wrapper against real loopback sockets: a LoopbackServer handler plays the peer
 * while the test body acts as client, mostly through connect_to. The tests cover line splitting,
 * short reads, timeouts, refused connections and the address and port conversions. Failures are
 * checked by error code as well as by return value.
 */
#include "libs/common/net/tcpip.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net {
namespace {

using testing::LoopbackServer;

// A failed open is recorded but still returns null, since gtest's ASSERT macros can't be used in a
// function that returns a value.
std::unique_ptr<tcpip_connection> connect_to(const LoopbackServer& s, int read_timeout_ms = 5000) {
  NetError err;
  auto c = tcpip_connection::open(s.address(), s.port(), read_timeout_ms, err);
  EXPECT_TRUE(c) << err.message();
  return c;
}

TEST(TcpipConnection, LineEndsOfEveryKindAndLongLines) {
  std::string long_line(600, 'x');
  // A repeating alphabet, unlike a single repeated letter, shows up a lost or doubled chunk.
  for (int k = 0; k < 600; ++k) long_line[k] = static_cast<char>('a' + k % 26);
  LoopbackServer server([&](tcpip_connection& c) {
    std::string data = "one\rtwo\nthree\r\nfour\r";
    c.write(data.data(), static_cast<int>(data.size()));
    // The CR above is the last byte of a send: the reader must wait to see whether LF follows.
    std::string rest = "\n" + long_line + "\r\n" + std::string(255, 'y') + "\nlast";
    c.write(rest.data(), static_cast<int>(rest.size()));
  });
  auto c = connect_to(server);
  ASSERT_TRUE(c);
  // "last" has no line end, so the close of the stream must complete it.
  const std::string expected[] = {"one", "two", "three", "four", long_line, std::string(255, 'y'), "last"};
  for (const std::string& want : expected) {
    std::string line;
    ASSERT_TRUE(c->read_line(line));
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(c->more(), 0);
}

TEST(TcpipConnection, ShortDataEndsReadButNotReadSome) {
  LoopbackServer server([](tcpip_connection& c) { c.write("abcdef", 6); }, 2);
  {
    auto c = connect_to(server);
    char buf[10];
    // Six of the ten bytes arrive before the peer closes: read needs them all, while read_some
    // below accepts the six.
    EXPECT_FALSE(c->read(buf, 10));
    EXPECT_EQ(c->error().code, kUnexpectedEnd);
  }
  auto c = connect_to(server);
  char buf[10];
  EXPECT_EQ(c->read_some(buf, 10), 6);
  EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST(TcpipConnection, SilentPeerTimesOut) {
  tcpip_connection* client_side = nullptr;
  LoopbackServer server([&](tcpip_connection& c) {
    std::string line;
    c.read_line(line);  // waits until the client gives up and closes
  });
  // Declared after server, so it is destroyed first; that close releases the handler from
  // read_line.
  auto c = connect_to(server, 200);
  client_side = c.get();
  char b;
  EXPECT_EQ(client_side->read_some(&b, 1), -1);
  EXPECT_EQ(c->error().code, kReadTimeout);
  EXPECT_FALSE(c->connected());
}

TEST(TcpipConnection, RefusedConnectionNamesTheAddress) {
  uint16_t port;
  {
    // Port 0 lets the system pick a free port; closing the probe leaves nobody listening there.
    tcpip_listener probe(0, 1, htonl(INADDR_LOOPBACK));
    port = probe.local_port();
  }
  NetError err;
  auto c = tcpip_connection::open(htonl(INADDR_LOOPBACK), port, 0, err);
  EXPECT_FALSE(c);
  EXPECT_EQ(err.code, kConnect);
  EXPECT_EQ(err.message(), "unable to connect to '127.0.0.1'");
}

TEST(TcpipLookups, DottedTextAndServices) {
  NetError err;
  uint32_t a = 0;
  ASSERT_TRUE(host_address_from_text("127.0.0.1", a, err));
  EXPECT_EQ(a, htonl(INADDR_LOOPBACK));
  // Byte by byte, 0x0A is 10, then 1, 2 and 3.
  EXPECT_EQ(address_to_text(htonl(0x0A010203)), "10.1.2.3");
  uint16_t port = 0;
  ASSERT_TRUE(service_port("http", port, err));
  EXPECT_EQ(port_to_number(port), 80);
  EXPECT_FALSE(service_port("no-such-service-here", port, err));
  EXPECT_EQ(err.code, kServiceUnknown);
  EXPECT_EQ(port_to_number(port_from_number(8080)), 8080);
}

TEST(TcpipListener, AcceptTimesOutWithoutError) {
  tcpip_listener listener(0, 1, htonl(INADDR_LOOPBACK));
  ASSERT_TRUE(listener.is_open());
  EXPECT_EQ(tcpip_listener_accept_connection(listener, 50), nullptr);
  // A null result with no error is how a timeout differs from a failure.
  EXPECT_TRUE(listener.error().ok());
}

}  // namespace
}  // namespace tabrix::net
