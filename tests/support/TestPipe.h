// A pipe for tests that feed a reader through a real descriptor: the test
// keeps the write end, sends bytes and may end the input.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace zarn {

struct Pipe {
  int fds[2];
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  void send(const std::string& s) { ASSERT_EQ(::write(fds[1], s.data(), s.size()), (ssize_t)s.size()); }
  void end() {
    close(fds[1]);
    fds[1] = -1;
  }
};

}  // namespace zarn
