/*
 * Copies a directory search by building a second handle from its record.
 */
#include "builtins/FindHandle.h"

namespace zarn {

Attachment* FindHandle::clone() const { return new FindHandle(record); }

}  // namespace zarn
