/*
 * Works out the proxy settings from up to two INI files. read_internet_settings takes everything
 * from the first file if that names a proxy server or PAC script, and otherwise turns to the
 * fallback; values of the two are never mixed. Each value comes from its own ini_read call, which
 * opens and scans the file again, and scrambled passwords pass through settings_unscramble. The
 * two default functions only build file paths and read nothing.
 */
#include "libs/common/net/internet_settings.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

using common::equal_ignoring_case;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// Values are read into 300-byte buffers by the settings' other readers: keep to 299 characters.
std::string clipped(std::string s) {
  if (s.size() > 299) s.resize(299);
  return s;
}
bool counts(const std::string& v) { return !v.empty() && !equal_ignoring_case(v, "none"); }

}  // namespace

// The first matching key wins, and sections of the same name act as one. A key with nothing after
// "=" gives an empty text; the fallback is for a missing file, section or key.
std::string ini_read(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view fallback) {
  std::ifstream in(file);
  if (!in) return std::string(fallback);
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    std::string t = common::trim_white_space(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      size_t close = t.find(']');
      // An unclosed bracket ends the current section without starting another. Testing close first
      // also keeps npos out of the length below.
      in_section = close != std::string::npos &&
                   equal_ignoring_case(common::trim_white_space(std::string_view(t).substr(1, close - 1)), section);
      continue;
    }
    if (!in_section) continue;
    size_t eq = t.find('=');
    if (eq != std::string::npos && equal_ignoring_case(common::trim_white_space(std::string_view(t).substr(0, eq)), key))
      return clipped(common::trim_white_space(std::string_view(t).substr(eq + 1)));
  }
  return std::string(fallback);
}

// Two hex digits make one byte. Decoding ends quietly at the first pair that is not hex or at a
// zero byte, keeping what came before; an odd last digit is ignored.
std::string settings_unscramble(std::string_view text, std::string_view key) {
  std::string out;
  if (key.empty()) return out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    // At most eight key characters are used, and the key restarts at every eighth byte: a key of 5
    // is taken in the order 0 1 2 3 4 0 1 2, then 0 again.
    char byte = static_cast<char>((hi << 4 | lo) ^ static_cast<unsigned char>(key[(i / 2) % 8 % key.size()]));
    if (byte == 0) break;
    out += byte;
  }
  return out;
}

InternetSettings read_internet_settings(const std::string& settings_file, const std::string& fallback_file,
                                        std::string_view scramble_key) {
  InternetSettings s;
  if (!settings_file.empty()) {
    std::string pac = ini_read(settings_file, "Options", "Proxy PAC", "none");
    std::string server = ini_read(settings_file, "Options", "Proxy Server", "none");
    if (counts(pac) || counts(server)) {
      if (counts(pac)) s.pac_url = pac;
      if (counts(server)) s.proxy_server = server;
      s.proxy_user = ini_read(settings_file, "Options", "Proxy User", "");
      s.proxy_password = settings_unscramble(ini_read(settings_file, "Options", "Proxy Pwd", ""), scramble_key);
      // A missing entry counts as 1, the same server for https. Text without a leading number
      // reads as 0 and selects the separate entry.
      bool same = std::atoi(ini_read(settings_file, "Options", "Proxy Use Same", "1").c_str()) != 0;
      s.ssl_proxy_server = same ? s.proxy_server : ini_read(settings_file, "Options", "Proxy SSL Server", "");
      return s;
    }
  }
  if (fallback_file.empty()) return s;
  s.pac_url = ini_read(fallback_file, "Network", "Proxy PAC", "");
  s.proxy_server = ini_read(fallback_file, "Network", "Proxy Server", "");
  if (s.pac_url.empty() && s.proxy_server.empty()) return s;
  s.proxy_user = ini_read(fallback_file, "Network", "Proxy User", "");
  std::string scrambled = ini_read(fallback_file, "Network", "Proxy Pwd", "");
  // The clear password is looked up only when there is no scrambled one.
  s.proxy_password = scrambled.empty() ? ini_read(fallback_file, "Network", "Proxy Pwd Clear", "")
                                       : settings_unscramble(scrambled, scramble_key);
  bool same = std::atoi(ini_read(fallback_file, "Network", "Proxy Use Same", "1").c_str()) != 0;
  s.ssl_proxy_server = same ? s.proxy_server : ini_read(fallback_file, "Network", "Proxy SSL Server", "");
  return s;
}

// A variable that is set but empty is passed over like a missing one. With none usable the result
// is empty, a name read_internet_settings skips.
std::string default_settings_file() {
  std::string folder;
  if (const char* dir = std::getenv("TABRIX_CONFIG_DIR"); dir && *dir) folder = dir;
  else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) folder = std::string(xdg) + "/tabrix";
  else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/.config/tabrix";
  else return {};
  return folder + "/Tabrix32.ini";
}

std::string default_fallback_file() {
  Dl_info info{};
  // dladdr names the library or program that contains this very function, so the file is expected
  // beside it. Failing that, the bare name is relative to the current directory.
  if (!dladdr(reinterpret_cast<void*>(&default_fallback_file), &info) || !info.dli_fname) return "internet.ini";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "internet.ini" : path.substr(0, slash + 1) + "internet.ini";
}

}  // namespace tabrix::net
