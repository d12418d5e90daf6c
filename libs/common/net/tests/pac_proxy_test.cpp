#include "libs/common/net/pac_proxy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "libs/common/net/internet_fetch.h"
#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net {
namespace {

using testing::LoopbackServer;
using testing::read_request_header;
using testing::TestCertificate;

// The scheme of the URL asked about picks the proxy, and a DIRECT rule for one host.
const char* kScript =
    "function FindProxyForURL(url, host) {\n"
    "  if (host == 'direct.example.com') return 'DIRECT';\n"
    "  if (shExpMatch(url, 'https:*')) return 'PROXY secure.lan:8443; DIRECT';\n"
    "  return 'PROXY plain.lan:3128; SOCKS s.lan:1080';\n"
    "}\n";

class PacFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& text) {
    char name[] = "/tmp/tabrix-pac-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    std::ofstream(name, std::ios::binary) << text;
    files_.push_back(name);
    return name;
  }
  void TearDown() override {
    for (auto& f : files_) std::remove(f.c_str());
  }
  std::vector<std::string> files_;
};

void serve(tcpip_connection& c, const std::string& body) {
  read_request_header(c);
  std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  c.write(response.data(), static_cast<int>(response.size()));
}

TEST(PacArguments, UrlAndHostForTheScript) {
  struct Case {
    const char* url;
    const char* script_url;
    const char* host;
  } cases[] = {
      {"http://www.Example.com/a/b.csv?x=1#top", "http://www.Example.com/a/b.csv?x=1", "www.example.com"},
      {"http://ann:secret@h.lan:8080/data", "http://h.lan:8080/data", "h.lan"},
      {"https://api.example.com/series?api_key=K123", "https://api.example.com/", "api.example.com"},
      {"HTTPS://api.example.com:8443/x", "HTTPS://api.example.com:8443/", "api.example.com"},
      {"ftp://[2001:db8::1]:21/file", "ftp://[2001:db8::1]:21/file", "2001:db8::1"},
      {"http://h.lan", "http://h.lan", "h.lan"},
  };
  for (const Case& c : cases) {
    std::string script_url, host;
    ASSERT_TRUE(pac_script_arguments(c.url, script_url, host)) << c.url;
    EXPECT_EQ(script_url, c.script_url) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
  }
  std::string script_url, host;
  for (const char* bad : {"no-scheme/path", "http:///path", "http://[::1/x", ""})
    EXPECT_FALSE(pac_script_arguments(bad, script_url, host)) << bad;
}

TEST_F(PacFiles, ScriptFromAFileUrl) {
  std::string url = "file://" + write(kScript);
  std::string proxies, error;
  ASSERT_TRUE(find_proxy_from_pac(url, "http://www.example.com/x", {}, proxies, error)) << error;
  EXPECT_EQ(proxies, "plain.lan:3128;socks4a://s.lan:1080");
  ASSERT_TRUE(find_proxy_from_pac(url, "https://www.example.com/x", {}, proxies, error)) << error;
  EXPECT_EQ(proxies, "secure.lan:8443");
  ASSERT_TRUE(find_proxy_from_pac(url, "http://direct.example.com/x", {}, proxies, error)) << error;
  EXPECT_EQ(proxies, "");
}

TEST_F(PacFiles, FileUrlFailures) {
  std::string script, error;
  NetError err;
  EXPECT_FALSE(fetch_pac_script("file:///no/such/dir/proxy.pac", {}, script, err));
  EXPECT_NE(err.message().find("cannot open the proxy script '/no/such/dir/proxy.pac'"), std::string::npos);
  EXPECT_FALSE(fetch_pac_script("file://fileserver/share/proxy.pac", {}, script, err));
  EXPECT_NE(err.message().find("names no local file"), std::string::npos);

  std::string big = write(std::string(kMaxPacScriptBytes + 1, ' '));
  EXPECT_FALSE(fetch_pac_script("file://" + big, {}, script, err));
  EXPECT_NE(err.message().find("larger than 1048576 bytes"), std::string::npos);
  std::string limit = write(std::string(kMaxPacScriptBytes, ' '));
  EXPECT_TRUE(fetch_pac_script("file://localhost" + limit, {}, script, err)) << err.message();
  EXPECT_EQ(script.size(), kMaxPacScriptBytes);
}

TEST(PacFetch, ScriptFromAnHttpServer) {
  LoopbackServer server([](tcpip_connection& c) { serve(c, kScript); });
  std::string pac = "http://127.0.0.1:" + std::to_string(server.port_number()) + "/proxy.pac";
  std::string proxies, error;
  ASSERT_TRUE(find_proxy_from_pac(pac, "http://www.example.com/x", {}, proxies, error)) << error;
  EXPECT_EQ(proxies, "plain.lan:3128;socks4a://s.lan:1080");
}

TEST(PacFetch, HttpsScriptNeedsATrustedCertificate) {
  TestCertificate cert;
  auto tls_server = [&](tcpip_connection& c) {
    if (c.accept_tls(cert.certificate_file, cert.key_file)) serve(c, kScript);
  };
  std::string script;
  NetError err;
  {
    LoopbackServer server(tls_server);
    EXPECT_FALSE(fetch_pac_script("https://localhost:" + std::to_string(server.port_number()) + "/p.pac", {}, script, err));
    EXPECT_EQ(script, "");
  }
  LoopbackServer server(tls_server);
  PacFetchOptions trusted;
  trusted.ca_file = cert.certificate_file;
  EXPECT_TRUE(fetch_pac_script("https://localhost:" + std::to_string(server.port_number()) + "/p.pac", trusted, script, err))
      << err.message();
  EXPECT_EQ(script, kScript);
}

TEST_F(PacFiles, ProxyForUrlTakesTheEntryOfTheScheme) {
  std::string pac = "file://" + write(kScript);
  struct Case {
    const char* url;
    const char* proxy;
    const char* host;
    const char* port;
  } cases[] = {
      {"http://www.example.com/x", "plain.lan:3128", "plain.lan", "3128"},
      {"https://www.example.com/x", "secure.lan:8443", "secure.lan", "8443"},
      {"http://direct.example.com/x", "", "old-host", "old-port"},
  };
  for (const Case& c : cases) {
    std::string proxy = "given.lan:8000", host = "old-host", port = "old-port";
    EXPECT_TRUE(proxy_for_url(pac, c.url, proxy, host, port)) << c.url;
    EXPECT_EQ(proxy, c.proxy) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
}

TEST_F(PacFiles, GivenProxyStandsWhenTheScriptFails) {
  std::string broken = "file://" + write("function FindProxyForURL(url, host) {");
  for (const std::string& pac : {broken, std::string("file:///no/such/proxy.pac")}) {
    std::string proxy = "given.lan:8000", host, port;
    EXPECT_FALSE(proxy_for_url(pac, "http://www.example.com/", proxy, host, port)) << pac;
    EXPECT_EQ(proxy, "given.lan:8000");
    EXPECT_EQ(host, "given.lan");
    EXPECT_EQ(port, "8000");
  }
  // Without a PAC URL only the split happens.
  std::string proxy = "given.lan:8000", host, port;
  EXPECT_FALSE(proxy_for_url("", "http://www.example.com/", proxy, host, port));
  EXPECT_EQ(host, "given.lan");
}

TEST_F(PacFiles, DownloadGoesThroughTheScriptsProxy) {
  std::string request;
  LoopbackServer proxy_server([&](tcpip_connection& c) {
    request = read_request_header(c);
    std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\na,b";
    c.write(response.data(), static_cast<int>(response.size()));
  });
  FetchOptions options;
  options.connect_timeout_s = 5;
  options.stall_timeout_s = 5;
  options.proxy.proxy_server = "127.0.0.1:1";  // replaced by the script's answer
  options.proxy.pac_url = "file://" + write("function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:" +
                                            std::to_string(proxy_server.port_number()) + "'; }");
  std::string got;
  NetError err;
  ASSERT_TRUE(internet_fetch([&](const char* d, size_t n) { got.append(d, n); return true; },
                             "http://data.example.invalid/series.csv", true, options, err))
      << err.message();
  EXPECT_EQ(got, "a,b");
  EXPECT_NE(request.find("GET http://data.example.invalid/series.csv HTTP/1.1"), std::string::npos) << request;
}

}  // namespace
}  // namespace tabrix::net
