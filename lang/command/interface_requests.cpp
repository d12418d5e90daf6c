/*
 * Carries functions from other threads to the interface thread through two queues under one mutex.
 * A waiting request stays on its worker's stack and is queued by address, while posted work is
 * moved into its queue and the poster goes on. Serving runs the posted work first, then the
 * requests.
 */
#include "lang/command/interface_requests.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"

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
std::deque<std::function<void()>> posted;  // work whose poster does not wait
bool served = false;

// Runs what was posted, keeping the interface thread's error state around it.
int run_posted() {
  int count = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (posted.empty()) break;
      work = std::move(posted.front());
      posted.pop_front();
    }
    ErrorState own;
    SaveError(own);
    // Posted work starts with no error pending, and any error it leaves is replaced by the saved
    // state.
    ClearError();
    work();
    RestoreError(own);
    ++count;
  }
  return count;
}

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
  // The queue now holds the address of a local, so this function may not return before the request
  // is done or cancelled; either way the pointer has left the queue by then.
  pending.push_back(&request);
  while (!request.done && !request.cancelled) answered.wait_for(guard, std::chrono::milliseconds(100));
  guard.unlock();
  RestoreError(request.error);
  return request.done;
}

bool interface_thread_post(int /*code: the kind of work; what runs is the function*/, std::function<void()> work) {
  if (CurrentThreadContext().isInterfaceThread) {
    work();
    return true;
  }
  std::lock_guard<std::mutex> guard(lock);
  if (!served) return false;
  posted.push_back(std::move(work));
  return true;
}

int serve_interface_requests() {
  if (!CurrentThreadContext().isInterfaceThread) return 0;
  int count = run_posted();
  for (;;) {
    Request* request = nullptr;
    {
      // The lock covers only the removal. Holding it during the work would block other threads
      // that queue, and would hang if the work itself called back into these functions and took
      // the lock.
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
      // The error is stored before done is set, under the lock the worker checks with. After this
      // block the request must not be touched, since its worker may have returned.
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
      // Reaches only requests still queued; one already taken for serving is finished and reported
      // as done.
      for (Request* r : pending) r->cancelled = true;
      pending.clear();
      posted.clear();
    }
  }
  answered.notify_all();
}
