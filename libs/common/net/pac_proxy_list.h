#pragma once
// Proxy lists: the answer of a proxy auto-config script ("PROXY a:8080; SOCKS b:1080; DIRECT")
// turned into a list of proxy texts as the download path takes them, and the choice of one entry
// of a list for the scheme of a URL.
#include <string>
#include <string_view>

namespace tabrix::net {

// The proxies that the script's answer names before its first DIRECT, joined by ";", each in
// the form libcurl takes: "host:port" for PROXY and HTTP, "https://host:port" for HTTPS,
// "socks4a://host:port" for SOCKS and SOCKS4, "socks5h://host:port" for SOCKS5 (the proxy
// resolves the names, as it does for an HTTP proxy). Keywords are read without regard to case;
// entries with an unknown keyword or no host are skipped. "" means no proxy (DIRECT).
std::string proxy_list_from_pac_answer(std::string_view answer);

// Splits the list at ";" and takes the first entry for the URL's scheme: "https=h:p" for an
// https URL, "http=h:p" otherwise (case ignored), or an entry without "=" as it stands. Blank
// entries are skipped. When no entry fits, the whole list is the answer; an empty list gives "".
std::string pick_proxy_for_scheme(std::string_view list, bool https);

// Host and port of a proxy text "host:port", "scheme://host:port" or "[v6]:port". The outputs
// keep their values when the text has no port separator; the port is kept when nothing follows
// the ":".
void split_proxy_host_port(std::string_view proxy, std::string& host, std::string& port);

}  // namespace tabrix::net
