#include "platform/dos/DosSearch.h"

#include <cstring>

#include "platform/DosWildcard.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

constexpr u32 kOrdinaryFiles = 0;  // find: no hidden, system, volume or folder entries
constexpr u32 kFilesAndFolders = 0x10;  // find: folders too
constexpr u8 kNotOrdinary = 0x02 | 0x04 | 0x08 | 0x10;  // hidden, system, volume, folder
constexpr size_t kFullPathMax = 128;  // a full DOS path as TRUENAME gives it
constexpr size_t kPatternMax = 255;

// DOS's find record as 4Eh and 4Fh fill it: its first 21 bytes are DOS's own
// state of the search, the rest the entry found.
struct __attribute__((packed)) FindRecord {
  u8 dosState[21];
  u8 attrib;
  u16 time;
  u16 date;
  u32 size;
  char name[13];
};
static_assert(sizeof(FindRecord) == 43, "DOS's find record is 43 bytes");

FindRecord* transferArea() { return reinterpret_cast<FindRecord*>(findArea()); }

// What the copies of one search share: where it looks, the names it takes,
// and how far DOS's own state of the search has gone. DOS keeps that state
// in the record, so a copy of the record goes on by itself; DOSBox keeps the
// place in the folder outside, under a number in the record, so there every
// copy of a record moves one place. So each copy counts the entries it has
// had, and the search the entries DOS has given: a copy one entry behind
// takes the entry DOS gave last from here, one further behind starts the
// search again for itself and walks back to the entry it had.
struct SharedSearch : HeapObject {
  u32 refs = 1;
  u32 given = 0;                  // the entries DOS has given
  bool ended = false;             // DOS has said there are no more
  FindRecord last = {};           // the entry DOS gave last
  char path[kFullPathMax];        // what DOS is asked for: the folder in full, a pattern
  char pattern[kPatternMax + 1];  // the last component of the pattern
  bool folders = false;           // folders are taken as well as files
};

void release(SharedSearch* shared) {
  if (--shared->refs == 0) delete shared;
}

class DosFindSearch final : public FindSearch {
 public:
  explicit DosFindSearch(SharedSearch* shared) : shared_(shared) {}  // takes over the reference
  DosFindSearch(const DosFindSearch& other) : FindSearch(other), shared_(other.shared_), given_(other.given_) {
    std::memcpy(&record_, &other.record_, sizeof record_);
    found_.name = record_.name;
    ++shared_->refs;
  }
  DosFindSearch& operator=(const DosFindSearch&) = delete;
  ~DosFindSearch() override { release(shared_); }

  FindSearch* copy() const override { return new DosFindSearch(*this); }

  bool next() override {
    while (step()) {
      if (!wanted() || !dosWildcardMatch(shared_->pattern, record_.name)) continue;
      found_.name = record_.name;
      found_.attrib = record_.attrib;
      found_.dosTime = record_.time;
      found_.dosDate = record_.date;
      found_.size = record_.size;
      return true;
    }
    return false;
  }

 private:
  // Whether the entry in the record is one the search takes: an ordinary
  // file, or a folder other than "." and ".." when folders are asked for.
  bool wanted() const {
    u8 kind = record_.attrib & kNotOrdinary;
    if (kind == 0) return true;
    return shared_->folders && kind == kFolderAttribute && record_.name[0] != '.';
  }

  // The next entry from DOS into the record: the first through find-first,
  // every other through find-next on this record. False at the end.
  bool step() {
    if (given_ > 0 && (given_ != shared_->given || shared_->ended)) {
      if (given_ == shared_->given) return false;  // the end came right after this entry
      if (given_ + 1 == shared_->given) {
        std::memcpy(&record_, &shared_->last, sizeof record_);
        ++given_;
        return true;
      }
      if (!rejoin()) return false;
    }
    FindRecord* area = transferArea();
    RealRegs r;
    if (given_ == 0) {
      dosPathCall(0x4E00, shared_->path, r, shared_->folders ? kFilesAndFolders : kOrdinaryFiles);
    } else {
      std::memcpy(area, &record_, sizeof record_);
      r = dosCall(0x4F00);
    }
    if (r.carry()) {
      shared_->ended = true;
      return false;
    }
    std::memcpy(&record_, area, sizeof record_);
    record_.name[12] = 0;
    std::memcpy(&shared_->last, &record_, sizeof record_);
    shared_->given = ++given_;
    return true;
  }

  // The search again, on a state of its own, up to the entry the record
  // holds; false when that entry is gone or memory runs out.
  bool rejoin() {
    char had[sizeof record_.name];
    std::memcpy(had, record_.name, sizeof had);
    if (shared_->refs > 1) {
      SharedSearch* own = new SharedSearch;
      if (!own) {
        lackedMemory_ = true;
        return false;
      }
      std::memcpy(own->path, shared_->path, sizeof own->path);
      std::memcpy(own->pattern, shared_->pattern, sizeof own->pattern);
      own->folders = shared_->folders;
      release(shared_);
      shared_ = own;
    }
    shared_->given = given_ = 0;
    shared_->ended = false;
    while (step()) {
      if (std::strcmp(record_.name, had) == 0) return true;
    }
    return false;
  }

  SharedSearch* shared_;
  u32 given_ = 0;  // the entries DOS has given this copy
  FindRecord record_ = {};
};

// What DOS is asked to match for the last component of a pattern: DOS
// matches the two parts of an 8.3 name by themselves, a '*' standing for the
// rest of its part, where dosWildcardMatch lets a '*' or a '?' take a dot
// too. For a name without wildcards, and for a pattern with one dot, DOS
// takes every name the pattern matches (and the entries are matched again
// here): such a pattern goes to DOS as it is, so DOS passes over the rest of
// the folder itself. Any other goes as "*.*".
const char* dosPatternFor(const char* name) {
  bool wild = std::strchr(name, '*') != nullptr || std::strchr(name, '?') != nullptr;
  const char* dot = std::strchr(name, '.');
  bool oneDot = dot != nullptr && std::strchr(dot + 1, '.') == nullptr;
  return !wild || oneDot ? name : "*.*";
}

// The folder of a pattern (what comes before `name`, its last component) in
// full, as TRUENAME (60h) gives it, and after it what DOS is to match: the
// search stays there whatever the current directory does.
bool dosSearchPath(const char* pattern, const char* name, char* out, int& dosError) {
  size_t length = (size_t)(name - pattern);
  char folder[kPatternMax + 3];
  if (length > kPatternMax) {
    dosError = 3;
    return false;
  }
  std::memcpy(folder, pattern, length);
  bool root = length == 1 || (length == 3 && folder[1] == ':');
  if (length == 0 || folder[length - 1] == ':') {
    folder[length++] = '.';
  } else if (isPathSeparator(folder[length - 1]) && !root) {
    --length;
  }
  folder[length] = 0;
  constexpr size_t kOutAt = kTransferSize / 2;
  std::memcpy(transferBuffer(), folder, length + 1);
  RealRegs r;
  r.eax = 0x6000;
  r.ds = r.es = transferSegment();
  r.esi = transferOffset();
  r.edi = transferOffset(kOutAt);
  callReal(0x21, r);
  if (r.carry()) {
    dosError = r.ax();
    return false;
  }
  const char* full = transferBuffer() + kOutAt;
  size_t n = 0;
  while (n < kFullPathMax && full[n]) ++n;
  bool separated = n > 0 && full[n - 1] == '\\';
  const char* match = dosPatternFor(name);
  if (n + 1 + std::strlen(match) >= kFullPathMax) match = "*.*";
  if (n + 1 + std::strlen(match) >= kFullPathMax) {
    dosError = 3;
    return false;
  }
  std::memcpy(out, full, n);
  if (!separated) out[n++] = '\\';
  std::strcpy(out + n, match);
  return true;
}

}  // namespace

FindSearch* startDosSearch(const char* pattern, FindEntries entries, int& dosError) {
  const char* name = pattern;
  for (const char* p = pattern; *p; ++p) {
    if (isPathSeparator(*p) || *p == ':') name = p + 1;
  }
  if (!*name || std::strlen(name) > kPatternMax) {
    dosError = 2;
    return nullptr;
  }
  SharedSearch* shared = new SharedSearch;
  if (!shared) {
    dosError = 8;
    return nullptr;
  }
  std::strcpy(shared->pattern, name);
  shared->folders = entries == FindEntries::FilesAndFolders;
  if (!dosSearchPath(pattern, name, shared->path, dosError)) {
    release(shared);
    return nullptr;
  }
  DosFindSearch* search = new DosFindSearch(shared);
  if (!search) {
    release(shared);
    dosError = 8;
    return nullptr;
  }
  if (!search->next()) {
    dosError = search->lackedMemory() ? 8 : 18;
    delete search;
    return nullptr;
  }
  return search;
}

}  // namespace dos
}  // namespace zarn
