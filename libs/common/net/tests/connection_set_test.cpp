#include "libs/common/net/connection_set.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>

#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net {
namespace {

TEST(ConnectionSet, CountNamesWithAllowance) {
  tcpip_connection_set set;
  set.push_back(new tcpip_connection_set_node(nullptr, false, "a"), false);
  set.push_back(new tcpip_connection_set_node(nullptr, false, "A"), false);
  set.push_back(new tcpip_connection_set_node(nullptr, false, "b"), false);
  EXPECT_EQ(set.count_names("c", 2), 3);   // a tallies 2 (counts 1), b 1, c adds 1
  EXPECT_EQ(set.count_names("a", 2), 3);   // a tallies 3 -> 2, b 1
  EXPECT_EQ(set.count_names("", 1), 4);    // a 2, b 1, and the empty name matches none: 1
  tcpip_connection_set none;
  EXPECT_EQ(none.count_names("x", 1), 1);
  EXPECT_EQ(none.count_names("", 1), 0);
  EXPECT_EQ(none.count_names2(none, "", 1), 1);
  EXPECT_EQ(none.count_names2(set, "c", 2), 3);
}

TEST(ConnectionSet, LinksAndRemoval) {
  tcpip_connection_set set;
  auto* a = new tcpip_connection_set_node(nullptr, false, "a");
  auto* b = new tcpip_connection_set_node(nullptr, false, "b");
  set.push_back(a, false);
  set.push_front(b, false);
  EXPECT_EQ(set.first(), b);
  EXPECT_EQ(tcpip_connection_set::next(b), a);
  set.remove(b, true);
  EXPECT_EQ(set.count(), 1);
  EXPECT_EQ(set.first(), a);
  delete b;
}

TEST(ConnectionSet, WaitSeesAClosedPeer) {
  tcpip_connection_set empty;
  NetError err;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(empty.wait(30, err), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(25));

  testing::LoopbackServer server([](tcpip_connection&) {});  // accepts and hangs up
  auto c = tcpip_connection::open(server.address(), server.port(), 1000, err);
  ASSERT_TRUE(c);
  tcpip_connection_set set;
  auto* node = new tcpip_connection_set_node(c.release(), true, "client");
  set.push_back(node, true);
  EXPECT_EQ(set.wait(2000, err), 1);
  EXPECT_TRUE(node->ready() & kReadyReadable);
  char b;
  EXPECT_EQ(node->connection()->read_some(&b, 1), 0);
}

}  // namespace
}  // namespace tabrix::net
