#include "libs/common/net/internet_fetch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net {
namespace {

using testing::LoopbackServer;
using testing::read_request_header;
using testing::TestCertificate;

void answer(tcpip_connection& c, const std::string& response) {
  c.write(response.data(), static_cast<int>(response.size()));
}

std::string url_of(const LoopbackServer& s, const char* scheme, const char* host, const char* path) {
  return std::string(scheme) + "://" + host + ":" + std::to_string(s.port_number()) + path;
}

FetchOptions quick() {
  FetchOptions o;
  o.connect_timeout_s = 5;
  o.stall_timeout_s = 5;
  return o;
}

TEST(InternetFetch, DownloadsIntoTheSink) {
  std::string header;
  LoopbackServer server([&](tcpip_connection& c) {
    header = read_request_header(c);
    answer(c, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nhello world");
  });
  std::string got;
  NetError err;
  ASSERT_TRUE(internet_fetch([&](const char* d, size_t n) { got.append(d, n); return true; },
                             url_of(server, "http", "127.0.0.1", "/data.csv"), false, quick(), err))
      << err.message();
  EXPECT_EQ(got, "hello world");
  EXPECT_NE(header.find("GET /data.csv HTTP/1.1"), std::string::npos);
  EXPECT_NE(header.find("Cache-Control: no-cache"), std::string::npos);
}

TEST(InternetFetch, StatusOtherThan200IsAnError) {
  LoopbackServer server([&](tcpip_connection& c) {
    read_request_header(c);
    answer(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nerror doc");
  });
  std::string got;
  NetError err;
  EXPECT_FALSE(internet_fetch([&](const char* d, size_t n) { got.append(d, n); return true; },
                              url_of(server, "http", "127.0.0.1", "/x"), true, quick(), err));
  EXPECT_EQ(err.message(), "web server error: Not Found");
  EXPECT_EQ(got, "");
}

TEST(InternetFetch, CredentialsOfTheUrlAnswerTheServer) {
  std::string header;
  // The client asks without credentials first and answers the 401 with the URL's.
  LoopbackServer server(
      [&](tcpip_connection& c) {
        std::string h = read_request_header(c);
        if (h.find("Authorization: Basic YW5uOnB3") == std::string::npos) {
          answer(c, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          return;
        }
        header = h;
        answer(c, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
      },
      2);
  std::string got;
  NetError err;
  std::string url = "http://ann:pw@127.0.0.1:" + std::to_string(server.port_number()) + "/secret";
  EXPECT_TRUE(internet_fetch([&](const char* d, size_t n) { got.append(d, n); return true; }, url, true, quick(), err))
      << err.message();
  EXPECT_EQ(got, "ok");
  EXPECT_NE(header.find("GET /secret"), std::string::npos);
}

TEST(InternetFetch, CertificatesAreVerified) {
  TestCertificate cert;
  auto tls_server = [&](tcpip_connection& c) {
    if (!c.accept_tls(cert.certificate_file, cert.key_file)) return;
    read_request_header(c);
    answer(c, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
  };
  {
    LoopbackServer server(tls_server);
    NetError err;
    std::string got;
    EXPECT_FALSE(internet_fetch([&](const char* d, size_t n) { got.append(d, n); return true; },
                                url_of(server, "https", "127.0.0.1", "/"), true, quick(), err));
    EXPECT_EQ(err.code, kWebServer);
    EXPECT_EQ(got, "");
  }
  LoopbackServer server(tls_server);
  FetchOptions o = quick();
  o.ca_file = cert.certificate_file;
  NetError err;
  std::string got;
  EXPECT_TRUE(internet_fetch([&](const char* d, size_t n) { got.append(d, n); return true; },
                             url_of(server, "https", "localhost", "/"), true, o, err))
      << err.message();
  EXPECT_EQ(got, "secret");
}

TEST(InternetFetch, FailedDownloadKeepsTheOldFile) {
  char name[] = "/tmp/tabrix-fetch-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ::write(fd, "old", 3);
  ::close(fd);
  LoopbackServer server(
      [&](tcpip_connection& c) {
        read_request_header(c);
        answer(c, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
      },
      1);
  NetError err;
  EXPECT_FALSE(internet_fetch_to_file(name, url_of(server, "http", "127.0.0.1", "/"), true, quick(), err));
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "old");
  std::remove(name);
}

TEST(InternetFetch, ZeroBytesSucceed) {
  LoopbackServer server([&](tcpip_connection& c) {
    read_request_header(c);
    answer(c, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  std::vector<std::string> status;
  set_status_handler([&](std::string_view s) { status.emplace_back(s); return true; });
  NetError err;
  EXPECT_TRUE(internet_fetch([](const char*, size_t) { return true; }, url_of(server, "http", "127.0.0.1", "/"), true,
                             quick(), err));
  set_status_handler(nullptr);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), "0 bytes read.");
}

TEST(UrlText, PasswordIsLeftOut) {
  EXPECT_EQ(url_without_password("ftp://ann:pw@host/x"), "ftp://ann:***@host/x");
  EXPECT_EQ(url_without_password("http://host/x@y"), "http://host/x@y");
  EXPECT_EQ(url_without_password("http://ann@host/"), "http://ann@host/");
}

}  // namespace
}  // namespace tabrix::net
