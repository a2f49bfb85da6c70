// The PC character set (code page 437) for terminals that speak UTF-8.
#pragma once
#include "core/Types.h"

namespace zarn {

// Writes the UTF-8 form of the glyph a PC shows for byte `ch` (1 to 3
// bytes; byte 0 shows as a blank) and returns its length.
size_t pcCharUtf8(u8 ch, char* out);

// The other way: the printable byte (32 to 255 but 127) whose glyph is the
// Unicode character `cp`, 0 when no printable byte shows it (the glyphs of
// the control codes are never given back as those codes).
u8 pcCharOfUnicode(u32 cp);

}  // namespace zarn
