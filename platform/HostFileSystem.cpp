#include "platform/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "core/Memory.h"
#include "platform/DosWildcard.h"
#include "platform/FindListing.h"
#include "platform/HostServices.h"
#include "platform/HostTextFile.h"
#include "platform/SystemErrors.h"

namespace zarn {

namespace {

// Lexically cleaned absolute host path in the form the drive map keeps:
// "/a/b", or "" for "/". '.' and empty components go, '..' takes one back.
std::string normalizeHostPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out;
}

// A folder named in the drive map or as the start folder, made absolute
// against `base` and with symbolic links resolved when it exists, so that
// it compares equal to what the OS reports for the same folder.
std::string canonicalFolder(const std::string& folder, const std::string& base) {
  std::string path = (!folder.empty() && folder[0] == '/') ? folder : base + "/" + folder;
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) path = real;
  return normalizeHostPath(path);
}

// Whether the root-form folder `root` holds `path` (same form); `rest` gets
// the part below it without a leading '/'.
bool folderHolds(const std::string& root, const std::string& path, std::string& rest) {
  if (path.size() < root.size() || path.compare(0, root.size(), root) != 0) return false;
  if (path.size() == root.size()) {
    rest.clear();
    return true;
  }
  if (path[root.size()] != '/') return false;
  rest = path.substr(root.size() + 1);
  return true;
}

std::string joinHost(const std::string& folder, const std::string& name) {
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

bool equalNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (asciiUpper((u8)*a) != asciiUpper((u8)*b)) return false;
  }
  return *a == *b;
}

// The name under which `component` exists in the host folder: itself when it
// exists as written, else the first entry in ascending byte order that equals
// it without regard to case, else itself (it names nothing yet).
std::string matchComponent(const std::string& folder, const std::string& component) {
  struct stat st;
  if (lstat(joinHost(folder, component).c_str(), &st) == 0) return component;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return component;
  std::string best;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!equalNoCase(name, component.c_str())) continue;
    if (best.empty() || std::strcmp(name, best.c_str()) < 0) best = name;
  }
  closedir(dir);
  return best.empty() ? component : best;
}

// DOS directory stamps cover 1980 to 2107; times outside are clamped.
void dosStamp(time_t t, u16& date, u16& time) {
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    date = (u16)(1u << 5 | 1u);
    time = 0;
    return;
  }
  if (tm.tm_year > 207) {
    date = (u16)(127u << 9 | 12u << 5 | 31u);
    time = (u16)(23u << 11 | 59u << 5 | 29u);
    return;
  }
  date = (u16)((unsigned)(tm.tm_year - 80) << 9 | (unsigned)(tm.tm_mon + 1) << 5 |
               (unsigned)tm.tm_mday);
  time = (u16)((unsigned)tm.tm_hour << 11 | (unsigned)tm.tm_min << 5 |
               (unsigned)(tm.tm_sec / 2));
}

// A search through the names listed from a host folder (its absolute path,
// the listing's folder): each is looked at again when the search reaches it.
class HostSearch final : public ListedSearch {
 public:
  HostSearch(FindListing* listing, FindEntries entries) : ListedSearch(listing), entries_(entries) {}
  FindSearch* copy() const override { return new HostSearch(*this); }

 protected:
  bool lookUp(const char* name, FoundFile& found) override {
    std::string path = listing().folder();
    if (path != "/") path += '/';
    path += name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    const bool folder = S_ISDIR(st.st_mode) && entries_ == FindEntries::FilesAndFolders;
    if (!S_ISREG(st.st_mode) && !folder) return false;
    found.attrib = folder ? kFolderAttribute : (u8)(32 | ((st.st_mode & S_IWUSR) ? 0 : 1));
    found.program = !folder && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    found.size = folder ? 0 : st.st_size > (off_t)UINT32_MAX ? UINT32_MAX : (u32)st.st_size;
    dosStamp(st.st_mtime, found.dosDate, found.dosTime);
    return true;
  }

 private:
  FindEntries entries_;
};

}  // namespace

HostFileSystem::HostFileSystem(const char* driveMap, const char* startDir, bool followHostCwd)
    : followHostCwd_(followHostCwd) {
  std::string start = canonicalFolder(startDir ? startDir : "/", "/");
  std::string base = start.empty() ? "/" : start;

  // Entries "L=folder" separated by ';'; anything else is skipped.
  bool any = false;
  const char* p = driveMap ? driveMap : "";
  while (*p) {
    const char* end = std::strchr(p, ';');
    if (!end) end = p + std::strlen(p);
    if (end - p >= 3 && isAsciiLetter(p[0]) && p[1] == '=') {
      Drive& d = drives_[asciiUpper((u8)p[0]) - 'A'];
      d.mapped = true;
      d.root = canonicalFolder(std::string(p + 2, end), base);
      d.cwd.clear();
      any = true;
    }
    p = *end ? end + 1 : end;
  }
  if (!any) drives_['C' - 'A'].mapped = true;  // root "" is "/"

  // The drive with the longest root holding the start folder is current and
  // starts there; the lowest letter wins a tie.
  int holder = 0;
  size_t holderLen = 0;
  std::string holderRest;
  for (int i = 0; i < 26; ++i) {
    std::string rest;
    if (!drives_[i].mapped || !folderHolds(drives_[i].root, start, rest)) continue;
    if (holder == 0 || drives_[i].root.size() > holderLen) {
      holder = i + 1;
      holderLen = drives_[i].root.size();
      holderRest = rest;
    }
  }
  if (holder != 0) {
    current_ = holder;
    drives_[holder - 1].cwd = holderRest;
  } else if (!drives_['C' - 'A'].mapped) {
    for (int i = 0; i < 26; ++i) {
      if (drives_[i].mapped) {
        current_ = i + 1;
        break;
      }
    }
  }
}

bool HostFileSystem::isDriveNumber(int drive) const {
  return drive >= 1 && drive <= 26 && drives_[drive - 1].mapped;
}

std::string HostFileSystem::hostOf(int drive, const std::string& rel) const {
  std::string host = drives_[drive - 1].root;
  if (!rel.empty()) host += "/" + rel;
  return host.empty() ? "/" : host;
}

int HostFileSystem::failWith(int errnoValue) {
  lastError_ = systemErrorFromErrno(errnoValue);
  return lastError_;
}

int HostFileSystem::failWithErrno() { return failWith(errno); }

bool HostFileSystem::fail(int errnoValue) {
  failWith(errnoValue);
  return false;
}

bool HostFileSystem::failErrno() { return fail(errno); }

void HostFileSystem::followCurrentDir() {
  if (!followHostCwd_) return;
  std::string host = hostOf(current_, drives_[current_ - 1].cwd);
  if (chdir(host.c_str()) != 0) {
    // Only child programs see the host's working directory; nothing to do.
  }
}

bool HostFileSystem::resolve(const char* path, Resolved& out) {
  const char* p = path;
  int drive = current_;
  if (isAsciiLetter(p[0]) && p[1] == ':') {
    drive = asciiUpper((u8)p[0]) - 'A' + 1;
    p += 2;
  }
  if (!isDriveNumber(drive)) {
    failWith(ENODEV);
    return false;
  }
  std::vector<std::string> parts;
  std::string rel;
  if (!isPathSeparator(*p)) rel = drives_[drive - 1].cwd;
  while (*p) {
    while (isPathSeparator(*p)) ++p;
    const char* start = p;
    while (*p && !isPathSeparator(*p)) ++p;
    std::string component(start, p);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      size_t slash = rel.rfind('/');
      rel.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    std::string name = matchComponent(hostOf(drive, rel), component);
    rel += rel.empty() ? name : "/" + name;
  }
  out.drive = drive;
  out.rel = rel;
  out.host = hostOf(drive, rel);
  return true;
}

int HostFileSystem::currentDrive() { return current_; }

bool HostFileSystem::selectDrive(int drive) {
  if (isDriveNumber(drive) && drive != current_) {
    current_ = drive;
    followCurrentDir();
  }
  return current_ == drive;
}

bool HostFileSystem::driveExists(int drive) { return isDriveNumber(drive); }

bool HostFileSystem::currentDir(int drive, char* out, size_t size) {
  if (!isDriveNumber(drive)) return false;
  const std::string& cwd = drives_[drive - 1].cwd;
  if (cwd.size() + 1 > size) return false;
  for (size_t i = 0; i < cwd.size(); ++i) out[i] = cwd[i] == '/' ? '\\' : cwd[i];
  out[cwd.size()] = 0;
  return true;
}

int HostFileSystem::changeDir(const char* path) {
  if (!*path) return failWith(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return lastError_;
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return failWithErrno();
  if (!S_ISDIR(st.st_mode)) return failWith(ENOTDIR);
  drives_[r.drive - 1].cwd = r.rel;
  if (r.drive == current_) followCurrentDir();
  return 0;
}

int HostFileSystem::makeDir(const char* path) {
  if (!*path) return failWith(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return lastError_;
  if (mkdir(r.host.c_str(), 0777) != 0) {
    int e = errno;
    return failWith(e == EEXIST ? EACCES : e);  // DOS denies access to an existing name
  }
  return 0;
}

int HostFileSystem::removeDir(const char* path) {
  if (!*path) return failWith(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return lastError_;
  // DOS never removes a root or any drive's current directory; a drive's
  // folder stays as long as the drive is mapped.
  for (int d = 1; d <= 26; ++d) {
    if (!isDriveNumber(d)) continue;
    if (r.host == hostOf(d, "") || r.host == hostOf(d, drives_[d - 1].cwd)) {
      return failWith(EACCES);
    }
  }
  if (rmdir(r.host.c_str()) != 0) return failWithErrno();
  return 0;
}

int HostFileSystem::removeFile(const char* path) {
  if (!*path) return failWith(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return lastError_;
  struct stat st;
  if (lstat(r.host.c_str(), &st) != 0) return failWithErrno();
  if (S_ISDIR(st.st_mode)) return failWith(EACCES);
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return failWith(EACCES);  // read-only
  if (unlink(r.host.c_str()) != 0) return failWithErrno();
  return 0;
}

bool HostFileSystem::setAttributes(const char* path, int attrib) {
  if (!*path) return fail(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return false;
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return failErrno();
  mode_t mode = st.st_mode & 07777;
  mode_t wanted = (attrib & 1) ? (mode & ~(mode_t)S_IWUSR) : (mode | S_IWUSR);
  if (wanted != mode && chmod(r.host.c_str(), wanted) != 0) return failErrno();
  return true;
}

FindSearch* HostFileSystem::startSearch(const char* pattern, FindEntries entries) {
  // The folder part is a path like any other; the last component is the
  // wildcard pattern.
  const char* name = pattern;
  if (isAsciiLetter(pattern[0]) && pattern[1] == ':') name = pattern + 2;
  for (const char* q = name; *q; ++q) {
    if (isPathSeparator(*q)) name = q + 1;
  }
  if (!*name) return fail(ENOENT), nullptr;
  std::string folder(pattern, (size_t)(name - pattern));
  Resolved r;
  if (!resolve(folder.c_str(), r)) return nullptr;
  DIR* dir = opendir(r.host.c_str());
  if (!dir) return failErrno(), nullptr;
  // The names that may be ordinary files, read once; whether each still is
  // one is asked when the search reaches it. The listing keeps the folder's
  // absolute path: the search stays there when the current directory moves.
  FindListing* listing = FindListing::create(r.host.c_str());
  bool complete = listing != nullptr;
  while (complete) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) break;
    if (entry->d_name[0] == '.') continue;  // hidden, and the entries . and ..
    if (entry->d_type == DT_DIR && entries == FindEntries::Files) continue;
    if (!dosWildcardMatch(name, entry->d_name)) continue;
    complete = listing->add(entry->d_name);
  }
  closedir(dir);
  if (!complete) {
    if (listing) listing->release();
    return fail(ENOMEM), nullptr;
  }
  listing->sort();
  HostSearch* search = new HostSearch(listing, entries);
  if (!search) {
    listing->release();
    return fail(ENOMEM), nullptr;
  }
  if (!search->next()) {
    delete search;
    return fail(ENOENT), nullptr;  // no file matches
  }
  return search;
}

TextFile* HostFileSystem::openText(const char* path, const char* mode) {
  if (!*path) {
    failWith(ENOENT);
    return nullptr;
  }
  Resolved r;
  if (!resolve(path, r)) return nullptr;
  return openHostTextFile(r.host.c_str(), mode, *this);
}

bool HostFileSystem::loadFile(const char* path, u8*& data, size_t& size) {
  if (!*path) return fail(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return false;
  int fd = open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failErrno();
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) != 0) e = errno;
  else if (!S_ISREG(st.st_mode)) e = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  if (e != 0) {
    close(fd);
    return fail(e);
  }
  size_t want = (size_t)st.st_size;
  u8* block = (u8*)memAlloc(want);
  if (!block) {
    close(fd);
    return fail(ENOMEM);
  }
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, block + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      memFree(block);
      return fail(e);
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += (size_t)n;
  }
  close(fd);
  data = block;
  size = got;
  return true;
}

bool HostFileSystem::hostPath(const char* path, char* out, size_t size) {
  if (!*path) return fail(ENOENT);
  Resolved r;
  if (!resolve(path, r)) return false;
  if (r.host.size() + 1 > size) return fail(ENAMETOOLONG);
  std::memcpy(out, r.host.c_str(), r.host.size() + 1);
  return true;
}

bool HostFileSystem::isReadableFile(const char* path) {
  if (!*path) return false;
  Resolved r;
  if (!resolve(path, r)) return false;
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return failErrno();
  if (!S_ISREG(st.st_mode)) return false;
  if (access(r.host.c_str(), R_OK) != 0) return failErrno();
  return true;
}

bool HostFileSystem::dosPath(const char* hostPath, char* out, size_t size) {
  std::string path = hostPath;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return failErrno();
    path = std::string(cwd) + "/" + path;
  }
  // The lexical form first; failing that, the form with links resolved,
  // which is how the drive roots are kept.
  std::vector<std::string> forms{normalizeHostPath(path)};
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) forms.push_back(normalizeHostPath(real));
  for (const std::string& form : forms) {
    int drive = 0;
    std::string rest;
    for (int d = 1; d <= 26; ++d) {
      std::string r;
      if (!isDriveNumber(d) || !folderHolds(drives_[d - 1].root, form, r)) continue;
      size_t len = drives_[d - 1].root.size();
      size_t bestLen = drive ? drives_[drive - 1].root.size() : 0;
      if (drive == 0 || len > bestLen || (len == bestLen && d == current_)) {
        drive = d;
        rest = r;
      }
    }
    if (drive == 0) continue;
    if (rest.size() + 4 > size) return fail(ENAMETOOLONG);
    out[0] = (char)('A' + drive - 1);
    out[1] = ':';
    out[2] = '\\';
    for (size_t i = 0; i < rest.size(); ++i) out[3 + i] = rest[i] == '/' ? '\\' : rest[i];
    out[3 + rest.size()] = 0;
    return true;
  }
  return fail(ENOENT);
}

int HostFileSystem::lastError() { return lastError_; }

void HostFileSystem::setLastError(int number) { lastError_ = number; }

namespace {

// The folder the program starts in, as the host names it. A folder that was
// removed has no name for getcwd, but the kernel still gives the one it had
// (with " (deleted)" after it): that name is kept, so names relative to it
// find nothing, as in the removed folder, instead of whatever the drive's
// root holds. Only a host that gives no name at all leaves the root.
std::string startFolder() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) return cwd;
  char link[PATH_MAX];
  ssize_t n = readlink("/proc/self/cwd", link, sizeof link - 1);
  if (n <= 0 || link[0] != '/') return "/";
  std::string name(link, (size_t)n);
  static const char kRemoved[] = " (deleted)";
  const size_t suffix = sizeof kRemoved - 1;
  if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kRemoved) == 0)
    name.resize(name.size() - suffix);
  return name;
}

}  // namespace

FileSystem* createHostFileSystem() {
  std::string start = startFolder();
  return new (std::nothrow) HostFileSystem(std::getenv("ZARN_DRIVES"), start.c_str(), true);
}

}  // namespace zarn
