// The file, directory and drive operations of DosInterpreter, called as the
// built-in table calls them, over a host file system whose drive C: is a
// fresh folder. The scripts in tests/scripts cover the values; these tests
// cover what a script cannot reach: search handles and running out of memory.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeMachine.h"
#include "builtins/DosInterpreter.h"
#include "builtins/FindHandle.h"
#include "core/Memory.h"
#include "platform/HostFileSystem.h"
#include "platform/Platform.h"
#include "runner/CallFrame.h"

namespace zarn {
namespace {

using Operation = u16 (DosInterpreter::*)();

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  chmod(path, 0700);
  return remove(path);
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The value of a call as one text: the string form, each member as
// name=value, and the attachment's kind.
std::string describe(const Variable& v) {
  std::string out = v.toString().c_str();
  for (const ListNode* n = v.members().first(); n; n = n->next) {
    const Variable* m = static_cast<const Variable*>(n);
    out += std::string("|") + m->name().c_str() + "=" + m->toString().c_str();
  }
  if (v.attachment()) out += "|kind " + std::to_string(v.attachment()->kind());
  return out;
}

class FileBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* env = std::getenv("ZARN_TEST_TMP");
    std::string base = env && *env ? env : "/tmp";
    mkdir(base.c_str(), 0777);
    std::string tmpl = base + "/fbXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(name.data(), real), nullptr);
    top_ = real;
    writeFile("a.txt", "line one\nline two\n");
    writeFile("b.txt", "b");
    fs_ = new HostFileSystem(("C=" + top_).c_str(), top_.c_str());

    machine_.use(*fs_);
    frame_ = new OuterFrame();
    in_.callStack.append(frame_);
  }

  void TearDown() override {
    in_.callStack.clear();
    machine_.use(machine_.disk);
    delete fs_;
    nftw(top_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  void writeFile(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((top_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  void setArguments(const std::vector<const Variable*>& args) {
    frame_->locals.clear();
    frame_->result.setEmpty();
    for (const Variable* a : args) {
      Variable* v = new Variable();
      v->copyFrom(*a);
      frame_->locals.append(v);
    }
  }

  static const Variable* text(Variable& v, const char* t) {
    v.setString(t);
    return &v;
  }

  // Runs the operation with copies of the arguments; the value is kept in `out`.
  u16 run(Operation op, const std::vector<const Variable*>& args, Variable& out) {
    setArguments(args);
    u16 flag = (in_.*op)();
    out.copyFrom(frame_->result);
    frame_->locals.clear();
    frame_->result.setEmpty();
    return flag;
  }

  std::string output() { return machine_.console.output(); }

  std::string top_;
  HostFileSystem* fs_ = nullptr;
  FakeMachine machine_;  // its console, with the host file system in place of its disk
  DosInterpreter in_;
  OuterFrame* frame_ = nullptr;
};

TEST_F(FileBuiltinsTest, ClonedHandleContinuesOnItsOwn) {
  FindHandle handle(fs_->findFirst("*.*"));
  ASSERT_NE(handle.search, nullptr);
  ASSERT_STREQ(handle.search->found().name, "a.txt");

  Attachment* copy = handle.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->kind(), Attachment::kFindHandle);
  FindSearch* copied = static_cast<FindHandle*>(copy)->search;
  ASSERT_TRUE(copied->next());
  EXPECT_STREQ(copied->found().name, "b.txt");
  EXPECT_FALSE(copied->next());
  // The original has not moved: it finds the same next file.
  EXPECT_STREQ(handle.search->found().name, "a.txt");
  ASSERT_TRUE(handle.search->next());
  EXPECT_STREQ(handle.search->found().name, "b.txt");
  delete copy;

  // No room for the copy of the search, or for the handle: no copy, and
  // nothing left allocated.
  for (u64 nth = 1; nth <= 2; ++nth) {
    size_t before = memInUse();
    memFailAt(memAllocCount() + nth);
    Attachment* none = handle.clone();
    memFailAt(0);
    EXPECT_EQ(none, nullptr) << nth;
    EXPECT_EQ(memInUse(), before) << nth;
  }
}

// Every allocation a call makes is failed in turn. Each run either gives the
// value of an undisturbed run (or the fallback the call allows), or stops with
// one "Out of memory" report; either way nothing is left allocated.
TEST_F(FileBuiltinsTest, EveryFailedAllocationIsReportedOnceAndFreed) {
  Variable found;
  ASSERT_EQ(run(&DosInterpreter::findfirst, {}, found), 1);
  ASSERT_EQ(describe(found).rfind("a.txt|name=a.txt|date=", 0), 0u) << describe(found);

  Variable values[9];
  const Variable* nothing = text(values[0], "z*");
  const Variable* name = text(values[1], "a.txt");
  const Variable* missing = text(values[2], "nodir\\x.txt");
  const Variable* in = text(values[3], "in");
  const Variable* inOut = text(values[4], "in-out");
  const Variable* drive = text(values[5], "c:");
  const Variable* line = text(values[6], "new");
  values[7].setInt(0);
  const Variable* handle0 = &values[7];
  Variable ended;
  ASSERT_EQ(run(&DosInterpreter::findfirst, {text(values[8], "a*")}, ended), 1);  // no next file

  struct Case {
    const char* name;
    Operation op;
    std::vector<const Variable*> args;
    bool openFirst;        // a.txt is open in slot 0 during the call
    const char* fallback;  // a value allowed besides the undisturbed one
  };
  const std::vector<Case> cases = {
      {"findfirst without a pattern", &DosInterpreter::findfirst, {}, false, nullptr},
      {"findfirst without a match", &DosInterpreter::findfirst, {nothing}, false, nullptr},
      {"findnext with a next file", &DosInterpreter::findnext, {&found}, false, nullptr},
      {"findnext at the end", &DosInterpreter::findnext, {&ended}, false, nullptr},
      {"open of a missing folder", &DosInterpreter::open, {missing}, false, nullptr},
      {"open", &DosInterpreter::open, {name, in}, false, "-1|errno=6"},
      {"readl", &DosInterpreter::readl, {handle0}, true, nullptr},
      {"writel", &DosInterpreter::writel, {handle0, line}, true, nullptr},
      {"getcwd", &DosInterpreter::getcwd, {drive}, false, ""},
      {"getdrive", &DosInterpreter::getdrive, {}, false, nullptr},
      {"isdrive", &DosInterpreter::isdrive, {drive}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variable value;
    std::string expected;
    for (u64 failing = 0;; ++failing) {
      SCOPED_TRACE(failing);
      // Slot 0 is opened outside the measured part and closed afterwards.
      Variable opened;
      if (c.openFirst) {
        ASSERT_EQ(run(&DosInterpreter::open, {name, inOut}, opened), 1);
      }
      in_.errorCode = 0;
      machine_.console.capture().bytes.clear();
      size_t before = memInUse();
      setArguments(c.args);
      if (failing > 0) memFailAt(memAllocCount() + failing);
      u16 flag = (in_.*c.op)();
      bool injected = memFailureInjected();
      memFailAt(0);
      std::string got = describe(frame_->result);
      frame_->locals.clear();
      frame_->result.setEmpty();
      if (c.op == &DosInterpreter::open && flag == 1 && got[0] != '-') {
        ASSERT_EQ(run(&DosInterpreter::close, {handle0}, opened), 1);
      }
      EXPECT_EQ(memInUse(), before);
      if (c.openFirst) {
        ASSERT_EQ(run(&DosInterpreter::close, {handle0}, opened), 1);
      }

      if (failing == 0) {
        ASSERT_EQ(flag, 1);
        EXPECT_EQ(output(), "");
        expected = got;
        continue;
      }
      if (!injected) {
        // Past the call's last allocation: the undisturbed run again.
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(got, expected);
        break;
      }
      if (flag == 1) {
        EXPECT_TRUE(got == expected || (c.fallback && got == c.fallback)) << got;
        EXPECT_EQ(output(), "");
      } else {
        EXPECT_EQ(in_.errorCode, 3);
        EXPECT_EQ(countOf(output(), "Error running script"), 1) << output();
        EXPECT_EQ(countOf(output(), "Out of memory."), 1) << output();
      }
    }
  }
}

}  // namespace
}  // namespace zarn
