#include "builtins/FullPath.h"

#include <cstdio>
#include <cstring>

#include "core/Types.h"
#include "platform/FileSystem.h"

namespace zarn {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSlash(char c) { return c == '\\' || c == '/'; }

char driveLetter(int drive) { return (drive >= 1 && drive <= 26) ? (char)('A' + drive - 1) : '?'; }

// Appends src to the text in buf, keeping the whole within size - 1 characters.
void appendCut(char* buf, int size, const char* src) {
  size_t len = std::strlen(buf);
  size_t room = (size_t)size - 1 - len;
  size_t n = std::strlen(src);
  if (n > room) n = room;
  std::memcpy(buf + len, src, n);
  buf[len + n] = 0;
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

  if (isLetter(path[0]) && path[1] == ':' && isSlash(path[2])) {
    appendCut(buf, size, path);
    return;
  }

  if (isSlash(path[0])) {
    std::snprintf(buf, (size_t)size, "%c:%.*s", driveLetter(fs.currentDrive()), size - 3, path);
  } else {
    int drive = fs.currentDrive();
    const char* rest = path;
    if (isLetter(path[0]) && path[1] == ':') {
      drive = asciiUpper((u8)path[0]) - 'A' + 1;
      rest = path + 2;
    }
    // The current directory as getcwd shows it; one the host cannot give
    // leaves just the drive's root, which names nothing that is not there.
    char dir[FindRecord::kMaxPath];
    if (!fs.currentDir(drive, dir, sizeof dir)) dir[0] = 0;
    char head[4] = {driveLetter(drive), ':', '\\', 0};
    appendCut(buf, size, head);
    appendCut(buf, size, dir);
    size_t len = std::strlen(buf);
    if (len > 0 && buf[len - 1] != '\\' && (size_t)size - len >= 2) appendCut(buf, size, "\\");
    appendCut(buf, size, rest);
  }
  normalise(buf);
}

}  // namespace zarn
