#pragma once
// A body that runs until it needs the caller to evaluate something and resumes where it stood
// when the caller comes back: the reverse-communication engines (derivative stepper, optimisers,
// solvers) are written as straight code with one co_yield per requested evaluation.
#include <coroutine>
#include <exception>
#include <utility>

class Resumable {
public:
  struct promise_type {
    Resumable get_return_object() { return Resumable(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(int) noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };

  Resumable() = default;
  Resumable(Resumable&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Resumable& operator=(Resumable&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Resumable(const Resumable&) = delete;
  Resumable& operator=(const Resumable&) = delete;
  ~Resumable() { Destroy(); }

  // Runs the body to its next request; false once it has finished (or when there is none).
  bool Resume() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    return !handle_.done();
  }
  bool Active() const { return handle_ && !handle_.done(); }
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

private:
  explicit Resumable(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};
