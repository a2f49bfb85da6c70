// The state of a directory search in progress, carried by the value that
// findfirst and findnext return.
#pragma once
#include "core/Attachment.h"
#include "platform/FileSystem.h"

namespace zarn {

class FindHandle : public Attachment {
 public:
  FindHandle() = default;
  explicit FindHandle(const FindRecord& from) : record(from) {}

  u16 kind() const override { return kFindHandle; }
  // The copy shares the search's listing and keeps its own place in it, so
  // it goes on by itself.
  Attachment* clone() const override;

  FindRecord record;
};

}  // namespace zarn
