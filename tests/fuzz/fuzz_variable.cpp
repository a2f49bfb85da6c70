// Values made from the bytes (integers, reals of any bit pattern, texts,
// members, elements held as plain values, attachments) in four registers, combined by every operator and
// conversion. Checks the rules that hold whatever the values: comparisons
// agree with each other, copies are deep and independent, concatenation
// appends, nothing leaks.
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "builtins/FindHandle.h"
#include "core/Memory.h"
#include "core/Variable.h"

namespace zarn {

namespace {

constexpr int kRegisters = 4;
constexpr size_t kMostNodes = 512;  // copies of copies grow fast

size_t nodes(const Variable& v) {
  size_t n = 1 + (v.elementRun() ? (size_t)v.elementRun()->count() : 0);
  for (const ListNode* m = v.members().first(); m; m = m->next) n += nodes(*static_cast<const Variable*>(m));
  return n;
}

// Everything a copy must reproduce, as text: type, value bits, text,
// attachment kind, members with their names, recursively.
void describe(const Variable& v, std::string& out) {
  out += (char)('0' + v.type());
  if (v.type() == VT_INTEGER || v.type() == VT_REAL) {
    i32 bits = v.intValue();
    if (v.type() == VT_REAL) {
      float f = v.realValue();
      std::memcpy(&bits, &f, sizeof bits);
    }
    out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
  } else {
    out.append(v.text().c_str(), (size_t)v.text().length());
  }
  out += v.attachment() ? (char)('0' + v.attachment()->kind()) : '-';
  out += '{';
  for (const ListNode* m = v.members().first(); m; m = m->next) {
    const Variable& member = *static_cast<const Variable*>(m);
    out.append(member.name().c_str(), (size_t)member.name().length());
    out += ':';
    describe(member, out);
    out += ',';
  }
  // The run's elements are the newest members, in index order.
  if (const ElementRun* run = v.elementRun()) {
    for (i32 k = 0; k < run->count(); ++k) {
      const i32 index = (i32)((u32)run->base() + (u32)k);
      char name[kElementNameSize];
      ElementName(index, name);
      const ElementValue& e = run->at(index);
      out += name;
      out += ':';
      out += (char)('0' + e.type);
      if (e.type != VT_EMPTY) out.append(reinterpret_cast<const char*>(&e.value), sizeof e.value);
      out += "-{},";
    }
  }
  out += '}';
}

std::string describe(const Variable& v);

// An element index from one byte: a few neighbouring ones, and the ends of
// the range.
i32 indexOf(u8 b) {
  switch (b & 0xC0) {
    case 0x00: return (i32)(b & 0x3F);
    case 0x40: return (i32)(b & 0x3F) - 32;
    case 0x80: return (i32)(0x7FFFFFFFu - (b & 0x3Fu));
    default: return (i32)(0x80000000u + (b & 0x3Fu));
  }
}

// Element [index] of a written, read or reached as a Variable: what is read
// back is what was written, however the element is held.
void element(Variable& a, const Variable& b, u8 how, u8 at, bool checking) {
  const i32 index = indexOf(at);
  char name[kElementNameSize];
  ElementName(index, name);
  bool outOfMemory = false;
  switch (how % 3) {
    case 0: {
      if (nodes(a) > kMostNodes) break;
      const Variable::ElementAccess r = a.writeElement(index, b);
      if (r == Variable::kElementInList) {
        Variable* v = a.member(name, nullptr, true, outOfMemory);
        if (v) v->copyFrom(b);
      }
      if (!checking || r == Variable::kElementNoMemory || outOfMemory) break;
      if (b.type() == VT_INTEGER && !b.hasMembers() && !b.attachment()) {
        i32 value;
        fuzzCheck(a.plainIntegerElement(index, value) && value == b.intValue(), "an element reads back as written");
      }
      break;
    }
    case 1: {
      if (nodes(a) > kMostNodes) break;
      ElementValue e;
      const Variable::ElementAccess r = a.readElement(index, e);
      if (checking && r == Variable::kElementInRun && e.type == VT_INTEGER) {
        i32 value;
        fuzzCheck(a.plainIntegerElement(index, value) && value == e.value.i, "a run element reads the same both ways");
      }
      break;
    }
    default: {
      const std::string before = checking ? describe(a) : std::string();
      a.member(name, nullptr, false, outOfMemory);
      if (checking) fuzzCheck(describe(a) == before, "reaching an element as a Variable changes nothing seen");
      break;
    }
  }
}

std::string describe(const Variable& v) {
  std::string s;
  describe(v, s);
  return s;
}

std::string textOf(const Variable& v) {
  String s;
  v.toString(s);
  return std::string(s.c_str(), (size_t)s.length());
}

int relation(const Variable& a, const Variable& b, void (Variable::*op)(const Variable&)) {
  Variable t;
  t.copyFrom(a);
  (t.*op)(b);
  fuzzCheck(t.type() == VT_INTEGER && (t.intValue() == 0 || t.intValue() == 1), "a comparison gives 0 or 1");
  return t.intValue();
}

// The six comparisons of a with b agree with each other and with b against a.
void checkComparisons(const Variable& a, const Variable& b) {
  int eq = relation(a, b, &Variable::eq), ne = relation(a, b, &Variable::ne);
  int lt = relation(a, b, &Variable::lt), gt = relation(a, b, &Variable::gt);
  int le = relation(a, b, &Variable::le), ge = relation(a, b, &Variable::ge);
  fuzzCheck(ne == !eq, "<> is the opposite of =");
  fuzzCheck(le == (lt || eq) && ge == (gt || eq), "<= and >= combine < > and =");
  fuzzCheck(lt + eq + gt <= 1, "at most one of <, = and > holds");
  fuzzCheck(relation(b, a, &Variable::lt) == gt && relation(b, a, &Variable::eq) == eq,
            "comparing the other way round mirrors the result");
}

// The evaluator's guard: division and remainder never see a zero divisor.
bool divisionAllowed(const Variable& a, const Variable& b, bool remainder) {
  bool integerForm = remainder || !a.usesRealForm(b);
  return !(b.asReal() == 0.0 || (integerForm && b.asInt() == 0));
}

// With `checking` off (an allocation is made to fail) only the operations
// run; their results may then be cut short.
void binary(Variable& a, const Variable& b, u8 which, bool checking) {
  switch (which % 13) {
    case 0: a.add(b); break;
    case 1: a.sub(b); break;
    case 2: a.mul(b); break;
    case 3:
      if (divisionAllowed(a, b, false)) a.div(b);
      break;
    case 4:
      if (divisionAllowed(a, b, true)) a.mod(b);
      break;
    case 5: {
      std::string left = textOf(a), right = textOf(b);
      const bool wasText = a.type() == VT_STRING;
      const i32 members = a.members().count();
      const bool joined = a.concat(b);
      if (!checking) break;
      std::string result = textOf(a);
      const bool fits = left.size() + right.size() <= (size_t)String::kMaxLength;
      fuzzCheck(joined || !fits, "a concatenation that fits is made");
      if (!joined) {
        fuzzCheck(wasText ? result == left : true, "a refused concatenation leaves the left text");
        break;
      }
      fuzzCheck(a.type() == VT_STRING, "concatenation gives a text");
      fuzzCheck(result == left + right, "concatenation appends the right text");
      fuzzCheck(a.members().count() == (wasText ? members : 0), "a converted left side loses its members");
      break;
    }
    case 6: a.bitAnd(b); break;
    case 7: a.bitOr(b); break;
    case 8: a.bitXor(b); break;
    case 9:
      if (checking) checkComparisons(a, b);
      break;
    case 10: {
      // A deep copy, equal to its source and independent of it.
      if (nodes(b) > kMostNodes) break;
      std::string before = describe(b);
      a.copyFrom(b);
      if (!checking) break;
      fuzzCheck(describe(a) == before, "a copy reproduces its source");
      fuzzCheck(!b.attachment() || a.attachment() != b.attachment(), "a copy has its own attachment");
      a.setInt(1);
      fuzzCheck(describe(b) == before, "changing the copy leaves the source alone");
      break;
    }
    case 11: {
      if (nodes(a) + nodes(b) > kMostNodes) break;
      Variable* member = new Variable(false);
      if (!member) break;
      member->copyFrom(b);
      member->setName(b.text().length() > 0 ? b.text().c_str() : "[1]");
      a.addMember(member);
      break;
    }
    default:
      a.setAttachment(new FindHandle());
      break;
  }
}

void conversions(const Variable& v, bool checking) {
  i32 n = v.asInt();
  double x = v.asReal();
  (void)x;
  std::string text = textOf(v);
  fuzzCheck(v.type() == VT_STRING || !v.isFractionalString(), "only texts can be fractional");
  if (v.type() == VT_INTEGER && checking) {
    Variable t;
    t.setString(text.c_str());
    fuzzCheck(t.asInt() == n, "an integer's text reads back as the integer");
    // Beyond 2^24 the text's value rounds to a 32-bit real that may differ
    // from the integer (2147483647 rounds to 2^31, which counts as fractional).
    if (n >= -(1 << 24) && n <= (1 << 24)) fuzzCheck(!t.isFractionalString(), "an integer's text is a whole number");
  }
  if (v.type() == VT_EMPTY && checking) fuzzCheck(n == 0 && text.empty(), "the empty value is 0 and the empty text");
}

}  // namespace

int fuzzVariable(const u8* data, size_t size) {
  FuzzInput in(data, size);
  const size_t inUse = memInUse();
  {
    Variable r[kRegisters];
    while (!in.empty()) {
      const u8 op = in.byte();
      const u8 regs = in.byte();
      Variable& a = r[regs % kRegisters];
      Variable& b = r[(regs >> 2) % kRegisters];
      // The top bit makes one of the next few allocations fail.
      const bool inject = (op & 0x80) != 0;
      if (inject) memFailAt(memAllocCount() + 1 + (regs >> 4));
      switch (op & 0x7F) {
        case 0: a.setInt((i32)in.u32le()); break;
        case 1: {
          u32 bits = in.u32le();
          float f;
          std::memcpy(&f, &bits, sizeof f);
          a.setReal(f);
          break;
        }
        case 2: a.setString(in.text(48).c_str()); break;
        case 3: a.setEmpty(); break;
        case 4: a.neg(); break;
        case 5: conversions(a, !inject); break;
        case 6:
          if (&a != &b) element(a, b, in.byte(), in.byte(), !inject);
          break;
        default:
          // The evaluator never combines a value with itself.
          if (&a != &b) binary(a, b, op, !inject);
          break;
      }
      memFailAt(0);
    }
  }
  fuzzCheck(memInUse() == inUse, "values leave no memory behind");
  return 0;
}

}  // namespace zarn
