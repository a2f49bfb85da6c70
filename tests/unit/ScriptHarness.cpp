#include "ScriptHarness.h"

#include <cstring>
#include <map>

#include "core/Memory.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Keyboard.h"
#include "platform/Programs.h"
#include "platform/Stack.h"
#include "shell/CommandShell.h"
#include "shell/ShellState.h"

namespace zarn {

namespace {

// Everything printed, in order, whichever of the two paths it took.
class CaptureConsole : public Console {
 public:
  std::string out;

  void write(const char* data, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      if (data[i] == '\r' && lastWasLineFeed_) {
        lastWasLineFeed_ = false;
        continue;
      }
      out += data[i];
      lastWasLineFeed_ = data[i] == '\n';
    }
  }
  void writeStdout(const char* data, size_t n) override {
    out.append(data, n);
    lastWasLineFeed_ = false;
  }
  void flush() override {}
  void clearWindow() override {}
  void gotoXY(int, int) override {}
  int whereX() override { return 1; }
  int whereY() override { return 1; }
  void setAttribute(int) override {}
  void selectMode(int) override {}
  void setCursorShape(int) override {}
  TextInfo info() override { return TextInfo(); }
  bool readRect(int, int, int, int, u8*) override { return false; }
  bool writeRect(int, int, int, int, const u8*) override { return false; }
  bool isTerminal() override { return false; }

 private:
  bool lastWasLineFeed_ = false;
};

class NoKeys : public Keyboard {
 public:
  bool keyWaiting() override { return false; }
  int readKey() override { return -1; }
  bool inputEnded() override { return true; }
  void handOverInput() override {}
};

// Time stands still except while something waits; a wait jumps to its end.
class StepClock : public Clock {
 public:
  bool breakDuringWaits = false;

  u64 monotonicMs() override { return now_; }
  void now(DateTime& out) override { out = DateTime(); }
  void waitUntil(u64 deadline) override {
    if (deadline > now_) now_ = deadline;
    if (breakDuringWaits) breakPending = 1;
  }

 private:
  u64 now_ = 1000;
};

// A file opened by a script: reads from and writes to a copy of its text,
// which goes back into the file table whenever it changes.
class MemoryTextFile : public TextFile {
 public:
  MemoryTextFile(std::map<std::string, std::string>& files, const std::string& key)
      : files_(files), key_(key), data_(files[key]) {}

  int getByte() override { return pos_ < data_.size() ? (u8)data_[pos_++] : -1; }
  bool write(const char* data, size_t n) override {
    data_.replace(pos_, n, data, n);
    pos_ += n;
    files_[key_] = data_;
    return true;
  }
  bool seek(i32 pos) override {
    if (pos < 0) return false;
    pos_ = (size_t)pos;
    if (pos_ > data_.size()) data_.resize(pos_);
    return true;
  }
  i32 tell() override { return (i32)pos_; }
  i32 length() override { return (i32)data_.size(); }

 private:
  std::map<std::string, std::string>& files_;
  std::string key_;
  std::string data_;
  size_t pos_ = 0;
};

// Drive C: only, current directory \WORK, which holds the files of the map
// and no folders. Directory operations and searches find nothing.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;  // upper-case name -> content

  int currentDrive() override { return 3; }
  bool selectDrive(int drive) override { return drive == 3; }
  bool driveExists(int drive) override { return drive == 3; }
  bool currentDir(int drive, char* out, size_t size) override {
    if (drive != 3 || size < 5) return false;
    std::strcpy(out, "WORK");
    return true;
  }
  int changeDir(const char*) override { return fail(8); }
  int makeDir(const char*) override { return fail(75); }
  int removeDir(const char*) override { return fail(8); }
  int removeFile(const char* path) override {
    auto it = files.find(key(path));
    if (it == files.end()) return fail(8);
    files.erase(it);
    return 0;
  }
  bool setAttributes(const char*, int) override { return fail(8) == 0; }
  bool findFirst(const char*, FindRecord&) override { return fail(8) == 0; }
  bool findNext(FindRecord&) override { return fail(8) == 0; }
  TextFile* openText(const char* path, const char* mode) override {
    std::string k = key(path);
    if (k.empty() || (mode[0] != 'w' && files.count(k) == 0)) {
      fail(8);
      return nullptr;
    }
    if (mode[0] == 'w') files[k].clear();
    return new MemoryTextFile(files, k);
  }
  bool loadFile(const char* path, u8*& data, size_t& size) override {
    auto it = files.find(key(path));
    if (it == files.end()) return fail(8) == 0;
    size = it->second.size();
    data = static_cast<u8*>(memAlloc(size));
    if (!data) return fail(2) == 0;
    std::memcpy(data, it->second.data(), size);
    return true;
  }
  bool hostPath(const char*, char*, size_t) override { return fail(8) == 0; }
  bool isReadableFile(const char* path) override { return files.count(key(path)) != 0; }
  bool dosPath(const char*, char*, size_t) override { return false; }
  int lastError() override { return lastError_; }
  void setLastError(int number) override { lastError_ = number; }

 private:
  int fail(int number) {
    lastError_ = number;
    return number;
  }
  // "T.ZSC", "c:t.zsc" and "C:\WORK\T.ZSC" all name T.ZSC; anything in
  // another folder names nothing.
  static std::string key(const char* path) {
    std::string s;
    for (const char* p = path; *p; ++p) s += (char)asciiUpper((u8)*p);
    for (char& c : s)
      if (c == '/') c = '\\';
    if (s.compare(0, 8, "C:\\WORK\\") == 0)
      s.erase(0, 8);
    else if (s.compare(0, 2, "C:") == 0)
      s.erase(0, 2);
    if (s.empty() || s.find('\\') != std::string::npos || s.find(':') != std::string::npos) return "";
    return s;
  }

  int lastError_ = 0;
};

class NoPrograms : public ProgramRunner {
 public:
  ProgramResult run(const char*, char* const[], char* const[]) override {
    ProgramResult r;
    r.errorValue = 2;
    return r;
  }
};

struct RunJob {
  const char* line;
  int ok;
};

int runJob(void* p) {
  RunJob* job = static_cast<RunJob*>(p);
  job->ok = runShellLine(job->line);
  return 0;
}

std::string upper(const std::string& name) {
  std::string s;
  for (char c : name) s += (char)asciiUpper((u8)c);
  return s;
}

}  // namespace

struct ScriptHarness::Fakes {
  CaptureConsole console;
  NoKeys keyboard;
  StepClock clock;
  MemoryFileSystem fs;
  NoPrograms programs;
};

ScriptHarness::ScriptHarness() : fakes_(new Fakes), saved_(platform()) {
  Platform p;
  p.console = &fakes_->console;
  p.keyboard = &fakes_->keyboard;
  p.clock = &fakes_->clock;
  p.fs = &fakes_->fs;
  p.programs = &fakes_->programs;
  setPlatform(p);
}

ScriptHarness::~ScriptHarness() { setPlatform(saved_); }

void ScriptHarness::putFile(const std::string& name, const std::string& text) {
  fakes_->fs.files[upper(name)] = text;
}

void ScriptHarness::removeAllFiles() { fakes_->fs.files.clear(); }

void ScriptHarness::setBreakDuringWaits(bool on) { fakes_->clock.breakDuringWaits = on; }

std::string ScriptHarness::run(const std::string& line) {
  shellRunning = 1;
  breakPending = 0;
  exitRequested = 0;
  breakEnabled = 1;
  textScreenEnabled = 1;
  fakes_->console.out.clear();
  RunJob job{line.c_str(), 0};
  runOnInterpreterStack(runJob, &job);
  lastOk_ = job.ok != 0;
  return fakes_->console.out;
}

}  // namespace zarn
