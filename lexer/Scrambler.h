// Scrambled script sections.
//
// File format constants, fixed for good: the addend of the letter transform
// is kLetterAddend (0xA5) and every decoding round rotates left by
// kRotation (3) bits. Changing either breaks every scrambled file written so
// far. tools/zscramble writes files with the same constants.
//
// A key is stored reversed; with a leading '+' (dropped) each ASCII letter c
// is stored as c + kLetterAddend - 2 * upper(c) (mod 256). Decoding a byte b
// that is not a pass-through value (255, 13, 10, 32) applies, for each stored
// key byte k in order: b -= k, repeated while b is 255, 13, 10, 32 or 0; then
// b rotated left by kRotation, repeated while b is 255, 13, 10 or 32.
#pragma once
#include "core/Types.h"

namespace zarn {

constexpr u8 kLetterAddend = 0xA5;
constexpr int kRotation = 3;

// Stores `key` into `out` (room for strlen(key) + 1 bytes) in the form the
// decoder uses.
void storeScrambleKey(const char* key, u8* out);
// Decodes one byte with a stored key.
u8 decodeScrambledByte(u8 b, const u8* storedKey);
// The byte that decodes to `plain` (which must not be 0, 10, 13, 32 or 255).
u8 encodeScrambledByte(u8 plain, const u8* storedKey);
// Whether a byte passes through scrambling unchanged.
inline bool isScramblePassThrough(u8 b) { return b == 255 || b == 13 || b == 10 || b == 32; }

}  // namespace zarn
