// Scratch values and texts of the evaluator, recycled: every operand and
// every operator level needs one, many times per statement.
#pragma once
#include "core/String.h"
#include "core/Variable.h"

namespace zarn {

// An empty, unnamed, non-constant Variable, or null when memory runs out.
Variable* acquireTemp();
// Gives it back (emptied); null is ignored.
void releaseTemp(Variable* v);

// An empty String, or null when memory runs out.
String* acquireText();
void releaseText(String* s);

template <typename T>
bool resetRecord(T& r) {
  r.reset();
  return true;
}

// A small free list of objects of one type, reused instead of allocated:
// calls and bodies need a record each, the evaluator temporaries and texts.
// At most kKept are kept; Recycle makes one as good as new, or says no (it
// is then deleted).
template <typename T, int kKept = 64, bool (*Recycle)(T&) = resetRecord<T>>
class RecordPool {
 public:
  T* acquire() {
    if (kMemoryPooling && count_ > 0) return kept_[--count_];
    return new T();
  }
  void release(T* r) {
    if (!r) return;
    if (kMemoryPooling && count_ < kKept && Recycle(*r)) {
      kept_[count_++] = r;
      return;
    }
    delete r;
  }

 private:
  T* kept_[kKept] = {};  // constant-initialised: usable before any constructor runs
  int count_ = 0;
};

// A scratch object made only when first needed, then kept for the scope.
template <typename T, T* (*Acquire)(), void (*Release)(T*)>
class LazyScoped {
 public:
  LazyScoped() = default;
  ~LazyScoped() {
    if (p_) Release(p_);
  }
  LazyScoped(const LazyScoped&) = delete;
  LazyScoped& operator=(const LazyScoped&) = delete;
  T* get() {
    if (!p_) p_ = Acquire();
    return p_;
  }
  // Null until get() made it.
  T* made() const { return p_; }

 private:
  T* p_ = nullptr;
};

using LazyTemp = LazyScoped<Variable, acquireTemp, releaseTemp>;
using LazyText = LazyScoped<String, acquireText, releaseText>;

}  // namespace zarn
