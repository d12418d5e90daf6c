#pragma once
// Gets the text of a proxy auto-config script from its URL: http, https (certificate and host
// verified) or ftp through the download path, never through a proxy, or a local file:// URL.
// The size and the time are capped, since the URL may name anything.
#include <cstddef>
#include <string>
#include <string_view>

#include "libs/common/net/net_error.h"

namespace tabrix::net {

inline constexpr size_t kMaxPacScriptBytes = size_t{1} << 20;

struct PacFetchOptions {
  std::string ca_file;  // PEM trust store used instead of the system's, for a private CA
  long connect_timeout_s = 10;
  long total_timeout_s = 30;
};

bool fetch_pac_script(std::string_view pac_url, const PacFetchOptions& options, std::string& script,
                      NetError& err);

}  // namespace tabrix::net
