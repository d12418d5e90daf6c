/*
 * Loads a proxy script into a string, either from a local file or through internet_fetch, and
 * holds both ways to the same size limit. fetch_pac_script picks the way by the URL's first seven
 * characters; the file branch returns directly, while the network branch collects pieces in a sink
 * that can stop the transfer.
 */
#include "libs/common/net/pac_script_fetch.h"

#include <fstream>

#include "libs/common/net/internet_fetch.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

const std::string kTooLarge = "the proxy script is larger than " + std::to_string(kMaxPacScriptBytes) + " bytes";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    int hi, lo;
    // Only a "%" with two hex digits after it is decoded: "%41" gives 4 << 4 | 1 = 65, "A", while
    // "%zz" or a "%4" at the end stays as it is.
    if (text[i] == '%' && i + 2 < text.size() && (hi = hex_digit(text[i + 1])) >= 0 &&
        (lo = hex_digit(text[i + 2])) >= 0) {
      out += static_cast<char>(hi << 4 | lo);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "file:///path" or "file://localhost/path"; a file on another host cannot be read from here.
bool read_file_url(std::string_view url, std::string& script, NetError& err) {
  std::string_view rest = url.substr(7);
  if (common::equal_ignoring_case(rest.substr(0, 9), "localhost")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') {
    err.set(kWebServer, "the proxy script URL '" + std::string(url) + "' names no local file");
    return false;
  }
  // The query and fragment are cut off before decoding, so an encoded "%3F" or "%23" stays part of
  // the file name.
  std::string path = percent_decoded(rest.substr(0, rest.find_first_of("?#")));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err.set(kWebServer, "cannot open the proxy script '" + path + "'");
    return false;
  }
  // One byte of room beyond the limit tells a file of exactly the limit, which passes, from a
  // longer one without reading it all.
  script.assign(kMaxPacScriptBytes + 1, '\0');
  in.read(script.data(), static_cast<std::streamsize>(script.size()));
  if (in.bad()) {
    err.set(kWebServer, "cannot read the proxy script '" + path + "'");
    return false;
  }
  script.resize(static_cast<size_t>(in.gcount()));
  if (script.size() > kMaxPacScriptBytes) {
    err.set(kWebServer, kTooLarge);
    return false;
  }
  return true;
}

}  // namespace

bool fetch_pac_script(std::string_view pac_url, const PacFetchOptions& options, std::string& script,
                      NetError& err) {
  err.clear();
  script.clear();
  if (common::equal_ignoring_case(pac_url.substr(0, 7), "file://")) return read_file_url(pac_url, script, err);
  FetchOptions fetch;
  fetch.ca_file = options.ca_file;
  fetch.connect_timeout_s = options.connect_timeout_s;
  fetch.stall_timeout_s = options.total_timeout_s;
  fetch.total_timeout_s = options.total_timeout_s;
  bool too_large = false;
  FetchSink sink = [&](const char* data, size_t size) {
    if (size > kMaxPacScriptBytes - script.size()) {
      too_large = true;
      return false;
    }
    script.append(data, size);
    return true;
  };
  if (internet_fetch(sink, pac_url, true, fetch, err)) return true;
  // The sink's own refusal is the real cause, so it replaces the error of the stopped fetch.
  if (too_large) err.set(kWebServer, kTooLarge);
  script.clear();
  return false;
}

}  // namespace tabrix::net
