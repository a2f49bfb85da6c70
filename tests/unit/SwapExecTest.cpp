/*
 * Starts programs through runProgramSwapped and checks which file runs, what arguments and
 * environment the child gets, and which error value is left when nothing starts. SwapExecTest
 * works on the fake disk with a runner that records its calls, so a refusal can be told from a
 * start by the run count. SwapExecHostTest swaps in the host file system and host runner and
 * starts real shell scripts. In both fixtures, run builds a fresh argument vector, and
 * swapErrorValue has a meaning for the test after a result of -1.
 */
#include "shell/SwapExec.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeMachine.h"
#include "core/EnvBlock.h"
#include "core/Memory.h"
#include "platform/FileSystem.h"
#include "platform/HostFileSystem.h"
#include "platform/HostPrograms.h"
#include "platform/Platform.h"
#include "platform/Programs.h"
#include "core/ProcessState.h"

namespace zarn {
namespace {

using Words = std::vector<std::string>;

// A vector as the command runner builds it: null-terminated, argument 0
// the program name.
class ArgVector {
 public:
  explicit ArgVector(const Words& words) : words_(words) {
    // The pointers lead into words_, this object's own copy, so they are good while the object
    // lives and its words are not changed. The loop takes references because pointers into copied
    // strings would dangle.
    for (std::string& w : words_) pointers_.push_back(&w[0]);
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  Words words_;
  std::vector<char*> pointers_;
};

// On the fake machine, whose drives C: and D: hold the files each case
// names.
class SwapExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.disk.addDrive(4);
    runner_.result = ProgramResult();
    // A successful start is the default, so a case sets just the part of the result it is about.
    runner_.result.started = true;
  }

  i16 run(const char* path, const Words& args) {
    ArgVector vector(args);
    return runProgramSwapped(path, vector.get());
  }
  // Exactly the files of `files` on the disk (all empty).
  void haveFiles(const std::set<std::string>& files) {
    // Files of an earlier case must go first: a leftover FOO.COM would win over the next case's
    // FOO.EXE.
    machine_.disk.clear();
    machine_.disk.addDrive(4);
    for (const std::string& f : files) ASSERT_TRUE(machine_.disk.putFile(f, ""));
  }
  std::string hostPathOf(const char* dosPath) {
    char host[kMaxPath];
    EXPECT_TRUE(machine_.disk.hostPath(dosPath, host, sizeof host));
    return host;
  }

  // Declared before the two references below because they are bound to its members.
  FakeMachine machine_;
  FakePrograms& runner_ = machine_.programs;
  Words& events_ = machine_.events;
};

TEST_F(SwapExecTest, LooksUpNamesWithoutExtension) {
  struct Case {
    const char* path;
    std::set<std::string> files;
    const char* runs;  // the DOS path started
  };
  // The lookup order is NAME.COM, NAME.EXE, then NAME. The first row has all three files, and the
  // next two each take away the previous winner.
  const Case cases[] = {
      {"C:\\BIN\\FOO", {"C:\\BIN\\FOO.COM", "C:\\BIN\\FOO.EXE", "C:\\BIN\\FOO"}, "C:\\BIN\\FOO.COM"},
      {"C:\\BIN\\FOO", {"C:\\BIN\\FOO.EXE", "C:\\BIN\\FOO"}, "C:\\BIN\\FOO.EXE"},
      {"C:\\BIN\\FOO", {"C:\\BIN\\FOO"}, "C:\\BIN\\FOO"},
      // Otherwise the name itself, whatever it is: the start tells.
      {"C:\\BIN\\FOO", {"C:\\BIN\\FOO.BAT"}, "C:\\BIN\\FOO"},
      // A dot in the last component: used as it is, without a lookup.
      {"C:\\BIN\\FOO.BAT", {"C:\\BIN\\FOO.BAT.COM"}, "C:\\BIN\\FOO.BAT"},
      {"tool.", {}, "tool."},
      // Dots before the last ':', '\' or '/' do not count.
      {"C:\\A.B\\FOO", {"C:\\A.B\\FOO.EXE"}, "C:\\A.B\\FOO.EXE"},
      {"C:/x.d/tool", {"C:/x.d/tool.COM"}, "C:/x.d/tool.COM"},
      {"D:FOO", {"D:FOO.COM"}, "D:FOO.COM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    haveFiles(c.files);
    runner_.runs = 0;
    runner_.result.returnCode = 0;
    EXPECT_EQ(0, run(c.path, {"foo"}));
    ASSERT_EQ(1, runner_.runs);
    std::string host = hostPathOf(c.runs);
    EXPECT_EQ(host, runner_.path);
    // Argument 0 reaches the child as the host path of the started file, not as the "foo" passed
    // in.
    EXPECT_EQ(Words{host}, runner_.argv);
  }
}

TEST_F(SwapExecTest, CommandTailLimit) {
  haveFiles({"P.COM"});
  struct Case {
    Words args;
    bool runs;
  };
  // Each argument after argument 0 costs its own length plus one blank before it, and the tail may
  // hold 127 characters.
  const Case cases[] = {
      {{"p", std::string(126, 'x')}, true},                      // 127 characters
      {{"p", std::string(127, 'x')}, false},                     // 128
      {{"p", std::string(60, 'x'), std::string(65, 'y')}, true},   // 1 + 60 + 1 + 65 = 127
      {{"p", std::string(60, 'x'), std::string(66, 'y')}, false},  // 128
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    runner_.runs = 0;
    i16 result = run("P.COM", c.args);
    if (c.runs) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(1, runner_.runs);
    } else {
      EXPECT_EQ(-1, result);
      EXPECT_EQ(20, swapErrorValue());
      EXPECT_EQ(0, runner_.runs);
    }
  }
}

TEST_F(SwapExecTest, ChildGetsTheTailSplitAtBlanks) {
  haveFiles({"C:\\P.EXE"});
  // The arguments are joined into one tail and split again at blanks: "b c" arrives as two words
  // and the empty argument vanishes, but a tab does not split.
  ASSERT_EQ(0, run("C:\\P", {"ignored", "a", "b c", "d", "", "e\tf"}));
  EXPECT_EQ((Words{hostPathOf("C:\\P.EXE"), "a", "b", "c", "d", "e\tf"}), runner_.argv);
  // The order matters: the program runs between suspend and resume.
  EXPECT_EQ((Words{"input", "suspend", "run", "resume"}), events_);
}

TEST_F(SwapExecTest, ChildGetsTheShellEnvironment) {
  haveFiles({"P.COM"});
  EnvBlock& env = shellEnvironment();
  // The name is set in lower case but removed, and expected in the child, in upper case, so
  // setting must fold it.
  ASSERT_TRUE(env.set("zarn_swap_test", "yes"));
  ASSERT_EQ(0, run("P.COM", {"p"}));
  // The runner recorded the child's list during the run, so the entry can leave the shared
  // environment now. The walk below then yields the other entries, and this one is added at the
  // end.
  env.remove("ZARN_SWAP_TEST");
  Words expected;
  for (const char* e = env.first(); e; e = env.next(e)) expected.push_back(e);
  expected.push_back("ZARN_SWAP_TEST=yes");
  // The test entry was last; the others are the host's, in block order.
  EXPECT_EQ(expected, runner_.envp);
}

TEST_F(SwapExecTest, ResultsAndStartFailures) {
  haveFiles({"P.COM"});
  struct Case {
    bool started;
    int errorValue;
    int returnCode;
    i16 result;
  };
  // Codes above one byte must come through whole, such as 512 + 9 = 521. A failed start gives -1
  // whatever the cause, which has to be read separately.
  const Case cases[] = {
      {true, 0, 3, 3},
      {true, 0, 256, 256},
      {true, 0, 512 + 9, 512 + 9},
      {false, 5, 0, -1},
      {false, 11, 0, -1},
      {false, 8, 0, -1},
  };
  for (const Case& c : cases) {
    // Packs both numbers into one trace value: return code 3 shows as 3, error value 5 as 5000.
    SCOPED_TRACE(c.returnCode + c.errorValue * 1000);
    runner_.result.started = c.started;
    runner_.result.errorValue = c.errorValue;
    runner_.result.returnCode = c.returnCode;
    EXPECT_EQ(c.result, run("P.COM", {"p"}));
    if (!c.started) {
      EXPECT_EQ(c.errorValue, swapErrorValue());
    }
  }
}

TEST_F(SwapExecTest, RefusesBeforeStarting) {
  // A path with no room left for an extension in the lookup buffer.
  std::string longPath = "C:\\" + std::string(kMaxPath, 'a');
  EXPECT_EQ(-1, run(longPath.c_str(), {"p"}));
  EXPECT_EQ(2, swapErrorValue());
  // The path is refused by its length alone, before the disk is asked about any name.
  EXPECT_TRUE(machine_.disk.queried.empty());

  // No memory for the child's environment list.
  haveFiles({"P.COM"});
  memFailAt(memAllocCount() + 1, true);
  i16 result = run("P.COM", {"p"});
  memFailAt(0);
  EXPECT_EQ(-1, result);
  EXPECT_EQ(8, swapErrorValue());
  EXPECT_EQ(0, runner_.runs);
  // The failure comes before anything is suspended, so there is nothing to resume either.
  EXPECT_TRUE(events_.empty());
}

// Real child processes: small shell scripts in a scratch folder mapped as
// drive C:, run through the host file system and the host runner.
class SwapExecHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("ZARN_TEST_TMP");
    // An unset or empty variable falls back to /tmp.
    std::string root = base && *base ? base : "/tmp";
    ::mkdir(root.c_str(), 0755);
    std::string pattern = root + "/swapexecXXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    ASSERT_NE(nullptr, ::mkdtemp(buffer.data()));
    dir_ = buffer.data();
    // Built here and not as a plain member because the folder's name is known only after mkdtemp.
    fs_.reset(new HostFileSystem(("C=" + dir_).c_str(), dir_.c_str()));
    machine_.use(*fs_);
    machine_.use(runner_);
  }
  void TearDown() override {
    // rmdir removes only empty folders, so the scripts go first. A test that makes subfolders has
    // to remove them itself.
    for (const std::string& f : files_) ::unlink(f.c_str());
    ::rmdir(dir_.c_str());
  }

  void script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk and the
    // file no longer open for writing when the script is started.
    std::ofstream(path) << body;
    ::chmod(path.c_str(), mode);
    files_.push_back(path);
  }

  i16 run(const char* path, const Words& args) {
    ArgVector vector(args);
    return runProgramSwapped(path, vector.get());
  }

  std::string dir_;
  Words files_;
  FakeMachine machine_;
  std::unique_ptr<HostFileSystem> fs_;
  HostProgramRunner runner_;
};

TEST_F(SwapExecHostTest, RunsHostPrograms) {
  script("exit3", "#!/bin/sh\nexit 3\n");
  script("argcount", "#!/bin/sh\nexit $#\n");
  script("interrupted", "#!/bin/sh\nkill -INT $$\nsleep 5\n");
  script("terminated", "#!/bin/sh\nkill -TERM $$\nsleep 5\n");
  script("envcheck", "#!/bin/sh\n[ \"$ZARN_HOST_TEST\" = \"a b\" ] && exit 7\nexit 1\n");
  ASSERT_TRUE(shellEnvironment().set("ZARN_HOST_TEST", "a b"));
  // A signal the shell ignores must not stay ignored in the child.
  struct sigaction ignore = {}, saved = {};
  // An ignored signal stays ignored across exec, so without a reset in the child the "interrupted"
  // script would survive its own SIGINT and sleep on instead of giving 256.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &saved);

  struct Case {
    const char* path;
    Words args;
    i16 result;
  };
  // An exit status comes back as it is, SIGINT as 256, and SIGTERM, signal 15, as 512 + 15 = 527.
  // ARGCOUNT sees 4 arguments because "b c" is split.
  const Case cases[] = {
      {"C:\\EXIT3", {"exit3"}, 3},
      {"C:\\ARGCOUNT", {"argcount", "a", "b c", "d"}, 4},
      {"C:\\INTERRUPTED", {"interrupted"}, 256},
      {"C:\\TERMINATED", {"terminated"}, 512 + 15},
      {"C:\\ENVCHECK", {"envcheck"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // EXPECT lets the loop go on after a mismatch, so the signal handling and the environment
    // below are still restored.
    EXPECT_EQ(c.result, run(c.path, c.args));
  }
  ::sigaction(SIGINT, &saved, nullptr);
  shellEnvironment().remove("ZARN_HOST_TEST");
}

TEST_F(SwapExecHostTest, ProgramsThatCannotStart) {
  script("plain.txt", "#!/bin/sh\nexit 0\n", 0644);     // not executable
  script("garbage.com", "\x01\x02\x03 not a program\n");  // no known format
  ::mkdir((dir_ + "/folder.d").c_str(), 0755);
  ::mkdir((dir_ + "/data").c_str(), 0755);
  struct Case {
    const char* path;
    int errorValue;
  };
  // The value is 2 when the lookup finds nothing, 5 for a folder or a file without execute
  // permission, and 11 for an unknown format. PLAIN gives 2 because .TXT is not among the
  // extensions tried.
  const Case cases[] = {
      {"C:\\MISSING", 2},
      {"C:\\MISSING.EXE", 2},
      {"C:\\PLAIN.TXT", 5},
      {"C:\\FOLDER.D", 5},
      {"C:\\DATA", 5},  // a folder reached as NAME, after NAME.COM and NAME.EXE
      {"C:\\PLAIN", 2},
      {"C:\\GARBAGE.COM", 11},
      {"C:\\GARBAGE", 11},  // found as GARBAGE.COM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(-1, run(c.path, {"x"}));
    EXPECT_EQ(c.errorValue, swapErrorValue());
  }
  ::rmdir((dir_ + "/folder.d").c_str());
  ::rmdir((dir_ + "/data").c_str());
}

}  // namespace
}  // namespace zarn
