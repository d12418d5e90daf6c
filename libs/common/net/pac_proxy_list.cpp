/*
 * Turns the text a proxy script returns into libcurl proxy texts joined by ";", and takes such
 * lists apart again. Entries keep their order, since a script names its proxies by preference.
 * Both list functions share one splitter, which trims the entries but also hands out blank ones,
 * so each caller skips those itself. The functions hold no state.
 */
#include "libs/common/net/pac_proxy_list.h"

#include <vector>

#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

using common::equal_ignoring_case;
using common::trim_white_space;

// "a; b;" gives "a", "b" and "". The loop runs while start is at most the size, so the piece after
// a last ";" counts too; start then becomes size + 1 and ends it.
std::vector<std::string> split_at_semicolons(std::string_view list) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    entries.push_back(trim_white_space(list.substr(start, end - start)));
    start = end + 1;
  }
  return entries;
}

// The curl prefix for one keyword of a script's answer; false for a keyword we cannot use.
bool proxy_prefix(std::string_view keyword, std::string& prefix) {
  if (equal_ignoring_case(keyword, "PROXY") || equal_ignoring_case(keyword, "HTTP")) prefix = "";
  else if (equal_ignoring_case(keyword, "HTTPS")) prefix = "https://";
  else if (equal_ignoring_case(keyword, "SOCKS") || equal_ignoring_case(keyword, "SOCKS4")) prefix = "socks4a://";
  else if (equal_ignoring_case(keyword, "SOCKS5")) prefix = "socks5h://";
  else return false;
  return true;
}

}  // namespace

std::string proxy_list_from_pac_answer(std::string_view answer) {
  std::string list;
  for (const std::string& entry : split_at_semicolons(answer)) {
    if (entry.empty()) continue;
    size_t blank = entry.find_first_of(" \t");
    std::string keyword = entry.substr(0, blank);
    // This comes before the check for an address, since DIRECT has none and would otherwise be
    // skipped like a broken entry, letting later proxies in.
    if (equal_ignoring_case(keyword, "DIRECT")) break;
    std::string prefix;
    if (blank == std::string::npos || !proxy_prefix(keyword, prefix)) continue;
    std::string address = trim_white_space(std::string_view(entry).substr(blank));
    if (address.empty() || address.find_first_of(" \t") != std::string::npos) continue;
    if (!list.empty()) list += ';';
    list += prefix + address;
  }
  return list;
}

std::string pick_proxy_for_scheme(std::string_view list, bool https) {
  if (list.empty()) return {};
  for (const std::string& entry : split_at_semicolons(list)) {
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    if (eq == std::string::npos) return entry;
    std::string scheme = trim_white_space(std::string_view(entry).substr(0, eq));
    if (equal_ignoring_case(scheme, https ? "https" : "http"))
      return trim_white_space(std::string_view(entry).substr(eq + 1));
  }
  return std::string(list);
}

void split_proxy_host_port(std::string_view proxy, std::string& host, std::string& port) {
  size_t scheme = proxy.find("://");
  if (scheme != std::string_view::npos) proxy.remove_prefix(scheme + 3);
  size_t colon;
  if (!proxy.empty() && proxy.front() == '[') {
    size_t close = proxy.find(']');
    // In "[::1]:3128" the "]" is at 4 and the separator at 5, so the colons inside the address are
    // passed over; the host keeps its brackets.
    if (close == std::string_view::npos || close + 1 >= proxy.size() || proxy[close + 1] != ':') return;
    colon = close + 1;
  } else {
    colon = proxy.find(':');
    if (colon == std::string_view::npos) return;
  }
  host = std::string(proxy.substr(0, colon));
  std::string_view rest = proxy.substr(colon + 1);
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);
  if (!rest.empty()) port = std::string(rest);
}

}  // namespace tabrix::net
