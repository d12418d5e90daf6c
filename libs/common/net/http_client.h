#pragma once
// A small HTTP/1.0 client: one GET, HEAD or POST over a TCP connection, the response header
// parsed into fields, and the body read until the server closes. A body is decoded only when
// its Content-Encoding says so (gzip, deflate); a corrupt or short body is an error.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/common/net/tcpip.h"

namespace tabrix::net {

class http_client {
 public:
  // Connects to the address and port (port 0: the http service, 80).
  static std::unique_ptr<http_client> open(uint32_t address, uint16_t port, NetError& err);
  // "host/path" or "host:port/path": connects and sends a GET for the path.
  static std::unique_ptr<http_client> open_location(std::string_view location, NetError& err);

  // Fields sent with the next GET; names kept as given, a second value replaces the first.
  void set_request_field(std::string_view name, std::string_view value);
  bool send_get(std::string_view path);
  bool send_head(std::string_view path);  // carries no fields
  bool send_post(std::string_view path, std::string_view body);

  // Blanks around the name and its case do not matter; "" when the response had no such field.
  std::string get_response_field(std::string_view name) const;
  int status_code() const { return status_code_; }
  const std::string& request_line() const { return request_line_; }
  const std::string& status_line() const { return last_line_; }

  // The whole body, decoded by its Content-Encoding and checked against Content-Length.
  bool read_body(std::string& body);

  tcpip_connection& connection() { return *connection_; }
  const NetError& error() const { return err_; }

 private:
  explicit http_client(std::unique_ptr<tcpip_connection> c) : connection_(std::move(c)) {}
  bool send_request(const char* method, const char* status_text, std::string_view path,
                    const std::vector<std::pair<std::string, std::string>>& fields, std::string_view body,
                    bool has_body);
  bool read_response_header();
  bool fail_from_connection();

  std::unique_ptr<tcpip_connection> connection_;
  std::string request_line_;
  std::string last_line_;
  int status_code_ = 0;
  std::vector<std::pair<std::string, std::string>> request_fields_;
  std::map<std::string, std::string> response_fields_;
  NetError err_;
};

// Request path of a request line: backslashes become "/" and leading "/" go ("\data\x.csv" ->
// "data/x.csv").
std::string http_request_path(std::string_view path);

// Decodes a gzip (RFC 1952) or zlib (RFC 1950) stream; false when it is corrupt or truncated.
bool http_inflate(std::string_view data, bool gzip, std::string& out);

}  // namespace tabrix::net
