/*
 * Copies a search handle, deleting the copied search again when no handle can own it.
 */
#include "builtins/FindHandle.h"

namespace zarn {

Attachment* FindHandle::clone() const {
  FindSearch* copied = nullptr;
  if (search && !(copied = search->copy())) return nullptr;
  FindHandle* handle = new FindHandle(copied);
  if (!handle) delete copied;
  return handle;
}

}  // namespace zarn
