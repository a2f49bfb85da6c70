#include "shell/LineEditor.h"

#include <cstring>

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
  // The limit travels in one byte, so the line never holds more than 255
  // characters: it is gathered on the stack, and reading a line needs no
  // memory (at the end of the input the shell ends however little is left).
  u8 line[256];
  const int limit = (size - 1) & 0xFF;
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
  return copy > 0 ? 1 : 0;
}

}  // namespace zarn
