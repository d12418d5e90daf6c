/*
 * Keeps recently released file streams open for a short time, so that reopening the same name can
 * skip the open and the lock. park stores one stream per name and take removes it again, so a
 * stream belongs either to the pool or to one handle. A background thread closes entries that have
 * waited too long. One mutex guards the map and the flags. A parked stream still holds its file
 * lock until it is closed.
 */
#include "libs/common/streams/file_handle_pool.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tabrix::common {
namespace {

using clock = std::chrono::steady_clock;
// The sweeper normally looks every 100 ms, so a stream may stay open somewhat longer than this.
constexpr auto kLinger = std::chrono::milliseconds(500);

struct parked {
  int32_t create_mode;
  int32_t writable;
  FILE* stream;
  clock::time_point since;
};

class pool {
 public:
  ~pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    // The mutex is released before the join because the sweeper needs it to see stopping_ and
    // leave. Only then are the remaining streams closed.
    wake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
    close_all();
  }

  FILE* take(const std::string& name, int32_t& create_mode, int32_t& writable) {
    FILE* unusable = nullptr;
    FILE* stream = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = streams_.find(name);
      if (it == streams_.end()) return nullptr;
      const parked p = it->second;
      // Erased under the lock, so two callers cannot receive the same stream.
      streams_.erase(it);
      // Create-new must see the existing file; other modes reuse a compatible stream.
      if (create_mode != 1 && p.create_mode == create_mode && (p.writable || !writable)) {
        stream = p.stream;
        writable = p.writable;
      } else {
        unusable = p.stream;
      }
    }
    // Closing drops the old lock before the caller opens the file again; otherwise the new
    // descriptor could conflict with it.
    if (unusable) std::fclose(unusable);
    if (stream) {
      // A reused stream must start at position 0, like a newly opened one.
      std::fflush(stream);
      std::fseek(stream, 0, SEEK_SET);
    }
    return stream;
  }

  bool park(const std::string& name, int32_t create_mode, int32_t writable, FILE* stream) {
    FILE* replaced = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // On false the caller still owns the stream and must close it.
      if (disabled_ || stopping_) return false;
      // The thread starts with the first parked stream, so a program that never parks one has no
      // sweeper.
      if (!sweeper_.joinable()) sweeper_ = std::thread([this] { sweep_loop(); });
      auto it = streams_.find(name);
      if (it != streams_.end()) replaced = it->second.stream;
      streams_[name] = parked{create_mode, writable, stream, clock::now()};
    }
    if (replaced && replaced != stream) std::fclose(replaced);
    wake_.notify_all();
    return true;
  }

  void evict(const std::string& name) {
    FILE* stream = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = streams_.find(name);
      if (it == streams_.end()) return;
      stream = it->second.stream;
      streams_.erase(it);
    }
    std::fclose(stream);
  }

  void close_all() {
    std::map<std::string, parked> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Swapping the map out keeps slow closes outside the mutex.
      all.swap(streams_);
    }
    for (auto& [name, p] : all) std::fclose(p.stream);
  }

  void set_disabled(bool d) {
    std::lock_guard<std::mutex> lock(mutex_);
    disabled_ = d;
  }

  int32_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(streams_.size());
  }

 private:
  void sweep_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      // Releases the mutex while waiting. Early wake-ups are harmless, since ages are checked anew
      // each time.
      wake_.wait_for(lock, std::chrono::milliseconds(100));
      const auto now = clock::now();
      for (auto it = streams_.begin(); it != streams_.end();) {
        if (now - it->second.since >= kLinger) {
          std::fclose(it->second.stream);
          it = streams_.erase(it);
        } else {
          ++it;
        }
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, parked> streams_;
  std::thread sweeper_;
  bool disabled_ = false;
  bool stopping_ = false;
};

pool& the_pool() {
  static pool p;
  return p;
}

}  // namespace

FILE* file_handle_pool_take(const work_string& name, int32_t& create_mode, int32_t& writable) {
  return the_pool().take(name.str(), create_mode, writable);
}
bool file_handle_pool_park(const work_string& name, int32_t create_mode, int32_t writable, FILE* stream) {
  return the_pool().park(name.str(), create_mode, writable, stream);
}
void file_handle_pool_evict(const work_string& name) { the_pool().evict(name.str()); }
void release_all_file_handles() { the_pool().close_all(); }
void file_handle_pool_set_disabled(bool disabled) { the_pool().set_disabled(disabled); }
int32_t file_handle_pool_size() { return the_pool().size(); }

}  // namespace tabrix::common
