// Fixed-width names used throughout the interpreter.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zarn {

using i8 = int8_t;
using u8 = uint8_t;
using i16 = int16_t;
using u16 = uint16_t;
using i32 = int32_t;
using u32 = uint32_t;
using i64 = int64_t;
using u64 = uint64_t;

// Wrapping 32-bit arithmetic: computed in unsigned, so overflow is defined.
inline i32 wrapAdd(i32 a, i32 b) { return (i32)((u32)a + (u32)b); }
inline i32 wrapSub(i32 a, i32 b) { return (i32)((u32)a - (u32)b); }
inline i32 wrapMul(i32 a, i32 b) { return (i32)((u32)a * (u32)b); }
inline i32 wrapNeg(i32 a) { return (i32)(0u - (u32)a); }
// Quotient and remainder for a nonzero divisor (callers report zero): a
// divisor of -1 negates, so the smallest value divided by -1 is itself, and
// leaves no remainder; otherwise C's truncating division.
inline i32 wrapDiv(i32 a, i32 b) { return b == -1 ? wrapNeg(a) : a / b; }
inline i32 wrapMod(i32 a, i32 b) { return b == -1 ? 0 : a % b; }

// ASCII-only case folding; never the locale's toupper on a signed char.
constexpr u8 asciiUpper(u8 c) { return (c >= 'a' && c <= 'z') ? (u8)(c - 32) : c; }
constexpr u8 asciiLower(u8 c) { return (c >= 'A' && c <= 'Z') ? (u8)(c + 32) : c; }
constexpr bool isAsciiLetter(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace zarn
