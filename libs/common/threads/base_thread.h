#pragma once
// The base of long-running workers: one thread per object, created held, whose body is the
// subclass's Execute. A controller starts it, waits for it at checkpoints, lets it go on and
// asks it to stop; the worker polls the stop request in its loops and sleeps in slices of at
// most 100 ms so that a stop is seen quickly.
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace tabrix::sys {

class BaseThread {
 public:
  enum State { kCreated = 0, kRunning = 1, kPaused = 2, kFinished = 3, kStopped = 4 };

  // Thread priorities are left to the system; the stack size is the system's default.
  BaseThread();
  // The owner stops the worker and waits for its end first; a thread still running is
  // stopped and joined here so that it never outlives its object.
  virtual ~BaseThread();
  BaseThread(const BaseThread&) = delete;
  BaseThread& operator=(const BaseThread&) = delete;

  // Controller side.
  void Start(bool wait);
  void WaitForCheckpoint();
  void Continue();
  void Stop(bool wait);
  int state() const { return state_.load(); }
  bool failed() const { return failed_.load(); }

 protected:
  // Worker side, called from Execute.
  virtual void Execute() = 0;
  bool Checkpoint();           // pauses when a controller waits; returns the stop request
  bool SleepFor(int ms);       // true as soon as a stop is requested
  bool SleepUntil(std::time_t t);
  bool SleepSeconds(int n) { return SleepUntil(std::time(nullptr) + n); }
  bool SleepUntilLocal(int year, int month, int day, int hour, int minute, int second);
  bool StopRequested() const { return stop_requested_.load(); }

 private:
  // An auto-reset event: Set releases one Wait, then the event is clear again.
  class Event {
   public:
    void Set();
    void Wait();

   private:
    std::mutex m_;
    std::condition_variable cv_;
    bool signalled_ = false;
  };

  void Run();
  void Release();  // lets the held thread begin

  Event checkpoint_event_;
  Event continue_event_;
  Event release_event_;
  std::atomic<int> state_{kCreated};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> failed_{false};
  std::atomic<bool> released_{false};
  // Last, so that everything the thread touches exists before it starts.
  std::thread thread_;
};

}  // namespace tabrix::sys
