#include "shell/LineEditor.h"

#include <cstring>

#include "core/Memory.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kLeftArrow = 75;  // scan code of an extended key
}  // namespace

int readConsoleLine(char* dest, int size, bool* endOfInput) {
  if (size <= 0) return 0;
  // As the DOS buffered line input needs: limit and count bytes, the
  // characters and the closing CR.
  u8* scratch = static_cast<u8*>(memAlloc((size_t)size + 3));
  if (!scratch) {
    dest[0] = '\0';
    return 0;
  }
  const int limit = (size - 1) & 0xFF;
  u8* line = scratch + 2;
  int count = 0;
  for (;;) {
    console().flush();
    int key = keyboard().readKey();
    if (key < 0) {
      if (endOfInput) *endOfInput = true;
      break;
    }
    if (key == kEnter) break;
    if (key == 0) {
      int scan = keyboard().readKey();
      if (scan < 0) {
        if (endOfInput) *endOfInput = true;
        break;
      }
      if (scan != kLeftArrow) continue;
      key = kBackspace;
    }
    if (key == kBackspace) {
      if (count > 0) {
        --count;
        if (inputEcho) console().write("\b \b", 3);
      }
      continue;
    }
    if (count < limit) {
      char c = (char)key;
      if (inputEcho) console().write(&c, 1);
      line[count++] = (u8)key;
    }
  }
  int copy = count < size - 1 ? count : size - 1;
  std::memcpy(dest, line, (size_t)copy);
  dest[copy] = '\0';
  memFree(scratch);
  return copy > 0 ? 1 : 0;
}

}  // namespace zarn
