/*
 * Sets up the interpreter's script reader and file slots, releases them at the end, and turns a
 * script's file number into an open file.
 */
#include "builtins/DosInterpreter.h"

#include "builtins/BuiltinArgs.h"
#include "builtins/FullPath.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace zarn {

DosInterpreter::DosInterpreter() {
  exitCode = 0;
  setReader(&reader_);
}

DosInterpreter::~DosInterpreter() {
  for (TextFile*& f : files_) {
    delete f;
    f = nullptr;
  }
  reader_.close();
}

// The new interpreter has its own reader and empty slots; open files are not shared.
Interpreter* DosInterpreter::clone() { return new DosInterpreter(); }

void DosInterpreter::fullPath(const char* name, char* buffer, int size) {
  computeFullPath(fileSystem(), name, buffer, size);
}

TextFile* DosInterpreter::fileArgument() {
  i16 handle = argInt16(*this, 0);
  if (handle < 0 || handle >= kFileSlots || !files_[handle]) {
    fail(*this, ERR_BAD_FILE_NUMBER);
    return nullptr;
  }
  return files_[handle];
}

}  // namespace zarn
