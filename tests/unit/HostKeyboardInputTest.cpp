// The host keyboard on real descriptors: what it leaves of standard input
// for a child program, when it calls the input ended, and the Ctrl-Break key.
#include "platform/HostKeyboard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Signals.h"
#include "TestPipe.h"
#include "core/ProcessState.h"

namespace zarn {
namespace {

// A regular file holding `text`, open for reading at its start.
struct InputFile {
  std::string path;
  int fd = -1;
  explicit InputFile(const std::string& text) {
    char name[] = "/tmp/zarn-keys-XXXXXX";
    int w = mkstemp(name);
    EXPECT_GE(w, 0);
    path = name;
    EXPECT_EQ(::write(w, text.data(), text.size()), (ssize_t)text.size());
    close(w);
    fd = open(name, O_RDONLY);
  }
  ~InputFile() {
    close(fd);
    unlink(path.c_str());
  }
  void append(const std::string& text) {
    int w = open(path.c_str(), O_WRONLY | O_APPEND);
    EXPECT_EQ(::write(w, text.data(), text.size()), (ssize_t)text.size());
    close(w);
  }
};

// What a child program would read next from `fd` (at most `max` bytes);
// "" when nothing is there.
std::string childReads(int fd, size_t max) {
  pollfd pfd = {fd, POLLIN, 0};
  if (poll(&pfd, 1, 0) != 1) return "";
  std::string got(max, '\0');
  ssize_t n = ::read(fd, &got[0], max);
  got.resize(n > 0 ? (size_t)n : 0);
  return got;
}

std::vector<int> readKeys(HostKeyboard& kb, int n) {
  std::vector<int> keys;
  for (int i = 0; i < n; ++i) keys.push_back(kb.readKey());
  return keys;
}

// No console to flush while the keyboard waits.
struct NoConsole {
  Platform saved = platform();
  NoConsole() { setPlatform(Platform()); }
  ~NoConsole() { setPlatform(saved); }
};

// A pipe is looked at without taking from it; a terminal is read a byte at
// a time, so a key looked at is the shell's.
TEST(SharedInputTest, APipeGivesUpOnlyTheBytesOfTheKeysTaken) {
  NoConsole nc;
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    Pipe p;
    HostKeyboard kb(p.fds[0], terminal);  // not a real terminal: the modes are left alone
    p.send("ab\nchild line\nx");
    EXPECT_EQ(readKeys(kb, 3), (std::vector<int>{'a', 'b', 13}));
    kb.handOverInput();
    EXPECT_EQ(childReads(p.fds[0], 11), "child line\n");
    EXPECT_TRUE(kb.keyWaiting());
    kb.handOverInput();
    EXPECT_EQ(childReads(p.fds[0], 100), terminal ? "" : "x");
    p.send("yz");
    EXPECT_EQ(kb.readKey(), terminal ? 'x' : 'y');
    kb.handOverInput();
    EXPECT_EQ(childReads(p.fds[0], 100), terminal ? "yz" : "z");
  }
}

TEST(SharedInputTest, APipeLargerThanTheBufferIsTakenExactly) {
  NoConsole nc;
  Pipe p;
  HostKeyboard kb(p.fds[0], false);
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
  p.send(lines + "child\n");
  std::vector<int> expected;
  for (unsigned char c : lines)
    if (c != '\n') expected.push_back(c == '\r' ? 13 : c);
  EXPECT_EQ(readKeys(kb, (int)expected.size()), expected);
  kb.handOverInput();
  EXPECT_EQ(childReads(p.fds[0], 100), "child\n") << "the LF of the last pair was the shell's";
}

TEST(SharedInputTest, ARegularFileIsSoughtBackBeforeAChild) {
  NoConsole nc;
  struct Case {
    const char* name;
    std::string before;  // the shell's input
    int keys;            // the keys it makes, Enter last
    std::string after;   // what the child then reads first
  };
  const std::vector<Case> cases = {
      {"LF", "ab\n", 3, "child\n"},
      {"the LF of a CR LF pair is the shell's", "ab\r\n", 3, "child\r\n"},
      {"beyond the first buffer", std::string(700, 'x') + "\n", 701, "child\n"},
      {"at the end of the first buffer", std::string(511, 'x') + "\r\n", 512, "child\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFile f(c.before + c.after + "next");
    HostKeyboard kb(f.fd, false);
    EXPECT_EQ(readKeys(kb, c.keys).back(), 13);
    kb.handOverInput();
    EXPECT_EQ(childReads(f.fd, c.after.size()), c.after);
    EXPECT_EQ(readKeys(kb, 5), (std::vector<int>{'n', 'e', 'x', 't', -1})) << "the shell goes on after the child";
  }
}

TEST(SharedInputTest, AFileThatEndedIsReadAgainAfterAChild) {
  NoConsole nc;
  InputFile f("a\n");
  HostKeyboard kb(f.fd, false);
  EXPECT_EQ(readKeys(kb, 3), (std::vector<int>{'a', 13, -1}));
  EXPECT_TRUE(kb.inputEnded());
  kb.handOverInput();
  f.append("b\n");  // what the child left: the file grew meanwhile
  EXPECT_FALSE(kb.inputEnded());
  EXPECT_EQ(readKeys(kb, 3), (std::vector<int>{'b', 13, -1}));
}

TEST(SharedInputTest, TheInputEndsOnlyWhenNoKeyIsLeft) {
  NoConsole nc;
  Pipe p;
  HostKeyboard kb(p.fds[0], false);
  EXPECT_FALSE(kb.inputEnded()) << "an open pipe has not ended";
  p.send("a\r\n");
  p.end();
  EXPECT_FALSE(kb.inputEnded()) << "the end is not seen yet";
  EXPECT_EQ(readKeys(kb, 2), (std::vector<int>{'a', 13}));
  EXPECT_FALSE(kb.keyWaiting()) << "only the LF of the pair was left";
  EXPECT_TRUE(kb.inputEnded());
  EXPECT_EQ(kb.readKey(), -1);
}

TEST(BreakKeyTest, CtrlBackslashInRawModeIsCtrlBreak) {
  NoConsole nc;
  Pipe p;
  HostKeyboard kb(p.fds[0], true);
  p.send("a\x1c");
  breakPending = 0;
  EXPECT_EQ(kb.readKey(), 'a');
  EXPECT_EQ(breakPending, 0);
  EXPECT_TRUE(kb.keyWaiting());
  EXPECT_EQ(breakPending, 0) << "a look at the key raises nothing";
  EXPECT_EQ(readKeys(kb, 2), (std::vector<int>{0, 0})) << "the zero key code, scan code 0";
  EXPECT_EQ(breakPending, 1);

  // While a child program owns the keyboard a break does nothing.
  breakPending = 0;
  setBreaksIgnored(true);
  p.send("\x1c");
  EXPECT_EQ(readKeys(kb, 2), (std::vector<int>{0, 0}));
  setBreaksIgnored(false);
  EXPECT_EQ(breakPending, 0);

  // From a pipe byte 28 is only a byte.
  Pipe q;
  HostKeyboard stream(q.fds[0], false);
  q.send("\x1c");
  EXPECT_EQ(stream.readKey(), 28);
  EXPECT_EQ(breakPending, 0);
}

}  // namespace
}  // namespace zarn
