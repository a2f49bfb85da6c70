// The script value: empty, 32-bit integer, 32-bit real or text, with owned
// members (records and array elements) and at most one owned attachment.
// Every binary operator updates the left operand (this) in place.
#pragma once
#include <cfloat>
#include <cmath>

#include "core/Attachment.h"
#include "core/ElementRun.h"
#include "core/ListNode.h"

namespace zarn {

enum VarType : u8 { VT_EMPTY = 0, VT_INTEGER = 1, VT_REAL = 2, VT_STRING = 3 };

// Text to number, the way the language reads them.
// Unsigned 32-bit with base detection ("0x" hex, leading "0" octal, else
// decimal), leading white space and a sign allowed, beyond range all bits set.
u32 parseUnsigned32(const char* text);
// Decimal floating point only: no hexadecimal form, no inf or nan words.
double parseDecimalReal(const char* text);
// A wide result to the stored 32-bit real: the nearest one, ties to even, as
// a float conversion rounds (subnormals included); +/- infinity only from
// the point halfway between the largest real and 2^128 on.
//
// Always inline, so the wide value stays in the processor's registers: on
// the 32-bit x87 build a call would store it to memory and load it back in
// the 80-bit form, which DOSBox's x87 gets wrong for an infinity or a NaN
// (an infinity reads back as 1).
__attribute__((always_inline)) inline float toStoredReal(long double x) {
  // Past FLT_MAX the conversion itself is undefined, so the rounding there
  // is done here: up to the halfway point to 2^128 the nearest real is
  // FLT_MAX; from it on (a tie goes to the even 2^128) it is infinite.
  constexpr long double kRoundsToInfinity = (long double)FLT_MAX + 0x1p103L;
  if (std::isnan(x)) return (float)x;
  if (x >= kRoundsToInfinity) return INFINITY;
  if (x <= -kRoundsToInfinity) return -INFINITY;
  if (x > (long double)FLT_MAX) return FLT_MAX;
  if (x < -(long double)FLT_MAX) return -FLT_MAX;
  return (float)x;
}
// Truncation toward zero taken as a 64-bit integer, low 32 bits. NaN,
// infinities and values beyond 64 bits give 0 (the processor's "integer
// indefinite" 0x8000000000000000, whose low half is 0).
i32 truncToInt32(double x);

class Variable : public NamedObject {
 public:
  explicit Variable(bool constant = false) : constant_(constant) {}
  ~Variable() override;

  void setInt(i32 n) {
    if (hasMembers() || attachment_) dropContents();
    if (type_ == VT_STRING) string_.clear();
    type_ = VT_INTEGER;
    value_.i = n;
  }
  void setReal(float x);
  bool setString(const char* text);
  bool setString(const String& text);
  // Makes the variable a text and gives its String, for the text to be
  // written there; it is empty when that fails.
  String& textToWrite() {
    dropContents();
    type_ = VT_STRING;
    return string_;
  }
  // Only a text holds a String that is not empty.
  void setEmpty() {
    dropContents();
    if (type_ == VT_STRING) string_.clear();
    type_ = VT_EMPTY;
  }

  VarType type() const { return type_; }
  bool isConstant() const { return constant_; }
  // The members that are Variables: named members, and elements that are
  // not held in the run of plain elements (see ElementRun.h).
  ObjectList& members() { return members_; }
  const ObjectList& members() const { return members_; }
  bool hasMembers() const { return members_.first() || (elements_ && elements_->count() > 0); }
  // The run of plain elements after the member list (null or empty for none).
  const ElementRun* elementRun() const { return elements_; }
  // Appends v (the variable takes ownership) after every member, the run's
  // elements included (they become Variables first); false when memory ran
  // out on the way (v is a member all the same).
  bool addMember(Variable* v);

  // The member `name` (case-insensitive, first match in creation order),
  // made as a new empty member when missing and `create` holds. An element
  // of the run becomes a Variable first, with the elements before it.
  // `knownHash`: ObjectList::nameHash of the name, when known. Null when
  // missing, or when memory ran out (then `outOfMemory` is set).
  Variable* member(const char* name, const u32* knownHash, bool create, bool& outOfMemory);

  // Elements with integer indexes without Variables of their own: read or
  // written in the run when it holds them, or when it can take them (the
  // index comes next and the member list has no element of that name).
  enum ElementAccess : u8 { kElementInList, kElementInRun, kElementNoMemory };
  // Element [index] into `out`, made empty when missing (as every read
  // makes it) if the run takes it.
  ElementAccess readElement(i32 index, ElementValue& out);
  // Element [index] = value, when the value is plain (empty, an integer or
  // a real, no members, no attachment).
  ElementAccess writeElement(i32 index, const Variable& value);
  // Element [index] as a plain integer, when it exists and is one; nothing
  // is made.
  bool plainIntegerElement(i32 index, i32& out) const;
  void setAttachment(Attachment* a);
  Attachment* attachment() const { return attachment_; }
  Attachment* takeAttachment();
  const String& text() const { return string_; }  // the text of a VT_STRING
  i32 intValue() const { return value_.i; }       // raw value of a VT_INTEGER
  float realValue() const { return value_.f; }    // raw value of a VT_REAL

  i32 asInt() const { return type_ == VT_INTEGER ? value_.i : asIntSlow(); }
  double asReal() const { return type_ == VT_INTEGER ? (double)value_.i : asRealSlow(); }
  String toString() const;
  bool toString(String& out) const;  // false when memory ran out
  bool isFractionalString() const;

  // Deep copy of the content; keeps this variable's name and constant flag.
  void copyFrom(const Variable& source) {
    // A plain number onto a plain value: the common case, done here.
    if ((source.type_ == VT_INTEGER || source.type_ == VT_REAL) && !source.hasMembers() &&
        !source.attachment_ && !hasMembers() && !attachment_ && &source != this) {
      if (type_ == VT_STRING) string_.clear();
      type_ = source.type_;
      value_ = source.value_;
      return;
    }
    copyFromSlow(source);
  }

  // Whoever keeps a pointer to a variable across an evaluation watches it
  // (loop records their counters, a definition its variable); when a watched
  // variable is deleted, or dropped by its parent and kept by a MemberHold,
  // deletionHook is told so that nothing can reach it afterwards, and
  // copying into a watched variable is safe when the source is one of its
  // members or holds it.
  void watch() { ++watchers_; }
  void unwatch() { --watchers_; }
  static void (*deletionHook)(Variable* dying);

  // Operators.
  // Two plain integers: the common case of the arithmetic, done here.
  bool bothPlainIntegers(const Variable& r) const {
    return type_ == VT_INTEGER && r.type_ == VT_INTEGER && !hasMembers() && !attachment_;
  }
  void add(const Variable& r) {
    if (bothPlainIntegers(r))
      value_.i = wrapAdd(value_.i, r.value_.i);
    else
      addSlow(r);
  }
  void sub(const Variable& r) {
    if (bothPlainIntegers(r))
      value_.i = wrapSub(value_.i, r.value_.i);
    else
      subSlow(r);
  }
  void mul(const Variable& r) {
    if (bothPlainIntegers(r))
      value_.i = wrapMul(value_.i, r.value_.i);
    else
      mulSlow(r);
  }
  void div(const Variable& r);  // the caller has ruled out a zero divisor
  void mod(const Variable& r) {  // likewise
    if (bothPlainIntegers(r) && r.value_.i != 0)
      value_.i = wrapMod(value_.i, r.value_.i);
    else
      modSlow(r);
  }
  // False when the whole text cannot be made (past String::kMaxLength or
  // out of memory); the left text is then unchanged.
  bool concat(const Variable& r);
  void bitAnd(const Variable& r);
  void bitOr(const Variable& r);
  void bitXor(const Variable& r);
  void neg();
  void eq(const Variable& r) { setInt(compare(r) == 0); }
  void ne(const Variable& r) { setInt(compare(r) != 0); }
  void lt(const Variable& r) { setInt(compare(r) == -1); }
  void gt(const Variable& r) { setInt(compare(r) == 1); }
  void le(const Variable& r) { int c = compare(r); setInt(c == -1 || c == 0); }
  void ge(const Variable& r) { int c = compare(r); setInt(c == 1 || c == 0); }

  // Whether the arithmetic operators take the real form with this right side.
  bool usesRealForm(const Variable& r) const;
  // -1, 0, 1 by the comparison rules; NaN compares as unequal to everything
  // (2, which is neither less nor greater).
  int compare(const Variable& r) const {
    if (type_ == VT_INTEGER && r.type_ == VT_INTEGER)
      return value_.i < r.value_.i ? -1 : (value_.i > r.value_.i ? 1 : 0);
    return compareSlow(r);
  }
  // Texts (and empty values) compare by their zero-terminated views, byte
  // by byte, unsigned.
  static int compareTexts(const String& a, const String& b);

 private:
  i32 asIntSlow() const;
  double asRealSlow() const;
  int compareSlow(const Variable& r) const;
  void modSlow(const Variable& r);
  void addSlow(const Variable& r);
  void subSlow(const Variable& r);
  void mulSlow(const Variable& r);
  void copyFromSlow(const Variable& source);
  // Members and attachment.
  void dropContents() {
    if (elements_ || members_.first() || attachment_) dropContentsSlow();
  }
  void dropContentsSlow();
  // Deleted, or kept by a MemberHold.
  void dropMembers() {
    if (elements_ || members_.first()) dropMembersSlow();
  }
  void dropMembersSlow();
  static void announceGone(const ObjectList& members);  // to deletionHook
  // Turns the run's elements up to [last] into member Variables, in order;
  // false when memory runs out (the elements not moved stay in the run).
  bool spillElementsThrough(i64 last);
  bool spillElements() { return !elements_ || spillElementsThrough((i64)elements_->base() + elements_->count() - 1); }
  // Whether a new element [index] may join the run.
  bool runTakes(i32 index) const;
  ElementAccess joinRun(i32 index, ElementValue value);  // appends to the run

  // Ordered to pack: a variable is an array element, many times over.
  VarType type_ = VT_EMPTY;
  bool constant_;
  u16 watchers_ = 0;
  union {
    i32 i;
    float f;
  } value_ = {0};
  String string_;
  ObjectList members_;
  // The newest members, after members_. A small run emptied by spilling is
  // kept for the next elements (an array filled out of order would else
  // make and free one at every other element).
  ElementRun* elements_ = nullptr;
  Attachment* attachment_ = nullptr;
};

// While a hold exists, the members that the variables it holds drop (by an
// assignment, setInt, ...) are kept aside instead of deleted, and deleted
// when it ends. A FOR counter that is a member gets its start value straight
// while a subroutine called in the expression may assign to one of the
// counter's ancestors: holding the ancestors keeps the counter alive as long
// as the evaluation writes into it. Holds nest (a call in the expression may
// run another FOR); members go to the outermost hold of the variable that
// drops them, which ends last.
class MemberHold {
 public:
  static constexpr int kMost = 16;

  MemberHold() : outer_(innermost_) { innermost_ = this; }
  ~MemberHold();
  MemberHold(const MemberHold&) = delete;
  MemberHold& operator=(const MemberHold&) = delete;

  // False when kMost variables are held already.
  bool hold(Variable* v);
  // The outermost hold of `v`, or null (at once when no hold exists).
  static MemberHold* of(const Variable* v) { return innermost_ ? outermostOf(v) : nullptr; }
  void keep(ObjectList& members);

 private:
  static MemberHold* outermostOf(const Variable* v);
  Variable* held_[kMost];
  int count_ = 0;
  ObjectList kept_;
  MemberHold* outer_;
  static MemberHold* innermost_;
};

}  // namespace zarn
