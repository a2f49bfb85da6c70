#include "builtins/FullPath.h"

#include <cstring>

#include "core/Types.h"
#include "platform/FileSystem.h"

namespace zarn {

namespace {

char driveLetter(int drive) { return (drive >= 1 && drive <= 26) ? (char)('A' + drive - 1) : '?'; }

// Appends src to the text in buf; false when the whole would not keep to
// size - 1 characters.
bool append(char* buf, int size, const char* src) {
  size_t len = std::strlen(buf);
  size_t n = std::strlen(src);
  if (n > (size_t)size - 1 - len) return false;
  std::memcpy(buf + len, src, n + 1);
  return true;
}

// "\.\" and "\..\" resolved in place, scanning from the start.
void normalise(char* buf) {
  for (char* p = buf; *p; ++p) {
    if (*p == '/') *p = '\\';
  }
  size_t afterColon = (buf[0] && buf[1] == ':') ? 2 : 0;
  size_t i = 0;
  while (buf[i]) {
    if (buf[i] != '\\' || buf[i + 1] != '.') {
      ++i;
      continue;
    }
    if (buf[i + 2] == '\\') {
      std::memmove(buf + i, buf + i + 2, std::strlen(buf + i + 2) + 1);
      continue;
    }
    if (buf[i + 2] == '.' && buf[i + 3] == '\\') {
      size_t to = afterColon;
      for (size_t k = i; k > 0; --k) {
        if (buf[k - 1] == '\\') {
          to = k - 1;
          break;
        }
      }
      if (to > i) to = i;  // only when the colon itself is part of the name
      std::memmove(buf + to, buf + i + 3, std::strlen(buf + i + 3) + 1);
      i = to;
      continue;
    }
    ++i;
  }
}

}  // namespace

void computeFullPath(FileSystem& fs, const char* path, char* buf, int size) {
  if (size < 4) return;
  buf[0] = 0;
  buf[size - 1] = 0;
  if (!path[0]) return;

  // A path cut to the buffer could name another file, and a folder that
  // cannot be read would leave the drive's root: either way the result is
  // empty, which names no file.
  if (isAsciiLetter(path[0]) && path[1] == ':' && isPathSeparator(path[2])) {
    if (!append(buf, size, path)) buf[0] = 0;
    return;
  }

  bool formed;
  if (isPathSeparator(path[0])) {
    char head[3] = {driveLetter(fs.currentDrive()), ':', 0};
    formed = append(buf, size, head) && append(buf, size, path);
  } else {
    int drive = fs.currentDrive();
    const char* rest = path;
    if (isAsciiLetter(path[0]) && path[1] == ':') {
      drive = asciiUpper((u8)path[0]) - 'A' + 1;
      rest = path + 2;
    }
    // The current directory as getcwd shows it. A drive that does not exist
    // gives just its root, which names nothing that is there.
    char head[4] = {driveLetter(drive), ':', '\\', 0};
    formed = append(buf, size, head);
    if (formed && fs.driveExists(drive)) {
      size_t len = std::strlen(buf);
      formed = fs.currentDir(drive, buf + len, (size_t)size - len);
    }
    size_t len = std::strlen(buf);
    if (formed && buf[len - 1] != '\\') formed = append(buf, size, "\\");
    formed = formed && append(buf, size, rest);
  }
  if (!formed) {
    buf[0] = 0;
    return;
  }
  normalise(buf);
}

}  // namespace zarn
