#include "platform/HostTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "core/Memory.h"
#include "platform/SystemErrors.h"

namespace zarn {

namespace {

constexpr int kCtrlZ = 26;
constexpr size_t kReadBuffer = 16384;
// A line with line feeds is translated here when it fits; longer ones get a
// block of their own.
constexpr size_t kLineBuffer = 4096;

// The file is kept on its descriptor with the position counted here: reads
// go through a buffer of raw bytes, and every line written goes to the OS
// within the call, in one system call, so nothing reported as written can
// be lost later (at close, at exit or when a signal ends the process).
// The text translation happens here, so tell() and seek() count raw bytes.
class HostTextFile final : public TextFile, public HeapObject {
 public:
  HostTextFile(int fd, bool writable, bool positioned, FileSystem& errors)
      : fd_(fd), writable_(writable), positioned_(positioned), errors_(errors) {}
  ~HostTextFile() override {
    if (::close(fd_) != 0) fail(errno);
  }

  int getByte() override {
    for (;;) {
      if (pos_ < bufStart_ || pos_ >= bufStart_ + bufLen_) {
        // At the end every call asks again, so data appended since shows.
        if (!fill()) return -1;
      }
      u8 c = buf_[pos_ - bufStart_];
      if (c == kCtrlZ) return -1;  // the position stays on it: every later read ends there too
      ++pos_;
      if (c != '\r') return c;
    }
  }

  // getByte over the buffered bytes in one pass.
  int readLine(char* out, int room) override {
    int n = 0;
    while (n < room) {
      if (pos_ < bufStart_ || pos_ >= bufStart_ + bufLen_) {
        if (!fill()) break;
      }
      const u8* start = buf_ + (pos_ - bufStart_);
      const u8* p = start;
      const u8* end = buf_ + bufLen_;
      bool done = false;
      while (p < end && n < room) {
        u8 c = *p;
        if (c == kCtrlZ) {
          done = true;
          break;
        }
        ++p;
        if (c == '\r') continue;
        out[n++] = (char)c;
        if (c == '\n') {
          done = true;
          break;
        }
      }
      pos_ += (u64)(p - start);
      if (done) break;
    }
    return n;
  }

  bool writeLine(const char* data, size_t n) override {
    if (error_ != 0) {
      errors_.setLastError(error_);
      return false;
    }
    if (!writable_) return fail(EACCES);
    u64 start = pos_;
    if (writeTranslated(data, n)) return true;
    dropPartLine(start);
    return false;
  }

  bool seek(i32 pos) override {
    if (pos < 0) return fail(EINVAL);
    if (!positioned_) return fail(ESPIPE);
    pos_ = (u64)pos;
    return true;
  }

  i32 tell() override { return pos_ > (u64)INT32_MAX ? INT32_MAX : (i32)pos_; }

  i32 length() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) {
      fail(errno);
      return -1;
    }
    return st.st_size > (off_t)INT32_MAX ? INT32_MAX : (i32)st.st_size;
  }

 private:
  // Reads the bytes at pos_ into the buffer; false at the end or on error.
  bool fill() {
    bufStart_ = pos_;
    bufLen_ = 0;
    for (;;) {
      ssize_t got = positioned_ ? pread(fd_, buf_, sizeof buf_, (off_t)pos_)
                                : ::read(fd_, buf_, sizeof buf_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return fail(errno);
      bufLen_ = (size_t)got;
      return got > 0;
    }
  }

  // The line with its line feeds as CR LF and a CR LF at the end, in one
  // system call unless it is long, has line feeds and finds no memory.
  bool writeTranslated(const char* data, size_t n) {
    size_t feeds = 0;
    for (size_t i = 0; i < n; ++i) feeds += data[i] == '\n';
    size_t total = n + feeds + 2;
    if (feeds == 0 && total > kLineBuffer) {
      struct iovec parts[2] = {{const_cast<char*>(data), n}, {const_cast<char*>("\r\n"), 2}};
      return put(parts, 2, total);
    }
    char local[kLineBuffer];
    char* out = total <= sizeof local ? local : (char*)memAlloc(total);
    if (!out) return writePieces(data, n);
    size_t k = translate(data, n, out);
    out[k++] = '\r';
    out[k++] = '\n';
    struct iovec whole = {out, k};
    bool ok = put(&whole, 1, k);
    if (out != local) memFree(out);
    return ok;
  }

  // After a write that failed part way at the end of the file (a full disk,
  // the file size limit), the part that went out is taken back, so that the
  // file ends with the last whole line reported as written. Inside the file
  // the old bytes are gone either way.
  void dropPartLine(u64 start) {
    if (!positioned_ || pos_ == start) return;
    struct stat st;
    if (fstat(fd_, &st) == 0 && (u64)st.st_size == pos_ && ftruncate(fd_, (off_t)start) == 0) {
      pos_ = start;
    }
  }

  static size_t translate(const char* data, size_t n, char* out) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      if (data[i] == '\n') out[k++] = '\r';
      out[k++] = data[i];
    }
    return k;
  }

  // Without memory for the whole line: the same bytes in pieces.
  bool writePieces(const char* data, size_t n) {
    char piece[kLineBuffer];
    size_t i = 0;
    while (i < n) {
      size_t k = 0;
      while (i < n && k + 2 <= sizeof piece) {
        if (data[i] == '\n') piece[k++] = '\r';
        piece[k++] = data[i++];
      }
      struct iovec part = {piece, k};
      if (!put(&part, 1, k)) return false;
    }
    struct iovec end = {const_cast<char*>("\r\n"), 2};
    return put(&end, 1, 2);
  }

  // Writes the count parts (total bytes) at the position; a short write
  // goes on with the rest. A failure stays with the file.
  bool put(struct iovec* parts, int count, size_t total) {
    // Bytes read before may be stale from here on; from a pipe they are
    // still to be read, and stay.
    if (positioned_) bufLen_ = 0;
    struct iovec* iov = parts;
    size_t done = 0;
    while (done < total) {
      ssize_t n;
      if (count == 1) {
        n = positioned_ ? pwrite(fd_, iov->iov_base, iov->iov_len, (off_t)pos_)
                        : ::write(fd_, iov->iov_base, iov->iov_len);
      } else {
        n = positioned_ ? pwritev(fd_, iov, count, (off_t)pos_) : ::writev(fd_, iov, count);
      }
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int e = n < 0 ? errno : EIO;
        error_ = systemErrorFromErrno(e);
        return fail(e);
      }
      // A pipe's reads and writes are two streams: only a file's writes move
      // the shared position.
      if (positioned_) pos_ += (u64)n;
      done += (size_t)n;
      // Drop what went out from the front of the parts.
      size_t left = (size_t)n;
      while (count > 0 && left >= iov->iov_len) {
        left -= iov->iov_len;
        ++iov;
        --count;
      }
      if (count > 0) {
        iov->iov_base = (char*)iov->iov_base + left;
        iov->iov_len -= left;
      }
    }
    return true;
  }

  bool fail(int e) {
    errors_.setLastError(systemErrorFromErrno(e));
    return false;
  }

  int fd_;
  bool writable_;
  bool positioned_;  // a file with positions; else a pipe or a device read and written in order
  FileSystem& errors_;
  int error_ = 0;    // the system error number of a failed write, kept for every later one
  u64 pos_ = 0;
  u64 bufStart_ = 0;
  size_t bufLen_ = 0;
  u8 buf_[kReadBuffer];
};

}  // namespace

TextFile* openHostTextFile(const char* hostPath, const char* mode, FileSystem& errors) {
  int flags = -1;
  if (std::strcmp(mode, "rt") == 0) flags = O_RDONLY;
  else if (std::strcmp(mode, "r+t") == 0) flags = O_RDWR;
  else if (std::strcmp(mode, "w+t") == 0) flags = O_RDWR | O_CREAT | O_TRUNC;
  if (flags < 0) {
    errors.setLastError(systemErrorFromErrno(EINVAL));
    return nullptr;
  }
  // Child programs must not inherit the script's files.
  int fd = ::open(hostPath, flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    errors.setLastError(systemErrorFromErrno(errno));
    return nullptr;
  }
  // A folder opens for reading on the host; DOS refuses it.
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) != 0) e = errno;
  else if (S_ISDIR(st.st_mode)) e = EISDIR;
  if (e != 0) {
    ::close(fd);
    errors.setLastError(systemErrorFromErrno(e));
    return nullptr;
  }
  bool positioned = lseek(fd, 0, SEEK_CUR) >= 0;
  HostTextFile* file = new HostTextFile(fd, (flags & O_ACCMODE) == O_RDWR, positioned, errors);
  if (!file) {
    ::close(fd);
    errors.setLastError(systemErrorFromErrno(ENOMEM));
    return nullptr;
  }
  return file;
}

}  // namespace zarn
