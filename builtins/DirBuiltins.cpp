// findfirst findnext getcwd chdir mkdir rmdir rmfile setattr getdrive
// setdrive isdrive: directories, searches and drives. Paths go to the file
// system as the script wrote them.
#include "builtins/BuiltinArgs.h"
#include "builtins/DosInterpreter.h"
#include "builtins/FindHandle.h"
#include "builtins/TimeText.h"
#include "core/Memory.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace zarn {

namespace {

constexpr int kDriveA = 1;
constexpr int kDriveB = 2;

int driveNumber(char letter) { return asciiUpper((u8)letter) - 'A' + 1; }
char driveLetter(int drive) { return (char)('A' + drive - 1); }

// The drive a text names by its first character, or 0 when that is no letter.
int namedDrive(const String& text) {
  char c = text.c_str()[0];
  return isAsciiLetter(c) ? driveNumber(c) : 0;
}

// The found file as the value of findfirst and findnext: its name, with the
// members name, date, time, size and attrib in that order.
bool describeFound(Interpreter& in, Variable& result, const FoundFile& rec) {
  if (!result.setString(rec.name)) {
    fail(in, ERR_OUT_OF_MEMORY);
    return false;
  }
  char date[kTimeTextSize];
  char time[kTimeTextSize];
  formatDosDate(date, rec.dosDate);
  formatDosTime(time, rec.dosTime);
  return setTextMember(in, result, "name", rec.name) &&
         setTextMember(in, result, "date", date) &&
         setTextMember(in, result, "time", time) &&
         setIntMember(in, result, "size", (i32)rec.size) &&
         setIntMember(in, result, "attrib", rec.attrib);
}

// The first argument as a path, then `op` on it: its number is the value.
u16 pathOperation(Interpreter& in, int (FileSystem::*op)(const char*)) {
  String path;
  if (!argText(in, 0, path)) return 0;
  resultOf(in).setInt((fileSystem().*op)(path.c_str()));
  return 1;
}

}  // namespace

u16 DosInterpreter::findfirst() {
  String pattern;
  if (hasArg(*this, 0)) {
    if (!argText(*this, 0, pattern)) return 0;
  } else if (!pattern.assign("*.*")) {
    return fail(*this, ERR_OUT_OF_MEMORY);
  }
  Variable& result = resultOf(*this);
  FileSystem& fs = fileSystem();
  FindSearch* search = fs.findFirst(pattern.c_str());
  if (!search) {
    // No room for the search is a lack of memory, not an empty folder.
    if (fs.lastError() == kSystemErrorNoMemory) return fail(*this, ERR_OUT_OF_MEMORY);
    if (!result.setString("")) return fail(*this, ERR_OUT_OF_MEMORY);
    return 1;
  }
  FindHandle* handle = new FindHandle(search);
  if (!handle) {
    delete search;
    return fail(*this, ERR_OUT_OF_MEMORY);
  }
  if (!describeFound(*this, result, search->found())) {
    delete handle;
    return 0;
  }
  result.setAttachment(handle);
  return 1;
}

u16 DosInterpreter::findnext() {
  // The argument is this call's own copy: moving its search on and taking
  // its handle leaves the script's variable as it was.
  Variable* search = argAt(*this, 0);
  Attachment* attached = search ? search->attachment() : nullptr;
  if (!attached || attached->kind() != Attachment::kFindHandle) {
    return fail(*this, ERR_INVALID_ARGUMENT);
  }
  FindHandle* handle = static_cast<FindHandle*>(attached);
  Variable& result = resultOf(*this);
  if (!handle->search || !handle->search->next()) {
    if (handle->search && handle->search->lackedMemory()) return fail(*this, ERR_OUT_OF_MEMORY);
    if (!result.setString("")) return fail(*this, ERR_OUT_OF_MEMORY);
    return 1;
  }
  search->takeAttachment();
  if (!describeFound(*this, result, handle->search->found())) {
    delete handle;
    return 0;
  }
  result.setAttachment(handle);
  return 1;
}

u16 DosInterpreter::getcwd() {
  FileSystem& fs = fileSystem();
  int drive = fs.currentDrive();
  if (hasArg(*this, 0)) {
    // A letter and a colon name the drive ("d:", also "d:\x"); anything else
    // ("1:", "") means the current drive.
    String given;
    if (!argText(*this, 0, given)) return 0;
    const char* t = given.c_str();
    if (isAsciiLetter(t[0]) && t[1] == ':') drive = driveNumber(t[0]);
  }
  Variable& result = resultOf(*this);
  if (!result.setString("")) return fail(*this, ERR_OUT_OF_MEMORY);

  // Host directories can be far longer than DOS's 64 characters; the limit
  // is that of full paths.
  constexpr int kSize = kMaxPath;
  char* text = (char*)memAlloc(kSize);
  if (!text) return 1;
  text[0] = driveLetter(drive);
  text[1] = ':';
  text[2] = '\\';
  u16 ok = 1;
  if (fs.currentDir(drive, text + 3, kSize - 3) && !result.setString(text)) {
    ok = fail(*this, ERR_OUT_OF_MEMORY);
  }
  memFree(text);
  return ok;
}

u16 DosInterpreter::chdir() { return pathOperation(*this, &FileSystem::changeDir); }
u16 DosInterpreter::mkdir() { return pathOperation(*this, &FileSystem::makeDir); }
u16 DosInterpreter::rmdir() { return pathOperation(*this, &FileSystem::removeDir); }
u16 DosInterpreter::rmfile() { return pathOperation(*this, &FileSystem::removeFile); }

u16 DosInterpreter::setattr() {
  String path;
  if (!argText(*this, 0, path)) return 0;
  bool done = fileSystem().setAttributes(path.c_str(), argInt(*this, 1));
  resultOf(*this).setInt(done ? 1 : 0);
  return 1;
}

u16 DosInterpreter::getdrive() {
  char text[3] = {driveLetter(fileSystem().currentDrive()), ':', 0};
  if (!resultOf(*this).setString(text)) return fail(*this, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 DosInterpreter::setdrive() {
  String given;
  if (!argText(*this, 0, given)) return 0;
  int drive = namedDrive(given);
  FileSystem& fs = fileSystem();
  if (drive != 0) fs.selectDrive(drive);
  resultOf(*this).setInt(drive != 0 && fs.currentDrive() == drive);
  return 1;
}

u16 DosInterpreter::isdrive() {
  String given;
  if (!argText(*this, 0, given)) return 0;
  int drive = namedDrive(given);
  Variable& result = resultOf(*this);
  if (drive == 0) {
    result.setInt(0);
  } else if (drive == kDriveA || drive == kDriveB) {
    // Diskette drives are never touched: asking would wait for the drive.
    result.setInt(1);
  } else {
    FileSystem& fs = fileSystem();
    int current = fs.currentDrive();
    fs.selectDrive(drive);
    result.setInt(fs.currentDrive() == drive);
    fs.selectDrive(current);
  }
  return 1;
}

}  // namespace zarn
