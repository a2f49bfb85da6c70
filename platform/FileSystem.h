// Drives, DOS paths and files on the host.
//
// Paths given to these operations are DOS forms ("C:\WORK\A.ZSC", "..\X",
// "D:NAME", "/a/b"); the implementation maps drive letters to host folders,
// keeps one current directory per drive and matches each component without
// regard to letter case. Failures leave a system error number (the numbering
// scripts see: 8 not found, 75 access denied, ...) in lastError().
#pragma once
#include "core/Memory.h"
#include "core/Types.h"

namespace zarn {

// The longest path, in DOS form or as the host names it, with its zero.
constexpr int kMaxPath = 4096;

// "\" and "/" both separate the components of a DOS path.
constexpr bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// The system error number of a failure for want of memory.
constexpr int kSystemErrorNoMemory = 2;
// The system error number of a name or path that is too long.
constexpr int kSystemErrorTooLong = 63;

// The attribute bit of a folder in a directory search.
constexpr u8 kFolderAttribute = 16;

// What a directory search goes through: the ordinary files, or the folders
// as well (never the entries "." and "..").
enum class FindEntries { Files, FilesAndFolders };

// The file a directory search found last.
struct FoundFile {
  const char* name = "";  // held by the search
  u8 attrib = 0;          // 1 read-only, 16 folder, 32 archive
  bool program = false;   // a file the host marks as a program it can run
  u16 dosTime = 0;        // hours << 11 | minutes << 5 | seconds / 2
  u16 dosDate = 0;        // (year - 1980) << 9 | month << 5 | day
  u32 size = 0;
};

// One directory search in progress, as FileSystem::findFirst began it: the
// file found last and the file system's own place in the search. A copy
// goes on from the same place by itself.
class FindSearch : public HeapObject {
 public:
  virtual ~FindSearch() = default;
  // Null when memory runs out.
  virtual FindSearch* copy() const = 0;
  // Moves on to the next matching file: false when there is none, or when
  // memory ran out on the way (lackedMemory() then says so).
  virtual bool next() = 0;

  const FoundFile& found() const { return found_; }
  bool lackedMemory() const { return lackedMemory_; }

 protected:
  FoundFile found_;
  bool lackedMemory_ = false;
};

// A file opened by a script, in DOS text mode: reading drops carriage returns
// and ends at a Ctrl-Z byte; writing turns each line feed into CR LF.
class TextFile {
 public:
  virtual ~TextFile() = default;     // closes the file
  // Next byte after text translation, -1 at the end or on error. A read at
  // the end asks the file again, so bytes appended meanwhile come next.
  virtual int getByte() = 0;
  // Bytes as getByte gives them into `out`, up to and including a line feed,
  // at most `room` of them: how many were stored (0 at the end).
  virtual int readLine(char* out, int room) {
    int n = 0;
    while (n < room) {
      int c = getByte();
      if (c < 0) break;
      out[n++] = (char)c;
      if (c == '\n') break;
    }
    return n;
  }
  // Writes the data and a line end. True only once every byte has been
  // handed to the OS; on failure lastError is set, and the file keeps that
  // error: every later writeLine fails with it without writing.
  virtual bool writeLine(const char* data, size_t n) = 0;
  virtual bool seek(i32 pos) = 0;    // from the start of the file, in bytes
  virtual i32 tell() = 0;
  virtual i32 length() = 0;          // leaves the position where it was
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Drives are numbered 1 (A) to 26 (Z).
  virtual int currentDrive() = 0;
  virtual bool selectDrive(int drive) = 0;   // true when `drive` is current afterwards
  virtual bool driveExists(int drive) = 0;
  // The current directory of a drive without drive and leading backslash:
  // "" for the root, "HOME\ANN" below it. False when the drive does not exist
  // or the text does not fit.
  virtual bool currentDir(int drive, char* out, size_t size) = 0;

  // Each returns 0 or a system error number.
  virtual int changeDir(const char* path) = 0;
  virtual int makeDir(const char* path) = 0;
  virtual int removeDir(const char* path) = 0;
  virtual int removeFile(const char* path) = 0;
  virtual bool setAttributes(const char* path, int attrib) = 0;

  // A search for the ordinary files (no hidden or system files; folders
  // only with FindEntries::FilesAndFolders) whose names match the pattern's
  // last component, as dosWildcardMatch has it; the search stays in the pattern's folder
  // whatever the current directory does. The host lists the folder once and
  // goes through it in ascending order of the names compared without regard
  // to case, passing over entries that are no longer ordinary files; DOS
  // gives the entries in the order of its directory. Null when nothing
  // matches or the search fails (for want of memory lastError() is 2).
  FindSearch* findFirst(const char* pattern, FindEntries entries = FindEntries::Files) {
    return startSearch(pattern, entries);
  }

  // mode: "rt", "r+t" or "w+t". Null on failure.
  virtual TextFile* openText(const char* path, const char* mode) = 0;
  // The whole file as raw bytes, in a block from memAlloc (the caller frees
  // it with memFree). False when it cannot be read.
  virtual bool loadFile(const char* path, u8*& data, size_t& size) = 0;
  // The host path a DOS path names (existing or not). False when the drive
  // does not exist or the path is too long.
  virtual bool hostPath(const char* path, char* out, size_t size) = 0;
  // Whether the path names an existing regular file that can be opened for reading.
  virtual bool isReadableFile(const char* path) = 0;
  // The DOS form of a host path ("C:\HOME\ANN"), false when no drive holds it.
  virtual bool dosPath(const char* hostPath, char* out, size_t size) = 0;

  // The system error number of the most recent failure.
  virtual int lastError() = 0;
  virtual void setLastError(int number) = 0;

 protected:
  // findFirst of each file system.
  virtual FindSearch* startSearch(const char* pattern, FindEntries entries) = 0;
};

}  // namespace zarn
