/*
 * Stores the values of consecutive array indexes and converts between an index and its bracketed
 * name. The caller checks takesNext before append adds a value at the end; dropFirst merely
 * advances start_, and append can later reclaim that gap.
 */
#include "core/ElementRun.h"

#include "core/Decimal.h"

namespace zarn {

void ElementName(i32 index, char* out) {
  // Written in place: the digits are counted first.
  const u32 v = index < 0 ? 0u - (u32)index : (u32)index;
  // The count is needed first because formatDecimal writes backwards from end: for -42 it is 2,
  // end is out + 4, and the name becomes "[-42]".
  const i32 digits = v < 10u ? 1 : v < 100u ? 2 : v < 1000u ? 3 : v < 10000u ? 4 : v < 100000u ? 5
                   : v < 1000000u ? 6 : v < 10000000u ? 7 : v < 100000000u ? 8 : v < 1000000000u ? 9 : 10;
  char* end = out + 1 + (index < 0 ? 1 : 0) + digits;
  out[0] = '[';
  formatDecimal(index, end);
  end[0] = ']';
  end[1] = 0;
}

bool ElementIndexOfName(const char* name, i32& index) {
  const u8* p = (const u8*)name;
  if (*p++ != '[') return false;
  const bool negative = *p == '-';
  if (negative) ++p;
  // Zero is accepted only as "[0]": "[007]" and "[-0]" are refused, since ElementName never writes
  // them.
  if (*p < '0' || *p > '9' || (*p == '0' && (p[1] != ']' || negative))) return false;
  u64 n = 0;
  i32 digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 10) return false;
    n = n * 10u + (u64)(*p - '0');
  }
  if (p[0] != ']' || p[1] != 0) return false;
  // The negative side reaches one further: "[-2147483648]" is an index, "[2147483648]" is not.
  if (n > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
  index = (i32)(negative ? 0u - (u32)n : (u32)n);
  return true;
}

bool ElementRun::append(i32 index, ElementValue v) {
  if (count_ == 0) {
    base_ = index;
    start_ = 0;
  }
  if (start_ + count_ == capacity_) {
    // Dropped elements at the front leave room to move into before growing.
    if (count_ > 0x3FFFFFFF) return false;
    i32 size = count_ < 8 ? 8 : count_ * 2;
    // When the gap is at least as long as the run, the buffer is reused: capacity 16 with start_ 8
    // and count_ 8 stays at 16, while start_ 4 and count_ 12 grows to 24.
    if (start_ >= count_ && capacity_ >= 8) size = capacity_;
    ElementValue* values = values_;
    if (size != capacity_ || !values_) {
      values = static_cast<ElementValue*>(memAlloc((size_t)size * sizeof(ElementValue)));
      if (!values) return false;
    }
    // Ascending order matters when the buffer is reused: each value moves to a lower place, so
    // none is overwritten before it is read.
    for (i32 i = 0; i < count_; ++i) values[i] = values_[start_ + i];
    if (values != values_) memFree(values_);
    values_ = values;
    capacity_ = size;
    start_ = 0;
  }
  values_[start_ + count_++] = v;
  return true;
}

ElementRun* ElementRun::clone() const {
  ElementRun* copy = new ElementRun;
  if (!copy) return nullptr;
  if (count_ > 0) {
    copy->values_ = static_cast<ElementValue*>(memAlloc((size_t)count_ * sizeof(ElementValue)));
    if (!copy->values_) {
      delete copy;
      return nullptr;
    }
    for (i32 i = 0; i < count_; ++i) copy->values_[i] = values_[start_ + i];
  }
  copy->base_ = base_;
  copy->count_ = count_;
  // The copy has no spare room and no gap, so its next append allocates.
  copy->capacity_ = count_;
  return copy;
}

}  // namespace zarn
