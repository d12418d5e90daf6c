/*
 * Checks how work is handed to the interface thread. On that thread it runs at once; from a worker
 * it waits until the interface thread serves it, and the worker's error state travels there and
 * back. With no serving, the request returns false and the work is not run.
 */
#include "lang/command/interface_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"

namespace {

struct RequestFixture : ::testing::Test {
  void SetUp() override {
    // The thread running the test plays the interface thread; the threads started in the tests are
    // the workers.
    CurrentThreadContext().isInterfaceThread = 1;
    ClearError();
  }
  void TearDown() override {
    // Serving is a shared switch, so it is turned off again for the next test.
    set_interface_requests_served(false);
    ClearError();
  }
};

TEST_F(RequestFixture, OnTheInterfaceThreadTheWorkRunsAtOnce) {
  int runs = 0;
  EXPECT_TRUE(interface_thread_request(13, [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
}

// Three errors must stay apart: the work sees the worker's 47, its new 51 returns to the worker,
// and the interface thread gets its own 10 back.
TEST_F(RequestFixture, WorkerRequestsRunOnTheInterfaceThreadWithTheirErrors) {
  set_interface_requests_served(true);
  SetError(10);  // the interface thread's own error is kept apart
  std::atomic<bool> served{false}, ranOnInterface{false};
  int codeSeenThere = -1, codeAfter = -1;
  std::thread worker([&] {
    SetError(47);
    served = interface_thread_request(7, [&] {
      ranOnInterface = CurrentThreadContext().isInterfaceThread != 0;
      codeSeenThere = ErrorCode();
      ClearError();
      SetError(51);
    });
    codeAfter = ErrorCode();
    ClearError();
  });
  while (serve_interface_requests() == 0) std::this_thread::yield();
  worker.join();
  EXPECT_TRUE(served);
  EXPECT_TRUE(ranOnInterface);
  EXPECT_EQ(codeSeenThere, 47);
  EXPECT_EQ(codeAfter, 51);
  EXPECT_EQ(ErrorCode(), 10);
}

// The first request finds no serving and is refused at once; the second is already waiting when
// serving ends. Both must answer false. The plain variables are read only after join, when the
// worker has finished.
TEST_F(RequestFixture, WithoutAServerNothingRunsAndWaitersAreCancelled) {
  bool ran = false;
  bool answer = true;
  std::thread lonely([&] { answer = interface_thread_request(12, [&] { ran = true; }); });
  lonely.join();
  EXPECT_FALSE(answer);
  set_interface_requests_served(true);
  std::thread waiting([&] { answer = interface_thread_request(12, [&] { ran = true; }); });
  // Gives the worker time to start waiting. If it is late, the request is refused anyway and the
  // answer is the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  set_interface_requests_served(false);
  waiting.join();
  EXPECT_FALSE(answer);
  EXPECT_FALSE(ran);
}

}  // namespace
