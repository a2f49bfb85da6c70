// The elements [base], [base + 1], ... [base + count - 1] of an array, held
// as plain values: an element that is empty, an integer or a real, with no
// members and no attachment, needs no Variable of its own. The Variable that
// owns a run keeps it after its member list: the run's elements are its
// newest members, in the order of their indexes, which is the order they
// were made in (a run only grows at its end).
#pragma once
#include "core/Memory.h"

namespace zarn {

// One element's value: `type` is a VarType (VT_EMPTY, VT_INTEGER or VT_REAL).
struct ElementValue {
  u8 type;
  union {
    i32 i;
    float f;
  } value;
};

// "[" index "]" in decimal ("-" for negative indexes), zero-terminated: the
// name of an element. At most kElementNameSize bytes with the terminator.
constexpr i32 kElementNameSize = 14;
void ElementName(i32 index, char* out);
// Whether `name` is the element name of an integer index (as ElementName
// writes it: no sign but "-", no leading zeros, no blanks), and which.
bool ElementIndexOfName(const char* name, i32& index);

class ElementRun : public HeapObject {
 public:
  ElementRun() = default;
  ElementRun(const ElementRun&) = delete;
  ElementRun& operator=(const ElementRun&) = delete;
  ~ElementRun() { memFree(values_); }

  i32 base() const { return base_; }
  i32 count() const { return count_; }
  i32 capacity() const { return capacity_; }
  bool holds(i32 index) const { return (u32)index - (u32)base_ < (u32)count_; }
  // Whether [index] would come next: the run's end, or any index when empty.
  bool takesNext(i32 index) const {
    return count_ == 0 || (i64)index == (i64)base_ + count_;
  }
  ElementValue& at(i32 index) { return values_[start_ + ((u32)index - (u32)base_)]; }
  const ElementValue& at(i32 index) const { return values_[start_ + ((u32)index - (u32)base_)]; }
  // Appends [index] (takesNext(index) holds); false when memory runs out.
  bool append(i32 index, ElementValue v);
  // Drops the first element (it became a Variable).
  void dropFirst() {
    ++start_;
    base_ = (i32)((u32)base_ + 1u);  // past the largest index when it was the last
    --count_;
  }
  // A copy; null when memory runs out.
  ElementRun* clone() const;

 private:
  ElementValue* values_ = nullptr;
  i32 start_ = 0;  // values_[start_] is [base_]
  i32 base_ = 0;
  i32 count_ = 0;
  i32 capacity_ = 0;
};

}  // namespace zarn
