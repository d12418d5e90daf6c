/*
 * Runs a libcurl transfer on a handle of its own and turns the outcome into a NetError.
 * internet_fetch sets the options, then curl calls back from inside curl_easy_perform: on_header
 * keeps the latest reason phrase, on_body feeds the sink and on_progress shows the byte count and
 * picks up the user's abort. They share a Transfer on internet_fetch's stack, whose flags later
 * tell why curl stopped. internet_fetch_to_file wraps all this with a sink that writes to a staged
 * file.
 */
#include "libs/common/net/internet_fetch.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

#include "libs/common/files/staged_file.h"
#include "libs/common/net/pac_proxy.h"

namespace tabrix::net {

namespace {

// curl holds its address as the callbacks' user pointer, so it must outlive curl_easy_perform.
struct Transfer {
  const FetchSink* sink = nullptr;
  CURL* curl = nullptr;
  std::string status_reason;
  long status = 0;
  uint64_t total = 0;
  bool sink_failed = false;
  bool aborted = false;
  std::chrono::steady_clock::time_point last_report = std::chrono::steady_clock::now();
};

bool is_http(std::string_view url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("HTTP://", 0) == 0 ||
         url.rfind("HTTPS://", 0) == 0;
}

// curl passes one complete header line at a time, not zero-terminated. Returning anything but the
// full size would end the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Each response of a redirect chain or an authentication retry starts with its status line.
  if (line.rfind("HTTP/", 0) == 0) {
    size_t b1 = line.find(' ');
    size_t b2 = b1 == std::string_view::npos ? b1 : line.find(' ', b1 + 1);
    std::string_view reason = b2 == std::string_view::npos ? std::string_view() : line.substr(b2 + 1);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.remove_suffix(1);
    // Overwriting leaves the reason of the last response, the one that belongs to the final status
    // code.
    t->status_reason = std::string(reason);
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  long code = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
  t->status = code;
  // The body of a failed request is the server's error page, not the document.
  if (code != 0 && code != 200 && code < 300) return n;
  // Reporting the block as taken lets the transfer run to its end, so the failure shows up as the
  // server's status and not as a write error.
  if (code >= 300) return n;
  if (!(*t->sink)(data, n)) {
    t->sink_failed = true;
    // A count short of n makes curl stop with a write error; the flag tells internet_fetch that
    // the sink was the cause.
    return 0;
  }
  t->total += n;
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  auto now = std::chrono::steady_clock::now();
  // Reports go out at most about four times a second. The abort is noticed only along with a
  // report, so it can lag by that interval.
  if (now - t->last_report > std::chrono::milliseconds(250)) {
    t->last_report = now;
    if (!status_line(std::to_string(t->total) + " bytes read...")) {
      t->aborted = true;
      // A non-zero result makes curl stop the transfer.
      return 1;
    }
  }
  return 0;
}

void global_init_once() {
  static std::once_flag once;
  // Several threads may start their first download together; call_once lets one of them initialise
  // curl while the others wait.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string url_without_password(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  size_t start = scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string_view authority = url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  // The last @ ends the user part, so a password that itself contains an @ is hidden whole.
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string_view user = authority.substr(0, at);
  size_t colon = user.find(':');
  if (colon == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start)) + std::string(user.substr(0, colon)) + ":***" +
         std::string(url.substr(start + at));
}

bool internet_fetch(const FetchSink& sink, std::string_view url, bool use_cache, const FetchOptions& options,
                    NetError& err) {
  err.clear();
  global_init_once();
  CURL* curl = curl_easy_init();
  if (!curl) {
    err.set(kWebServer, "unable to start the download");
    return false;
  }
  Transfer t;
  t.sink = &sink;
  t.curl = curl;
  std::string target(url);
  // curl may write here until the handle is cleaned up, so the buffer has to live that long. It
  // stays empty when curl has no detail to add.
  char error_text[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tabrix");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
  // With any method allowed, curl picks one from what the server offers, so a single fetch may see
  // several responses.
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
  // Less than 1 byte a second over stall_timeout_s seconds counts as a stall. A slow but steady
  // download is not cut off by this.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s);
  if (options.total_timeout_s > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.total_timeout_s);
  // Keeps curl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Without this 0 curl would not call on_progress, and neither the byte count nor the abort would
  // work.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

  const InternetSettings& p = options.proxy;
  bool secure = target.rfind("https://", 0) == 0;
  // An https URL prefers its own proxy server and falls back to the general one when none is set.
  std::string proxy = secure && !p.ssl_proxy_server.empty() ? p.ssl_proxy_server : p.proxy_server;
  // The script's answer was given for this very URL, so it serves https as well.
  if (!p.pac_url.empty()) {
    PacOptions pac;
    pac.fetch.ca_file = options.ca_file;
    std::string proxy_host, proxy_port;
    proxy_for_url(p.pac_url, target, proxy, proxy_host, proxy_port, pac);
  }
  if (!proxy.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");
    if (!p.proxy_user.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, p.proxy_user.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, p.proxy_password.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
  }
  curl_slist* headers = nullptr;
  if (!use_cache) {
    // curl does not copy this list, so it may be freed only after the transfer.
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }

  CURLcode rc = curl_easy_perform(curl);
  long code = 0;
  // The code has to be read while the handle still exists.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  // The flags are tested before rc, since a stop by a callback also leaves an error in rc and
  // would be reported with curl's general text.
  if (t.aborted) {
    err.set(kUserAbort);
    return false;
  }
  if (t.sink_failed) {
    err.set(kWebServer, "the downloaded data could not be written");
    return false;
  }
  if (rc != CURLE_OK) {
    std::string text = error_text[0] ? error_text : curl_easy_strerror(rc);
    err.set(kWebServer, text + " [" + std::to_string(static_cast<int>(rc)) + "]");
    return false;
  }
  // curl counts a 404 as a completed transfer, so the status is judged here. HTTP/2 has no reason
  // phrase, in which case the number is reported.
  if (is_http(target) && code != 200) {
    err.set(kWebServer, t.status_reason.empty() ? std::to_string(code) : t.status_reason);
    return false;
  }
  status_line(std::to_string(t.total) + " bytes read.");
  return true;
}

bool internet_fetch_to_file(const std::string& path, std::string_view url, bool use_cache,
                            const FetchOptions& options, NetError& err) {
  common::StagedFile file;
  if (!file.open(path, common::FileAccess::LikeTarget)) {
    err.set(kWebServer, "cannot create '" + path + "'");
    return false;
  }
  FetchSink sink = [&file](const char* data, size_t size) { return file.write(std::string_view(data, size)); };
  // Returning here skips commit, so the file at path is not replaced by a partial download.
  if (!internet_fetch(sink, url, use_cache, options, err)) return false;
  if (!file.commit()) {
    err.set(kWebServer, "cannot write '" + path + "'");
    return false;
  }
  return true;
}

}  // namespace tabrix::net
