#include "platform/dos/DosFileSystem.h"

#include <cstring>

#include "core/Memory.h"
#include "platform/DosWildcard.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

constexpr int kCtrlZ = 26;
constexpr u32 kOrdinaryFiles = 0;  // find: no hidden, system, volume or folder entries

// DOS's find record (the disk transfer area) as 4Eh and 4Fh fill it.
struct __attribute__((packed)) FindArea {
  u8 reserved[21];
  u8 attrib;
  u16 time;
  u16 date;
  u32 size;
  char name[13];
};

int compareIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    u8 x = asciiUpper((u8)*a), y = asciiUpper((u8)*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// A file in DOS text mode over a handle: reads drop carriage returns and
// end at a Ctrl-Z; writes turn each line feed into CR LF. Positions count
// the bytes on disk.
class DosTextFile final : public TextFile, public HeapObject {
 public:
  DosTextFile(u16 handle, bool writable, FileSystem& errors)
      : handle_(handle), writable_(writable), errors_(errors) {}
  ~DosTextFile() override {
    flushWrites();
    dosCall(0x3E00, handle_);
  }

  int getByte() override {
    if (writeLength_ && !flushWrites()) return -1;
    for (;;) {
      if (readPosition_ >= readLength_) {
        base_ += (i32)readLength_;
        readPosition_ = readLength_ = 0;
        RealRegs r = dosCall(0x3F00, handle_, sizeof buffer_, transferOffset());
        if (r.carry()) return fail(r.ax()), -1;
        if (r.ax() == 0) return -1;
        readLength_ = r.ax();
        std::memcpy(buffer_, transferBuffer(), readLength_);
      }
      u8 c = (u8)buffer_[readPosition_];
      if (c == kCtrlZ) return -1;  // stays on the Ctrl-Z: every later read ends there too
      ++readPosition_;
      if (c == '\r') continue;
      return c;
    }
  }

  bool write(const char* data, size_t n) override {
    if (!writable_) return fail(5);
    if (readLength_ && !seekRaw(base_ + (i32)readPosition_)) return false;
    for (size_t i = 0; i < n; ++i) {
      if (data[i] == '\n' && !put('\r')) return false;
      if (!put(data[i])) return false;
    }
    return true;
  }

  bool seek(i32 pos) override {
    if (pos < 0) return fail(1);
    if (!flushWrites()) return false;
    return seekRaw(pos);
  }

  i32 tell() override {
    if (!flushWrites()) return -1;
    return base_ + (i32)readPosition_;
  }

  i32 length() override {
    i32 here = tell();
    if (here < 0) return -1;
    RealRegs r = dosCall(0x4202, handle_, 0, 0);
    if (r.carry()) return fail(r.ax()), -1;
    i32 size = (i32)(((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF));
    if (!seekRaw(here)) return -1;
    return size;
  }

 private:
  bool fail(int dosError) {
    errors_.setLastError(systemErrorFromDos(dosError));
    return false;
  }
  bool seekRaw(i32 pos) {
    RealRegs r = dosCall(0x4200, handle_, (u32)pos >> 16, (u32)pos & 0xFFFF);
    if (r.carry()) return fail(r.ax());
    base_ = pos;
    readPosition_ = readLength_ = 0;
    return true;
  }
  bool put(char c) {
    if (writeLength_ == sizeof buffer_ && !flushWrites()) return false;
    buffer_[writeLength_++] = c;
    return true;
  }
  bool flushWrites() {
    if (!writeLength_) return true;
    std::memcpy(transferBuffer(), buffer_, writeLength_);
    RealRegs r = dosCall(0x4000, handle_, (u32)writeLength_, transferOffset());
    size_t wanted = writeLength_;
    writeLength_ = 0;
    if (r.carry()) return fail(r.ax());
    if (r.ax() != wanted) {
      errors_.setLastError(32);  // the disk is full
      return false;
    }
    base_ += (i32)wanted;
    return true;
  }

  u16 handle_;
  bool writable_;
  FileSystem& errors_;
  // One buffer, for reading or for writing (never both: a write first
  // moves the handle to the reading position).
  char buffer_[2048];
  size_t readPosition_ = 0, readLength_ = 0;
  size_t writeLength_ = 0;
  i32 base_ = 0;  // the file position of buffer_[0]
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

  // Each step reads the folder through and takes the smallest matching name
  // after the one found last, so names come in order and a copy of the
  // record goes on by itself. hostDir keeps the folder part of the pattern.
  bool findFirst(const char* pattern, FindRecord& rec) override {
    const char* name = pattern;
    for (const char* p = pattern; *p; ++p) {
      if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    }
    size_t folder = (size_t)(name - pattern);
    if (folder + 4 >= sizeof rec.hostDir || std::strlen(name) >= sizeof rec.pattern) return fail(3);
    std::memcpy(rec.hostDir, pattern, folder);
    std::strcpy(rec.hostDir + folder, "*.*");
    std::strcpy(rec.pattern, name);
    rec.name[0] = 0;
    if (!rec.pattern[0]) return fail(2);
    return findNext(rec);
  }

  bool findNext(FindRecord& rec) override {
    FindArea* area = reinterpret_cast<FindArea*>(transferBuffer() + kTransferSize - 256);
    RealRegs r;
    r.eax = 0x1A00;
    r.ds = transferSegment();
    r.edx = transferOffset(kTransferSize - 256);
    callReal(0x21, r);
    FindArea best;
    bool found = false;
    dosPathCall(0x4E00, rec.hostDir, r, kOrdinaryFiles);
    if (r.carry()) return fail(r.ax() == 18 ? 2 : r.ax());
    while (!r.carry()) {
      const char* name = area->name;
      if ((!rec.name[0] || compareIgnoringCase(name, rec.name) > 0) &&
          (!found || compareIgnoringCase(name, best.name) < 0) && dosWildcardMatch(rec.pattern, name)) {
        best = *area;
        found = true;
      }
      r = dosCall(0x4F00);
    }
    if (!found) return fail(18);
    std::strcpy(rec.name, best.name);
    rec.attrib = best.attrib;
    rec.dosTime = best.time;
    rec.dosDate = best.date;
    rec.size = best.size;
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
