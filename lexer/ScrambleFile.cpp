#include "lexer/ScrambleFile.h"

#include <cstring>

#include "core/Memory.h"
#include "core/String.h"
#include "lexer/FileLexer.h"
#include "lexer/Scrambler.h"

namespace zarn {

namespace {

struct Directive {
  i32 line = 0;
  size_t sectionStart = 0;  // first byte of the line after the directive
  String key;
};

// Reads the first token of every line, as the pre-scan does, and records the
// first directive. False with the report filled when there is not exactly one.
bool findDirective(const u8* in, size_t n, Directive& found, ScrambleReport& report) {
  FileLexer lexer;
  if (!lexer.openBytes(in, n)) {
    report.status = SCRAMBLE_NO_MEMORY;
    return false;
  }
  int count = 0;
  for (;;) {
    TokenCode code = lexer.nextToken();
    if (code == TK_EOF) break;
    if (code == TK_PCODE) {
      if (lexer.nextToken() == TK_STRING) {
        if (++count > 1) {
          report.status = SCRAMBLE_SEVERAL_DIRECTIVES;
          report.directiveLine = found.line;
          report.line = lexer.line();
          return false;
        }
        found.line = lexer.line();
        if (!found.key.assign(lexer.text().c_str())) {
          report.status = SCRAMBLE_NO_MEMORY;
          return false;
        }
        // Nothing of the next line has been read: the literal ended at its
        // quote or at the line feed, which is then held back.
        SourcePosition pos;
        lexer.tell(pos);
        size_t i = (size_t)pos.filePos;
        while (i < n && in[i] != '\n') ++i;
        found.sectionStart = i < n ? i + 1 : n;
      } else {
        lexer.ungetToken();
      }
    }
    lexer.skipLine();
  }
  if (count == 0) {
    report.status = SCRAMBLE_NO_DIRECTIVE;
    return false;
  }
  report.directiveLine = found.line;
  return true;
}

}  // namespace

bool scrambleScript(const u8* in, size_t n, u8* out, ScrambleReport& report) {
  report = ScrambleReport();
  Directive directive;
  if (!findDirective(in, n, directive, report)) return false;

  size_t keyLength = std::strlen(directive.key.c_str());
  u8* stored = static_cast<u8*>(memAlloc(keyLength + 1));
  if (!stored) {
    report.status = SCRAMBLE_NO_MEMORY;
    return false;
  }
  storeScrambleKey(directive.key.c_str(), stored);
  report.emptyKey = stored[0] == 0;

  if (directive.sectionStart > 0) std::memcpy(out, in, directive.sectionStart);
  i32 line = directive.line + 1;
  bool ok = true;
  for (size_t i = directive.sectionStart; i < n; ++i) {
    u8 b = in[i];
    if (b == 0 || b == 26 || b == 255) {
      report.status = SCRAMBLE_BAD_BYTE;
    } else if (isScramblePassThrough(b)) {
      out[i] = b;
      if (b == '\n') ++line;
      continue;
    } else {
      out[i] = encodeScrambledByte(b, stored);
      if (out[i] != 26) continue;
      report.status = SCRAMBLE_UNENCODABLE;
    }
    report.line = line;
    report.byte = b;
    ok = false;
    break;
  }
  memFree(stored);
  return ok;
}

}  // namespace zarn
