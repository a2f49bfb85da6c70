#include "core/Variable.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Decimal.h"

namespace zarn {

namespace {

bool isSpace(u8 c) { return c == ' ' || (c >= 9 && c <= 13); }

// The 99 exceeds every base, so a single "less than base" test ends a scan at any other character,
// the terminating zero included.
int digitValue(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

}  // namespace

u32 parseUnsigned32(const char* text) {
  const u8* p = (const u8*)text;
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0') {
    // A digit must follow the x: "0x1F" is 31, while "0xg" falls to the octal branch and reads as
    // 0.
    if ((p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
      base = 16;
      p += 2;
    } else {
      // A lone "0" comes here too. "010" gives 8, and "09" gives 0 because 9 is no octal digit.
      base = 8;
    }
  }
  u64 value = 0;
  bool overflow = false;
  for (; digitValue(*p) < base; ++p) {
    value = value * (u64)base + (u64)digitValue(*p);
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;  // keep scanning without growing further
    }
  }
  // Tested before the sign, so "-4294967296" also gives all bits set, while "-1" is negated below
  // to 0xFFFFFFFF.
  if (overflow) return 0xFFFFFFFFu;
  u32 v = (u32)value;
  return negative ? 0u - v : v;
}

double parseDecimalReal(const char* text) {
  const u8* p = (const u8*)text;
  while (isSpace(*p)) ++p;
  const u8* q = p;
  if (*q == '+' || *q == '-') ++q;
  // strtod would read a hexadecimal form or the words inf and nan; the
  // decimal rule stops at the x of 0x and finds no digits in a word.
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return *p == '-' ? -0.0 : 0.0;
  // A point counts only with a digit after it: ".5" goes on, "." alone gives 0.
  if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return 0.0;
  // Up to 15 digits with no fraction or exponent after them are exactly the
  // integer strtod would give (numbers read from files, mostly).
  u64 value = 0;
  // Stops after 16 digits, enough to tell that a number is too long for the short way; 15 digits
  // stay below 2^53, so the double is exact.
  const u8* d = q;
  while (*d >= '0' && *d <= '9' && d - q < 16) value = value * 10u + (u64)(*d++ - '0');
  if (d - q <= 15 && *d != '.' && *d != 'e' && *d != 'E' && !(*d >= '0' && *d <= '9'))
    return *p == '-' ? -(double)value : (double)value;
  return std::strtod((const char*)p, nullptr);
}

i32 truncToInt32(double x) {
  // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
  // Within range 4294967297.0 gives 1 and -1.5 gives -1.
  if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
  return (i32)(u32)(u64)(i64)x;
}

void (*Variable::deletionHook)(Variable*) = nullptr;

// The hook is told first, while the variable still has its contents. The member list goes after
// this body, with the fields.
Variable::~Variable() {
  if (watchers_ && deletionHook) deletionHook(this);
  delete attachment_;
  attachment_ = nullptr;
  delete elements_;
}

void Variable::dropContentsSlow() {
  dropMembers();
  if (attachment_) setAttachment(nullptr);
}

void Variable::dropMembersSlow() {
  // Nothing holds on to the run's elements: they are values, not Variables.
  if (elements_) {
    delete elements_;
    elements_ = nullptr;
  }
  if (!members_.first()) return;
  // Held members stay allocated, so an evaluation still writing into one of them has valid memory.
  if (MemberHold* hold = MemberHold::of(this)) {
    // Gone for the script already: whoever watches one of them is told now.
    if (deletionHook) announceGone(members_);
    hold->keep(members_);
    return;
  }
  members_.clear();
}

// Goes through all levels below the list. Elements of a run are skipped, as they are no Variables
// and cannot be watched. The caller has checked that deletionHook is set.
void Variable::announceGone(const ObjectList& members) {
  for (ListNode* n = members.first(); n; n = n->next) {
    Variable* v = static_cast<Variable*>(n);
    if (v->watchers_) deletionHook(v);
    announceGone(v->members_);
  }
}

MemberHold* MemberHold::innermost_ = nullptr;

MemberHold::~MemberHold() {
  // Unlinked before the kept members are deleted, so nothing dropped meanwhile can be handed to
  // this ending hold. Holds must end in the reverse order of their making.
  innermost_ = outer_;
  kept_.clear();
}

// Only the address is stored, and it is compared, never followed.
bool MemberHold::hold(Variable* v) {
  if (count_ == kMost) return false;
  held_[count_++] = v;
  return true;
}

// Walks from the innermost hold outwards and overwrites each match, so the last one left is the
// outermost.
MemberHold* MemberHold::outermostOf(const Variable* v) {
  MemberHold* found = nullptr;
  for (MemberHold* h = innermost_; h; h = h->outer_)
    for (int i = 0; i < h->count_; ++i)
      if (h->held_[i] == v) found = h;
  return found;
}

// Taking from the end reverses the order, which does not matter: kept members are only waiting to
// be deleted.
void MemberHold::keep(ObjectList& members) {
  while (ListNode* n = members.detachLast()) kept_.append(n);
}

void Variable::setReal(float x) {
  dropContents();
  if (type_ == VT_STRING) string_.clear();
  type_ = VT_REAL;
  value_.f = x;
}

// The old members go before the text is read, so `text` must not belong to one of them.
bool Variable::setString(const char* text) {
  dropContents();
  type_ = VT_STRING;
  return string_.assign(text);
}

bool Variable::setString(const String& text) {
  dropContents();
  type_ = VT_STRING;
  // Its own text is already in place; only the type and the members had to change.
  if (&text == &string_) return true;
  return string_.assign(text);
}


void Variable::setAttachment(Attachment* a) {
  // Without this test, setting the same attachment again would delete it and keep the dead
  // pointer.
  if (attachment_ == a) return;
  delete attachment_;
  attachment_ = a;
}

// Ownership passes to the caller.
Attachment* Variable::takeAttachment() {
  Attachment* a = attachment_;
  attachment_ = nullptr;
  return a;
}

i32 Variable::asIntSlow() const {
  switch (type_) {
    case VT_INTEGER: return value_.i;
    case VT_REAL: return truncToInt32(value_.f);
    // The unsigned result is reinterpreted: "-1" and "4294967295" both give -1. "1.9" gives 1, as
    // the scan stops at the point.
    case VT_STRING: return (i32)parseUnsigned32(string_.c_str());
    default: return 0;
  }
}

double Variable::asRealSlow() const {
  switch (type_) {
    case VT_INTEGER: return (double)value_.i;
    case VT_REAL: return value_.f;
    case VT_STRING: return parseDecimalReal(string_.c_str());
    default: return 0.0;
  }
}

bool Variable::toString(String& out) const {
  char buf[64];
  switch (type_) {
    case VT_INTEGER: {
      char* end = buf + sizeof buf;
      char* p = formatDecimal(value_.i, end);
      return out.assign(p, (i32)(end - p));
    }
    case VT_REAL:
      // Six significant digits: 1234567 becomes "1.23457e+06".
      std::snprintf(buf, sizeof buf, "%g", (double)value_.f);
      return out.assign(buf);
    case VT_STRING:
      return out.assign(string_);
    default:
      return out.assign(string_);
  }
}

String Variable::toString() const {
  String s;
  toString(s);
  return s;
}

// Tells whether a text needs the real form: "1.5" does, "2.0" does not, and a number beyond 32
// bits does.
bool Variable::isFractionalString() const {
  if (type_ != VT_STRING) return false;
  float f = toStoredReal(asReal());
  // As a float the upper limit is 2147483648, so that value passes here; truncToInt32 then makes
  // it -2147483648, and the comparison below still answers true.
  if (!(f >= -2147483648.0f && f <= 2147483647.0f)) return true;
  return (double)f != (double)truncToInt32(f);
}

namespace {
// Whether `inner` is `outer` or lies anywhere among its members.
bool holds(const Variable& outer, const Variable& inner) {
  if (&outer == &inner) return true;
  // Only the list is searched: a run holds no Variables, so `inner` cannot be there.
  for (const ListNode* n = outer.members().first(); n; n = n->next)
    if (holds(*static_cast<const Variable*>(n), inner)) return true;
  return false;
}
}  // namespace

void Variable::copyFromSlow(const Variable& source) {
  if (&source == this) return;
  // A watched variable is held by pointer while an expression is evaluated
  // straight into it (a FOR counter, a CONST or GLOBAL being defined), so
  // the source may be one of its own members (FOR i = i.x), which dropping
  // the members would delete, or its parent (FOR p.i = p), whose members
  // include this one: such a source is copied aside first.
  if (watchers_ && (holds(*this, source) || holds(source, *this))) {
    // The temporary is not watched, so neither copy through it comes back to this branch.
    Variable aside(false);
    aside.copyFromSlow(source);
    copyFromSlow(aside);
    return;
  }
  type_ = source.type_;
  if (type_ == VT_INTEGER || type_ == VT_REAL) {
    value_ = source.value_;
    string_.clear();
  } else {
    // An empty value may carry text as well, which toString and compareSlow use, so it is copied
    // too.
    string_.assign(source.string_);
  }
  dropMembers();
  for (ListNode* n = source.members_.first(); n; n = n->next) {
    const Variable* m = static_cast<const Variable*>(n);
    Variable* copy = new Variable(false);
    if (!copy) break;
    copy->copyFrom(*m);
    copy->setName(m->name());
    members_.append(copy);  // named first: a long member list keeps its name index
  }
  // The run after the list, as in the source; if it cannot be copied, the
  // copy stops before it, as it stops at a member it cannot make.
  if (source.elements_ && source.elements_->count() > 0 && members_.count() == source.members_.count())
    elements_ = source.elements_->clone();
  // Also entered when only this variable has an attachment, to delete it. The source keeps its own
  // and this variable owns a clone.
  if (source.attachment_ || attachment_)
    setAttachment(source.attachment_ ? source.attachment_->clone() : nullptr);
}

bool Variable::addMember(Variable* v) {
  const bool spilled = spillElements();
  // append stands first so that v is taken over even when spilling failed.
  return members_.append(v) && spilled;
}

namespace {
constexpr i32 kKeptRun = 64;  // the capacity of an emptied run that is kept
}  // namespace

// Moves elements from the front of the run to the end of the list. With a run of 3 to 6 and `last`
// 4, elements 3 and 4 become Variables and the run starts at 5.
bool Variable::spillElementsThrough(i64 last) {
  while (elements_ && elements_->count() > 0 && (i64)elements_->base() <= last) {
    const i32 index = elements_->base();
    const ElementValue& value = elements_->at(index);
    Variable* v = new Variable(false);
    if (!v) return false;
    char name[kElementNameSize];
    ElementName(index, name);
    if (!v->setName(name)) {
      delete v;
      return false;
    }
    v->type_ = (VarType)value.type;
    if (value.type == VT_REAL)
      v->value_.f = value.value.f;
    else
      v->value_.i = value.value.i;
    // `value` refers into the run, so it must be read before this call.
    elements_->dropFirst();
    // An index from 0 up serves as its own hash. This must agree with nameHash, which member()
    // uses to look up the same names.
    if (!members_.append(v, index >= 0 ? (u32)index : ObjectList::nameHash(name))) return false;
  }
  // A smaller run stays allocated though empty, so a non-null elements_ does not mean there are
  // elements; test count() as well.
  if (elements_ && elements_->count() == 0 && elements_->capacity() > kKeptRun) {
    delete elements_;
    elements_ = nullptr;
  }
  return true;
}

// The run may be searched first because runTakes keeps a name from being in both places. Asking
// for element 4 of a run from 0 moves 0 to 4 into the list, and 4 is then its last member.
Variable* Variable::member(const char* name, const u32* knownHash, bool create, bool& outOfMemory) {
  i32 index;
  if (elements_ && elements_->count() > 0 && ElementIndexOfName(name, index) && elements_->holds(index)) {
    if (!spillElementsThrough(index)) {
      outOfMemory = true;
      return nullptr;
    }
    // Made last of the list just now.
    return static_cast<Variable*>(members_.last());
  }
  const u32 hash = knownHash ? *knownHash : members_.searchesByHash() ? ObjectList::nameHash(name) : 0;
  Variable* v = static_cast<Variable*>(members_.findByName(name, hash));
  // A lookup that creates nothing returns here, before the run is spilled.
  if (v || !create) return v;
  // A new member is the newest: the run's elements go before it.
  if (!spillElements()) {
    outOfMemory = true;
    return nullptr;
  }
  v = new Variable(false);
  // Named before it joins the list, so a long list's name index stays valid.
  if (!v || !v->setName(name)) {
    delete v;
    outOfMemory = true;
    return nullptr;
  }
  // The hash was taken for a list that may have grown since.
  const u32 appendHash = knownHash ? *knownHash : ObjectList::nameHash(name);
  if (!members_.append(v, appendHash)) {
    outOfMemory = true;
    return nullptr;
  }
  return v;
}

// Without the search of the list, an index already there as a Variable would get a second element
// in the run.
bool Variable::runTakes(i32 index) const {
  if (elements_ && !elements_->takesNext(index)) return false;
  if (!members_.first()) return true;
  char name[kElementNameSize];
  ElementName(index, name);
  const u32 hash = members_.searchesByHash() ? (index >= 0 ? (u32)index : ObjectList::nameHash(name)) : 0;
  return !members_.findByName(name, hash);
}

// Expects runTakes to have agreed to the index. A run left empty by a failed append is freed
// again.
Variable::ElementAccess Variable::joinRun(i32 index, ElementValue value) {
  if (!elements_ && !(elements_ = new ElementRun)) return kElementNoMemory;
  if (elements_->append(index, value)) return kElementInRun;
  if (elements_->count() == 0) {
    delete elements_;
    elements_ = nullptr;
  }
  return kElementNoMemory;
}

Variable::ElementAccess Variable::readElement(i32 index, ElementValue& out) {
  if (elements_ && elements_->holds(index)) {
    out = elements_->at(index);
    return kElementInRun;
  }
  // kElementInList does not promise that the element exists, only that the run cannot serve it and
  // the caller must use the member list. With a run of 0 to 4, reading 5 adds an empty element,
  // while 7 is answered this way.
  if (!runTakes(index)) return kElementInList;
  out.type = VT_EMPTY;
  out.value.i = 0;
  return joinRun(index, out);
}

Variable::ElementAccess Variable::writeElement(i32 index, const Variable& value) {
  // An ElementValue has room for a type and a number only, so whatever would lose text, members or
  // an attachment is refused.
  if (value.attachment_ || value.hasMembers() || value.type_ == VT_STRING ||
      (value.type_ == VT_EMPTY && value.string_.length() != 0))
    return kElementInList;
  ElementValue plain;
  plain.type = value.type_;
  plain.value.i = value.value_.i;
  if (value.type_ == VT_REAL) plain.value.f = value.value_.f;
  if (elements_ && elements_->holds(index)) {
    elements_->at(index) = plain;
    return kElementInRun;
  }
  if (!runTakes(index)) return kElementInList;
  return joinRun(index, plain);
}

bool Variable::plainIntegerElement(i32 index, i32& out) const {
  if (elements_ && elements_->holds(index)) {
    const ElementValue& v = elements_->at(index);
    if (v.type != VT_INTEGER) return false;
    out = v.value.i;
    return true;
  }
  if (!members_.first()) return false;
  char name[kElementNameSize];
  ElementName(index, name);
  const u32 hash = members_.searchesByHash() ? (index >= 0 ? (u32)index : ObjectList::nameHash(name)) : 0;
  const Variable* v = static_cast<const Variable*>(members_.findByName(name, hash));
  // A member with members or an attachment of its own is not plain, even if its value is an
  // integer.
  if (!v || v->type_ != VT_INTEGER || v->hasMembers() || v->attachment_) return false;
  out = v->value_.i;
  return true;
}

bool Variable::usesRealForm(const Variable& r) const {
  return type_ == VT_REAL || r.type_ == VT_REAL || isFractionalString() || r.isFractionalString();
}

// The real operations read both operands as doubles before they combine
// them: a wide value held across the second read would be saved in the
// 80-bit form (see toStoredReal).
void Variable::addSlow(const Variable& r) {
  if (usesRealForm(r)) {
    double a = asReal(), b = r.asReal();
    setReal(toStoredReal((long double)a + (long double)b));
  } else {
    setInt(wrapAdd(asInt(), r.asInt()));
  }
}

void Variable::subSlow(const Variable& r) {
  if (usesRealForm(r)) {
    double a = asReal(), b = r.asReal();
    setReal(toStoredReal((long double)a - (long double)b));
  } else {
    setInt(wrapSub(asInt(), r.asInt()));
  }
}

void Variable::mulSlow(const Variable& r) {
  if (usesRealForm(r)) {
    double a = asReal(), b = r.asReal();
    setReal(toStoredReal((long double)a * (long double)b));
  } else {
    setInt(wrapMul(asInt(), r.asInt()));
  }
}

void Variable::div(const Variable& r) {
  if (usesRealForm(r)) {
    double a = asReal(), b = r.asReal();
    setReal(toStoredReal((long double)a / (long double)b));
    return;
  }
  i32 b = r.asInt();
  setInt(b == 0 ? 0 : wrapDiv(asInt(), b));  // the evaluator reports a zero divisor first
}

// There is no real form here: 5.5 mod 2 is 5 mod 2, which is 1. The sign follows the left side, so
// -7 mod 3 is -1.
void Variable::modSlow(const Variable& r) {
  i32 b = r.asInt();
  setInt(b == 0 ? 0 : wrapMod(asInt(), b));
}

bool Variable::concat(const Variable& r) {
  // A number on the left becomes text first. When r is this same variable it has changed too, so 5
  // joined to itself takes the copying branch below and gives "55".
  if (type_ != VT_STRING) {
    String own;
    if (!toString(own) || !setString(own)) return false;
  }
  if (r.type_ == VT_STRING) {
    if (r.string_.length() == 0) return true;
    if (&r == this) {
      // Copied because appending may move the buffer the bytes are read from.
      String copy(r.string_);
      return string_.appendBytes(copy.c_str(), copy.length());
    }
    return string_.appendBytes(r.string_.c_str(), r.string_.length());
  }
  String t;
  if (!r.toString(t)) return false;
  return string_.appendBytes(t.c_str(), t.length());
}

// The bit operators convert both sides with asInt, so a real loses its fraction: 6.7 and 3 give 2.
void Variable::bitAnd(const Variable& r) { setInt((i32)((u32)asInt() & (u32)r.asInt())); }
void Variable::bitOr(const Variable& r) { setInt((i32)((u32)asInt() | (u32)r.asInt())); }
void Variable::bitXor(const Variable& r) { setInt((i32)((u32)asInt() ^ (u32)r.asInt())); }

void Variable::neg() {
  if (type_ == VT_REAL || isFractionalString())
    setReal(toStoredReal(-(long double)asReal()));
  else
    setInt(wrapNeg(asInt()));
}

// A real on either side decides first, then an integer, and texts are compared as texts only among
// themselves. Unlike the arithmetic, fractional text gets no real form: 1 equals "1.9", which
// reads as 1. As texts, "10" is less than "9".
int Variable::compareSlow(const Variable& r) const {
  if (type_ == VT_REAL || r.type_ == VT_REAL) {
    double a = asReal(), b = r.asReal();
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    return 2;
  }
  if (type_ == VT_INTEGER || r.type_ == VT_INTEGER) {
    i32 a = asInt(), b = r.asInt();
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  return compareTexts(string_, r.string_);
}

int Variable::compareTexts(const String& a, const String& b) {
  int c = std::strcmp(a.c_str(), b.c_str());
  // strcmp promises only a sign, while lt, gt, le and ge test for exactly -1 and 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace zarn
