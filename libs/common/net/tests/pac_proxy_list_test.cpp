#include "libs/common/net/pac_proxy_list.h"

#include <gtest/gtest.h>

namespace tabrix::net {
namespace {

TEST(PacAnswer, BecomesAProxyListUpToDirect) {
  struct Case {
    const char* answer;
    const char* list;
  } cases[] = {
      {"DIRECT", ""},
      {"", ""},
      {"PROXY a:8080", "a:8080"},
      {"PROXY a:8080; SOCKS b:1080; DIRECT", "a:8080;socks4a://b:1080"},
      {"proxy a:1;http b:2;https c:3;socks4 d:4;SOCKS5 e:5", "a:1;b:2;https://c:3;socks4a://d:4;socks5h://e:5"},
      {"  PROXY   a:8080  ;;  PROXY b:1 ", "a:8080;b:1"},
      {"DIRECT; PROXY a:8080", ""},
      {"PROXY a:1; direct; PROXY b:2", "a:1"},
      {"QUIC q:443; PROXY a:1", "a:1"},
      {"PROXY; PROXY a b; PROXY c:3", "c:3"},
  };
  for (const Case& c : cases) EXPECT_EQ(proxy_list_from_pac_answer(c.answer), c.list) << c.answer;
}

TEST(ProxyList, EntryForTheScheme) {
  struct Case {
    const char* list;
    bool https;
    const char* proxy;
  } cases[] = {
      {"http=h:80;https=s:443", true, "s:443"},
      {"http=h:80;https=s:443", false, "h:80"},
      {"HTTPS=s:443; HTTP=h:80", false, "h:80"},
      {"p:3128", true, "p:3128"},
      {"p:3128", false, "p:3128"},
      {"ftp=f:21", false, "ftp=f:21"},
      {"ftp=f:21;;a:1", true, "a:1"},
      {"a:1;socks4a://b:2", false, "a:1"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_proxy_for_scheme(c.list, c.https), c.proxy) << c.list << " " << c.https;
}

TEST(ProxyList, HostAndPort) {
  struct Case {
    const char* proxy;
    const char* host;
    const char* port;
  } cases[] = {
      {"proxy.lan:3128", "proxy.lan", "3128"},
      {"socks5h://s.lan:1080", "s.lan", "1080"},
      {"https://p.lan:8443/", "p.lan", "8443"},
      {"[::1]:8080", "[::1]", "8080"},
      {"p.lan:", "p.lan", "old-port"},
      {"p.lan", "old-host", "old-port"},
      {"", "old-host", "old-port"},
  };
  for (const Case& c : cases) {
    std::string host = "old-host", port = "old-port";
    split_proxy_host_port(c.proxy, host, port);
    EXPECT_EQ(host, c.host) << c.proxy;
    EXPECT_EQ(port, c.port) << c.proxy;
  }
}

}  // namespace
}  // namespace tabrix::net
