// Drives, DOS paths and files on a POSIX host.
//
// Each drive letter is mapped to a host folder (by default C: is "/"), and
// each drive keeps its own current directory as a path below that folder.
// Every path handed to the OS is an absolute host path built from the map;
// nothing depends on the process's working directory.
#pragma once
#include <string>

#include "platform/FileSystem.h"

namespace zarn {

class HostFileSystem : public FileSystem {
 public:
  // `driveMap` has the form "C=/srv/dos;D=/mnt/data" (letters in either
  // case, folders relative to `startDir` allowed); null, or a map without a
  // single valid entry, gives C: = "/". `startDir` is the host folder taken
  // as the process's working directory: the drive holding it is current and
  // starts there, every other drive at its root. With `followHostCwd` the
  // process's working directory is moved along with the current drive's
  // current directory, so that child programs start there.
  HostFileSystem(const char* driveMap, const char* startDir, bool followHostCwd = false);

  int currentDrive() override;
  bool selectDrive(int drive) override;
  bool driveExists(int drive) override;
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

  int lastError() override;
  void setLastError(int number) override;

 protected:
  FindSearch* startSearch(const char* pattern, FindEntries entries) override;

 private:
  struct Drive {
    bool mapped = false;
    std::string root;  // host folder without trailing '/'; "" for "/"
    std::string cwd;   // below root, '/'-separated host names; "" at the root
  };

  // A DOS path resolved against the drive map.
  struct Resolved {
    int drive = 0;
    std::string rel;   // below the drive's root, as in Drive::cwd
    std::string host;  // absolute host path
  };

  bool resolve(const char* path, Resolved& out);  // false: lastError set
  std::string hostOf(int drive, const std::string& rel) const;
  bool isDriveNumber(int drive) const;
  int failWith(int errnoValue);  // records and returns the system error number
  int failWithErrno();
  bool fail(int errnoValue);     // the same, for operations that answer true or false
  bool failErrno();
  void followCurrentDir();

  Drive drives_[26];
  int current_ = 3;
  int lastError_ = 0;
  bool followHostCwd_ = false;
};

}  // namespace zarn
