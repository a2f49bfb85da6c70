// An in-memory machine for running scripts under the fuzzer: a virtual text
// screen whose output goes nowhere, a keyboard whose input has ended, a
// clock that moves only when something waits, one drive C: held in memory
// (folders \ and \WORK, the current one) and no programs. Nothing touches
// the real disk, the terminal or the process table.
#pragma once
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zarn {

class FuzzMachine {
 public:
  // Installs the services with setPlatform(); the destructor puts back the
  // ones that were installed before.
  FuzzMachine();
  ~FuzzMachine();
  FuzzMachine(const FuzzMachine&) = delete;
  FuzzMachine& operator=(const FuzzMachine&) = delete;

  // A file of C:\WORK with raw content.
  void putFile(const std::string& name, const std::string& bytes);

  struct Services;

 private:
  std::unique_ptr<Services> services_;
  Platform saved_;
};

}  // namespace zarn
