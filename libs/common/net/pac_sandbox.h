#pragma once
// A proxy auto-config script comes from the network and is code: it runs in a child process of
// its own with a capped script heap, a processor-time limit and a wall-clock limit, and only its
// answer comes back over a pipe. A script that loops, exhausts its heap or crashes the engine
// costs at most the time limit and ends as a failure.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tabrix::net {

struct PacLimits {
  size_t heap_bytes = size_t{32} << 20;
  int cpu_seconds = 2;
  int wall_ms = 10000;  // also bounds the script's name look-ups
};

// FindProxyForURL(url, host) of the script; false with a message when the script failed or was
// stopped. now_ms fixes the clock of the script's date and time functions.
bool run_pac_script(const std::string& script, const std::string& url, const std::string& host,
                    const PacLimits& limits, std::optional<int64_t> now_ms, std::string& answer,
                    std::string& error);

}  // namespace tabrix::net
