#pragma once
// The user's proxy settings for downloads: "Proxy ..." keys of the settings file (section
// "Options") or, when that names no proxy, of the fallback file "internet.ini" beside the
// library (section "Network"). Stored passwords are read from their scrambled form; the
// plain "Proxy Pwd Clear" key is still read for settings that hold it.
#include <string>
#include <string_view>

namespace tabrix::net {

struct InternetSettings {
  std::string pac_url;
  std::string proxy_server;      // host:port
  std::string proxy_user;
  std::string proxy_password;    // plain text once read: never write it to a log
  std::string ssl_proxy_server;
};

inline constexpr const char* kDefaultScrambleKey = "5D2C6E0B";

// Reads the two files anew on every call; missing files and keys give empty values.
InternetSettings read_internet_settings(const std::string& settings_file, const std::string& fallback_file,
                                        std::string_view scramble_key = kDefaultScrambleKey);
// The program's settings file ("Tabrix32.ini" in the configuration folder) and the fallback
// file beside the binary that holds this library.
std::string default_settings_file();
std::string default_fallback_file();

// Pairs of hex digits, each byte XOR the key character at i mod 8; ends at a zero byte.
std::string settings_unscramble(std::string_view text, std::string_view key = kDefaultScrambleKey);

// One value of an INI file: sections and keys compared without regard to ASCII case.
std::string ini_read(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view fallback);

}  // namespace tabrix::net
