#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Memory.h"
#include "core/String.h"
#include "core/Variable.h"
#include "FailFromNow.h"
#include "lexer/FileLexer.h"

namespace zarn {
namespace {

std::string bytesOf(const String& s) { return std::string(s.c_str(), (size_t)s.length()); }

// Runs `op` with the k-th allocation failing, for k = 1, 2, ... until a run
// needs no failure; each run must give back every block. Returns the number of
// runs that saw a failure.
template <typename Op>
int sweep(Op op) {
  int failedRuns = 0;
  for (u64 k = 1; k < 10000; ++k) {
    size_t before = memInUse();
    bool injected;
    {
      FailFromNow fail(k);
      op();
      injected = fail.injected();
    }
    EXPECT_EQ(memInUse(), before) << "leak with allocation " << k << " failing";
    if (!injected) return failedRuns;
    ++failedRuns;
  }
  ADD_FAILURE() << "the operation never completed";
  return failedRuns;
}

TEST(Memory, FailAtHitsExactlyTheNthAllocation) {
  void* a = nullptr;
  void* b = nullptr;
  void* c = nullptr;
  {
    FailFromNow fail(2);
    a = memAlloc(8);
    EXPECT_FALSE(fail.injected());
    b = memAlloc(8);
    EXPECT_TRUE(fail.injected());
    c = memAlloc(8);  // only the second one fails
  }
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  memFree(a);
  memFree(c);
  memFree(nullptr);

  FailFromNow all(1, true);
  EXPECT_EQ(memAlloc(1), nullptr);
  EXPECT_EQ(memAlloc(1), nullptr);
}

TEST(Memory, BudgetRefusesAndFreeingGivesItBack) {
  size_t saved = memBudget();
  size_t start = memInUse();
  memSetBudget(start + 100);
  void* whole = memAlloc(100);  // exactly what is left
  EXPECT_NE(whole, nullptr);
  EXPECT_EQ(memInUse(), start + 100);
  u64 count = memAllocCount();
  EXPECT_EQ(memAlloc(1), nullptr);
  EXPECT_EQ(memAllocCount(), count + 1);  // a refused allocation is still counted
  String s;                                 // its one-byte block is refused too
  EXPECT_FALSE(s.assign("x"));
  EXPECT_EQ(s.length(), 0);
  EXPECT_STREQ(s.c_str(), "");
  memFree(whole);
  EXPECT_EQ(memInUse(), start);
  EXPECT_TRUE(s.assign("x"));
  Variable* v = new Variable;  // new on a HeapObject gives null instead of throwing
  memSetBudget(memInUse());
  Variable* refused = new Variable;
  EXPECT_EQ(refused, nullptr);
  memSetBudget(saved);
  delete v;
  void* zero = memAlloc(0);  // a zero-byte request still gives a block
  EXPECT_NE(zero, nullptr);
  memFree(zero);
}

TEST(Memory, StringAssignFailsEmptyAndAppendFailsUnchanged) {
  String s("hello");
  {
    FailFromNow fail(1);
    EXPECT_FALSE(s.assign("world!!"));
    EXPECT_TRUE(fail.injected());
  }
  EXPECT_EQ(s.length(), 0);
  EXPECT_STREQ(s.c_str(), "");

  s.assign("hello");
  {
    FailFromNow fail(1);
    EXPECT_TRUE(s.assign("HELLO"));  // same size: the block is reused, nothing allocated
    EXPECT_FALSE(fail.injected());
  }
  EXPECT_EQ(bytesOf(s), "HELLO");

  {
    FailFromNow fail(1);
    s.appendChar('!');
    s.appendChar('\0');  // the failure is past: this one succeeds
  }
  EXPECT_EQ(bytesOf(s), std::string("HELLO\0", 6));

  s.assign("abc");
  String tail("def");
  {
    FailFromNow fail(1, true);
    s.append(tail);
    s.appendChar('x');
    EXPECT_FALSE(s.appendBytes("yz", 2));
  }
  EXPECT_EQ(bytesOf(s), "abc");
  EXPECT_EQ(s.capacity(), 4);

  // A failed substring is an empty text, not a crash.
  String r;
  {
    FailFromNow fail(1, true);
    r = mid(tail, 1, 2);
  }
  EXPECT_EQ(r.length(), 0);
  EXPECT_STREQ(r.c_str(), "");
}

TEST(Memory, StringOperationsNeverLeak) {
  const String source("some text to cut");
  int failed = sweep([&] {
    String s(source);
    s.append(left(source, 4));
    s.appendChar('!');
    String t = mid(s, 3, 5);
    t.assign(right(s, 2));
    String u(t);
    u.toUpper();
    // Whatever failed, the invariants hold.
    EXPECT_EQ(std::strlen(s.c_str()), (size_t)s.length());
    EXPECT_EQ(u.c_str()[u.length()], '\0');
  });
  EXPECT_GT(failed, 5);
}

Variable* addMember(Variable& parent, const char* name, const char* text) {
  Variable* m = new Variable;
  if (!m) return nullptr;
  m->setName(name);
  m->setString(text);
  parent.addMember(m);
  return m;
}

TEST(Memory, CopyFromStopsCopyingMembersCleanly) {
  size_t before = memInUse();
  {
    Variable source;
    source.setString("root");
    const char* names[] = {"alpha", "beta", "gamma"};
    for (const char* n : names) ASSERT_NE(addMember(source, n, "member text"), nullptr);
    addMember(*static_cast<Variable*>(source.members().at(1)), "inner", "deep");

    bool sawPartial = false;
    for (u64 k = 1;; ++k) {
      Variable target;
      target.setString("previous");
      bool injected;
      {
        FailFromNow fail(k, true);  // everything from the k-th allocation on fails
        target.copyFrom(source);
        injected = fail.injected();
      }
      ASSERT_LE(target.members().count(), 3);
      EXPECT_EQ(target.type(), VT_STRING);
      // What was copied is a prefix of the source, in order; a member caught by
      // the failure may lack its name or text but nothing else goes wrong.
      i32 i = 0;
      for (ListNode* n = target.members().first(); n; n = n->next, ++i) {
        const Variable* m = static_cast<const Variable*>(n);
        const char* name = m->name().c_str();
        EXPECT_TRUE(std::strcmp(name, names[i]) == 0 || name[0] == 0) << name;
      }
      if (injected && target.members().count() < 3) sawPartial = true;
      if (!injected) {
        ASSERT_EQ(target.members().count(), 3);
        EXPECT_STREQ(target.text().c_str(), "root");
        const Variable* beta = static_cast<const Variable*>(target.members().at(1));
        EXPECT_EQ(beta->members().count(), 1);
        break;
      }
      ASSERT_LT(k, 1000u);
    }
    EXPECT_TRUE(sawPartial);
  }
  EXPECT_EQ(memInUse(), before);
}

TEST(Memory, VariableOperationsNeverLeak) {
  int failed = sweep([] {
    Variable a;
    a.setName("a");
    a.setString("12");
    Variable* m = new Variable;
    if (m) {
      m->setString("member");
      a.addMember(m);
    }
    Variable b;
    b.copyFrom(a);
    b.concat(a);
    Variable c;
    c.setReal(2.5f);
    b.concat(c);
    String s = b.toString();
    a.add(c);
    a.concat(b);
    a.lt(b);
    EXPECT_EQ(a.type(), VT_INTEGER);
  });
  EXPECT_GT(failed, 5);
}

TEST(Memory, ScanningNeverLeaksAndAlwaysEnds) {
  const char script[] =
      "sub main()\n"
      "  x = \"a long string literal ^x41^n\" # 12.5\n"
      "  while x <> 0x1F // comment\n"
      "wend\n"
      "end sub\n";
  int failed = sweep([&] {
    FileLexer lexer;
    if (!lexer.openBytes((const u8*)script, sizeof script - 1)) return;
    int tokens = 0;
    while (lexer.nextToken() != TK_EOF && tokens < 100) ++tokens;
    EXPECT_LT(tokens, 100);
    EXPECT_EQ(lexer.line(), 6);  // line counting does not depend on the texts
  });
  EXPECT_GT(failed, 2);
}

}  // namespace
}  // namespace zarn
