// Writing the scrambled form of a script: the transformation behind the
// zscramble tool.
//
// The directive is found by the real scanner, the way the reader's pre-scan
// finds it: a line whose first token is the keyword pcode (any letter case)
// followed by a string literal, whose text after escapes is the key. Lines up
// to and including the directive line are copied as they are; in every later
// line each byte becomes the one that the reader decodes back to it, except
// carriage returns, line feeds and blanks, which the reader passes through.
#pragma once
#include "core/Types.h"

namespace zarn {

enum ScrambleStatus : u16 {
  SCRAMBLE_OK = 0,
  SCRAMBLE_NO_DIRECTIVE,        // no pcode "KEY" line
  SCRAMBLE_SEVERAL_DIRECTIVES,  // more than one (directiveLine and line)
  SCRAMBLE_BAD_BYTE,            // 0, 26 (Ctrl-Z) or 255 after the directive
  SCRAMBLE_UNENCODABLE,         // a byte whose scrambled form would be Ctrl-Z
  SCRAMBLE_NO_MEMORY,
};

struct ScrambleReport {
  ScrambleStatus status = SCRAMBLE_OK;
  i32 directiveLine = 0;  // line of the (first) directive
  i32 line = 0;           // line of the second directive or of the refused byte
  u8 byte = 0;            // the refused byte
  bool emptyKey = false;  // "" or "+": the lines after the directive stay as they are
};

// Byte 26 is refused even though it can be encoded: in the plain text it ends
// the reader's text, and its scrambled form would not. For the same reason a
// byte whose scrambled form is 26 cannot be stored under that key.
//
// Copies the n bytes of `in` to `out` (room for n bytes; the two must not
// overlap), scrambling the lines after the directive. On failure `report`
// says why and the contents of `out` mean nothing.
bool scrambleScript(const u8* in, size_t n, u8* out, ScrambleReport& report);

}  // namespace zarn
