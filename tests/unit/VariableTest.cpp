/*
 * Checks a value that is empty, an integer, a 32-bit real or a text, and that can own named
 * members and an attachment. Operands are written in tables as Val rows, loaded into fresh
 * Variables, changed in place by an operator and compared by holds, which tests the type before
 * the value. The earlier tests settle which form an operator works in and how texts and numbers
 * convert. The later ones follow ownership: which calls drop members and attachment, that a copy
 * stays independent of its source, and that memory is given back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Variable.h"

namespace zarn {
namespace {

// A value written in a test table.
struct Val {
  // The type decides which one of the other fields counts; the helpers E, I, R and S below fill
  // the unused ones with zero or an empty text.
  VarType type;
  i32 i;
  float f;
  const char* s;
};
Val E() { return {VT_EMPTY, 0, 0, ""}; }
Val I(i32 n) { return {VT_INTEGER, n, 0, ""}; }
Val R(float x) { return {VT_REAL, 0, x, ""}; }
Val S(const char* t) { return {VT_STRING, 0, 0, t}; }

void load(Variable& v, const Val& x) {
  switch (x.type) {
    case VT_EMPTY: v.setEmpty(); break;
    case VT_INTEGER: v.setInt(x.i); break;
    case VT_REAL: v.setReal(x.f); break;
    case VT_STRING: v.setString(x.s); break;
  }
}

std::string show(const Val& x) {
  switch (x.type) {
    case VT_EMPTY: return "empty";
    case VT_INTEGER: return "int " + std::to_string(x.i);
    case VT_REAL: return "real " + std::to_string(x.f);
    default: return std::string("text '") + x.s + "'";
  }
}

// Built from the stored length, so a zero byte inside the text is kept and makes a comparison with
// a shorter literal fail.
std::string textOf(const Variable& v) { return std::string(v.text().c_str(), (size_t)v.text().length()); }

::testing::AssertionResult holds(const Variable& v, const Val& x) {
  // The type has to match first, so integer 1 does not pass for real 1.0. This is how the tables
  // check the form a result was computed in.
  if (v.type() != x.type)
    return ::testing::AssertionFailure() << "type " << v.type() << ", expected " << show(x);
  bool same = true;
  if (x.type == VT_INTEGER) same = v.intValue() == x.i;
  // NaN is unequal even to itself and -0.0 equals 0.0, so plain equality would reject a correct
  // NaN and accept a zero of the wrong sign.
  if (x.type == VT_REAL)
    same = std::isnan(x.f) ? std::isnan(v.realValue())
                           : v.realValue() == x.f && std::signbit(v.realValue()) == std::signbit(x.f);
  if (x.type == VT_STRING) same = textOf(v) == x.s;
  if (!same) {
    String s = v.toString();
    return ::testing::AssertionFailure() << "value " << s.c_str() << ", expected " << show(x);
  }
  return ::testing::AssertionSuccess();
}

// An attachment that counts its live copies.
struct Probe : Attachment {
  // The counter belongs to the test and must outlive each probe, because the destructor writes to
  // it. It rises for clones too, as they pass through this constructor.
  Probe(int value, int* live, bool failClone = false) : value(value), live(live), failClone(failClone) {
    ++*live;
  }
  ~Probe() override { --*live; }
  u16 kind() const override { return kFindHandle; }
  // A null result stands for a failed clone. A successful clone shares the counter of its source,
  // so one number covers both.
  Attachment* clone() const override { return failClone ? nullptr : new Probe(value, live); }
  int value;
  int* live;
  bool failClone;
};

// The parent takes over the new member and deletes it with itself, so the returned pointer is
// borrowed and must not be deleted by the test.
Variable* addMember(Variable& parent, const char* name, i32 value) {
  Variable* m = new Variable;
  m->setName(name);
  m->setInt(value);
  parent.addMember(m);
  return m;
}

// Callers assert the member count before they index, so that a short list ends the test there.
Variable* member(const Variable& v, i32 index) { return static_cast<Variable*>(v.members().at(index)); }

// The values index kOpNames, so both lists must keep the same order.
enum Op { ADD, SUB, MUL, DIV, MOD, CAT, AND, OR, XOR, EQ, NE, LT, GT, LE, GE };
const char* const kOpNames[] = {"+", "-", "*", "/", "%", "#", "&", "|", "^", "=", "<>", "<", ">", "<=", ">="};

// Operators work in place: the result replaces the left operand and the right one is only read.
// Tests therefore load a new left side for each operator.
void apply(Op op, Variable& l, const Variable& r) {
  switch (op) {
    case ADD: l.add(r); break;
    case SUB: l.sub(r); break;
    case MUL: l.mul(r); break;
    case DIV: l.div(r); break;
    case MOD: l.mod(r); break;
    case CAT: l.concat(r); break;
    case AND: l.bitAnd(r); break;
    case OR: l.bitOr(r); break;
    case XOR: l.bitXor(r); break;
    case EQ: l.eq(r); break;
    case NE: l.ne(r); break;
    case LT: l.lt(r); break;
    case GT: l.gt(r); break;
    case LE: l.le(r); break;
    case GE: l.ge(r); break;
  }
}

// Runs the 25 operand pairs through the four arithmetic operators and checks the result as well as
// the form it was computed in.
TEST(Variable, ArithmeticFormTable) {
  // Operands: empty, integer, real, whole-number text, fractional text, each
  // with its number beside it.
  const Val lefts[5] = {E(), I(6), R(2.5f), S("6"), S("2.5")};
  const double leftNum[5] = {0, 6, 2.5, 6, 2.5};
  const Val rights[5] = {E(), I(4), R(0.5f), S("4"), S("0.5")};
  const double rightNum[5] = {0, 4, 0.5, 4, 0.5};
  const bool real = true, integer = false;
  // The real form is used as soon as one side is a real or a fractional text. Empty, integer and
  // whole-number text count as integers, so "6" + 4 gives integer 10, while "2.5" + 4 gives real
  // 6.5.
  const bool realForm[5][5] = {
      {integer, integer, real, integer, real},  // empty
      {integer, integer, real, integer, real},  // integer
      {real, real, real, real, real},           // real
      {integer, integer, real, integer, real},  // whole-number text
      {real, real, real, real, real},           // fractional text
  };
  for (int li = 0; li < 5; ++li) {
    for (int ri = 0; ri < 5; ++ri) {
      const double a = leftNum[li], b = rightNum[ri];
      for (Op op : {ADD, SUB, MUL, DIV}) {
        if (op == DIV && b == 0) continue;  // the evaluator never divides by zero
        Val expected = E();
        if (realForm[li][ri]) {
          // Worked out in double and rounded to 32 bits once at the end, as the result is stored.
          // For 2.5 / 4 this gives 0.625.
          double x = op == ADD ? a + b : op == SUB ? a - b : op == MUL ? a * b : a / b;
          expected = R((float)x);
        } else {
          // Both numbers are whole wherever the table says integer, so the casts lose nothing; 6 /
          // 4 then gives 1.
          i32 x = (i32)a, y = (i32)b;
          expected = I(op == ADD ? x + y : op == SUB ? x - y : op == MUL ? x * y : x / y);
        }
        Variable l, r;
        load(l, lefts[li]);
        load(r, rights[ri]);
        // Has to be asked before apply, which overwrites the left operand and with it the type
        // that decides the form.
        EXPECT_EQ(l.usesRealForm(r), realForm[li][ri]) << show(lefts[li]) << " , " << show(rights[ri]);
        apply(op, l, r);
        EXPECT_TRUE(holds(l, expected)) << show(lefts[li]) << " " << kOpNames[op] << " " << show(rights[ri]);
        EXPECT_TRUE(holds(r, rights[ri])) << "right operand changed";
      }
    }
  }
}

// Comparisons choose their form differently from arithmetic. A real on either side gives the real
// form, otherwise an integer on either side gives the integer form, and pairs of empty and text
// values compare as text. A fractional text beside an integer is therefore cut: 1 and "1.5" are
// equal here, though adding them would use the real form.
TEST(Variable, ComparisonFormTable) {
  // Each pair is chosen so that the other two forms would give another order.
  struct Case {
    Val l, r;
    int order;  // -1, 0, 1 under the form of the table
    const char* form;
  } cases[] = {
      {E(), E(), 0, "text"},
      {E(), I(-10), 1, "integer"},          // text: "" < "-10"
      {E(), R(-0.5f), 1, "real"},           // integer: 0 = 0; text: "" < "-0.5"
      {E(), S("-1"), -1, "text"},           // integer: 0 > -1
      {I(-10), E(), -1, "integer"},         // text: "-10" > ""
      {I(9), I(10), -1, "integer"},         // text: "9" > "10"
      {I(-1), R(-1.5f), 1, "real"},         // integer: -1 = -1; text: "-1" < "-1.5"
      {I(1), S("1.5"), 0, "integer"},       // real: 1 < 1.5; text: "1" < "1.5"
      {R(-0.5f), E(), -1, "real"},          // integer: 0 = 0; text: "-0.5" > ""
      {R(-1.5f), I(-1), -1, "real"},        // integer: -1 = -1; text: "-1.5" > "-1"
      {R(-2.5f), R(-2.25f), -1, "real"},    // integer: -2 = -2; text: "-2.5" > "-2.25"
      {R(-1.5f), S("-1.25"), -1, "real"},   // integer: -1 = -1; text: "-1.5" > "-1.25"
      {S("-1"), E(), 1, "text"},            // integer: -1 < 0
      {S("1.5"), I(1), 0, "integer"},       // real: 1.5 > 1; text: "1.5" > "1"
      {S("-1.25"), R(-1.5f), 1, "real"},    // integer: -1 = -1; text: "-1.25" < "-1.5"
      {S("10"), S("9"), -1, "text"},        // integer and real: 10 > 9
  };
  for (const Case& k : cases) {
    // Follows the order of ops below. For an order of -1 it reads 0, 1, 1, 0, 1, 0: unequal, less,
    // and less or equal hold.
    const int expected[] = {k.order == 0, k.order != 0, k.order < 0, k.order > 0, k.order <= 0, k.order >= 0};
    const Op ops[] = {EQ, NE, LT, GT, LE, GE};
    for (int j = 0; j < 6; ++j) {
      Variable l, r;
      load(l, k.l);
      load(r, k.r);
      apply(ops[j], l, r);
      // A comparison leaves integer 1 or 0 in the left operand, whatever type it had before.
      EXPECT_TRUE(holds(l, I(expected[j])))
          << show(k.l) << " " << kOpNames[ops[j]] << " " << show(k.r) << " (" << k.form << " form)";
      EXPECT_TRUE(holds(r, k.r));
    }
  }
}

// Single cases at the edges of the operators. Integer results keep their low 32 bits: 65537 *
// 65537 is 2^32 + 131073, which leaves 131073. INT32_MIN / -1 has to give INT32_MIN and its
// remainder 0, although the plain C++ operators are undefined for that pair. The text "1e3" is not
// fractional, so beside an integer it is read as 1, but beside a real as 1000.
TEST(Variable, OperatorExamples) {
  struct Case {
    Op op;
    Val l, r, result;
  } cases[] = {
      // Division and remainder.
      {DIV, I(7), I(2), I(3)},
      {DIV, I(7), R(2.0f), R(3.5f)},
      {DIV, S("7"), I(2), I(3)},
      {DIV, S("7.5"), I(2), R(3.75f)},
      {DIV, I(-7), I(2), I(-3)},
      {DIV, I(1), R(3.0f), R((float)(1.0 / 3.0))},
      {MOD, I(7), I(-3), I(1)},
      {MOD, I(-7), I(3), I(-1)},
      {MOD, R(7.9f), I(2), I(1)},
      {MOD, S("7.5"), S("2"), I(1)},  // always integer, fractional or not
      {DIV, I(INT32_MIN), I(-1), I(INT32_MIN)},
      {MOD, I(INT32_MIN), I(-1), I(0)},
      {DIV, I(INT32_MIN), I(1), I(INT32_MIN)},
      // 32-bit wrap-around.
      {ADD, I(2147483647), I(1), I(INT32_MIN)},
      {SUB, I(INT32_MIN), I(1), I(2147483647)},
      {MUL, I(65536), I(65536), I(0)},
      {MUL, I(65537), I(65537), I(131073)},
      {MUL, I(INT32_MIN), I(-1), I(INT32_MIN)},
      {ADD, S("0xFFFFFFFF"), I(2), I(1)},     // no real value, so integer form
      {ADD, S("4294967295"), I(2), R(4294967296.0f)},  // beyond the range: fractional
      // Texts read as numbers.
      {ADD, S("1e3"), I(0), I(1)},
      {ADD, S("1e3"), R(0.0f), R(1000.0f)},
      {ADD, S("08"), I(0), I(0)},
      {MUL, S("08"), R(1.0f), R(8.0f)},
      {ADD, S("0x10"), I(0), I(16)},
      {ADD, S("0x10"), R(0.5f), R(0.5f)},
      {ADD, S("abc"), I(1), I(1)},
      {SUB, S(" -5"), S("-1"), I(-4)},
      // Real results: computed wide, stored in 32 bits, infinite beyond.
      {ADD, I(2147483647), R(0.0f), R(2147483648.0f)},
      {MUL, R(3e38f), R(10.0f), R(INFINITY)},
      {MUL, R(-3e38f), R(10.0f), R(-INFINITY)},
      {MUL, R(1e20f), R(1e20f), R(INFINITY)},
      {ADD, R(FLT_MAX), R(FLT_MAX), R(INFINITY)},
      {DIV, R(1e-30f), R(1e30f), R(0.0f)},
      // Concatenation.
      {CAT, S("abc"), I(1), S("abc1")},
      {CAT, I(1), I(2), S("12")},
      {CAT, R(1.5f), S("x"), S("1.5x")},
      {CAT, E(), S("x"), S("x")},
      {CAT, S("x"), E(), S("x")},
      {CAT, I(-5), R(0.1f), S("-50.1")},
      {CAT, S(""), R(1000000.0f), S("1e+06")},
      // Bit operators work on the integer values.
      {AND, I(12), I(10), I(8)},
      {OR, I(12), I(10), I(14)},
      {XOR, I(12), I(10), I(6)},
      {AND, R(7.9f), I(3), I(3)},
      {AND, S("0x0F"), I(255), I(15)},
      {XOR, I(-1), I(0), I(-1)},
      {OR, E(), E(), I(0)},
      {AND, S("abc"), I(-1), I(0)},
      {OR, I(INT32_MIN), I(1), I(INT32_MIN + 1)},
      // Comparisons.
      {LT, S("10"), S("9"), I(1)},
      {LT, S("10"), I(9), I(0)},
      {EQ, I(1), S("1.0"), I(1)},
      {EQ, S("1"), S("1.0"), I(0)},
      {EQ, R(2.5f), S("2.5"), I(1)},
      {EQ, R(0.1f), S("0.1"), I(0)},  // 0.1 rounded to 32 bits against the exact text
      {EQ, S("A"), S("a"), I(0)},
      {GT, S("\xe4"), S("z"), I(1)},  // text bytes compare unsigned
      {EQ, E(), S(""), I(1)},
      {LT, I(INT32_MIN), I(2147483647), I(1)},
      {EQ, S("0x10"), I(16), I(1)},
  };
  // The right operand is checked as well, because reading a text as a number must not turn the
  // text itself into one.
  for (const Case& k : cases) {
    Variable l, r;
    load(l, k.l);
    load(r, k.r);
    apply(k.op, l, r);
    EXPECT_TRUE(holds(l, k.result)) << show(k.l) << " " << kOpNames[k.op] << " " << show(k.r);
    EXPECT_TRUE(holds(r, k.r)) << "right operand changed";
  }
}

// The stored text keeps its four bytes, but the comparison stops at the zero byte and sees "ab" on
// both sides.
TEST(Variable, TextComparisonUsesTheZeroTerminatedView) {
  String withZero;
  withZero.assign("ab\0c", 4);
  Variable l, r;
  l.setString(withZero);
  EXPECT_EQ(l.text().length(), 4);
  r.setString("ab");
  l.eq(r);
  EXPECT_TRUE(holds(l, I(1)));
}

// With NaN on the left, only "<>" holds. An ordering built by negating another, such as "<=" as
// "not >", would wrongly give 1 here.
TEST(Variable, NotANumberIsUnorderedAndUnequal) {
  Variable nan;
  nan.setReal(INFINITY);
  Variable inf;
  inf.setReal(INFINITY);
  // The NaN is produced by the operator itself, which also shows that an undefined real result
  // stays a real.
  nan.sub(inf);  // inf - inf
  ASSERT_EQ(nan.type(), VT_REAL);
  ASSERT_TRUE(std::isnan(nan.realValue()));
  EXPECT_EQ(nan.asInt(), 0);
  const Op ops[] = {EQ, NE, LT, GT, LE, GE};
  const int expected[] = {0, 1, 0, 0, 0, 0};
  for (int j = 0; j < 6; ++j) {
    Variable l, r;
    l.copyFrom(nan);
    r.setReal(1.0f);
    apply(ops[j], l, r);
    EXPECT_TRUE(holds(l, I(expected[j]))) << "NaN " << kOpNames[ops[j]] << " 1.0";
  }
}

// A text is negated in the form its content asks for: "2.5" becomes real -2.5 and "7" integer -7.
// "1e3" is whole, so it is read as integer 1 and gives -1, while "1e10" lies beyond the integer
// range and stays real. INT32_MIN has no positive counterpart in 32 bits and remains itself.
TEST(Variable, Negation) {
  struct Case {
    Val v, result;
  } cases[] = {
      {I(5), I(-5)},        {I(INT32_MIN), I(INT32_MIN)}, {R(2.5f), R(-2.5f)},
      {R(0.0f), R(-0.0f)},  {S("2.5"), R(-2.5f)},         {S("7"), I(-7)},
      {E(), I(0)},          {S("abc"), I(0)},             {S("0x10"), I(-16)},
      {S("1e3"), I(-1)},    {S("1e10"), R(-1e10f)},
  };
  for (const Case& k : cases) {
    Variable v;
    load(v, k.v);
    v.neg();
    EXPECT_TRUE(holds(v, k.result)) << "-(" << show(k.v) << ")";
  }
}

// The prefix sets the base: "0x10" is 16, "017" is octal 15, and "08" stops at the 8 and gives 0.
// Reading ends at the first character that does not fit. Values up to 4294967295 keep their 32
// bits, so that number gives -1 and its negative gives 1. Beyond that the result is -1 for either
// sign.
TEST(Variable, TextToInteger) {
  struct Case {
    const char* text;
    i32 value;
  } cases[] = {
      {"08", 0},           {"017", 15},          {"0x10", 16},         {"0X1f", 31},
      {"0x", 0},           {"0xg", 0},           {"1e3", 1},           {" -5", -5},
      {"\t\n +7", 7},      {"-1", -1},           {"-0x10", -16},       {"99999999999", -1},
      {"4294967295", -1},  {"4294967296", -1},   {"-99999999999", -1}, {"-4294967295", 1},
      {"2147483648", INT32_MIN}, {"abc", 0},     {"", 0},              {"12abc", 12},
      {"- 5", 0},          {"+-5", 0},           {"1.9", 1},           {"0777777777777", -1},
  };
  for (const Case& k : cases) {
    Variable v;
    v.setString(k.text);
    EXPECT_EQ(v.asInt(), k.value) << "'" << k.text << "'";
  }
}

// Only decimal notation counts: hexadecimal, "inf" and "nan" read as 0, and an exponent without
// digits is ignored, so "1.5e" is 1.5.
TEST(Variable, TextToReal) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1e3", 1000.0}, {" -2.5", -2.5}, {".5", 0.5},     {"+.5e1", 5.0},  {"5.", 5.0},
      {"1e-2", 0.01},  {"1.5e", 1.5},   {"abc", 0.0},    {"", 0.0},       {"0x10", 0.0},
      {"0X1p4", 0.0},  {"inf", 0.0},    {"-infinity", 0.0}, {"nan", 0.0}, {"08", 8.0},
      {".", 0.0},      {"-.e1", 0.0},   {"\t0.1", 0.1},  {"12abc", 12.0},
      // plain integers, read without the library up to 15 digits
      {"123", 123.0},  {" -42", -42.0}, {"+7", 7.0},     {"007", 7.0},    {"12 5", 12.0},
      {"123E2", 12300.0}, {"123.25", 123.25}, {"999999999999999", 999999999999999.0},
      {"9999999999999999", 9999999999999999.0}, {"12345678901234567890", 12345678901234567890.0},
  };
  for (const Case& k : cases) {
    Variable v;
    v.setString(k.text);
    // Compared exactly as doubles, so 0.1 must not have passed through a 32-bit real on the way.
    EXPECT_EQ(v.asReal(), k.value) << "'" << k.text << "'";
  }
  // Tested outside the table because 0.0 == -0.0 would let a lost sign pass there.
  Variable negativeZero;
  negativeZero.setString("-0");
  EXPECT_TRUE(std::signbit(negativeZero.asReal()));
}

// The fraction is dropped towards zero, then the low 32 bits are kept: 3e9 - 4294967296 is
// -1294967296. 1e20 as a 32-bit real is a multiple of 2^32, so nothing is left of it. Infinities
// and NaN give 0.
TEST(Variable, RealToInteger) {
  struct Case {
    float x;
    i32 value;
  } cases[] = {
      {2.9f, 2},         {-2.9f, -2},         {3e9f, -1294967296},     {2147483648.0f, INT32_MIN},
      {-2147483648.0f, INT32_MIN}, {4294967296.0f, 0}, {1e20f, 0}, {INFINITY, 0},
      {-INFINITY, 0},    {NAN, 0},            {0.5f, 0},               {-0.5f, 0},
  };
  for (const Case& k : cases) {
    Variable v;
    v.setReal(k.x);
    EXPECT_EQ(v.asInt(), k.value) << k.x;
  }
}

// Reals are written with six significant digits and no trailing zeros. 123456 still fits, while
// 1234567 is rounded to 1.23457e+06; small values switch to an exponent between 0.0001 and
// 0.00001.
TEST(Variable, ToStringForms) {
  struct Case {
    Val v;
    const char* text;
  } cases[] = {
      {I(-5), "-5"},          {I(0), "0"},              {I(INT32_MIN), "-2147483648"},
      {R(1000000.0f), "1e+06"}, {R(0.1f), "0.1"},       {R(1e-05f), "1e-05"},
      {R(0.0001f), "0.0001"}, {R(123456.0f), "123456"}, {R(1234567.0f), "1.23457e+06"},
      {R(2.5f), "2.5"},       {R(100.0f), "100"},       {R(-0.0f), "-0"},
      {R(INFINITY), "inf"},   {S("as is"), "as is"},    {E(), ""},
  };
  for (const Case& k : cases) {
    Variable v;
    load(v, k.v);
    String s = v.toString();
    EXPECT_STREQ(s.c_str(), k.text) << show(k.v);
  }
}

// Holds only for a text whose value, rounded to a 32-bit real, is not whole or lies outside the
// integer range. The real 2.5 is no text and so does not count, and "1e10" counts although it has
// no fraction. This test decides which texts pull arithmetic into the real form.
TEST(Variable, FractionalText) {
  struct Case {
    Val v;
    bool fractional;
  } cases[] = {
      {S("2.5"), true},        {S("-0.5"), true},        {S("7"), false},
      {S("abc"), false},       {S("1e3"), false},        {S("3.0"), false},
      {S(""), false},          {S(" 3"), false},         {S("1e10"), true},
      {S("-2147483648"), false},
      {S("2147483647"), true},  // its 32-bit real is 2^31, beyond the integer range
      {S("16777217"), false},   // rounds to 16777216, a whole number
      {S("2.0000001"), false},  // rounds to 2
      {R(2.5f), false},        {I(2), false},            {E(), false},
  };
  for (const Case& k : cases) {
    Variable v;
    load(v, k.v);
    EXPECT_EQ(v.isFractionalString(), k.fractional) << show(k.v);
  }
}

// Giving a variable a new value drops its members and deletes its attachment, also when the value
// comes from an operator.
TEST(Variable, SettersDropMembersAndAttachment) {
  const char* names[] = {"setInt", "setReal", "setString", "setEmpty", "add", "concat of a non-text"};
  for (int which = 0; which < 6; ++which) {
    // Declared outside the inner block so that it can be read after v is gone. The last check
    // would then show -1 if the attachment had been deleted twice.
    int live = 0;
    {
      Variable v;
      // Concatenation needs a left side that is not a text here, since joining onto a text keeps
      // the members, as the next test shows.
      if (which == 5) v.setInt(1);
      addMember(v, "a", 1);
      addMember(v, "b", 2);
      v.setAttachment(new Probe(7, &live));
      ASSERT_EQ(live, 1);
      Variable one;
      one.setInt(1);
      switch (which) {
        case 0: v.setInt(3); break;
        case 1: v.setReal(3.5f); break;
        case 2: v.setString("x"); break;
        case 3: v.setEmpty(); break;
        case 4: v.add(one); break;
        case 5: v.concat(one); break;
      }
      EXPECT_EQ(v.members().count(), 0) << names[which];
      EXPECT_EQ(v.attachment(), nullptr) << names[which];
      EXPECT_EQ(live, 0) << names[which];
    }
    EXPECT_EQ(live, 0);
  }
}

// The exception to the rule above: a left side that is already a text grows in place, and its
// members stay.
TEST(Variable, ConcatOntoTextKeepsMembers) {
  Variable v;
  v.setString("ab");
  addMember(v, "m", 1);
  Variable r;
  r.setInt(3);
  v.concat(r);
  EXPECT_TRUE(holds(v, S("ab3")));
  EXPECT_EQ(v.members().count(), 1);
}

// A joined text is made whole or refused: at the length limit and one past
// it, also when the right side is the left one or not a text.
TEST(Variable, ConcatMakesTheWholeTextOrFails) {
  // Half the limit, rounded down, fits when doubled whether the limit is odd or even; one more on
  // each half goes past it.
  const i32 max = String::kMaxLength;
  struct Case {
    const char* what;
    i32 left, right;
    bool selfJoin, rightIsNumber, fits;
  } cases[] = {
      {"up to the limit", max - 5, 5, false, false, true},
      {"one past the limit", max - 5, 6, false, false, false},
      {"a text joined to itself at the limit", max / 2, max / 2, true, false, true},
      {"a text joined to itself past the limit", max / 2 + 1, max / 2 + 1, true, false, false},
      {"a number's digits past the limit", max - 1, 2, false, true, false},
      {"a number's digits up to the limit", max - 2, 2, false, true, true},
  };
  for (const Case& c : cases) {
    Variable l, r;
    l.setString(std::string((size_t)c.left, 'a').c_str());
    // The number's length counts in digits: 42 adds two characters, so it fits after max - 2
    // characters but not after max - 1.
    if (c.rightIsNumber)
      r.setInt(c.right == 2 ? 42 : 7);
    else
      r.setString(std::string((size_t)c.right, 'b').c_str());
    // In a self-join the same object is both target and source, so its text must still be readable
    // while it grows.
    const bool ok = l.concat(c.selfJoin ? l : r);
    EXPECT_EQ(ok, c.fits) << c.what;
    const i32 joined = c.left + (c.selfJoin ? c.left : c.right);
    // A refused join leaves the left text at its old length, not cut off at the limit.
    EXPECT_EQ(l.toString().length(), c.fits ? joined : c.left) << c.what;
  }
}

// setAttachment takes ownership and deletes what was there before. takeAttachment hands ownership
// back and leaves the variable without one, so the caller must delete the result.
TEST(Variable, AttachmentOwnership) {
  int live = 0;
  {
    Variable v;
    v.setAttachment(new Probe(1, &live));
    v.setAttachment(new Probe(2, &live));  // the first one is deleted
    EXPECT_EQ(live, 1);
    Attachment* taken = v.takeAttachment();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(static_cast<Probe*>(taken)->value, 2);
    EXPECT_EQ(v.attachment(), nullptr);
    EXPECT_EQ(live, 1);
    delete taken;
    v.setAttachment(new Probe(3, &live));
  }
  EXPECT_EQ(live, 0);  // destruction deletes it
}

// Copies a tree two levels deep, then changes the copy and checks that the source did not follow.
TEST(Variable, CopyFromIsDeep) {
  int live = 0;
  {
    Variable source;
    source.setName("src");
    source.setString("value");
    addMember(source, "a", 1);
    Variable* b = addMember(source, "b", 2);
    addMember(*b, "c", 3);
    source.setAttachment(new Probe(42, &live));

    // Made constant, and given a name, a member and an attachment of its own, to show which of
    // these copyFrom replaces and which it leaves.
    Variable copy(true);
    copy.setName("dst");
    addMember(copy, "old", 9);
    copy.setAttachment(new Probe(5, &live));
    ASSERT_EQ(live, 2);
    copy.copyFrom(source);

    EXPECT_STREQ(copy.name().c_str(), "dst");  // own name and constant flag stay
    EXPECT_TRUE(copy.isConstant());
    EXPECT_TRUE(holds(copy, S("value")));
    ASSERT_EQ(copy.members().count(), 2);
    EXPECT_STREQ(member(copy, 0)->name().c_str(), "a");
    EXPECT_TRUE(holds(*member(copy, 0), I(1)));
    Variable* cb = member(copy, 1);
    // Members are copied with their names, whereas the target of copyFrom keeps its own.
    EXPECT_STREQ(cb->name().c_str(), "b");
    EXPECT_FALSE(cb->isConstant());
    ASSERT_EQ(cb->members().count(), 1);
    EXPECT_STREQ(member(*cb, 0)->name().c_str(), "c");
    EXPECT_TRUE(holds(*member(*cb, 0), I(3)));

    ASSERT_NE(copy.attachment(), nullptr);
    EXPECT_NE(copy.attachment(), source.attachment());
    EXPECT_EQ(static_cast<Probe*>(copy.attachment())->value, 42);
    EXPECT_EQ(live, 2);  // the copy's old attachment went, a clone came

    // The change is made at the deepest level: a copy that only duplicated the first level would
    // share "c" and alter the source as well.
    member(*cb, 0)->setInt(99);
    cb->setName("renamed");
    copy.setString("changed");
    EXPECT_TRUE(holds(*member(*b, 0), I(3)));
    EXPECT_STREQ(b->name().c_str(), "b");
    EXPECT_TRUE(holds(source, S("value")));

    // A source without attachment, or whose clone fails, leaves none.
    Variable plain;
    plain.setReal(1.5f);
    copy.copyFrom(plain);
    EXPECT_TRUE(holds(copy, R(1.5f)));
    EXPECT_EQ(copy.members().count(), 0);
    EXPECT_EQ(copy.attachment(), nullptr);
    Variable stubborn;
    // This probe's clone returns null. The copy still takes over the empty value and simply ends
    // up without an attachment.
    stubborn.setAttachment(new Probe(8, &live, true));
    copy.copyFrom(stubborn);
    EXPECT_EQ(copy.attachment(), nullptr);
    EXPECT_TRUE(holds(copy, E()));
  }
  EXPECT_EQ(live, 0);
}

// The text must not outlive the change of type: after the copy and setEmpty, both text() and
// toString() are empty.
TEST(Variable, CopyFromNumberClearsOldText) {
  Variable v;
  v.setString("old text");
  Variable n;
  n.setInt(4);
  v.copyFrom(n);
  EXPECT_TRUE(holds(v, I(4)));
  v.setEmpty();
  EXPECT_EQ(v.text().length(), 0);
  String s = v.toString();
  EXPECT_STREQ(s.c_str(), "");
}

// Covers the state of a new variable and the release of a whole tree.
TEST(Variable, ConstructionAndDestructionOfMemberTrees) {
  Variable c(true);
  EXPECT_TRUE(c.isConstant());
  EXPECT_EQ(c.type(), VT_EMPTY);
  EXPECT_EQ(c.name().length(), 0);
  EXPECT_EQ(c.attachment(), nullptr);
  EXPECT_FALSE(Variable().isConstant());

  // Taken before the root exists. The root then owns 3 members with 3 of their own each, 12 in
  // all, and its destructor has to release every one for the two figures to match at the end.
  size_t before = memInUse();
  {
    Variable root;
    for (int i = 0; i < 3; ++i) {
      Variable* m = addMember(root, "m", i);
      for (int j = 0; j < 3; ++j) addMember(*m, "n", j);
    }
    EXPECT_GT(memInUse(), before);
  }
  EXPECT_EQ(memInUse(), before);
}

}  // namespace
}  // namespace zarn
