/*
 * Keeps the prompt's lines between runs in one plain file, which each save rewrites whole. The
 * path is settled when the object is made, and an empty one turns load() and save() into no-ops.
 * Neither reports a failure to its caller.
 */
#include "platform/HostHistoryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/HostServices.h"
#include "platform/HostSettings.h"

namespace zarn {

std::string historyFilePath(const char* zarnHistory, const char* home) {
  if (zarnHistory) return zarnHistory;
  if (!home || !*home) return std::string();
  std::string path = home;
  if (path.back() != '/') path += '/';
  return path + ".zarn_history";
}

namespace {

// Reads up to `n` bytes; fewer only at the end or on an error.
size_t readFully(int fd, u8* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out + got, n - got);
    if (r > 0) {
      got += (size_t)r;
    } else if (!(r < 0 && errno == EINTR)) {
      break;
    }
  }
  return got;
}

// A short write goes on with the rest; a result of 0 counts as failure, so the loop cannot spin.
bool writeFully(int fd, const u8* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, data, n);
    if (r > 0) {
      data += r;
      n -= (size_t)r;
    } else if (!(r < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void HostHistoryFile::load(LineHistory& history) {
  if (path_.empty()) return;
  // Without O_NONBLOCK, a FIFO with no writer would block here, before the regular-file check.
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  // Only the end of a long file: its first line there is likely cut.
  bool cut = st.st_size > (off_t)kMostRead;
  if (cut && lseek(fd, st.st_size - (off_t)kMostRead, SEEK_SET) < 0) {
    close(fd);
    return;
  }
  std::string text(kMostRead, '\0');
  u8* bytes = reinterpret_cast<u8*>(&text[0]);
  size_t n = readFully(fd, bytes, kMostRead);
  close(fd);
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != '\n') continue;
    // With the tail "NT 1\nDIR\n" of a cut file, the first line feed only clears `cut`; at i = 8,
    // start = 5 "DIR" is added.
    if (!cut) history.add(bytes + start, i - start);
    cut = false;
    start = i + 1;
  }
  if (!cut) history.add(bytes + start, n - start);  // a last line without its line feed
}

void HostHistoryFile::save(const LineHistory& history) {
  if (path_.empty()) return;
  std::string text;
  for (size_t i = 0; i < history.count(); ++i) {
    size_t length = 0;
    const u8* line = history.line(i, &length);
    text.append(reinterpret_cast<const char*>(line), length);
    text += '\n';
  }
  // Mode 0600 applies only to a newly created file; an existing one keeps its own.
  int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return;
  writeFully(fd, reinterpret_cast<const u8*>(text.data()), text.size());
  close(fd);
}

HistoryFile* createHostHistoryFile() {
  // A failed allocation of the object gives null, which initHostPlatform() accepts for this
  // service.
  return new (std::nothrow) HostHistoryFile(historyFilePath(hostSetting("ZARN_HISTORY"), hostSetting("HOME")));
}

}  // namespace zarn
