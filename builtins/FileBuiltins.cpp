// open close readl writel lof seek: text files in the interpreter's four
// slots, named by slot number.
#include "builtins/BuiltinArgs.h"
#include "builtins/DosInterpreter.h"
#include "core/Decimal.h"
#include "core/Memory.h"
#include "core/Variable.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace zarn {

namespace {

// readl stores at most this many bytes of a line; a longer line arrives in
// pieces of this size.
constexpr int kLineBuffer = 128;

// The value of a failed open, whatever the cause.
constexpr i32 kOpenFailedErrno = 6;
constexpr i32 kSeekFailed = 78;

struct OpenMode {
  const char* name;    // the script's mode argument; null for none given
  const char* stream;  // the first attempt
  bool createAfter;    // whether a failed first attempt is followed by "w+t"
};

const OpenMode kModes[] = {
    {nullptr, "r+t", true},
    {"in", "rt", false},
    {"in-out", "r+t", true},
    {"in-out-trunc", "w+t", true},
};

}  // namespace

u16 DosInterpreter::open() {
  String name;
  if (!argText(*this, 0, name)) return 0;

  const OpenMode* mode = &kModes[0];
  if (hasArg(*this, 1)) {
    String given;
    if (!argText(*this, 1, given)) return 0;
    mode = nullptr;
    for (const OpenMode& m : kModes) {
      if (m.name && namesEqual(m.name, given.c_str())) mode = &m;
    }
    if (!mode) return fail(*this, ERR_INVALID_ARGUMENT);
  }

  int slot = 0;
  while (slot < kFileSlots && files_[slot]) ++slot;
  if (slot == kFileSlots) return fail(*this, ERR_TOO_MANY_FILES);

  TextFile* file = fileSystem().openText(name.c_str(), mode->stream);
  if (!file && mode->createAfter) file = fileSystem().openText(name.c_str(), "w+t");

  Variable& result = resultOf(*this);
  if (file) {
    files_[slot] = file;
    result.setInt(slot);
    return 1;
  }
  result.setInt(-1);
  return setIntMember(*this, result, "errno", kOpenFailedErrno) ? 1 : 0;
}

u16 DosInterpreter::close() {
  TextFile* file = fileArgument();
  if (!file) return 0;
  for (TextFile*& slot : files_) {
    if (slot == file) slot = nullptr;
  }
  delete file;
  return 1;
}

u16 DosInterpreter::readl() {
  TextFile* file = fileArgument();
  if (!file) return 0;
  char line[kLineBuffer];

  int n = file->readLine(line, kLineBuffer - 1);
  line[n] = 0;

  Variable& result = resultOf(*this);
  u16 ok = 1;
  if (n > 0) {
    if (!result.setString(line)) ok = fail(*this, ERR_OUT_OF_MEMORY);
  } else {
    // At the end of the data the number is whatever the last failure left.
    int number = systemErrorNumber();
    if (!result.setString("")) ok = fail(*this, ERR_OUT_OF_MEMORY);
    else if (!setIntMember(*this, result, "errno", number)) ok = 0;
  }
  return ok;
}

u16 DosInterpreter::writel() {
  TextFile* file = fileArgument();
  if (!file) return 0;
  bool written;
  if (!hasArg(*this, 1)) {
    written = file->writeLine("", 0);
  } else {
    Variable* v = argAt(*this, 1);
    if (v && v->type() == VT_INTEGER) {
      // An integer is written straight from its digits.
      char digits[12];
      char* end = digits + sizeof digits;
      char* p = formatDecimal(v->intValue(), end);
      written = file->writeLine(p, (size_t)(end - p));
    } else {
      String text;
      if (!argText(*this, 1, text)) return 0;
      written = file->writeLine(text.c_str(), (size_t)text.length());
    }
  }
  // The text and its line end go out together: 0 only when both did.
  resultOf(*this).setInt(written ? 0 : systemErrorNumber());
  return 1;
}

u16 DosInterpreter::lof() {
  TextFile* file = fileArgument();
  if (!file) return 0;
  resultOf(*this).setInt(file->length());
  return 1;
}

u16 DosInterpreter::seek() {
  TextFile* file = fileArgument();
  if (!file) return 0;
  resultOf(*this).setInt(file->seek(argInt(*this, 1)) ? 0 : kSeekFailed);
  return 1;
}

}  // namespace zarn
