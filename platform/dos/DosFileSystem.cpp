#include "platform/dos/DosFileSystem.h"

#include <cstring>

#include "core/Memory.h"
#include "platform/dos/DosSearch.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

constexpr int kCtrlZ = 26;

// A file in DOS text mode over a handle: reads drop carriage returns and
// end at a Ctrl-Z; each line written goes out at once with its line feeds
// as CR LF and a CR LF at the end. The file's position is kept here and
// given to DOS before each read and write, so positions count the bytes on
// disk.
class DosTextFile final : public TextFile, public HeapObject {
 public:
  DosTextFile(u16 handle, bool writable, FileSystem& errors)
      : handle_(handle), writable_(writable), errors_(errors) {}
  ~DosTextFile() override { dosCall(0x3E00, handle_); }

  int getByte() override {
    for (;;) {
      if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
        if (!fill()) return -1;  // a read at the end asks DOS again next time
      }
      u8 c = (u8)buffer_[position_ - bufferStart_];
      if (c == kCtrlZ) return -1;  // stays on the Ctrl-Z: every later read ends there too
      ++position_;
      if (c == '\r') continue;
      return c;
    }
  }

  bool writeLine(const char* data, size_t n) override {
    if (error_ != 0) {
      errors_.setLastError(error_);
      return false;
    }
    if (!writable_) return fail(5);
    bufferLength_ = 0;  // what was read may be overwritten
    u32 start = position_;
    char* out = transferBuffer();
    size_t k = 0;
    for (size_t i = 0; i <= n; ++i) {
      if (k + 2 > kTransferSize || i == n) {
        if (i == n) {
          out[k++] = '\r';
          out[k++] = '\n';
        }
        if (!put(k)) {
          dropPartLine(start);
          return false;
        }
        k = 0;
        if (i == n) break;
      }
      if (data[i] == '\n') out[k++] = '\r';
      out[k++] = data[i];
    }
    return true;
  }

  bool seek(i32 pos) override {
    if (pos < 0) return fail(1);
    position_ = (u32)pos;
    return true;
  }

  i32 tell() override { return position_ > 0x7FFFFFFFu ? 0x7FFFFFFF : (i32)position_; }

  i32 length() override {
    RealRegs r = dosCall(0x4202, handle_, 0, 0);
    if (r.carry()) return fail(r.ax()), -1;
    u32 size = ((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF);
    return size > 0x7FFFFFFFu ? 0x7FFFFFFF : (i32)size;
  }

 private:
  bool fail(int dosError) {
    errors_.setLastError(systemErrorFromDos(dosError));
    return false;
  }
  bool moveTo(u32 pos) {
    RealRegs r = dosCall(0x4200, handle_, pos >> 16, pos & 0xFFFF);
    return r.carry() ? fail(r.ax()) : true;
  }
  bool fill() {
    bufferStart_ = position_;
    bufferLength_ = 0;
    if (!moveTo(position_)) return false;
    RealRegs r = dosCall(0x3F00, handle_, sizeof buffer_, transferOffset());
    if (r.carry()) return fail(r.ax());
    bufferLength_ = r.ax();
    std::memcpy(buffer_, transferBuffer(), bufferLength_);
    return bufferLength_ > 0;
  }
  // The first n bytes of the transfer buffer at the position; a failure
  // stays with the file.
  bool put(size_t n) {
    if (!moveTo(position_)) {
      error_ = errors_.lastError();
      return false;
    }
    RealRegs r = dosCall(0x4000, handle_, (u32)n, transferOffset());
    if (r.carry()) {
      fail(r.ax());
      error_ = errors_.lastError();
      return false;
    }
    position_ += r.ax();
    if (r.ax() != n) {
      error_ = 32;  // the disk is full
      errors_.setLastError(error_);
      return false;
    }
    return true;
  }
  // After a line that went out only in part at the end of the file, the
  // part is taken back (a write of no bytes cuts the file there), so the
  // file ends with the last whole line reported as written.
  void dropPartLine(u32 start) {
    if (position_ == start) return;
    if ((u32)length() != position_ || !moveTo(start)) return;
    RealRegs r = dosCall(0x4000, handle_, 0, transferOffset());
    if (!r.carry()) position_ = start;
  }

  u16 handle_;
  bool writable_;
  FileSystem& errors_;
  int error_ = 0;  // the failure of a write, kept
  char buffer_[2048];
  u32 bufferStart_ = 0, bufferLength_ = 0;
  u32 position_ = 0;
};

class DosFileSystem final : public FileSystem, public HeapObject {
 public:
  int currentDrive() override { return (dosCall(0x1900).eax & 0xFF) + 1; }

  bool selectDrive(int drive) override {
    if (drive < 1 || drive > 26) return false;
    dosCall(0x0E00, 0, 0, (u32)(drive - 1));
    return currentDrive() == drive;
  }

  bool driveExists(int drive) override {
    if (drive < 1 || drive > 26) return false;
    // "Is the drive remote" fails with 15 only for a drive that is not there.
    RealRegs r = dosCall(0x4409, (u32)drive);
    return !r.carry() || r.ax() != 15;
  }

  bool currentDir(int drive, char* out, size_t size) override {
    RealRegs r;
    r.eax = 0x4700;
    r.edx = (u32)drive;
    r.ds = transferSegment();
    r.esi = transferOffset();
    callReal(0x21, r);
    if (r.carry()) return false;
    size_t n = std::strlen(transferBuffer());
    if (n + 1 > size) return false;
    std::memcpy(out, transferBuffer(), n + 1);
    return true;
  }

  int changeDir(const char* path) override { return pathOperation(0x3B00, path); }
  int makeDir(const char* path) override { return pathOperation(0x3900, path); }
  int removeDir(const char* path) override { return pathOperation(0x3A00, path); }
  int removeFile(const char* path) override { return pathOperation(0x4100, path); }

  bool setAttributes(const char* path, int attrib) override {
    RealRegs r;
    dosPathCall(0x4301, path, r, (u32)(attrib & 0x27));
    if (r.carry()) return fail(r.ax());
    return true;
  }

  TextFile* openText(const char* path, const char* mode) override {
    RealRegs r;
    bool writable = true;
    if (std::strcmp(mode, "rt") == 0) {
      dosPathCall(0x3D00, path, r);
      writable = false;
    } else if (std::strcmp(mode, "r+t") == 0) {
      dosPathCall(0x3D02, path, r);
    } else if (std::strcmp(mode, "w+t") == 0) {
      dosPathCall(0x3C00, path, r, 0);
    } else {
      fail(1);
      return nullptr;
    }
    if (r.carry()) {
      fail(r.ax());
      return nullptr;
    }
    u16 handle = r.ax();
    DosTextFile* file = new DosTextFile(handle, writable, *this);
    if (!file) {
      dosCall(0x3E00, handle);
      fail(8);
    }
    return file;
  }

  bool loadFile(const char* path, u8*& data, size_t& size) override {
    RealRegs r;
    dosPathCall(0x3D00, path, r);
    if (r.carry()) return fail(r.ax());
    u16 handle = r.ax();
    r = dosCall(0x4202, handle, 0, 0);
    u32 length = ((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF);
    dosCall(0x4200, handle, 0, 0);
    data = static_cast<u8*>(memAlloc(length ? length : 1));
    if (!data) {
      dosCall(0x3E00, handle);
      return fail(8);
    }
    u32 done = 0;
    while (done < length) {
      u32 part = length - done > kTransferSize ? (u32)kTransferSize : length - done;
      r = dosCall(0x3F00, handle, part, transferOffset());
      if (r.carry() || r.ax() == 0) break;
      std::memcpy(data + done, transferBuffer(), r.ax());
      done += r.ax();
    }
    dosCall(0x3E00, handle);
    size = done;
    return true;
  }

  // DOS paths are the machine's own.
  bool hostPath(const char* path, char* out, size_t size) override { return copy(path, out, size); }
  bool dosPath(const char* hostPath, char* out, size_t size) override { return copy(hostPath, out, size); }

  bool isReadableFile(const char* path) override {
    RealRegs r;
    dosPathCall(0x3D00, path, r);
    if (r.carry()) return false;
    dosCall(0x3E00, r.ax());
    return true;
  }

  int lastError() override { return lastError_; }
  void setLastError(int number) override { lastError_ = number; }

 protected:
  FindSearch* startSearch(const char* pattern, FindEntries entries) override {
    int dosError = 0;
    FindSearch* search = startDosSearch(pattern, entries, dosError);
    if (!search) fail(dosError);
    return search;
  }

 private:
  static bool copy(const char* from, char* out, size_t size) {
    size_t n = std::strlen(from);
    if (n + 1 > size) return false;
    std::memcpy(out, from, n + 1);
    return true;
  }
  bool fail(int dosError) {
    lastError_ = systemErrorFromDos(dosError);
    return false;
  }
  int pathOperation(u32 ax, const char* path) {
    RealRegs r;
    dosPathCall(ax, path, r);
    if (r.carry()) {
      fail(r.ax());
      return lastError_;
    }
    return 0;
  }

  int lastError_ = 0;
};

}  // namespace

FileSystem* createDosFileSystem() { return new DosFileSystem; }

}  // namespace dos
}  // namespace zarn
