#pragma once
// Downloads one http, https or ftp URL (libcurl) into a sink or a file, with the user's proxy
// settings, progress as status lines and the user's abort. TLS certificates and host names are
// always verified; a private trust store can be named, verification cannot be switched off.
#include <functional>
#include <string>
#include <string_view>

#include "libs/common/net/internet_settings.h"
#include "libs/common/net/net_error.h"

namespace tabrix::net {

struct FetchOptions {
  InternetSettings proxy;
  // PEM file of trusted certificates used instead of the system's store (a private CA).
  std::string ca_file;
  long connect_timeout_s = 20;
  long stall_timeout_s = 60;  // no data for this long ends the download
  long total_timeout_s = 0;   // the whole download, 0 for no limit
};

// Gets each block of the body; false stops the download (reported as the sink's failure).
using FetchSink = std::function<bool(const char* data, size_t size)>;

// use_cache false asks caches along the way for a fresh copy.
bool internet_fetch(const FetchSink& sink, std::string_view url, bool use_cache, const FetchOptions& options,
                    NetError& err);
// Into a new file, written beside the target and renamed over it only when the download
// succeeded, so a failure never leaves a truncated file or destroys an older one.
bool internet_fetch_to_file(const std::string& path, std::string_view url, bool use_cache,
                            const FetchOptions& options, NetError& err);

// The URL without the password of its user part, for messages.
std::string url_without_password(std::string_view url);

}  // namespace tabrix::net
