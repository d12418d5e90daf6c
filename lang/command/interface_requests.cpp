#include "lang/command/interface_requests.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/base/error_state.h"
#include "core/base/thread_context.h"

namespace {

struct Request {
  int code = 0;
  const std::function<void()>* work = nullptr;
  ErrorState error;  // in: the worker's pending error; out: the state after the work
  bool done = false;
  bool cancelled = false;
};

std::mutex lock;
std::condition_variable answered;
std::deque<Request*> pending;
bool served = false;

}  // namespace

bool interface_thread_request(int code, const std::function<void()>& work) {
  if (CurrentThreadContext().isInterfaceThread) {
    work();
    return true;
  }
  Request request;
  request.code = code;
  request.work = &work;
  SaveError(request.error);
  std::unique_lock<std::mutex> guard(lock);
  if (!served) {
    guard.unlock();
    RestoreError(request.error);
    return false;
  }
  pending.push_back(&request);
  while (!request.done && !request.cancelled) answered.wait_for(guard, std::chrono::milliseconds(100));
  guard.unlock();
  RestoreError(request.error);
  return request.done;
}

int serve_interface_requests() {
  if (!CurrentThreadContext().isInterfaceThread) return 0;
  int count = 0;
  for (;;) {
    Request* request = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (pending.empty()) break;
      request = pending.front();
      pending.pop_front();
    }
    // The interface thread's own error state is kept around the worker's request.
    ErrorState own;
    SaveError(own);
    RestoreError(request->error);
    (*request->work)();
    ErrorState after;
    SaveError(after);
    RestoreError(own);
    {
      std::lock_guard<std::mutex> guard(lock);
      request->error = after;
      request->done = true;
    }
    answered.notify_all();
    ++count;
  }
  return count;
}

void set_interface_requests_served(bool on) {
  {
    std::lock_guard<std::mutex> guard(lock);
    served = on;
    if (!on) {
      for (Request* r : pending) r->cancelled = true;
      pending.clear();
    }
  }
  answered.notify_all();
}
