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

// Holds one temporary for a scope.
class ScopedTemp {
 public:
  ScopedTemp() : v_(acquireTemp()) {}
  ~ScopedTemp() { releaseTemp(v_); }
  ScopedTemp(const ScopedTemp&) = delete;
  ScopedTemp& operator=(const ScopedTemp&) = delete;
  Variable* get() const { return v_; }

 private:
  Variable* v_;
};

class ScopedText {
 public:
  ScopedText() : s_(acquireText()) {}
  ~ScopedText() { releaseText(s_); }
  ScopedText(const ScopedText&) = delete;
  ScopedText& operator=(const ScopedText&) = delete;
  String* get() const { return s_; }

 private:
  String* s_;
};

}  // namespace zarn
