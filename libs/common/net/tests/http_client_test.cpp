#include "libs/common/net/http_client.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net {
namespace {

using testing::LoopbackServer;
using testing::read_request_header;

std::string gzip_of(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void send_text(tcpip_connection& c, const std::string& s) { c.write(s.data(), static_cast<int>(s.size())); }

// The server records what came after the request header (nothing may) and answers.
struct Exchange {
  std::string header;
  std::string extra;
  std::string response;
  std::string body_expected;  // POST: exactly these bytes follow the header
  void serve(tcpip_connection& c) {
    header = read_request_header(c);
    if (!body_expected.empty()) {
      std::string body(body_expected.size(), '\0');
      c.read(body.data(), static_cast<int>(body.size()));
      extra = body == body_expected ? "" : "body differs";
    }
    char b;
    if (c.wait_data(150) && c.read_some(&b, 1) == 1)
      extra += "stray byte " + std::to_string(static_cast<unsigned char>(b));
    if (c.connected()) send_text(c, response);
  }
};

std::unique_ptr<http_client> client_for(const LoopbackServer& s) {
  NetError err;
  auto c = http_client::open(s.address(), s.port(), err);
  EXPECT_TRUE(c) << err.message();
  return c;
}

TEST(HttpClient, GetSendsExactlyTheRequest) {
  Exchange x;
  x.response = "HTTP/1.0 200 OK\r\nContent-Type:   text/html  \r\nX-Long: a\r\n\tb\r\n c\r\n\r\nhello";
  LoopbackServer server([&](tcpip_connection& c) { x.serve(c); });
  auto client = client_for(server);
  client->set_request_field("X-Token", "1");
  client->set_request_field("X-Token", "2");
  ASSERT_TRUE(client->send_get("\\data\\x.csv")) << client->error().message();
  EXPECT_EQ(client->request_line(), "GET /data/x.csv HTTP/1.0");
  EXPECT_EQ(client->get_response_field(" CONTENT-TYPE "), "text/html  ");
  EXPECT_EQ(client->get_response_field("x-long"), "a\tb c");
  EXPECT_EQ(client->get_response_field("missing"), "");
  std::string body;
  ASSERT_TRUE(client->read_body(body));
  EXPECT_EQ(body, "hello");
  client.reset();
  EXPECT_EQ(x.header, "GET /data/x.csv HTTP/1.0\nX-Token: 2\n");
  EXPECT_EQ(x.extra, "");
}

TEST(HttpClient, PostSendsTheBodyWithoutTrailingBytes) {
  Exchange x;
  x.body_expected = "a=1&b=2";
  x.response = "HTTP/1.0 200\r\n\r\n";
  LoopbackServer server([&](tcpip_connection& c) { x.serve(c); });
  auto client = client_for(server);
  client->set_request_field("X-Dropped", "1");
  ASSERT_TRUE(client->send_post("/", x.body_expected)) << client->error().message();
  EXPECT_EQ(client->request_line(), "POST / HTTP/1.0");
  client.reset();
  EXPECT_EQ(x.header, "POST / HTTP/1.0\ncontent-type: text/plain\ncontent-length: 7\n");
  EXPECT_EQ(x.extra, "");
}

struct BodyCase {
  const char* name;
  std::string response;
  bool ok;
  std::string body;
  int code;
};

TEST(HttpClient, BodiesAreDecodedOnlyAsDeclared) {
  std::string text(5000, 'q');
  for (size_t k = 0; k < text.size(); k += 7) text[k] = 'z';
  std::string gz = gzip_of(text);
  std::string corrupt = gz;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  std::string truncated = gz.substr(0, gz.size() - 6);
  const BodyCase cases[] = {
      {"gzip", "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gz, true, text, 0},
      {"undeclared gzip stays as sent", "HTTP/1.0 200 OK\r\n\r\n" + gz, true, gz, 0},
      {"corrupt gzip", "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + corrupt, false, "", kWebServer},
      {"truncated gzip", "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + truncated, false, "", kWebServer},
      {"unknown encoding", "HTTP/1.0 200 OK\r\nContent-Encoding: br\r\n\r\nxx", false, "", kWebServer},
      {"short body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, "", kUnexpectedEnd},
      {"length cuts", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nabc", true, "ab", 0},
  };
  for (const BodyCase& bc : cases) {
    LoopbackServer server([&](tcpip_connection& c) {
      read_request_header(c);
      send_text(c, bc.response);
    });
    auto client = client_for(server);
    ASSERT_TRUE(client->send_get("f")) << bc.name;
    std::string body;
    EXPECT_EQ(client->read_body(body), bc.ok) << bc.name;
    if (bc.ok) {
      EXPECT_EQ(body, bc.body) << bc.name;
    } else {
      EXPECT_EQ(client->error().code, bc.code) << bc.name;
    }
  }
}

TEST(HttpClient, BadStatusAndHeaders) {
  struct Case { const char* response; int code; const char* message; } cases[] = {
      {"HTTP/1.1 404 Not Found\r\n\r\n", kWebServer, "web server error: Not Found"},
      {"FTP 200 OK\r\n\r\n", kBadHeader, "web document has invalid header"},
      {"HTTP/1.0 200 OK\r\nno colon here\r\n\r\n", kBadHeader, "web document has invalid header"},
      {"HTTP/1.0 200 OK\r\n: empty name\r\n\r\n", kBadHeader, "web document has invalid header"},
  };
  for (const auto& k : cases) {
    LoopbackServer server([&](tcpip_connection& c) {
      read_request_header(c);
      send_text(c, k.response);
    });
    auto client = client_for(server);
    EXPECT_FALSE(client->send_head("x")) << k.response;
    EXPECT_EQ(client->error().code, k.code) << k.response;
    EXPECT_EQ(client->error().message(), k.message);
  }
}

TEST(HttpClient, LocationWithPort) {
  Exchange x;
  x.response = "HTTP/1.0 200 OK\r\n\r\nbody";
  LoopbackServer server([&](tcpip_connection& c) { x.serve(c); });
  NetError err;
  auto client = http_client::open_location("127.0.0.1:" + std::to_string(server.port_number()) + "/a/b", err);
  ASSERT_TRUE(client) << err.message();
  std::string body;
  ASSERT_TRUE(client->read_body(body));
  EXPECT_EQ(body, "body");
  client.reset();
  EXPECT_EQ(x.header, "GET /a/b HTTP/1.0\n");
}

TEST(HttpRequestPath, SlashesAndBackslashes) {
  EXPECT_EQ(http_request_path("\\data\\x.csv"), "data/x.csv");
  EXPECT_EQ(http_request_path(""), "");
  EXPECT_EQ(http_request_path("/"), "");
  EXPECT_EQ(http_request_path("//a/b"), "a/b");
}

}  // namespace
}  // namespace tabrix::net
