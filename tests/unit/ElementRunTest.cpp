#include <gtest/gtest.h>

#include <string>

#include "core/Variable.h"
#include "FailFromNow.h"

namespace zarn {
namespace {

// An integer value to write.
struct Int {
  explicit Int(i32 n) { v.setInt(n); }
  operator const Variable&() const { return v; }
  Variable v;
};

// The members' names in list order, then the run's indexes, as "[1] x | 2 3".
std::string layout(Variable& v) {
  std::string out;
  for (ListNode* n = v.members().first(); n; n = n->next) {
    if (!out.empty()) out += " ";
    out += static_cast<Variable*>(n)->name().c_str();
  }
  out += " |";
  for (i32 i = -5; i <= 50; ++i) {
    i32 value;
    if (v.plainIntegerElement(i, value) && !v.members().findByName(("[" + std::to_string(i) + "]").c_str()))
      out += " " + std::to_string(i);
  }
  return out;
}

// The value of element [index] however it is held; -999 when not an integer.
i32 elementOf(Variable& v, i32 index) {
  i32 value;
  return v.plainIntegerElement(index, value) ? value : -999;
}

TEST(ElementRun, ElementNamesOfIntegerIndexes) {
  struct Case {
    const char* name;
    bool isIndex;
    i32 index;
  } cases[] = {
      {"[0]", true, 0},           {"[7]", true, 7},           {"[-1]", true, -1},
      {"[2147483647]", true, 2147483647}, {"[-2147483648]", true, (i32)0x80000000u},
      {"[01]", false, 0},         {"[-0]", false, 0},         {"[ 1]", false, 0},
      {"[1 ]", false, 0},         {"[+1]", false, 0},         {"[2147483648]", false, 0},
      {"[-2147483649]", false, 0}, {"[12345678901]", false, 0}, {"[]", false, 0},
      {"[1]x", false, 0},         {"1", false, 0},            {"[1.0]", false, 0},
      {"[-]", false, 0},
  };
  for (const Case& c : cases) {
    i32 index = 12345;
    EXPECT_EQ(ElementIndexOfName(c.name, index), c.isIndex) << c.name;
    if (!c.isIndex) continue;
    EXPECT_EQ(index, c.index) << c.name;
    char written[kElementNameSize];
    ElementName(index, written);
    EXPECT_STREQ(written, c.name);
  }
}

TEST(ElementRun, ElementsKeepCreationOrderAcrossTheRunAndTheList) {
  Variable a;
  for (i32 i = 1; i <= 5; ++i) ASSERT_EQ(a.writeElement(i, Int(i * 10)), Variable::kElementInRun);
  EXPECT_TRUE(a.hasMembers());
  EXPECT_EQ(layout(a), " | 1 2 3 4 5");

  // Reaching [3] as a Variable brings the elements before it along.
  bool outOfMemory = false;
  Variable* third = a.member("[3]", nullptr, false, outOfMemory);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->intValue(), 30);
  EXPECT_EQ(layout(a), "[1] [2] [3] | 4 5");
  EXPECT_EQ(a.writeElement(3, Int(33)), Variable::kElementInList);
  EXPECT_EQ(a.writeElement(4, Int(44)), Variable::kElementInRun);

  // A new named member is the newest: the whole run goes before it.
  ASSERT_NE(a.member("x", nullptr, true, outOfMemory), nullptr);
  EXPECT_EQ(layout(a), "[1] [2] [3] [4] [5] x |");
  // Elements after it may start a run again; one the list has may not.
  EXPECT_EQ(a.writeElement(2, Int(2)), Variable::kElementInList);
  EXPECT_EQ(a.writeElement(6, Int(60)), Variable::kElementInRun);
  EXPECT_EQ(layout(a), "[1] [2] [3] [4] [5] x | 6");
  EXPECT_EQ(a.writeElement(8, Int(80)), Variable::kElementInList);  // not next
  EXPECT_EQ(layout(a), "[1] [2] [3] [4] [5] x | 6");
  ASSERT_NE(a.member("[8]", nullptr, true, outOfMemory), nullptr);
  EXPECT_EQ(layout(a), "[1] [2] [3] [4] [5] x [6] [8] |");
  EXPECT_FALSE(outOfMemory);
  const i32 expected[] = {0, 10, 20, 30, 44, 50, 60};
  for (i32 i = 1; i <= 6; ++i) EXPECT_EQ(elementOf(a, i), expected[i]) << i;

  // addMember appends after the run as well.
  for (i32 i = 9; i <= 10; ++i) ASSERT_EQ(a.writeElement(i, Int(i)), Variable::kElementInRun);
  Variable* y = new Variable;
  y->setName("y");
  EXPECT_TRUE(a.addMember(y));
  EXPECT_EQ(layout(a), "[1] [2] [3] [4] [5] x [6] [8] [9] [10] y |");
}

TEST(ElementRun, OnlyPlainValuesStayInTheRun) {
  Variable a;
  Variable text;
  text.setString("t");
  Variable record;
  record.setInt(1);
  Variable* m = new Variable;
  m->setName("m");
  record.addMember(m);
  Variable real;
  real.setReal(2.5f);
  Variable empty;
  EXPECT_EQ(a.writeElement(1, text), Variable::kElementInList);
  EXPECT_EQ(a.writeElement(1, record), Variable::kElementInList);
  EXPECT_EQ(a.writeElement(1, real), Variable::kElementInRun);
  EXPECT_EQ(a.writeElement(2, empty), Variable::kElementInRun);
  ElementValue read;
  ASSERT_EQ(a.readElement(1, read), Variable::kElementInRun);
  EXPECT_EQ(read.type, VT_REAL);
  EXPECT_EQ(read.value.f, 2.5f);
  // A read makes a missing element, empty, as the next of the run.
  ASSERT_EQ(a.readElement(3, read), Variable::kElementInRun);
  EXPECT_EQ(read.type, VT_EMPTY);
  EXPECT_EQ(a.readElement(7, read), Variable::kElementInList);
  // Extreme indexes: the run does not count past the largest.
  Variable b;
  EXPECT_EQ(b.writeElement(2147483647, Int(1)), Variable::kElementInRun);
  EXPECT_EQ(b.writeElement((i32)0x80000000u, Int(2)), Variable::kElementInList);
  bool outOfMemory = false;
  Variable* largest = b.member("[2147483647]", nullptr, false, outOfMemory);
  ASSERT_NE(largest, nullptr);
  EXPECT_EQ(largest->intValue(), 1);
  // A value for the array drops its elements.
  a.setInt(5);
  EXPECT_FALSE(a.hasMembers());
  EXPECT_EQ(a.readElement(1, read), Variable::kElementInRun);
  EXPECT_EQ(read.type, VT_EMPTY);
}

TEST(ElementRun, CopiesHoldTheListAndTheRun) {
  Variable a;
  bool outOfMemory = false;
  a.member("name", nullptr, true, outOfMemory)->setString("n");
  for (i32 i = 1; i <= 30; ++i) a.writeElement(i, Int(i));
  Variable b;
  b.copyFrom(a);
  EXPECT_EQ(layout(b), layout(a));
  b.writeElement(1, Int(-1));
  EXPECT_EQ(elementOf(a, 1), 1);
  EXPECT_EQ(elementOf(b, 1), -1);
  EXPECT_EQ(elementOf(b, 30), 30);
  EXPECT_STREQ(b.member("NAME", nullptr, false, outOfMemory)->text().c_str(), "n");
}

// Under every allocation failure, building a run and turning it into
// Variables loses no element and no block, and keeps the order.
TEST(ElementRun, AllocationFailureLosesNothing) {
  bool sawFailure = false;
  for (u64 k = 1; k < 2000; ++k) {
    const size_t before = memInUse();
    bool injected;
    {
      Variable a;
      i32 made = 0;
      bool outOfMemory = false;
      {
        FailFromNow fail(k);
        for (i32 i = 1; i <= 40; ++i) {
          const Variable::ElementAccess r = a.writeElement(i, Int(i * 2));
          if (r == Variable::kElementNoMemory) break;
          ASSERT_EQ(r, Variable::kElementInRun);
          made = i;
        }
        if (made >= 20) a.member("[20]", nullptr, false, outOfMemory);
        a.member("x", nullptr, true, outOfMemory);
        injected = fail.injected();
      }
      EXPECT_EQ(outOfMemory || made < 40, injected) << k;
      for (i32 i = 1; i <= made; ++i) EXPECT_EQ(elementOf(a, i), i * 2) << k << " " << i;
      i32 expect = 1;
      for (ListNode* n = a.members().first(); n; n = n->next) {
        i32 index;
        if (ElementIndexOfName(static_cast<Variable*>(n)->name().c_str(), index)) {
          EXPECT_EQ(index, expect++) << k;
        }
      }
      if (!injected) break;
      sawFailure = true;
    }
    EXPECT_EQ(memInUse(), before) << k;
  }
  EXPECT_TRUE(sawFailure);
}

}  // namespace
}  // namespace zarn
