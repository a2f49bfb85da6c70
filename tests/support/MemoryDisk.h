// The disk of the fake machine: drives held in memory, by default only C:
// with the folders \ and \WORK, \WORK current. Names match without regard to
// letter case. Text files behave as on DOS (carriage returns dropped and
// Ctrl-Z as the end on reading, line feeds written as CR LF); the disk fills
// up at `capacity` bytes. The host path of C:\WORK\A.TXT is /c/WORK/A.TXT,
// spelt as the DOS path was. Every path asked about with isReadableFile() is
// kept in `queried`.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace zarn {

class MemoryDisk : public FileSystem {
 public:
  MemoryDisk() { clear(); }

  // Back to the start: drive C: only, \ and \WORK, no files, C:\WORK current.
  void clear();
  // A drive with only its root folder (1 is A:).
  void addDrive(int drive);
  // A file with raw content; the folders on its path are made as needed.
  // False when the path names no drive or is a folder.
  bool putFile(const std::string& path, const std::string& bytes);
  void removeAllFiles() { files_.clear(); }

  size_t capacity = size_t(1) << 20;
  std::vector<std::string> queried;

  // FileSystem
  int currentDrive() override { return drive_; }
  bool selectDrive(int drive) override;
  bool driveExists(int drive) override { return cwd_.count(drive) != 0; }
  bool currentDir(int drive, char* out, size_t size) override;
  int changeDir(const char* path) override;
  int makeDir(const char* path) override;
  int removeDir(const char* path) override;
  int removeFile(const char* path) override;
  bool setAttributes(const char* path, int attrib) override;
  TextFile* openText(const char* path, const char* mode) override;
  bool loadFile(const char* path, u8*& data, size_t& size) override;
  bool hostPath(const char* path, char* out, size_t size) override;
  bool isReadableFile(const char* path) override;
  bool dosPath(const char* hostPath, char* out, size_t size) override;
  int lastError() override { return error_; }
  void setLastError(int number) override { error_ = number; }

 protected:
  FindSearch* startSearch(const char* pattern, FindEntries entries) override;

 private:
  friend class MemoryTextFile;
  friend class MemorySearch;

  struct File {
    std::string bytes;
    bool readOnly = false;
  };

  // The absolute form of a DOS path, in upper case ("C:\WORK\A.TXT", the
  // root "C:\"), or with the letter case of `path` when `keepCase` is set;
  // false when it names no drive or is too long.
  bool resolve(const char* path, std::string& out, bool keepCase = false) const;
  // The folder and every one above it that is missing.
  bool makeFolders(const std::string& path);

  int fail(int number) {
    error_ = number;
    return number;
  }
  size_t bytesUsed() const;

  std::map<std::string, File> files_;  // by absolute upper-case path
  std::set<std::string> dirs_;
  std::map<int, std::string> cwd_;     // drive -> current folder, "\WORK"
  int drive_ = 3;
  int error_ = 0;
};

}  // namespace zarn
