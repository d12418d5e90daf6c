#pragma once
// TLS over a connected socket (OpenSSL). Client sessions always verify the peer's certificate
// chain and host name.
#include <memory>
#include <string>
#include <string_view>

#include "libs/common/net/net_error.h"

namespace tabrix::net {

struct TlsOptions;

class TlsSession {
 public:
  static std::unique_ptr<TlsSession> connect(int socket, std::string_view host, const TlsOptions& options,
                                             NetError& err);
  static std::unique_ptr<TlsSession> accept(int socket, const std::string& certificate_file,
                                            const std::string& key_file, NetError& err);
  ~TlsSession();
  // Bytes read (0 at a clean end), -1 on error.
  int recv(void* buffer, int n);
  bool send(const char* data, int n);
  void shutdown();

 private:
  TlsSession() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tabrix::net
