/*
 * Builds a set of platform services in memory and swaps them in for the lifetime of one
 * FuzzMachine. The constructor saves the current Platform and installs one that points at the
 * members of Services; the destructor puts the saved one back before those members go. The largest
 * state is in MemoryDisk, where DOS paths pass through resolve, whose result is the key into files
 * and dirs. openText hands out streams that refer back to the disk by path, so a stream must be
 * gone before the machine is.
 */
#include "FuzzMachine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/Memory.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/DosWildcard.h"
#include "platform/FileSystem.h"
#include "platform/Keyboard.h"
#include "platform/Programs.h"
#include "platform/VirtualScreen.h"

namespace zarn {

namespace {

// Both output paths draw on the virtual screen; nothing is kept. With
// ZARN_FUZZ_ECHO set in the environment the output also goes to standard
// error, to see what a kept input does.
class ScreenConsole : public Console {
 public:
  // The screen takes the text first, so the cursor and cells read back later match what was
  // written, with or without the echo.
  void write(const char* data, size_t n) override {
    screen_.write(data, n);
    if (echo_) std::fwrite(data, 1, n, stderr);
  }
  void writeStdout(const char* data, size_t n) override { write(data, n); }
  void flush() override {}
  void clearWindow() override { screen_.clearWindow(); }
  void gotoXY(int x, int y) override { screen_.gotoXY(x, y); }
  int whereX() override { return screen_.whereX(); }
  int whereY() override { return screen_.whereY(); }
  void setAttribute(int attr) override { screen_.setAttribute(attr); }
  void selectMode(int mode) override { screen_.selectMode(mode); }
  void setCursorShape(int shape) override { screen_.setCursorShape(shape); }
  TextInfo info() override { return screen_.info(); }
  bool readRect(int l, int t, int r, int b, u8* cells) override { return screen_.readRect(l, t, r, b, cells); }
  bool writeRect(int l, int t, int r, int b, const u8* cells) override { return screen_.writeRect(l, t, r, b, cells); }
  bool isTerminal() override { return false; }

 private:
  VirtualScreen screen_;
  bool echo_ = std::getenv("ZARN_FUZZ_ECHO") != nullptr;
};

// The input has ended: a key is always "waiting", and reading it gives the end.
class EndedKeyboard : public Keyboard {
 public:
  // A loop that polls for a key goes on to readKey and meets the end there, rather than spinning
  // on an answer of false.
  bool keyWaiting() override { return true; }
  int readKey() override { return -1; }
  bool inputEnded() override { return true; }
  void handOverInput() override {}
};

// Waiting costs no real time: with now_ at 5000, waitUntil(5300) returns at once and monotonicMs
// then gives 5300. The calendar time stays two seconds before midnight however long a script
// waits.
class WaitingClock : public Clock {
 public:
  u64 monotonicMs() override { return now_; }
  void now(DateTime& out) override {
    out = DateTime();
    out.year = 1994;
    out.month = 6;
    out.day = 30;
    out.hour = 23;
    out.minute = 59;
    out.second = 58;
  }
  void waitUntil(u64 deadline) override {
    // A deadline already past leaves the time alone, so it cannot run backwards.
    if (deadline > now_) now_ = deadline;
  }

 private:
  u64 now_ = 5000;
};

// Starts nothing: whatever the path and arguments, the result is a default ProgramResult with
// errorValue 2.
class NoPrograms : public ProgramRunner {
 public:
  ProgramResult run(const char*, char* const[], char* const[]) override {
    ProgramResult r;
    r.errorValue = 2;
    return r;
  }
};

// Drive C: in memory. Paths are kept absolute, upper case, with single
// backslashes and no trailing one ("\WORK\A.TXT"; the root is "\").
class MemoryDisk : public FileSystem {
 public:
  struct File {
    std::string bytes;
    bool readOnly = false;
  };
  // The disk fills up: scripts that write in a loop meet a full disk
  // instead of eating the fuzzer's memory.
  static constexpr size_t kMostBytes = 1 << 20;

  // Keys have the form resolve gives. The sorted order matters too, because findNext continues a
  // search from the last name it returned.
  std::map<std::string, File> files;
  std::set<std::string> dirs{"\\", "\\WORK"};
  // Stays a member of dirs: changeDir accepts only an existing folder and removeDir refuses the
  // current one.
  std::string cwd = "\\WORK";

  // Returns the number it records, so int methods can return it directly and bool methods write
  // fail(8) == 0, which is false. Successful calls do not reset error_.
  int fail(int number) {
    error_ = number;
    return number;
  }

  // The absolute form of a DOS path; false when it names another drive or
  // is too long.
  bool resolve(const char* path, std::string& out) {
    std::string p(path);
    // Slashes and case are settled before the drive test, so "c:/work" passes it like "C:\WORK".
    for (char& c : p) {
      if (c == '/') c = '\\';
      c = (char)asciiUpper((u8)c);
    }
    if (p.size() >= 2 && p[1] == ':') {
      if (p[0] != 'C') return false;
      p.erase(0, 2);
    }
    std::vector<std::string> parts;
    // A path without a leading backslash starts at cwd, also after a drive: with cwd \WORK,
    // "C:SUB\..\A.TXT" becomes \WORK\A.TXT.
    std::string base = (!p.empty() && p[0] == '\\') ? "" : cwd;
    std::string all = base + "\\" + p;
    size_t i = 0;
    while (i <= all.size()) {
      size_t j = all.find('\\', i);
      if (j == std::string::npos) j = all.size();
      std::string part = all.substr(i, j - i);
      if (part == "..") {
        // At the root there is nothing to drop, so "\..\A" is the same as "\A".
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      i = j + 1;
    }
    out.clear();
    for (const std::string& part : parts) out += "\\" + part;
    if (out.empty()) out = "\\";
    return out.size() < 512;
  }
  // Expects a resolved path, which has at least one backslash. The root is its own parent, so
  // makeDir on the root passes the parent test and fails as already existing.
  static std::string parentOf(const std::string& p) {
    size_t k = p.rfind('\\');
    return k == 0 ? "\\" : p.substr(0, k);
  }
  static std::string nameOf(const std::string& p) { return p.substr(p.rfind('\\') + 1); }
  size_t bytesUsed() const {
    size_t n = 0;
    for (const auto& f : files) n += f.second.bytes.size();
    return n;
  }

  int currentDrive() override { return 3; }
  bool selectDrive(int drive) override { return drive == 3; }
  bool driveExists(int drive) override { return drive == 3; }
  // Gives the folder without drive or leading backslash: \WORK reads "WORK" and the root reads as
  // an empty string. The size must leave room for the final NUL.
  bool currentDir(int drive, char* out, size_t size) override {
    if (drive != 3) return false;
    std::string d = cwd == "\\" ? "" : cwd.substr(1);
    if (d.size() + 1 > size) return false;
    std::memcpy(out, d.c_str(), d.size() + 1);
    return true;
  }
  int changeDir(const char* path) override {
    std::string p;
    if (!resolve(path, p) || !dirs.count(p)) return fail(8);
    cwd = p;
    return 0;
  }
  int makeDir(const char* path) override {
    std::string p;
    if (!resolve(path, p) || !dirs.count(parentOf(p))) return fail(8);
    if (dirs.count(p) || files.count(p)) return fail(75);
    dirs.insert(p);
    return 0;
  }
  int removeDir(const char* path) override {
    std::string p;
    if (!resolve(path, p) || !dirs.count(p)) return fail(8);
    if (p == "\\" || p == cwd) return fail(75);
    // The trailing backslash keeps siblings apart: removing \A must not be refused because \AB
    // exists.
    const std::string inside = p + "\\";
    for (const std::string& d : dirs)
      if (d.compare(0, inside.size(), inside) == 0) return fail(75);
    for (const auto& f : files)
      if (f.first.compare(0, inside.size(), inside) == 0) return fail(75);
    dirs.erase(p);
    return 0;
  }
  int removeFile(const char* path) override {
    std::string p;
    if (!resolve(path, p) || !files.count(p)) return fail(8);
    if (files[p].readOnly) return fail(75);
    files.erase(p);
    return 0;
  }
  bool setAttributes(const char* path, int attrib) override {
    std::string p;
    if (!resolve(path, p) || !files.count(p)) return fail(8) == 0;
    files[p].readOnly = (attrib & 1) != 0;
    return true;
  }
  bool findFirst(const char* pattern, FindRecord& rec) override {
    std::string p(pattern);
    // Splits after the last separator or colon, so "C:*.TXT" searches the current folder and
    // "SUB\*.TXT" searches SUB below it.
    size_t cut = p.find_last_of("\\/:");
    std::string dirPart = cut == std::string::npos ? "." : p.substr(0, cut + 1);
    std::string namePart = cut == std::string::npos ? p : p.substr(cut + 1);
    if (dirPart.size() == 2 && dirPart[1] == ':') dirPart += ".";
    std::string dir;
    if (!resolve(dirPart.c_str(), dir) || !dirs.count(dir) || namePart.size() >= sizeof rec.pattern ||
        dir.size() >= sizeof rec.hostDir)
      return fail(8) == 0;
    std::memcpy(rec.hostDir, dir.c_str(), dir.size() + 1);
    std::memcpy(rec.pattern, namePart.c_str(), namePart.size() + 1);
    // An empty name makes findNext start before the first file of the folder.
    rec.name[0] = 0;
    return findNext(rec);
  }
  bool findNext(FindRecord& rec) override {
    const std::string dir(rec.hostDir);
    // The search has no state outside rec: the folder and the last name form a key, and
    // upper_bound takes the next file after it. Files may therefore be added or removed between
    // calls, and a removed last name does no harm.
    const std::string after = (dir == "\\" ? "\\" : dir + "\\") + rec.name;
    for (auto it = files.upper_bound(after); it != files.end(); ++it) {
      // Files in subfolders sort into the same range and are passed over here.
      if (parentOf(it->first) != dir) continue;
      std::string name = nameOf(it->first);
      if (name.size() >= sizeof rec.name || !dosWildcardMatch(rec.pattern, name.c_str())) continue;
      std::memcpy(rec.name, name.c_str(), name.size() + 1);
      rec.attrib = (u8)(32 | (it->second.readOnly ? 1 : 0));
      rec.size = (u32)it->second.bytes.size();
      // Packed DOS date and time, equal to the fixed clock: 14 is 1994 - 1980, and 29 counts
      // two-second units, giving 58 seconds.
      rec.dosDate = (u16)((14 << 9) | (6 << 5) | 30);
      rec.dosTime = (u16)((23 << 11) | (59 << 5) | 29);
      return true;
    }
    return fail(8) == 0;
  }
  TextFile* openText(const char* path, const char* mode) override;
  bool loadFile(const char* path, u8*& data, size_t& size) override {
    std::string p;
    if (!resolve(path, p) || !files.count(p)) return fail(8) == 0;
    const std::string& bytes = files[p].bytes;
    // The block comes from memAlloc and passes to the caller; the disk keeps no pointer to it.
    data = static_cast<u8*>(memAlloc(bytes.size()));
    if (!data) return fail(2) == 0;
    std::memcpy(data, bytes.data(), bytes.size());
    size = bytes.size();
    return true;
  }
  bool hostPath(const char* path, char* out, size_t size) override {
    std::string p;
    if (!resolve(path, p)) return fail(8) == 0;
    // \WORK\A.TXT becomes /fuzz/WORK/A.TXT, a made-up host name that dosPath turns back into
    // C:\WORK\A.TXT.
    std::string host = "/fuzz" + p;
    for (char& c : host)
      if (c == '\\') c = '/';
    if (host.size() + 1 > size) return fail(63) == 0;
    std::memcpy(out, host.c_str(), host.size() + 1);
    return true;
  }
  bool isReadableFile(const char* path) override {
    std::string p;
    return resolve(path, p) && files.count(p) != 0;
  }
  bool dosPath(const char* hostPath, char* out, size_t size) override {
    std::string h(hostPath);
    if (h.compare(0, 5, "/fuzz") != 0) return false;
    std::string d = "C:" + (h.size() == 5 ? std::string("\\") : h.substr(5));
    for (char& c : d)
      if (c == '/') c = '\\';
    if (d.size() + 1 > size) return false;
    std::memcpy(out, d.c_str(), d.size() + 1);
    return true;
  }
  int lastError() override { return error_; }
  void setLastError(int number) override { error_ = number; }

 private:
  int error_ = 0;
};

// A text-mode stream over one file of the disk: carriage returns dropped
// and Ctrl-Z as the end on reading, line feeds written as CR LF.
class MemoryTextFile : public TextFile {
 public:
  MemoryTextFile(MemoryDisk& disk, const std::string& path, bool writable)
      : disk_(disk), path_(path), writable_(writable) {}

  int getByte() override {
    const std::string& b = bytes();
    while (pos_ < b.size() && b[pos_] == '\r') ++pos_;
    // The position stays on the Ctrl-Z, so further reads keep giving -1 until a seek or write
    // moves it.
    if (pos_ >= b.size() || b[pos_] == 26) return -1;
    return (u8)b[pos_++];
  }
  bool write(const char* data, size_t n) override {
    // A refused write leaves the file and the position as they were; there are no partial writes.
    if (!writable_) return disk_.fail(85) == 0;
    std::string out;
    for (size_t i = 0; i < n; ++i) {
      if (data[i] == '\n') out += '\r';
      out += data[i];
    }
    if (disk_.bytesUsed() + out.size() > MemoryDisk::kMostBytes) return disk_.fail(32) == 0;
    std::string& b = disk_.files[path_].bytes;  // a removed file comes back, as a stream keeps it
    if (pos_ > b.size()) b.resize(pos_);
    // Overwrites what lies under the new text and appends the rest: "XYZ" at position 4 of
    // "abcdef" replaces "ef" and gives "abcdXYZ".
    b.replace(pos_, out.size() < b.size() - pos_ ? out.size() : b.size() - pos_, out);
    pos_ += out.size();
    return true;
  }
  // Positions count stored bytes, carriage returns included, so writing "a\n" at 0 moves tell() to
  // 3.
  bool seek(i32 pos) override {
    if (pos < 0) return disk_.fail(13) == 0;
    pos_ = (size_t)pos;
    return true;
  }
  i32 tell() override { return (i32)pos_; }
  i32 length() override { return (i32)bytes().size(); }

 private:
  // Looks the file up on each call because a script may remove it while the stream is open; a kept
  // reference would then dangle. A removed file reads as empty.
  const std::string& bytes() {
    auto it = disk_.files.find(path_);
    return it == disk_.files.end() ? empty_ : it->second.bytes;
  }

  // Not owned; the disk must outlive the stream.
  MemoryDisk& disk_;
  std::string path_;
  bool writable_;
  size_t pos_ = 0;
  std::string empty_;
};

// Defined down here because it needs the complete MemoryTextFile. The caller owns the stream
// returned. A folder's own name, or a path whose parent folder does not exist, is refused.
TextFile* MemoryDisk::openText(const char* path, const char* mode) {
  std::string p;
  if (!resolve(path, p) || dirs.count(p) || !dirs.count(parentOf(p))) {
    fail(8);
    return nullptr;
  }
  const bool exists = files.count(p) != 0;
  const bool writable = mode[0] == 'w' || std::strchr(mode, '+') != nullptr;
  if (mode[0] == 'r' && !exists) {
    fail(8);
    return nullptr;
  }
  if (writable && exists && files[p].readOnly) {
    fail(75);
    return nullptr;
  }
  // Comes after the read-only test, so a refused open leaves the content whole. The lookup also
  // creates a file that did not exist.
  if (mode[0] == 'w') files[p].bytes.clear();
  return new MemoryTextFile(*this, p, writable);
}

}  // namespace

struct FuzzMachine::Services {
  ScreenConsole console;
  EndedKeyboard keyboard;
  WaitingClock clock;
  MemoryDisk disk;
  NoPrograms programs;
};

// saved_ is filled before the body calls setPlatform, so it holds the earlier services and not
// these.
FuzzMachine::FuzzMachine() : services_(new Services), saved_(platform()) {
  Platform p;
  p.console = &services_->console;
  p.keyboard = &services_->keyboard;
  p.clock = &services_->clock;
  p.fs = &services_->disk;
  p.programs = &services_->programs;
  setPlatform(p);
}

// Runs before services_ is destroyed, so the platform does not point at dead services. Nested
// machines must be destroyed in reverse order of creation.
FuzzMachine::~FuzzMachine() { setPlatform(saved_); }

// Replaces the content of an existing file but keeps its read-only flag. A name that resolve
// rejects is ignored without a report.
void FuzzMachine::putFile(const std::string& name, const std::string& bytes) {
  std::string p;
  if (services_->disk.resolve(name.c_str(), p)) services_->disk.files[p].bytes = bytes;
}

}  // namespace zarn
