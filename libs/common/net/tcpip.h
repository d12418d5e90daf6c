#pragma once
// Blocking IPv4 TCP: a buffered client connection (optionally upgraded to TLS), a listening
// socket, sets of connections waited on together, and name and address look-ups. Addresses and
// ports are kept in network byte order. Failures are reported by result and error().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/common/net/net_error.h"

namespace tabrix::net {

class TlsSession;

// Look-ups; each reports false and sets err on failure.
bool host_address_from_text(std::string_view text, uint32_t& address, NetError& err);
bool lookup_host_by_name(std::string_view name, uint32_t& address, NetError& err);
bool lookup_name_by_address(uint32_t address, std::string& name, NetError& err);
bool local_host_address(uint32_t& address, NetError& err);
std::string address_to_text(uint32_t address);
bool service_port(std::string_view service, uint16_t& port, NetError& err);
inline uint16_t port_from_number(int number) {
  return static_cast<uint16_t>(((number & 0xFF) << 8) | ((number >> 8) & 0xFF));
}
int port_to_number(uint16_t port);
// ms = 0 is ready at once; -1 on a select error (err set).
int wait_readable(int socket, int ms, NetError& err);

struct TlsOptions {
  // Extra trust anchors (PEM); the system's store is always used as well. Certificates are
  // always verified and the host name checked: there is no switch that turns that off.
  std::string ca_file;
  int handshake_timeout_ms = 20000;
};

class tcpip_connection {
 public:
  static constexpr int kBufferSize = 256;
  static constexpr int kSocketTimeoutMs = 20000;

  // Connects; null with err set when that fails.
  static std::unique_ptr<tcpip_connection> open(uint32_t address, uint16_t port, int read_timeout_ms,
                                                NetError& err);
  // Wraps an accepted socket (no socket time-outs, read time-out 0).
  tcpip_connection(int socket, uint32_t peer_address, uint16_t peer_port);
  virtual ~tcpip_connection();
  tcpip_connection(const tcpip_connection&) = delete;
  tcpip_connection& operator=(const tcpip_connection&) = delete;

  void close();
  bool connected() const { return socket_ >= 0; }
  int socket() const { return socket_; }
  void set_read_timeout(int ms) { read_timeout_ms_ = ms; }
  const NetError& error() const { return err_; }

  // Client side of TLS over the open connection; the host name is checked against the
  // certificate (an address text against its IP entries).
  bool start_tls(std::string_view host, const TlsOptions& options);
  bool secure() const { return tls_ != nullptr; }
  // Server side of TLS, for services and their tests: certificate and key files (PEM).
  bool accept_tls(const std::string& certificate_file, const std::string& key_file);

  bool local_address(uint32_t& address, uint16_t& port);
  bool peer_address(uint32_t& address, uint16_t& port);
  // Readable within ms (buffered bytes count); false on time-out or error (see error()).
  bool wait_data(int ms);

  // Up to n bytes; fewer only at the end of the data. -1 on error.
  int read_some(void* buffer, int n);
  // Exactly n bytes, else false (1711 at the end of the data).
  bool read(void* buffer, int n);
  // 1 when more bytes are there (waiting for them), 0 at the end of the data, -1 on error.
  int more();
  // A line ended by CR, LF or CR LF, at most size characters; -1 on error.
  int get_line(char* buffer, int size);
  bool read_line(std::string& line);

  bool write(const void* data, int n);
  bool write_line(std::string_view text);  // text and CR LF
  bool write_text(std::string_view text) { return write_line(text); }

 protected:
  tcpip_connection() = default;
  NetError err_;

 private:
  int fill();                       // bytes now buffered, 0 at the end, -1 on error
  int transport_recv(void* buffer, int n);
  bool transport_send(const char* data, int n);
  bool fail(int code, std::string_view argument = {});

  int socket_ = -1;
  uint32_t peer_address_ = 0;
  uint16_t peer_port_ = 0;
  int read_timeout_ms_ = 0;
  char buffer_[kBufferSize];
  int position_ = 0;
  int held_ = 0;
  std::unique_ptr<TlsSession> tls_;
};

class tcpip_listener {
 public:
  // Binds to the address (any local address by default; tests pass 127.0.0.1) and the port
  // (port 0: one the system chooses, see local_port()).
  tcpip_listener(uint16_t port, int backlog, uint32_t bind_address = 0);
  ~tcpip_listener();
  bool is_open() const { return socket_ >= 0; }
  const NetError& error() const { return err_; }
  uint16_t local_port() const;
  // The accepted socket, -1 when nothing arrived in time (error() tells a failure apart).
  int accept(int ms, uint32_t& address, uint16_t& port);
  void close();

 private:
  int socket_ = -1;
  NetError err_;
};

// A new connection for the next client, null when none came in time or on error.
std::unique_ptr<tcpip_connection> tcpip_listener_accept_connection(tcpip_listener& listener, int ms);

}  // namespace tabrix::net
