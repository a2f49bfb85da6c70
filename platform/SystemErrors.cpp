#include "platform/SystemErrors.h"

#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"

namespace zarn {

int systemErrorFromErrno(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
    case ENOTDIR:
      return 8;   // file or path not found
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
      return 75;  // access denied
    case ENOMEM:
      return kSystemErrorNoMemory;
    case EMFILE:
    case ENFILE:
      return 65;  // too many open files
    case EXDEV:
      return 73;  // not the same device
    case ENOSPC:
      return 32;  // no room left
    case EIO:
      return 18;
    case ENXIO:
    case ENODEV:
      return 17;  // no such drive or device
    case EBADF:
      return 85;
    case EEXIST:
      return 87;
    case E2BIG:
    case ERANGE:
    case ENAMETOOLONG:
      return kSystemErrorTooLong;  // too large or out of range
    case EAGAIN:
      return 92;
    case EBUSY:
      return 88;
    default:
      return 71;
  }
}

const char* hostErrorText(int e) { return std::strerror(e); }

}  // namespace zarn
