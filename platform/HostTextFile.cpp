#include "platform/HostTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Memory.h"
#include "platform/SystemErrors.h"

namespace zarn {

namespace {

constexpr int kCtrlZ = 26;

// The bytes on disk are read and written through a binary stdio stream; the
// text translation happens here, so tell() and seek() count raw bytes.
class HostTextFile final : public TextFile, public HeapObject {
 public:
  HostTextFile(FILE* f, bool writable, FileSystem& errors)
      : file_(f), writable_(writable), errors_(errors) {}
  ~HostTextFile() override { std::fclose(file_); }

  int getByte() override {
    switchTo(Op::Read);
    for (;;) {
      // Only the interpreter's thread uses its files: no stream locking.
      int c = getc_unlocked(file_);
      if (c == EOF) {
        if (std::ferror(file_)) {
          fail(errno);
          std::clearerr(file_);
        }
        return -1;
      }
      if (c == '\r') continue;
      if (c == kCtrlZ) {
        // Stay on the Ctrl-Z so that every later read ends there too.
        std::fseek(file_, -1, SEEK_CUR);
        last_ = Op::None;
        return -1;
      }
      return c;
    }
  }

  bool write(const char* data, size_t n) override {
    if (!writable_) return fail(EACCES);
    switchTo(Op::Write);
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      if (data[i] != '\n') continue;
      if (!put(data + start, i - start) || !put("\r\n", 2)) return false;
      start = i + 1;
    }
    return put(data + start, n - start);
  }

  bool seek(i32 pos) override {
    if (pos < 0) return fail(EINVAL);
    last_ = Op::None;
    if (std::fseek(file_, (long)pos, SEEK_SET) != 0) return fail(errno);
    return true;
  }

  i32 tell() override {
    long pos = std::ftell(file_);
    if (pos < 0) {
      fail(errno);
      return -1;
    }
    return pos > (long)INT32_MAX ? INT32_MAX : (i32)pos;
  }

  i32 length() override {
    // Written bytes may still sit in the buffer; the stream position is not
    // touched by flushing or by fstat.
    if (last_ == Op::Write && std::fflush(file_) != 0) {
      fail(errno);
      return -1;
    }
    struct stat st;
    if (fstat(fileno(file_), &st) != 0) {
      fail(errno);
      return -1;
    }
    return st.st_size > (off_t)INT32_MAX ? INT32_MAX : (i32)st.st_size;
  }

 private:
  enum class Op { None, Read, Write };

  // C streams need a positioning call between a read and a write.
  void switchTo(Op op) {
    if (last_ != Op::None && last_ != op) std::fseek(file_, 0, SEEK_CUR);
    last_ = op;
  }

  bool put(const char* p, size_t n) {
    if (n == 0) return true;
#if defined(__GLIBC__)
    if (fwrite_unlocked(p, 1, n, file_) != n) return fail(errno);
#else
    if (std::fwrite(p, 1, n, file_) != n) return fail(errno);
#endif
    return true;
  }

  bool fail(int e) {
    errors_.setLastError(systemErrorFromErrno(e));
    return false;
  }

  FILE* file_;
  bool writable_;
  FileSystem& errors_;
  Op last_ = Op::None;
};

}  // namespace

TextFile* openHostTextFile(const char* hostPath, const char* mode, FileSystem& errors) {
  const char* stdioMode = nullptr;
  if (std::strcmp(mode, "rt") == 0) stdioMode = "rb";
  else if (std::strcmp(mode, "r+t") == 0) stdioMode = "r+b";
  else if (std::strcmp(mode, "w+t") == 0) stdioMode = "w+b";
  if (!stdioMode) {
    errors.setLastError(systemErrorFromErrno(EINVAL));
    return nullptr;
  }
  FILE* f = std::fopen(hostPath, stdioMode);
  if (!f) {
    errors.setLastError(systemErrorFromErrno(errno));
    return nullptr;
  }
  // A folder opens for reading on the host; DOS refuses it.
  struct stat st;
  int e = 0;
  if (fstat(fileno(f), &st) != 0) e = errno;
  else if (S_ISDIR(st.st_mode)) e = EISDIR;
  if (e != 0) {
    std::fclose(f);
    errors.setLastError(systemErrorFromErrno(e));
    return nullptr;
  }
  // Child programs must not inherit the script's files.
  fcntl(fileno(f), F_SETFD, FD_CLOEXEC);
  HostTextFile* file = new HostTextFile(f, stdioMode[0] == 'w' || stdioMode[1] == '+', errors);
  if (!file) {
    std::fclose(f);
    errors.setLastError(systemErrorFromErrno(ENOMEM));
    return nullptr;
  }
  return file;
}

}  // namespace zarn
