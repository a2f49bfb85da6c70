// Where a test console's output goes: kept in a string, shown on standard
// error as well when `echo` is set, or dropped when `keep` is off (a fuzz
// run prints without bound).
#pragma once
#include <cstdio>
#include <string>

#include "platform/Console.h"

namespace zarn {

class CaptureSink : public OutputSink {
 public:
  void write(const char* data, size_t n) override {
    if (keep) bytes.append(data, n);
    if (echo) std::fwrite(data, 1, n, stderr);
  }

  std::string bytes;
  bool keep = true;
  bool echo = false;
};

}  // namespace zarn
