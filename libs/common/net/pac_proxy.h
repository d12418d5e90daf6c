#pragma once
// Proxy auto-configuration: which proxy the script at a PAC URL names for a URL. The script is
// fetched anew for each look-up (pac_script_fetch.h) and run in the sandbox (pac_sandbox.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/common/net/pac_sandbox.h"
#include "libs/common/net/pac_script_fetch.h"

namespace tabrix::net {

struct PacOptions {
  PacFetchOptions fetch;
  PacLimits limits;
  std::optional<int64_t> now_ms;  // fixes the clock of the script's date and time functions
};

// The URL and host that FindProxyForURL is given. The user part of the URL is left out, and of
// an https URL only the scheme, host and port are shown, so that passwords and the keys of
// query texts never reach a script that could leak them through its name look-ups. The host is
// in lower case, without the brackets of an IPv6 address. False when the URL names no host.
bool pac_script_arguments(std::string_view url, std::string& script_url, std::string& host);

// The script's answer for the URL as a proxy list (see proxy_list_from_pac_answer); "" when it
// answers DIRECT. False with the reason when the script cannot be fetched or run.
bool find_proxy_from_pac(std::string_view pac_url, std::string_view url, const PacOptions& options,
                         std::string& proxies, std::string& error);

// With both URLs given, the proxy server text becomes the proxy the script names for the URL,
// the entry for the URL's scheme taken from its list, or "" when it answers DIRECT; when the
// script cannot be fetched or run the given text stands. Then a text with a ":" gives the host
// before it and, when something follows, the port after it (see split_proxy_host_port);
// otherwise host and port keep their values. True when the script answered.
bool proxy_for_url(std::string_view pac_url, std::string_view url, std::string& proxy_server, std::string& host,
                   std::string& port, const PacOptions& options = {});

}  // namespace tabrix::net
