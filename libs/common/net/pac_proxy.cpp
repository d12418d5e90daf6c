/*
 * Works out the proxy for a URL: cuts the URL down to what a script may see, fetches and runs the
 * script, then splits its answer into host and port. proxy_for_url drives find_proxy_from_pac,
 * which calls pac_script_arguments before anything is fetched, so a URL without a host costs no
 * network access. Nothing is kept between calls.
 */
#include "libs/common/net/pac_proxy.h"

#include "libs/common/net/pac_proxy_list.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

bool is_https(std::string_view url) { return common::equal_ignoring_case(url.substr(0, 8), "https://"); }

}  // namespace

bool pac_script_arguments(std::string_view url, std::string& script_url, std::string& host) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return false;
  size_t start = scheme_end + 3;
  // The authority ends at the first "/", "?" or "#", so an "@" or ":" in the path or query is not
  // mistaken for part of it.
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  std::string_view authority = url.substr(start, end - start);
  // The last "@" ends the user part, so a password that itself holds an "@" is dropped whole.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view name;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    name = authority.substr(1, close - 1);
  } else {
    name = authority.substr(0, authority.find(':'));
  }
  if (name.empty()) return false;
  host = common::lower_ascii(name);
  std::string_view rest = url.substr(end);
  rest = rest.substr(0, rest.find('#'));
  // With the authority "u:p@Host:80" and the rest "/x?q#f", an http script URL ends in
  // "Host:80/x?q" and an https one in "Host:80/"; the host is "host".
  script_url = std::string(url.substr(0, start)) + std::string(authority) + (is_https(url) ? "/" : std::string(rest));
  return true;
}

bool find_proxy_from_pac(std::string_view pac_url, std::string_view url, const PacOptions& options,
                         std::string& proxies, std::string& error) {
  std::string script_url, host;
  if (!pac_script_arguments(url, script_url, host)) {
    error = "the URL '" + std::string(url) + "' names no host";
    return false;
  }
  std::string script;
  NetError err;
  if (!fetch_pac_script(pac_url, options.fetch, script, err)) {
    error = err.message();
    return false;
  }
  std::string answer;
  if (!run_pac_script(script, script_url, host, options.limits, options.now_ms, answer, error)) return false;
  proxies = proxy_list_from_pac_answer(answer);
  return true;
}

bool proxy_for_url(std::string_view pac_url, std::string_view url, std::string& proxy_server, std::string& host,
                   std::string& port, const PacOptions& options) {
  bool answered = false;
  if (!pac_url.empty() && !url.empty()) {
    std::string proxies, error;
    answered = find_proxy_from_pac(pac_url, url, options, proxies, error);
    // Only an answered look-up replaces the caller's text; a DIRECT answer makes it empty, which
    // skips the split below.
    if (answered) proxy_server = pick_proxy_for_scheme(proxies, is_https(url));
  }
  if (proxy_server.find(':') != std::string::npos) split_proxy_host_port(proxy_server, host, port);
  return answered;
}

}  // namespace tabrix::net
