#include "libs/common/threads/base_thread.h"

#include <chrono>

namespace tabrix::sys {

void BaseThread::Event::Set() {
  {
    std::lock_guard<std::mutex> lock(m_);
    signalled_ = true;
  }
  cv_.notify_one();
}

void BaseThread::Event::Wait() {
  std::unique_lock<std::mutex> lock(m_);
  cv_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

// The thread starts at once but waits for its release, so Execute (a virtual of the derived
// class) never runs before the object is fully built.
BaseThread::BaseThread() {
  thread_ = std::thread([this] {
    release_event_.Wait();
    Run();
  });
}

BaseThread::~BaseThread() {
  if (thread_.joinable()) {
    stop_requested_ = true;
    continue_event_.Set();
    Release();
    thread_.join();
  }
}

void BaseThread::Release() {
  if (!released_.exchange(true)) release_event_.Set();
}

void BaseThread::Run() {
  if (!stop_requested_) {
    try {
      Execute();
    } catch (...) {
      failed_ = true;
    }
  }
  state_ = !stop_requested_ && !failed_ ? kFinished : kStopped;
}

void BaseThread::Start(bool wait) {
  state_ = kRunning;
  if (wait) waiting_ = true;
  Release();
  if (wait) checkpoint_event_.Wait();
}

void BaseThread::WaitForCheckpoint() {
  if (state_ != kRunning) return;
  waiting_ = true;
  checkpoint_event_.Wait();
}

void BaseThread::Continue() {
  // The controller marks the worker running itself: a WaitForCheckpoint right after Continue
  // must wait for the next checkpoint, not see the pause that is just ending.
  int paused = kPaused;
  if (state_.compare_exchange_strong(paused, kRunning)) continue_event_.Set();
}

void BaseThread::Stop(bool wait) {
  int s = state_;
  if (s == kCreated) {
    stop_requested_ = true;
    Release();
  } else if (s == kRunning || s == kPaused) {
    stop_requested_ = true;
    if (s == kPaused) continue_event_.Set();
  }
  if (wait && thread_.joinable()) thread_.join();
}

bool BaseThread::Checkpoint() {
  if (waiting_) {
    waiting_ = false;
    state_ = kPaused;
    checkpoint_event_.Set();
    continue_event_.Wait();
    state_ = kRunning;
  }
  return stop_requested_;
}

bool BaseThread::SleepFor(int ms) {
  while (ms > 0) {
    if (stop_requested_) return true;
    int slice = ms < 100 ? ms : 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    ms -= slice;
  }
  return false;
}

bool BaseThread::SleepUntil(std::time_t t) {
  while (std::time(nullptr) < t) {
    if (stop_requested_) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool BaseThread::SleepUntilLocal(int year, int month, int day, int hour, int minute, int second) {
  std::time_t now = std::time(nullptr);
  std::tm current{};
  localtime_r(&now, &current);
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  when.tm_isdst = current.tm_isdst;
  return SleepUntil(std::mktime(&when));
}

}  // namespace tabrix::sys
