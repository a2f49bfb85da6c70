// The programs of the fake machine: nothing runs. Each start is recorded
// (the host path, argv and envp it would have given the child, and "run" in
// the event list) and answered with `result`, by default "not found"
// (not started, error value 2).
#pragma once
#include <string>
#include <vector>

#include "platform/Programs.h"

namespace zarn {

class FakePrograms : public ProgramRunner {
 public:
  explicit FakePrograms(std::vector<std::string>* events = nullptr) : events_(events) { result.errorValue = 2; }

  ProgramResult run(const char* hostPath, char* const args[], char* const env[]) override {
    if (events_) events_->push_back("run");
    ++runs;
    path = hostPath;
    argv.clear();
    for (char* const* a = args; *a; ++a) argv.push_back(*a);
    envp.clear();
    for (char* const* e = env; *e; ++e) envp.push_back(*e);
    return result;
  }

  ProgramResult result;
  int runs = 0;
  std::string path;  // of the last start
  std::vector<std::string> argv;
  std::vector<std::string> envp;

 private:
  std::vector<std::string>* events_;
};

}  // namespace zarn
