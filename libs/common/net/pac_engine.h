#pragma once
// Runs FindProxyForURL of a proxy auto-config script in a fresh script engine whose heap is
// capped. It has no time limit of its own: run it only inside the sandbox (pac_sandbox.h), which
// also catches the engine's unrecoverable failures.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tabrix::net {

// Exit status of a process whose engine failed beyond recovery.
inline constexpr int kPacEngineFatalExit = 70;

// The script's answer for the URL and host; false with the engine's message (a syntax error, an
// exception, an exhausted heap, no FindProxyForURL, an answer that is not a text).
bool evaluate_find_proxy_for_url(const std::string& script, const std::string& url, const std::string& host,
                                 size_t heap_limit, std::optional<int64_t> now_ms, std::string& answer,
                                 std::string& error);

}  // namespace tabrix::net
