#include "libs/common/net/ip_access_list.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace tabrix::net {
namespace {

uint32_t ip(const char* text) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, text, &a), 1);
  return a.s_addr;
}

ip_address_entry entry_of(const char* text) {
  ip_address_entry e;
  int used = 0;
  NetError err;
  EXPECT_TRUE(parse_ip_address_entry(text, e, used, err)) << text << ": " << err.message();
  return e;
}

TEST(IpAddressEntry, MasksPrefixesAndText) {
  ip_address_entry e = entry_of("10.1.2.3/8");
  EXPECT_EQ(e.address, ip("10.1.2.3"));
  EXPECT_EQ(e.mask, ip("255.0.0.0"));
  EXPECT_TRUE(e.covers(ip("10.200.0.1")));
  EXPECT_FALSE(e.covers(ip("11.0.0.1")));
  EXPECT_EQ(e.to_text(), "10.1.2.3/8");
  EXPECT_EQ(entry_of("1.2.3.4/255.0.255.0").to_text(), "1.2.3.4/255.0.255.0");
  EXPECT_EQ(entry_of("1.2.3.4/0").to_text(), "1.2.3.4/0.0.0.0");
  EXPECT_EQ(entry_of("1.2.3.4").to_text(), "1.2.3.4");
  EXPECT_EQ(entry_of("192.168.1.0/24").range_size(), 256);
  EXPECT_EQ(entry_of("192.168.1.7").range_size(), 1);
  EXPECT_EQ(entry_of("128.0.0.0/1").range_size(), 2147483647);
  EXPECT_EQ(entry_of("0.0.0.0/0").range_size(), 2147483647);
  EXPECT_EQ(entry_of("1.2.3.4/255.0.255.0").prefix_length(), -1);
  ip_address_entry s;
  EXPECT_FALSE(s.set_prefix_length(33));
  EXPECT_TRUE(s.single_host());
  EXPECT_TRUE(entry_of("127.0.0.1").is_loopback());
  EXPECT_TRUE(entry_of("172.20.0.0/16").is_private());
  EXPECT_FALSE(entry_of("172.0.0.0/8").is_private());  // wider than 172.16.0.0/12
  EXPECT_FALSE(entry_of("8.8.8.8").is_private());
  EXPECT_TRUE(entry_of("localhost").is_loopback());
}

TEST(IpAddressEntry, BadMasks) {
  for (const char* text : {"192.168.1.0/33", "192.168.1.0/abc", "192.168.1.0/", "10.0.0.0/255.0", "10.0.0.0/24x"}) {
    ip_address_entry e;
    int used = 0;
    NetError err;
    EXPECT_FALSE(parse_ip_address_entry(text, e, used, err)) << text;
    EXPECT_EQ(err.code, kBadMask) << text;
  }
  ip_address_entry e;
  int used = 0;
  NetError err;
  parse_ip_address_entry("192.168.1.0/", e, used, err);
  EXPECT_EQ(err.message(), "'' is not a valid IP mask");
}

TEST(IpAddressList, ParseSeparatorsAndStops) {
  ip_address_list list;
  int used = 0;
  NetError err;
  ASSERT_TRUE(list.parse("10.0.0.0/8, 192.168.1.5 localhost/24; rest", used, err)) << err.message();
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(used, 36);
  EXPECT_EQ(list.at(2).to_text(), "127.0.0.1/24");
  ip_address_list empty_start;
  ASSERT_TRUE(empty_start.parse(",10.0.0.1", used, err));
  EXPECT_EQ(empty_start.count(), 0);
}

TEST(IpAccessList, AllowedAndDenied) {
  ip_access_list acl;
  int used = 0;
  NetError err;
  EXPECT_FALSE(acl.allows(ip("10.1.1.1")));  // nothing allowed yet
  ASSERT_TRUE(acl.allowed().parse("10.0.0.0/8", used, err));
  ASSERT_TRUE(acl.denied().parse("10.9.0.0/16", used, err));
  EXPECT_TRUE(acl.allows(ip("10.1.1.1")));
  EXPECT_FALSE(acl.allows(ip("10.9.1.1")));
  EXPECT_FALSE(acl.allows_loopback());
  ip_address_list l;
  EXPECT_TRUE(l.is_loopback_only());
  ASSERT_TRUE(l.parse("127.0.0.1 127.5.0.0/16", used, err));
  EXPECT_TRUE(l.is_loopback_only());
  EXPECT_TRUE(l.contains_loopback());
  ASSERT_TRUE(l.parse("10.0.0.0/8", used, err));
  EXPECT_FALSE(l.is_loopback_only());
  EXPECT_TRUE(l.contains_subnet(entry_of("10.3.0.0/16")));
  EXPECT_FALSE(l.contains_subnet(entry_of("10.0.0.0/7")));
}

}  // namespace
}  // namespace tabrix::net
