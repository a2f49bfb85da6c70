#include "shell/ArgScanner.h"

#include <cstring>

#include "core/Memory.h"

namespace zarn {

namespace {

// The position is a 16-bit index. It stops at kEndPosition, where the text
// reads as ended, so a line longer than 65535 characters is seen only up to
// that point instead of the index wrapping back to the start.
constexpr u16 kEndPosition = 0xFFFF;

constexpr char kQuote = '"';
constexpr char kAssign = '=';

struct ArgScanState {
  const char* text = nullptr;
  u16 position = 0;
  // 0: no sign waiting; 1: a '-' or '+' read at the start of an argument
  // waits to go in front of the next character; 2: as 1, but a quote was
  // toggled while it waited. Kept from one argument to the next; only the
  // skipped blanks, tabs and '=' clear it.
  u16 prefixPending = 0;
  u8 prefixChar = 0;  // the waiting sign
};

ArgScanState scan;

char charAt(u16 offset) {
  u32 index = (u32)scan.position + offset;
  if (!scan.text || index >= kEndPosition) return 0;
  return scan.text[index];
}

char current() { return charAt(0); }

void advance() {
  if (scan.position < kEndPosition) ++scan.position;
}

bool isSeparator(char c) { return c == ' ' || c == '\t'; }
bool isSwitchChar(char c) { return c == '/' || c == '-' || c == '+'; }
bool isPrefixChar(char c) { return c == '-' || c == '+'; }

}  // namespace

void beginArgScan(const char* text) {
  scan.text = text;
  scan.position = 0;
  scan.prefixPending = 0;
}

int nextArg(char* dest, int size) {
  const int limit = size > 0 ? size - 1 : 0;
  int stored = 0;
  if (size > 0) dest[0] = 0;
  bool insideQuotes = false;
  bool quoted = false;
  bool midSignSeen = false;  // signs inside this argument are ordinary
  bool equalsSkipped = false;

  // Leading blanks and tabs, and one '=' among them.
  for (;;) {
    char c = current();
    if (c == 0) return 0;
    if (isSeparator(c)) {
      advance();
      scan.prefixPending = 0;
      continue;
    }
    if (equalsSkipped || c != kAssign) break;
    equalsSkipped = true;
    advance();
    scan.prefixPending = 0;
  }

  // QuoteCheck reads the current character, which may open or close a
  // quote; Ordinary takes `c` (the current character) as argument text;
  // Look decides after each character whether the argument goes on.
  enum class Step { QuoteCheck, Ordinary, Look, Done };
  Step step = Step::QuoteCheck;
  char c = 0;
  while (step != Step::Done) {
    switch (step) {
      case Step::QuoteCheck: {
        c = current();
        step = Step::Ordinary;
        if (c != kQuote) break;
        advance();
        // charAt(1) only after a quote, which is never the text's end.
        if (current() == kQuote && charAt(1) != 0 && !isSeparator(charAt(1))) {
          c = kQuote;  // a doubled quote inside a word: one literal quote
          break;
        }
        insideQuotes = !insideQuotes;
        if (scan.prefixPending != 0) scan.prefixPending = 2;
        quoted = true;
        step = Step::Look;
        break;
      }
      case Step::Ordinary: {
        if (!insideQuotes && !midSignSeen && isPrefixChar(c)) {
          scan.prefixChar = (u8)c;
          advance();
          char next = current();
          if (next == 0) {  // a trailing lone sign gives nothing
            step = Step::Done;
            break;
          }
          if (!isSwitchChar(next)) {
            scan.prefixPending = 1;
            step = Step::QuoteCheck;
            break;
          }
          // A sign before a switch character is dropped: --x gives -x.
          scan.prefixPending = 0;
          c = next;
        }
        if (stored < limit) {
          if (scan.prefixPending != 0) {
            dest[stored++] = (char)scan.prefixChar;
            if (scan.prefixPending == 2) scan.prefixPending = 0;
          }
          if (stored < limit) dest[stored++] = c;
        }
        advance();
        // A sign and one ordinary character make a whole argument.
        step = scan.prefixPending != 0 ? Step::Done : Step::Look;
        break;
      }
      case Step::Look: {
        c = current();
        if (c == 0) {
          step = Step::Done;
        } else if (insideQuotes) {
          step = Step::QuoteCheck;
        } else if (isSeparator(c) || c == '/' || c == kAssign) {
          step = Step::Done;  // a '/' begins the next argument
        } else {
          if (isPrefixChar(c)) midSignSeen = true;
          step = Step::QuoteCheck;
        }
        break;
      }
      case Step::Done:
        break;
    }
  }

  if (size > 0) dest[stored] = 0;
  if (stored == 0 && !quoted) return 0;
  return 1;
}

int buildArgVector(char* scratch, int scratchSize, int* count, char*** vector) {
  *count = 0;
  *vector = static_cast<char**>(memAlloc(sizeof(char*) * kArgVectorSize));
  if (!*vector) return 2;
  char** entries = *vector;
  for (int i = 0; i < kArgVectorSize; ++i) entries[i] = nullptr;

  int stored = 0;
  // With no room even for the terminator nothing can be collected.
  while (scratchSize > 0 && stored < kMaxArgs && nextArg(scratch, scratchSize)) {
    size_t length = std::strlen(scratch);
    char* copy = static_cast<char*>(memAlloc(length + 1));
    if (!copy) {
      freeArgVector(stored, vector);
      return 2;
    }
    std::memcpy(copy, scratch, length + 1);
    entries[stored++] = copy;
  }
  *count = stored;
  return 0;
}

void freeArgVector(int count, char*** vector) {
  if (!vector || !*vector) return;
  char** entries = *vector;
  if (count > kArgVectorSize) count = kArgVectorSize;
  for (int i = 0; i < count; ++i) memFree(entries[i]);
  memFree(entries);
  *vector = nullptr;
}

}  // namespace zarn
