/*
 * Speaks HTTP/1.0 over one tcpip_connection: builds a request, sends it in a single write, parses
 * the response header and reads the body up to the server's close. The send methods all go through
 * send_request, which continues straight into read_response_header, so a true result means status
 * 200 and fields ready to query. read_body belongs after that, since it relies on the
 * content-length and content-encoding fields. Failed calls on a client return false and leave the
 * reason in err_.
 */
#include "libs/common/net/http_client.h"

#include <zlib.h>

#include <algorithm>

#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

// Header texts must stay on one line.
bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// An empty path, or one of slashes only, gives an empty text, which send_request turns into a
// request for "/".
std::string http_request_path(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  size_t k = p.find_first_not_of('/');
  return k == std::string::npos ? std::string() : p.substr(k);
}

bool http_inflate(std::string_view data, bool gzip, std::string& out) {
  out.clear();
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; without it the zlib
  // format is expected.
  if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char chunk[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - z.avail_out);
    // Room left in the chunk with no input remaining means inflate has nothing more to give. A
    // full chunk needs another round instead, as more output may be pending.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      rc = Z_BUF_ERROR;  // the stream ended before its trailer
      break;
    }
  }
  // Bytes left over after the end of the stream fail the call too, and out is emptied so that no
  // partial text gets used.
  bool ok = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!ok) out.clear();
  return ok;
}

std::unique_ptr<http_client> http_client::open(uint32_t address, uint16_t port, NetError& err) {
  if (port == 0 && !service_port("http", port, err)) return nullptr;
  auto c = tcpip_connection::open(address, port, 0, err);
  if (!c) return nullptr;
  return std::unique_ptr<http_client>(new http_client(std::move(c)));
}

std::unique_ptr<http_client> http_client::open_location(std::string_view location, NetError& err) {
  size_t slash = location.find_first_of("/\\");
  std::string_view host = location.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : location.substr(slash);
  // Port 0 stands for "none given" and makes open look up the http service.
  uint16_t port = 0;
  size_t colon = host.find(':');
  if (colon != std::string_view::npos) {
    int number = 0;
    for (char c : host.substr(colon + 1)) {
      // Testing the limit before the next digit is added keeps number at 655359 at most, so a long
      // row of digits cannot overflow. "host:" and "host:0" both end with 0 and are refused after
      // the loop.
      if (c < '0' || c > '9' || number > 65535) {
        err.set(kHostLookup, std::string(host));
        return nullptr;
      }
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535) {
      err.set(kHostLookup, std::string(host));
      return nullptr;
    }
    port = port_from_number(number);
    host = host.substr(0, colon);
  }
  uint32_t address = 0;
  if (!host_address_from_text(host, address, err)) return nullptr;
  auto client = open(address, port, err);
  if (!client) return nullptr;
  if (!client->send_get(path)) {
    // The error has to be copied out before the return destroys the client that holds it.
    err = client->error();
    return nullptr;
  }
  return client;
}

void http_client::set_request_field(std::string_view name, std::string_view value) {
  // Names are compared exactly here, unlike in get_response_field, so "Accept" and "accept" would
  // be sent as two fields.
  for (auto& f : request_fields_)
    if (f.first == name) {
      f.second = std::string(value);
      return;
    }
  request_fields_.emplace_back(std::string(name), std::string(value));
}

bool http_client::fail_from_connection() {
  err_ = connection_->error();
  // If the connection reports no error of its own, kRead makes sure that a failure never goes with
  // an empty error.
  if (err_.ok()) err_.set(kRead);
  return false;
}

bool http_client::send_request(const char* method, const char* status_text, std::string_view path,
                               const std::vector<std::pair<std::string, std::string>>& fields,
                               std::string_view body, bool has_body) {
  err_.clear();
  // The net:: prefix is needed because the member status_line hides the progress function of the
  // same name. A false result is treated as the user's abort.
  if (!net::status_line(status_text)) {
    err_.set(kUserAbort);
    return false;
  }
  request_line_ = std::string(method) + " /" + http_request_path(path) + " HTTP/1.0";
  if (has_line_break(request_line_)) {
    err_.set(kBadHeader);
    return false;
  }
  // The request goes out in one piece and exactly as built: line, fields, empty line, body.
  std::string request = request_line_ + "\r\n";
  for (const auto& f : fields) {
    // A break inside a name or value would end the field early and make the rest a line of its
    // own.
    if (has_line_break(f.first) || has_line_break(f.second)) {
      err_.set(kBadHeader);
      return false;
    }
    request += f.first + ": " + f.second + "\r\n";
  }
  request += "\r\n";
  if (has_body) request.append(body);
  if (!connection_->write(request.data(), static_cast<int>(request.size()))) return fail_from_connection();
  if (!net::status_line("Waiting for response from server...")) {
    err_.set(kUserAbort);
    return false;
  }
  return read_response_header();
}

bool http_client::send_get(std::string_view path) {
  return send_request("GET", "Sending GET request...", path, request_fields_, {}, false);
}

bool http_client::send_head(std::string_view path) {
  request_fields_.clear();
  return send_request("HEAD", "Sending HEAD request...", path, {}, {}, false);
}

bool http_client::send_post(std::string_view path, std::string_view body) {
  // Fields set earlier through set_request_field are dropped; a POST sends just the two below. The
  // length tells the server where the body ends, as the connection stays open for the response.
  request_fields_.clear();
  request_fields_.emplace_back("content-type", "text/plain");
  request_fields_.emplace_back("content-length", std::to_string(body.size()));
  if (!send_request("POST", "Sending POST request...", path, request_fields_, body, true)) return false;
  if (!net::status_line("Reading data...")) {
    err_.set(kUserAbort);
    return false;
  }
  return true;
}

bool http_client::read_response_header() {
  status_code_ = 0;
  response_fields_.clear();
  if (!connection_->read_line(last_line_)) return fail_from_connection();
  if (last_line_.size() < 5 || last_line_.compare(0, 5, "HTTP/") != 0) {
    err_.set(kBadHeader);
    return false;
  }
  // In "HTTP/1.0 404 Not Found" the blanks are at 8 and 12, giving the code "404" and the reason
  // "Not Found". Without a second blank the reason is empty.
  size_t b1 = last_line_.find(' ');
  size_t b2 = b1 == std::string::npos ? std::string::npos : last_line_.find(' ', b1 + 1);
  std::string code = b1 == std::string::npos ? "" : last_line_.substr(b1 + 1, b2 == std::string::npos ? std::string::npos : b2 - b1 - 1);
  std::string reason = b2 == std::string::npos ? "" : last_line_.substr(b2 + 1);
  for (char c : code) {
    if (c < '0' || c > '9' || status_code_ > 9999) {
      err_.set(kBadHeader);
      return false;
    }
    status_code_ = status_code_ * 10 + (c - '0');
  }
  // The fields of such a response are not read, so get_response_field finds nothing afterwards;
  // the server's reason becomes the error text.
  if (status_code_ != 200) {
    err_.set(kWebServer, reason);
    return false;
  }
  std::string line;
  if (!connection_->read_line(line)) return fail_from_connection();
  // At the start of each round line holds a field not yet parsed, because the inner loop reads one
  // line ahead.
  while (!line.empty()) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
      err_.set(kBadHeader);
      return false;
    }
    std::string name = common::lower_ascii(common::trim_spaces_and_tabs(std::string_view(line).substr(0, colon)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t") == std::string::npos ? value.size() : value.find_first_not_of(" \t"));
    for (;;) {
      if (!connection_->read_line(line)) return fail_from_connection();
      // A line starting with a blank or tab continues the value and is appended as it is. The
      // first other line ends the value and is left for the next round.
      if (line.empty() || (line[0] != ' ' && line[0] != '\t')) break;
      value += line;
    }
    // Lower-case keys make the lookup independent of case; a repeated field keeps its last value.
    response_fields_[name] = value;
  }
  return true;
}

std::string http_client::get_response_field(std::string_view name) const {
  auto it = response_fields_.find(common::lower_ascii(common::trim_spaces_and_tabs(name)));
  return it == response_fields_.end() ? std::string() : it->second;
}

bool http_client::read_body(std::string& body) {
  body.clear();
  std::string raw;
  char chunk[4096];
  for (;;) {
    int got = connection_->read_some(chunk, sizeof chunk);
    if (got < 0) return fail_from_connection();
    if (got == 0) break;
    raw.append(chunk, static_cast<size_t>(got));
  }
  std::string length = get_response_field("content-length");
  if (!length.empty()) {
    char* end = nullptr;
    unsigned long long expected = std::strtoull(length.c_str(), &end, 10);
    if (end == length.c_str() || *end != 0) {
      err_.set(kBadHeader);
      return false;
    }
    // The length counts the bytes as sent, so it is checked before decoding. Fewer bytes mean an
    // early close; surplus ones are cut off.
    if (raw.size() < expected) {
      err_.set(kUnexpectedEnd);
      return false;
    }
    raw.resize(static_cast<size_t>(expected));
  }
  std::string encoding = common::lower_ascii(common::trim_spaces_and_tabs(get_response_field("content-encoding")));
  if (encoding.empty() || encoding == "identity") {
    body = std::move(raw);
    return true;
  }
  if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
    err_.set(kWebServer, "unsupported content encoding '" + encoding + "'");
    return false;
  }
  if (!http_inflate(raw, encoding != "deflate", body)) {
    err_.set(kWebServer, "corrupt " + encoding + " body");
    return false;
  }
  return true;
}

}  // namespace tabrix::net
