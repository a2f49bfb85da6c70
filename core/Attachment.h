// An owned object that a Variable may carry: a directory search in progress
// (kind 1) or a saved rectangle of the text screen (kind 2).
#pragma once
#include "core/ListNode.h"

namespace zarn {

class Attachment : public ListNode {
 public:
  static constexpr u16 kFindHandle = 1;
  static constexpr u16 kTextBlock = 2;

  virtual u16 kind() const = 0;
  // A new object of the same class and contents, or null when memory runs out.
  virtual Attachment* clone() const = 0;
};

}  // namespace zarn
