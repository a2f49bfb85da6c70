/*
 * Turns a key into its stored form and decodes or encodes single bytes with it, one round per key
 * byte; encoding runs the rounds backwards.
 */
#include "lexer/Scrambler.h"

#include <cstring>

namespace zarn {

namespace {

bool excludedAfterSubtract(u8 b) { return isScramblePassThrough(b) || b == 0; }

u8 rotl(u8 b, int n) { return (u8)((b << n) | (b >> (8 - n))); }
u8 rotr(u8 b, int n) { return (u8)((b >> n) | (b << (8 - n))); }

}  // namespace

void storeScrambleKey(const char* key, u8* out) {
  bool letters = key[0] == '+';
  const u8* k = (const u8*)(letters ? key + 1 : key);
  size_t n = std::strlen((const char*)k);
  for (size_t i = 0; i < n; ++i) {
    u8 c = k[n - 1 - i];
    // 'A' becomes 100 and 'a' becomes 132; no letter becomes 0, which would end the stored key
    // early.
    if (letters && isAsciiLetter(c)) c = (u8)(c + kLetterAddend - 2 * asciiUpper(c));
    out[i] = c;
  }
  out[n] = 0;
}

u8 decodeScrambledByte(u8 b, const u8* storedKey) {
  if (isScramblePassThrough(b)) return b;
  for (const u8* k = storedKey; *k; ++k) {
    do b = (u8)(b - *k); while (excludedAfterSubtract(b));
    do b = rotl(b, kRotation); while (isScramblePassThrough(b));
  }
  return b;
}

u8 encodeScrambledByte(u8 plain, const u8* storedKey) {
  size_t n = std::strlen((const char*)storedKey);
  u8 b = plain;
  for (size_t i = n; i-- > 0;) {
    // Skipped values are retraced too: decoding rotates 161 to 13, a pass-through value, and on to
    // 104, so 104 goes back through 13 to 161.
    do b = rotr(b, kRotation); while (isScramblePassThrough(b));
    do b = (u8)(b + storedKey[i]); while (excludedAfterSubtract(b));
  }
  return b;
}

}  // namespace zarn
