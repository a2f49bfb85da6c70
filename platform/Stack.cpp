#include "platform/Stack.h"

#include <pthread.h>
#include <signal.h>

#include "platform/StackMeasure.h"

namespace zarn {

namespace {
thread_local const char* tStackBase = nullptr;
size_t gBudget = size_t(12) * 1024 * 1024;
// The thread's stack is larger than the budget: library calls made at the
// deepest permitted point (formatting, file and terminal services) need room.
constexpr size_t kThreadStack = size_t(20) * 1024 * 1024;
constexpr size_t kScriptReserve = size_t(64) * 1024;

struct Job {
  int (*fn)(void*);
  void* arg;
  int result;
};

void* threadMain(void* p) {
  Job* job = static_cast<Job*>(p);
  stackSetBase();
  job->result = job->fn(job->arg);
  return nullptr;
}
}  // namespace

void stackSetBase() { tStackBase = stackFrameAddress(); }
void stackSetBudget(size_t bytes) { gBudget = bytes; }
size_t stackBudget() { return gBudget; }
size_t stackScriptReserve() { return kScriptReserve; }
u32 callDepthLimit() { return 200000; }

size_t stackRemaining() { return stackLeft(tStackBase, gBudget); }

int runOnInterpreterStack(int (*fn)(void*), void* arg) {
  Job job{fn, arg, 0};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kThreadStack);
  pthread_t thread;
  if (pthread_create(&thread, &attr, threadMain, &job) != 0) {
    pthread_attr_destroy(&attr);
    stackSetBase();
    return fn(arg);  // no thread to be had: run here, still measured
  }
  pthread_attr_destroy(&attr);
  // The keyboard break goes to the thread that runs scripts and children:
  // blocked in this waiting thread, a SIGINT is handled at once by that one
  // (interrupting its wait for a child), never late by this one, where a
  // break typed for a child program could be taken for one typed after it.
  sigset_t breakSignal, previous;
  sigemptyset(&breakSignal);
  sigaddset(&breakSignal, SIGINT);
  pthread_sigmask(SIG_BLOCK, &breakSignal, &previous);
  pthread_join(thread, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return job.result;
}

}  // namespace zarn
