/*
 * Checks the worker's life cycle through small subclasses: stopping while held, pausing at a
 * checkpoint, cutting a sleep short, throwing, and ending normally. The tests act as the
 * controller and judge the outcome by the state left after the join or, for the normal end, by
 * polling.
 */
#include "libs/common/threads/base_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace tabrix::sys {
namespace {

using Clock = std::chrono::steady_clock;

struct Worker : BaseThread {
  std::atomic<int> steps{0};
  bool throw_it = false;
  // The join has to happen in the derived destructor: by the time the base one runs, steps and the
  // Execute override are already gone.
  ~Worker() override { Stop(true); }
  void Execute() override {
    if (throw_it) throw std::runtime_error("boom");
    for (int i = 0; i < 1000; ++i) {
      steps = i + 1;
      if (Checkpoint()) return;
      if (SleepFor(20)) return;
    }
  }
};

struct Sleeper : BaseThread {
  ~Sleeper() override { Stop(true); }
  void Execute() override { SleepFor(250); }
};

TEST(BaseThread, StopBeforeStartSkipsTheBody) {
  Worker w;
  w.Stop(true);
  EXPECT_EQ(w.state(), BaseThread::kStopped);
  EXPECT_EQ(w.steps.load(), 0);
}

TEST(BaseThread, StartWaitsForTheFirstCheckpoint) {
  Worker w;
  w.Start(true);
  EXPECT_EQ(w.state(), BaseThread::kPaused);
  // The worker stores the step before its checkpoint, so the first pause shows 1, not 0.
  EXPECT_EQ(w.steps.load(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(w.steps.load(), 1);  // paused until Continue or Stop
  w.Continue();
  w.WaitForCheckpoint();
  EXPECT_GE(w.steps.load(), 2);
  w.Stop(true);
  EXPECT_EQ(w.state(), BaseThread::kStopped);
  EXPECT_FALSE(w.failed());
}

TEST(BaseThread, StopEndsASleepQuickly) {
  Sleeper s;
  s.Start(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto t0 = Clock::now();
  s.Stop(true);
  // About 230 ms of the sleep remain, so ending below 200 ms shows that the stop was seen between
  // slices.
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(200));
  EXPECT_EQ(s.state(), BaseThread::kStopped);
}

TEST(BaseThread, ExceptionEndsInStoppedState) {
  Worker w;
  w.throw_it = true;
  w.Start(false);
  w.Stop(true);
  EXPECT_EQ(w.state(), BaseThread::kStopped);
}

TEST(BaseThread, NormalEndIsFinished) {
  struct Quick : BaseThread {
    ~Quick() override { Stop(true); }
    void Execute() override { Checkpoint(); }  // no controller waits: returns at once
  } q;
  q.Start(false);
  // Polls for up to a second instead of calling Stop, because a stop request before the end would
  // turn kFinished into kStopped.
  for (int i = 0; i < 200 && q.state() != BaseThread::kFinished; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(q.state(), BaseThread::kFinished);
}

}  // namespace
}  // namespace tabrix::sys
