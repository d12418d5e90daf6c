/*
 * Wraps IPv4 stream sockets for protocols that read lines or bytes, with optional TLS, and does
 * the name look-ups they need. Addresses and ports stay in network byte order; port_to_number
 * converts a port for reading. Input passes through one buffer: the bytes from position_ up to
 * held_ are unread, and fill replaces them once they are used up. The fail method records an error
 * and closes the socket, so later reads and writes find it closed.
 */
#include "libs/common/net/tcpip.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "libs/common/net/tls_session.h"

namespace tabrix::net {

namespace {

bool is_dotted(std::string_view text, uint32_t& address) {
  std::string s(text);
  in_addr a{};
  if (inet_pton(AF_INET, s.c_str(), &a) != 1) return false;
  address = a.s_addr;
  return true;
}

void set_socket_timeouts(int fd, int ms) {
  // timeval wants seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

bool lookup_host_by_name(std::string_view name, uint32_t& address, NetError& err) {
  std::string host(name);
  std::string status = "Looking up host '" + host + "'...";
  status_line(status);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) {
    err.set(kHostLookup, host);
    return false;
  }
  address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(result);
  return true;
}

bool host_address_from_text(std::string_view text, uint32_t& address, NetError& err) {
  if (is_dotted(text, address)) return true;
  return lookup_host_by_name(text, address, err);
}

bool lookup_name_by_address(uint32_t address, std::string& name, NetError& err) {
  status_line("Looking up '" + address_to_text(address) + "'...");
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  char host[NI_MAXHOST];
  // NI_NAMEREQD makes an address without a name an error; otherwise the digits would come back as
  // if they were its name.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0) {
    err.set(kAddressLookup);
    return false;
  }
  name = host;
  return true;
}

bool local_host_address(uint32_t& address, NetError& err) {
  char name[256];
  if (gethostname(name, sizeof name) != 0) {
    err.set(kLocalHostName);
    return false;
  }
  // POSIX does not promise a terminating zero when the name is cut to fit.
  name[sizeof name - 1] = 0;
  return lookup_host_by_name(name, address, err);
}

std::string address_to_text(uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN];
  if (!inet_ntop(AF_INET, &a, text, sizeof text)) return {};
  return text;
}

// The port comes out in network byte order: htons for the fixed http entry, s_port as the system
// stores it. http needs no services database.
bool service_port(std::string_view service, uint16_t& port, NetError& err) {
  if (service == "http") {
    port = htons(80);
    return true;
  }
  std::string name(service);
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  // A service that is not listed can give a return value of 0 with found null, so both are
  // checked.
  if (getservbyname_r(name.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 || !found) {
    err.set(kServiceUnknown);
    return false;
  }
  port = static_cast<uint16_t>(found->s_port);
  return true;
}

int port_to_number(uint16_t port) { return ntohs(port); }

// Gives 1 when ready, 0 on time-out and -1 on an error. A limit of 0 means no wait here: the
// answer is 1 and the caller's own read does the waiting. A hang-up or socket error also counts as
// ready, so the next read reports it.
int wait_readable(int socket, int ms, NetError& err) {
  if (ms == 0) return 1;
  pollfd p{socket, POLLIN | POLLPRI, 0};
  int rc;
  do rc = poll(&p, 1, ms);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    err.set(kSelect);
    return -1;
  }
  return rc > 0 ? 1 : 0;
}

std::unique_ptr<tcpip_connection> tcpip_connection::open(uint32_t address, uint16_t port, int read_timeout_ms,
                                                         NetError& err) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err.set(kSocketOpen);
    return nullptr;
  }
  // Set before connect because on Linux the send timeout limits the connect as well.
  set_socket_timeouts(fd, kSocketTimeoutMs);
  std::string dotted = address_to_text(address);
  status_line("Connecting to " + dotted + "...");
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = port;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    err.set(kConnect, dotted);
    return nullptr;
  }
  std::unique_ptr<tcpip_connection> c(new tcpip_connection);
  c->socket_ = fd;
  c->read_timeout_ms_ = read_timeout_ms;
  return c;
}

tcpip_connection::tcpip_connection(int socket, uint32_t peer_address, uint16_t peer_port)
    : socket_(socket), peer_address_(peer_address), peer_port_(peer_port) {}

tcpip_connection::~tcpip_connection() { close(); }

// A second call does nothing, so fail and the destructor may both come here. TLS is shut down
// first, while the socket can still carry its closing message. err_ is left alone, so the reason
// stays readable after a failure.
void tcpip_connection::close() {
  if (socket_ < 0) return;
  if (tls_) {
    tls_->shutdown();
    tls_.reset();
  }
  ::close(socket_);
  socket_ = -1;
  position_ = held_ = 0;
}

bool tcpip_connection::fail(int code, std::string_view argument) {
  err_.set(code, argument);
  close();
  return false;
}

bool tcpip_connection::start_tls(std::string_view host, const TlsOptions& options) {
  if (socket_ < 0) return fail(kWrite);
  // Bytes received before the upgrade would be plain text injected into the secure session.
  if (position_ < held_) return fail(kTls, "unexpected data before the TLS handshake");
  set_socket_timeouts(socket_, options.handshake_timeout_ms);
  NetError err;
  tls_ = TlsSession::connect(socket_, host, options, err);
  if (!tls_) return fail(err.code, err.argument);
  return true;
}

bool tcpip_connection::accept_tls(const std::string& certificate_file, const std::string& key_file) {
  if (socket_ < 0 || position_ < held_) return fail(kTls, "connection not ready for TLS");
  NetError err;
  tls_ = TlsSession::accept(socket_, certificate_file, key_file, err);
  if (!tls_) return fail(err.code, err.argument);
  return true;
}

bool tcpip_connection::local_address(uint32_t& address, uint16_t& port) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return fail(kLocalInfo);
  address = sa.sin_addr.s_addr;
  port = sa.sin_port;
  return true;
}

bool tcpip_connection::peer_address(uint32_t& address, uint16_t& port) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (socket_ < 0 || getpeername(socket_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return fail(kPeerInfo);
  address = sa.sin_addr.s_addr;
  port = sa.sin_port;
  return true;
}

bool tcpip_connection::wait_data(int ms) {
  // Buffered bytes have already left the socket, so a poll would not see them.
  if (position_ < held_) return true;
  if (socket_ < 0) return false;
  return wait_readable(socket_, ms, err_) > 0;
}

int tcpip_connection::transport_recv(void* buffer, int n) {
  if (tls_) return tls_->recv(buffer, n);
  ssize_t got;
  do got = ::recv(socket_, buffer, static_cast<size_t>(n), 0);
  while (got < 0 && errno == EINTR);
  return static_cast<int>(got);
}

bool tcpip_connection::transport_send(const char* data, int n) {
  if (tls_) return tls_->send(data, n);
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that could
    // end the process. One send may take only part of the data: 4 of 10 bytes leave 6 for the next
    // round.
    ssize_t sent = ::send(socket_, data, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<int>(sent);
  }
  return true;
}

// Refills the buffer from its start, so it may be called only when no unread bytes are left. Gives
// the byte count, 0 at the end of the stream or on a closed connection, and -1 after an error,
// with the socket closed.
int tcpip_connection::fill() {
  if (socket_ < 0) return 0;
  if (read_timeout_ms_ != 0) {
    int ready = wait_readable(socket_, read_timeout_ms_, err_);
    if (ready < 0) {
      close();
      return -1;
    }
    if (ready == 0) {
      fail(kReadTimeout);
      return -1;
    }
  }
  position_ = 0;
  int got = transport_recv(buffer_, kBufferSize);
  if (got < 0) {
    held_ = 0;
    // On a plain socket an expired SO_RCVTIMEO shows up as EAGAIN, so it is reported as a time-out
    // and not as a read error.
    fail(errno == EAGAIN || errno == EWOULDBLOCK ? kReadTimeout : kRead);
    return -1;
  }
  held_ = got;
  return got;
}

// Keeps filling until n bytes are copied, so a smaller count means the stream ended. With 4 bytes
// buffered and n = 10, it copies 4, refills and takes up to 6 more. An error gives -1 even when
// bytes were already copied.
int tcpip_connection::read_some(void* out, int n) {
  auto* dst = static_cast<char*>(out);
  int copied = 0;
  while (copied < n) {
    if (position_ >= held_) {
      int got = fill();
      if (got < 0) return -1;
      if (got == 0) break;
    }
    int take = std::min(n - copied, held_ - position_);
    std::memcpy(dst + copied, buffer_ + position_, static_cast<size_t>(take));
    position_ += take;
    copied += take;
  }
  return copied;
}

bool tcpip_connection::read(void* out, int n) {
  int got = read_some(out, n);
  if (got < 0) return false;
  if (got < n) {
    err_.set(kUnexpectedEnd);
    return false;
  }
  return true;
}

int tcpip_connection::more() {
  if (position_ < held_) return 1;
  int got = fill();
  return got < 0 ? -1 : (got > 0 ? 1 : 0);
}

// Stores at most size characters, without line end or terminating zero, and gives their count. CR,
// LF and CR LF each end a line. 0 stands for an empty line as well as for the end of the stream;
// calling more beforehand tells the two apart.
int tcpip_connection::get_line(char* out, int size) {
  int stored = 0;
  char stop = 0;
  while (stored < size) {
    if (position_ >= held_) {
      int got = fill();
      if (got < 0) return -1;
      if (got == 0) break;
    }
    char c = buffer_[position_];
    if (c == '\r' || c == '\n') {
      stop = c;
      ++position_;
      break;
    }
    out[stored++] = c;
    ++position_;
  }
  if (stop == '\r') {
    // When CR was the last byte in the buffer, its LF may still be on the way; left unread, it
    // would look like an extra empty line.
    if (position_ >= held_ && fill() < 0) return -1;
    if (position_ < held_ && buffer_[position_] == '\n') ++position_;
  }
  return stored;
}

bool tcpip_connection::read_line(std::string& line) {
  line.clear();
  char chunk[255];
  for (;;) {
    int n = get_line(chunk, sizeof chunk);
    if (n < 0) return false;
    line.append(chunk, static_cast<size_t>(n));
    if (n < static_cast<int>(sizeof chunk)) break;
    // A full chunk leaves its line end unread: the next call consumes it and returns 0.
  }
  return true;
}

bool tcpip_connection::write(const void* data, int n) {
  if (socket_ < 0) return fail(kWrite);
  if (!transport_send(static_cast<const char*>(data), n)) return fail(kWrite);
  return true;
}

bool tcpip_connection::write_line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return write(line.data(), static_cast<int>(line.size()));
}

tcpip_listener::tcpip_listener(uint16_t port, int backlog, uint32_t bind_address) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err_.set(kSocketOpen);
    return;
  }
  int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = bind_address;
  sa.sin_port = port;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    err_.set(kBind);
    return;
  }
  // Stored before listen so that close can release the descriptor if listen fails.
  socket_ = fd;
  if (listen(fd, backlog) != 0) {
    close();
    err_.set(kListen);
  }
}

tcpip_listener::~tcpip_listener() { close(); }

void tcpip_listener::close() {
  if (socket_ < 0) return;
  ::close(socket_);
  socket_ = -1;
}

// When the constructor was given port 0 the system picks one, and this tells which, in network
// byte order; 0 means there is no open listener.
uint16_t tcpip_listener::local_port() const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return sa.sin_port;
}

// Gives a descriptor that the caller must close, or -1. A time-out leaves the listener open and
// err_ as it was, so the call can be repeated.
int tcpip_listener::accept(int ms, uint32_t& address, uint16_t& port) {
  if (socket_ < 0) {
    err_.set(kAccept);
    return -1;
  }
  if (ms != 0) {
    int ready = wait_readable(socket_, ms, err_);
    if (ready <= 0) return -1;
  }
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  int fd = ::accept4(socket_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  if (fd < 0) {
    close();
    err_.set(kAccept);
    return -1;
  }
  address = sa.sin_addr.s_addr;
  port = sa.sin_port;
  return fd;
}

// Null covers both a time-out and an error; otherwise the connection owns the accepted descriptor
// and closes it.
std::unique_ptr<tcpip_connection> tcpip_listener_accept_connection(tcpip_listener& listener, int ms) {
  uint32_t address = 0;
  uint16_t port = 0;
  int fd = listener.accept(ms, address, port);
  if (fd < 0) return nullptr;
  return std::make_unique<tcpip_connection>(fd, address, port);
}

}  // namespace tabrix::net
