/*
 * Resets the shell's process-wide flags and the fake machine's disk and console, runs one command
 * line on an interpreter stack, and returns the captured output.
 */
#include "ScriptHarness.h"

#include "core/ProcessState.h"
#include "platform/Stack.h"
#include "shell/CommandShell.h"

namespace zarn {

namespace {

struct RunJob {
  const char* line;
  int ok;
};

int runJob(void* p) {
  RunJob* job = static_cast<RunJob*>(p);
  job->ok = runShellLine(job->line);
  return 0;
}

}  // namespace

ScriptHarness::ScriptHarness() : machine_(new FakeMachine) {}

ScriptHarness::~ScriptHarness() = default;

void ScriptHarness::putFile(const std::string& name, const std::string& text) {
  machine_->disk.putFile("C:\\WORK\\" + name, text);
}

void ScriptHarness::removeAllFiles() { machine_->disk.removeAllFiles(); }

void ScriptHarness::setBreakDuringWaits(bool on) { machine_->clock.breakDuringWaits = on; }

std::string ScriptHarness::run(const std::string& line) {
  shellRunning = 1;
  breakPending = 0;
  exitRequested = 0;
  breakEnabled = 1;
  textScreenEnabled = 1;
  MemoryDisk& disk = machine_->disk;
  disk.selectDrive(3);
  disk.changeDir("C:\\WORK");
  machine_->console.clearOutput();
  // The job and the line's text belong to this call, so the interpreter must be done with both
  // before run returns. ok starts at 0, so a line that never ran counts as failed.
  RunJob job{line.c_str(), 0};
  runOnInterpreterStack(runJob, &job);
  lastOk_ = job.ok != 0;
  return machine_->console.output();
}

}  // namespace zarn
