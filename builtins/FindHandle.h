// The state of a directory search in progress, carried by the value that
// findfirst and findnext return.
#pragma once
#include "core/Attachment.h"
#include "platform/FileSystem.h"

namespace zarn {

class FindHandle : public Attachment {
 public:
  explicit FindHandle(FindSearch* from = nullptr) : search(from) {}  // takes over the search
  ~FindHandle() override { delete search; }

  u16 kind() const override { return kFindHandle; }
  // The copy holds a copy of the search, which goes on by itself; null when
  // memory runs out.
  Attachment* clone() const override;

  FindSearch* search;  // null only in a handle made empty
};

}  // namespace zarn
