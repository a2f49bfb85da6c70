// The time built-ins against a fake clock: sleep's 16-bit millisecond
// arithmetic, the delay's deadline and its deafness to breaks, and the time
// and date texts built from the clock's local time. One test uses the host
// clock with a real SIGINT.
#include "builtins/TimeBuiltins.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeMachine.h"
#include "builtins/Builtins.h"
#include "builtins/DosInterpreter.h"
#include "builtins/TimeText.h"
#include "platform/HostClock.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "runner/CallFrame.h"
#include "core/ProcessState.h"

namespace zarn {
namespace {

// Far above 32 bits, so a deadline cut to 32 bits would show.
constexpr u64 kStart = 0x1234500000000ull;

class TimeBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Waits wake early: each moves the time on by at most 100 ms and raises
    // a break, as a sleep woken by SIGINT would.
    clock_.ms = kStart;
    clock_.waitSlice = 100;
    clock_.breakDuringWaits = true;
    breakPending = 0;
    frame_ = new OuterFrame();
    in_.callStack.append(frame_);
  }
  void TearDown() override {
    breakPending = 0;
    localeFlags = savedLocale_;
  }

  // Runs a body with integer arguments and an empty result.
  u16 call(u16 (*body)(Interpreter&), const std::vector<i32>& args = {}) {
    frame_->locals.clear();
    frame_->result.setEmpty();
    for (i32 a : args) {
      Variable* v = new Variable();
      v->setInt(a);
      frame_->locals.append(v);
    }
    return body(in_);
  }
  std::string resultText() { return frame_->result.toString().c_str(); }

  FakeMachine machine_;
  FakeClock& clock_ = machine_.clock;
  DosInterpreter in_;
  OuterFrame* frame_ = nullptr;
  u16 savedLocale_ = localeFlags;
};

TEST(SleepMillisecondsTest, KeepsTheLowSixteenBitsOfSecondsTimesAThousand) {
  const struct {
    i32 seconds;
    u16 ms;
  } cases[] = {
      {0, 0},
      {1, 1000},
      {2, 2000},
      {65, 65000},
      {66, 464},     // 66000 - 65536
      {-1, 64536},   // -1000 + 65536
      {65536, 0},    // 65536000 is a multiple of 65536
      {131, 65464},  // 131000 - 65536
      {-66, 65072},  // -66000 + 2 * 65536
      // The product overflows 32 bits; only its low 16 bits count.
      {2147483647, 64536},
      {-2147483647 - 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sleepMilliseconds(c.seconds), c.ms) << c.seconds << " seconds";
}

TEST_F(TimeBuiltinsTest, DelayWaitsForItsDeadlineThroughBreaks) {
  for (u16 ms : {(u16)1, (u16)464, (u16)65000, (u16)65535}) {
    clock_.deadlines.clear();
    u64 start = clock_.ms;
    breakPending = 0;
    delayMilliseconds(ms);
    EXPECT_EQ(clock_.ms, start + ms) << ms << " ms";
    ASSERT_FALSE(clock_.deadlines.empty()) << ms << " ms";
    // Woken early again and again, the delay asks for the same deadline each
    // time, and leaves the break for the statement loop to see.
    for (u64 d : clock_.deadlines) EXPECT_EQ(d, start + ms) << ms << " ms";
    EXPECT_EQ(breakPending, 1) << ms << " ms";
  }
}

TEST_F(TimeBuiltinsTest, DelayOfZeroDoesNotWait) {
  delayMilliseconds(0);
  EXPECT_EQ(clock_.ms, kStart);
  EXPECT_TRUE(clock_.deadlines.empty() || clock_.deadlines.back() <= kStart);
}

TEST_F(TimeBuiltinsTest, SleepWaitsItsSixteenBitMilliseconds) {
  const struct {
    i32 seconds;
    u64 waited;
  } cases[] = {{0, 0}, {2, 2000}, {66, 464}, {-1, 64536}, {65536, 0}};
  for (const auto& c : cases) {
    u64 start = clock_.ms;
    EXPECT_EQ(call(bi_sleep, {c.seconds}), 1);
    EXPECT_EQ(clock_.ms - start, c.waited) << "sleep(" << c.seconds << ")";
    EXPECT_TRUE(frame_->result.type() == VT_EMPTY) << "sleep(" << c.seconds << ")";
  }
}

TEST_F(TimeBuiltinsTest, TimeAndDateComeFromTheLocalClockInTheChosenLayout) {
  const struct {
    DateTime at;
    u16 flags;
    const char* time;
    const char* date;
  } cases[] = {
      {{2009, 3, 3, 9, 5, 7}, 0, " 9:05:07 am", " 3/03/2009"},
      {{2009, 3, 3, 9, 5, 7}, 1, "09:05:07", "2009-03-03"},
      {{2009, 3, 3, 9, 5, 7}, 2, " 9:05:07 am", " 3/03/2009"},
      {{2009, 3, 3, 9, 5, 7}, 3, "09:05:07", "2009-03-03"},
      {{1999, 12, 31, 0, 30, 0}, 0, "12:30:00 am", "12/31/1999"},
      {{1999, 12, 31, 23, 59, 59}, 0, "11:59:59 pm", "12/31/1999"},
      {{2024, 1, 9, 12, 0, 0}, 0, "12:00:00 pm", " 1/09/2024"},
      {{2024, 1, 9, 12, 0, 0}, 1, "12:00:00", "2024-01-09"},
  };
  for (const auto& c : cases) {
    clock_.local = c.at;
    localeFlags = c.flags;
    EXPECT_EQ(call(bi_gettime), 1);
    EXPECT_EQ(resultText(), c.time) << "flags " << c.flags;
    EXPECT_EQ(call(bi_getdate), 1);
    EXPECT_EQ(resultText(), c.date) << "flags " << c.flags;
  }
}

TEST_F(TimeBuiltinsTest, SetlocaleKeepsTheLowSixteenBits) {
  const struct {
    i32 value;
    u16 flags;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {65537, 1}, {65536, 0}, {-1, 0xFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(call(bi_setlocale, {c.value}), 1);
    EXPECT_EQ(localeFlags, c.flags) << c.value;
  }
}

// The host clock sleeps through a real SIGINT: the handler only marks the
// break, and the wait goes on to its deadline.
TEST(HostDelayTest, SigintDuringTheWaitDoesNotEndItEarly) {
  installSignalHandlers();
  HostClock host;
  Platform saved = platform();
  Platform p = saved;
  p.clock = &host;
  setPlatform(p);
  breakPending = 0;

  pthread_t waiter = pthread_self();
  std::atomic<u64> sentAt{0};
  u64 before = host.monotonicMs();
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    sentAt = host.monotonicMs();
    pthread_kill(waiter, SIGINT);
  });
  delayMilliseconds(200);
  u64 after = host.monotonicMs();
  breaker.join();
  setPlatform(saved);

  // The signal arrived while the delay was waiting, and the wait went on.
  EXPECT_LT(sentAt.load(), before + 200);
  EXPECT_GE(after - before, 200u);
  EXPECT_EQ(breakPending, 1);
  breakPending = 0;
}

}  // namespace
}  // namespace zarn
