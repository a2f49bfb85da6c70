/*
 * Keeps a DOS-style disk in memory: sorted containers of files and folders, keyed by absolute
 * upper-case path, and a current folder for each drive. DOS paths are turned into such keys by
 * resolve(). Streams and searches hold a reference to the disk and look their file up by key at
 * each use, so the disk must outlive them, while files may change or vanish under them.
 */
#include "MemoryDisk.h"

#include <cstring>

#include "core/Memory.h"
#include "platform/DosWildcard.h"
#include "platform/FindListing.h"

namespace zarn {

namespace {

// Keys are "C:\" for a root and "C:\WORK\A.TXT" below it.
std::string parentOf(const std::string& key) {
  // A root is its own parent: in "C:\" the last backslash is at 2, so the first three characters
  // come back, as for "C:\WORK". For "C:\WORK\A.TXT" it is at 7, which gives "C:\WORK".
  size_t k = key.rfind('\\');
  return k == 2 ? key.substr(0, 3) : key.substr(0, k);
}
std::string nameOf(const std::string& key) { return key.substr(key.rfind('\\') + 1); }
std::string childPrefix(const std::string& dir) { return dir.size() == 3 ? dir : dir + "\\"; }
int driveOf(const std::string& key) { return key[0] - 'A' + 1; }
std::string rootOf(int drive) { return std::string(1, (char)('A' + drive - 1)) + ":\\"; }

bool copyOut(const std::string& text, char* out, size_t size) {
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

// A stream over one file of the disk, in DOS text mode.
class MemoryTextFile : public TextFile {
 public:
  MemoryTextFile(MemoryDisk& disk, const std::string& key, bool writable)
      : disk_(disk), key_(key), writable_(writable) {}

  int getByte() override {
    // Carriage returns are skipped, so CR LF reads as one line feed. At byte 26 the position stays
    // put, so further reads give -1 too until the position is moved.
    const std::string& b = bytes();
    while (pos_ < b.size() && b[pos_] == '\r') ++pos_;
    if (pos_ >= b.size() || b[pos_] == 26) return -1;
    return (u8)b[pos_++];
  }
  // A failed write is kept: every later one fails with the same error.
  bool writeLine(const char* data, size_t n) override {
    if (error_ == 0 && !writable_) error_ = 85;
    if (error_ != 0) return disk_.fail(error_) == 0;
    std::string out;
    for (size_t i = 0; i < n; ++i) {
      if (data[i] == '\n') out += '\r';
      out += data[i];
    }
    out += "\r\n";
    // Checked before files_ is touched, so a refused line leaves the file as it was. The whole
    // line counts, even where it would overwrite old bytes.
    if (disk_.bytesUsed() + out.size() > disk_.capacity) {
      error_ = 32;
      return disk_.fail(error_) == 0;
    }
    std::string& b = disk_.files_[key_].bytes;  // a removed file comes back, as a stream keeps it
    // A seek past the end is allowed; the gap is filled with zero bytes here, which also keeps the
    // position valid for replace().
    if (pos_ > b.size()) b.resize(pos_);
    // Overwrites what lies under the line and lets the rest extend the file: with 10 bytes,
    // position 8 and a 5-byte line, 2 bytes are replaced and the file grows to 13.
    b.replace(pos_, out.size() < b.size() - pos_ ? out.size() : b.size() - pos_, out);
    pos_ += out.size();
    return true;
  }
  bool seek(i32 pos) override {
    if (pos < 0) return disk_.fail(13) == 0;
    pos_ = (size_t)pos;
    return true;
  }
  i32 tell() override { return (i32)pos_; }
  i32 length() override { return (i32)bytes().size(); }

 private:
  // Using find() and not [] keeps a read from bringing a removed file back; such a file reads as
  // empty.
  const std::string& bytes() {
    auto it = disk_.files_.find(key_);
    return it == disk_.files_.end() ? empty_ : it->second.bytes;
  }

  MemoryDisk& disk_;
  std::string key_;
  bool writable_;
  size_t pos_ = 0;
  int error_ = 0;
  std::string empty_;
};

void MemoryDisk::clear() {
  files_.clear();
  dirs_ = {"C:\\", "C:\\WORK"};
  // Folders are kept here without drive letter and colon. An entry is also what makes a drive
  // exist for resolve(), so addDrive() fills dirs_ and cwd_ together.
  cwd_ = {{3, "\\WORK"}};
  drive_ = 3;
  error_ = 0;
  queried.clear();
}

void MemoryDisk::addDrive(int drive) {
  if (drive < 1 || drive > 26 || cwd_.count(drive)) return;
  dirs_.insert(rootOf(drive));
  cwd_[drive] = "\\";
}

bool MemoryDisk::makeFolders(const std::string& path) {
  std::string key;
  if (!resolve(path.c_str(), key) || files_.count(key)) return false;
  // Climbs from the deepest folder to the first that exists. It ends at the root at the latest,
  // since resolve() accepts only drives in cwd_, whose roots are in dirs_.
  while (!dirs_.count(key)) {
    dirs_.insert(key);
    key = parentOf(key);
  }
  return true;
}

bool MemoryDisk::putFile(const std::string& path, const std::string& bytes) {
  std::string key;
  if (!resolve(path.c_str(), key) || dirs_.count(key) || !makeFolders(parentOf(key))) return false;
  // Replaces only the contents: a read-only file is overwritten and keeps its mark, and the
  // capacity is not checked.
  files_[key].bytes = bytes;
  return true;
}

// With C:\WORK current, "c:..\a.txt" loses its drive, is joined to "\WORK\..\A.TXT" and ends as
// "C:\A.TXT".
bool MemoryDisk::resolve(const char* path, std::string& out, bool keepCase) const {
  std::string p(path);
  for (char& c : p) {
    if (c == '/') c = '\\';
    if (!keepCase) c = (char)asciiUpper((u8)c);
  }
  int drive = drive_;
  if (p.size() >= 2 && p[1] == ':') {
    drive = asciiUpper((u8)p[0]) - 'A' + 1;
    p.erase(0, 2);
  }
  auto cwd = cwd_.find(drive);
  if (cwd == cwd_.end()) return false;
  // A path without a leading backslash starts at the current folder of its own drive, not of the
  // selected one. At a root the join doubles the backslash; the empty part is dropped below.
  const std::string all = (!p.empty() && p[0] == '\\') ? p : cwd->second + "\\" + p;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= all.size()) {
    size_t j = all.find('\\', i);
    if (j == std::string::npos) j = all.size();
    std::string part = all.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string absolute;
  for (const std::string& part : parts) absolute += "\\" + part;
  if (absolute.empty()) absolute = "\\";
  if (absolute.size() >= 512) return false;
  out = rootOf(drive).substr(0, 2) + absolute;
  return true;
}

size_t MemoryDisk::bytesUsed() const {
  size_t n = 0;
  for (const auto& f : files_) n += f.second.bytes.size();
  return n;
}

bool MemoryDisk::selectDrive(int drive) {
  if (driveExists(drive)) drive_ = drive;
  return drive_ == drive;
}

bool MemoryDisk::currentDir(int drive, char* out, size_t size) {
  auto cwd = cwd_.find(drive);
  if (cwd == cwd_.end()) return false;
  return copyOut(cwd->second.substr(1), out, size);
}

int MemoryDisk::changeDir(const char* path) {
  std::string key;
  if (!resolve(path, key) || !dirs_.count(key)) return fail(8);
  cwd_[driveOf(key)] = key.substr(2);
  return 0;
}

int MemoryDisk::makeDir(const char* path) {
  std::string key;
  if (!resolve(path, key) || !dirs_.count(parentOf(key))) return fail(8);
  if (dirs_.count(key) || files_.count(key)) return fail(75);
  dirs_.insert(key);
  return 0;
}

int MemoryDisk::removeDir(const char* path) {
  std::string key;
  if (!resolve(path, key) || !dirs_.count(key)) return fail(8);
  // Neither a root nor the current folder of its drive can go, so cwd_ keeps naming existing
  // folders; a parent of one is refused below as not empty.
  if (key.size() == 3 || key.substr(2) == cwd_[driveOf(key)]) return fail(75);
  // The backslash keeps "C:\WORK2" from counting as inside "C:\WORK". As the keys are sorted, the
  // first one from the prefix on tells whether the folder holds something.
  const std::string inside = key + "\\";
  auto dir = dirs_.lower_bound(inside);
  if (dir != dirs_.end() && dir->compare(0, inside.size(), inside) == 0) return fail(75);
  auto file = files_.lower_bound(inside);
  if (file != files_.end() && file->first.compare(0, inside.size(), inside) == 0) return fail(75);
  dirs_.erase(key);
  return 0;
}

int MemoryDisk::removeFile(const char* path) {
  std::string key;
  if (!resolve(path, key) || !files_.count(key)) return fail(8);
  if (files_[key].readOnly) return fail(75);
  files_.erase(key);
  return 0;
}

bool MemoryDisk::setAttributes(const char* path, int attrib) {
  std::string key;
  if (!resolve(path, key) || !files_.count(key)) return fail(8) == 0;
  files_[key].readOnly = (attrib & 1) != 0;
  return true;
}

// A search through the names listed from one of the disk's folders (its key,
// the listing's folder), each looked up again when the search reaches it.
class MemorySearch final : public ListedSearch {
 public:
  MemorySearch(FindListing* listing, const MemoryDisk& disk) : ListedSearch(listing), disk_(disk) {}
  FindSearch* copy() const override { return new MemorySearch(*this); }

 protected:
  bool lookUp(const char* name, FoundFile& found) override {
    const std::string key = childPrefix(listing().folder()) + name;
    if (disk_.dirs_.count(key)) {  // listed only when folders were asked for
      found = FoundFile();
      found.attrib = kFolderAttribute;
      return true;
    }
    auto it = disk_.files_.find(key);
    if (it == disk_.files_.end()) return false;  // removed since the search started
    found.attrib = (u8)(32 | (it->second.readOnly ? 1 : 0));
    found.size = (u32)it->second.bytes.size();
    found.dosDate = (u16)((14 << 9) | (6 << 5) | 30);
    found.dosTime = (u16)((23 << 11) | (59 << 5) | 29);
    return true;
  }

 private:
  const MemoryDisk& disk_;
};

FindSearch* MemoryDisk::startSearch(const char* pattern, FindEntries entries) {
  std::string p(pattern);
  size_t cut = p.find_last_of("\\/:");
  std::string dirPart = cut == std::string::npos ? "." : p.substr(0, cut + 1);
  std::string namePart = cut == std::string::npos ? p : p.substr(cut + 1);
  // For "D:*.TXT" the folder part is "D:", which becomes "D:.", the current folder of that drive.
  if (dirPart.size() == 2 && dirPart[1] == ':') dirPart += ".";
  std::string dir;
  if (!resolve(dirPart.c_str(), dir) || !dirs_.count(dir)) return fail(8), nullptr;
  FindListing* listing = FindListing::create(dir.c_str());
  if (!listing) return fail(2), nullptr;
  const std::string prefix = childPrefix(dir);
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    // The prefix range covers deeper files too; only direct children pass.
    if (parentOf(it->first) != dir) continue;
    const std::string name = nameOf(it->first);
    if (!dosWildcardMatch(namePart.c_str(), name.c_str())) continue;
    if (!listing->add(name.c_str())) {
      listing->release();
      return fail(2), nullptr;
    }
  }
  if (entries == FindEntries::FilesAndFolders) {
    for (auto it = dirs_.lower_bound(prefix); it != dirs_.end(); ++it) {
      if (it->compare(0, prefix.size(), prefix) != 0) break;
      // A root equals its own prefix and is its own parent, so without the first test it would
      // list itself.
      if (*it == dir || parentOf(*it) != dir) continue;
      const std::string name = nameOf(*it);
      if (!dosWildcardMatch(namePart.c_str(), name.c_str())) continue;
      if (!listing->add(name.c_str())) {
        listing->release();
        return fail(2), nullptr;
      }
    }
  }
  listing->sort();
  MemorySearch* search = new MemorySearch(listing, *this);
  // Without a search the listing still belongs to this method and is released here; after this
  // point only the search is deleted.
  if (!search) {
    listing->release();
    return fail(2), nullptr;
  }
  // One next() must succeed before the search is handed out, so a pattern without a match is an
  // error, not an empty search.
  if (!search->next()) {
    delete search;
    return fail(8), nullptr;
  }
  return search;
}

TextFile* MemoryDisk::openText(const char* path, const char* mode) {
  std::string key;
  if (!resolve(path, key) || dirs_.count(key) || !dirs_.count(parentOf(key))) {
    fail(8);
    return nullptr;
  }
  const bool exists = files_.count(key) != 0;
  const bool writable = mode[0] == 'w' || std::strchr(mode, '+') != nullptr;
  if (mode[0] == 'r' && !exists) {
    fail(8);
    return nullptr;
  }
  // Tested before the clearing below, so a read-only file keeps its contents.
  if (writable && exists && files_[key].readOnly) {
    fail(75);
    return nullptr;
  }
  if (mode[0] == 'w') files_[key].bytes.clear();
  return new MemoryTextFile(*this, key, writable);
}

bool MemoryDisk::loadFile(const char* path, u8*& data, size_t& size) {
  std::string key;
  if (!resolve(path, key) || !files_.count(key)) return fail(8) == 0;
  const std::string& bytes = files_[key].bytes;
  data = static_cast<u8*>(memAlloc(bytes.size()));
  if (!data) return fail(2) == 0;
  std::memcpy(data, bytes.data(), bytes.size());
  size = bytes.size();
  return true;
}

bool MemoryDisk::hostPath(const char* path, char* out, size_t size) {
  std::string key;
  if (!resolve(path, key, true)) return fail(8) == 0;
  // Setting bit 0x20 makes the drive letter lower-case, while the path's own case is kept:
  // "C:\Work\a.txt" gives "/c/Work/a.txt".
  std::string host = "/" + std::string(1, (char)(key[0] | 0x20)) + key.substr(2);
  for (char& c : host)
    if (c == '\\') c = '/';
  return copyOut(host, out, size) || fail(63) == 0;
}

bool MemoryDisk::isReadableFile(const char* path) {
  queried.push_back(path);
  std::string key;
  return resolve(path, key) && files_.count(key) != 0;
}

bool MemoryDisk::dosPath(const char* hostPath, char* out, size_t size) {
  const std::string h(hostPath);
  if (h.size() < 2 || h[0] != '/' || h[1] < 'a' || h[1] > 'z' || (h.size() > 2 && h[2] != '/')) return false;
  const int drive = h[1] - 'a' + 1;
  if (!driveExists(drive)) return false;
  // Both "/c" and "/c/" give "C:\", and "/c/work" gives "C:\work".
  std::string d = rootOf(drive).substr(0, 2) + (h.size() <= 3 ? std::string("\\") : h.substr(2));
  for (char& c : d)
    if (c == '/') c = '\\';
  return copyOut(d, out, size);
}

}  // namespace zarn
