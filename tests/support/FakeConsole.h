// The console of the fake machine: the host console in stream mode, its
// output kept in memory, as a script run into a pipe would print it. The
// hand-over around a child program is written into an event list.
#pragma once
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "platform/HostConsole.h"

namespace zarn {

namespace detail {
// Built before the console, which writes into it up to its destructor.
struct SinkHolder {
  CaptureSink sink;
};
}  // namespace detail

class FakeConsole : private detail::SinkHolder, public HostConsole {
 public:
  explicit FakeConsole(std::vector<std::string>* events = nullptr)
      : HostConsole(&sink, HostConsole::Mode::Stream), events_(events) {}

  // Everything printed so far (the console's buffer flushed first).
  std::string output() {
    flush();
    return sink.bytes;
  }
  void clearOutput() {
    flush();
    sink.bytes.clear();
  }
  CaptureSink& capture() { return sink; }

  void suspendForChild() override {
    if (events_) events_->push_back("suspend");
    HostConsole::suspendForChild();
  }
  void resumeAfterChild() override {
    if (events_) events_->push_back("resume");
    HostConsole::resumeAfterChild();
  }

 private:
  std::vector<std::string>* events_;
};

}  // namespace zarn
