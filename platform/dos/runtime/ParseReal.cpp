// strtod: decimal texts ([blanks][sign]digits[.digits][e[sign]digits], and
// inf, infinity, nan in any case) to the nearest double, ties to even.
//
// Texts of up to 15 digits with a small power of ten are computed with one
// exact operation. Any other text takes a first guess from its leading
// digits and then moves the guess one unit of the last place at a time
// until the exact value lies between the halfway points around it; the
// comparisons are made exactly, in big integers. Digits after the 800th
// count only as "something non-zero": no halfway point needs more.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dos/runtime/RuntimeName.h"

namespace zarn {
namespace rt {
namespace {

constexpr int kMaxDigits = 800;

// An unsigned big integer, 32-bit limbs from the lowest. 4,480 bits hold
// the largest product compared: 800 digits times a power of two, or a
// 55-bit odd number times 5^1126 and a power of two.
struct Big {
  static constexpr int kLimbs = 140;
  int n = 0;
  uint32_t w[kLimbs];

  void set(uint64_t v) {
    n = 0;
    while (v) {
      w[n++] = (uint32_t)v;
      v >>= 32;
    }
  }
  void multiplyAdd(uint32_t m, uint32_t add) {
    uint64_t carry = add;
    for (int i = 0; i < n; ++i) {
      uint64_t v = (uint64_t)w[i] * m + carry;
      w[i] = (uint32_t)v;
      carry = v >> 32;
    }
    if (carry && n < kLimbs) w[n++] = (uint32_t)carry;
  }
  void multiplyPow5(int k) {
    for (; k >= 13; k -= 13) multiplyAdd(1220703125u, 0);
    static const uint32_t kSmall[13] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125,
                                        9765625, 48828125, 244140625};
    if (k) multiplyAdd(kSmall[k], 0);
  }
  void shiftLeft(int s) {
    if (n == 0 || s == 0) return;
    int words = s / 32, bits = s % 32;
    if (n + words + 1 > kLimbs) return;  // never reached within the sizes above
    if (bits) {
      uint32_t carry = 0;
      for (int i = 0; i < n; ++i) {
        uint32_t v = w[i];
        w[i] = (v << bits) | carry;
        carry = v >> (32 - bits);
      }
      if (carry) w[n++] = carry;
    }
    if (words) {
      for (int i = n - 1; i >= 0; --i) w[i + words] = w[i];
      for (int i = 0; i < words; ++i) w[i] = 0;
      n += words;
    }
  }
};

int compare(const Big& a, const Big& b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int i = a.n - 1; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

// The parsed text: value = digits * 10^exponent, plus something below when
// `dropped`.
struct Decimal {
  char digits[kMaxDigits];
  int count = 0;
  int exponent = 0;
  bool dropped = false;
};

constexpr uint64_t kInfinityBits = 0x7FF0000000000000ull;

double fromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint64_t toBits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// The exact value of the decimal compared with the point halfway between
// the positive finite double `bits` and the next one up.
int compareWithHalfwayAbove(const Decimal& dec, uint64_t bits) {
  int biased = (int)(bits >> 52);
  uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (biased) {
    mantissa |= 1ull << 52;
  } else {
    biased = 1;
  }
  // halfway = (2 * mantissa + 1) * 2^(biased - 1076)
  int halfTwos = biased - 1076;
  static Big value, halfway;
  value.n = 0;
  for (int i = 0; i < dec.count; ++i) {
    if (value.n == 0) {
      value.set((uint64_t)(dec.digits[i] - '0'));
    } else {
      value.multiplyAdd(10, (uint32_t)(dec.digits[i] - '0'));
    }
  }
  halfway.set(2 * mantissa + 1);
  int valueTwos = dec.exponent;
  if (dec.exponent >= 0) {
    value.multiplyPow5(dec.exponent);
  } else {
    halfway.multiplyPow5(-dec.exponent);
  }
  if (valueTwos > halfTwos) {
    value.shiftLeft(valueTwos - halfTwos);
  } else {
    halfway.shiftLeft(halfTwos - valueTwos);
  }
  int c = compare(value, halfway);
  if (c == 0 && dec.dropped) c = 1;
  return c;
}

// A first guess within a few units of the last place: the leading 18
// digits scaled by the power of ten.
double guess(const Decimal& dec) {
  uint64_t lead = 0;
  int used = dec.count < 18 ? dec.count : 18;
  for (int i = 0; i < used; ++i) lead = lead * 10 + (uint64_t)(dec.digits[i] - '0');
  int power = dec.exponent + (dec.count - used);
  static const double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double x = (double)(int64_t)lead;
  for (; power > 22; power -= 22) x *= 1e22;
  for (; power < -22; power += 22) x /= 1e22;
  return power >= 0 ? x * kPowers[power] : x / kPowers[-power];
}

uint64_t nearest(const Decimal& dec) {
  uint64_t bits = toBits(guess(dec));
  if (bits >= kInfinityBits) bits = kInfinityBits - 1;
  for (;;) {
    int above = compareWithHalfwayAbove(dec, bits);
    if (above > 0) {
      ++bits;
      if (bits == kInfinityBits) return bits;
      continue;
    }
    if (above == 0) return (bits & 1) ? bits + 1 : bits;
    if (bits == 0) return 0;
    int below = compareWithHalfwayAbove(dec, bits - 1);
    if (below < 0) {
      --bits;
      continue;
    }
    if (below == 0) return (bits & 1) ? bits - 1 : bits;
    return bits;
  }
}

bool matchWord(const char*& p, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    char c = p[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  p += i;
  return true;
}

}  // namespace
}  // namespace rt
}  // namespace zarn

using namespace zarn::rt;

extern "C" double ZARN_RT(strtod)(const char* text, char** end) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t sign = negative ? 1ull << 63 : 0;

  if (matchWord(p, "inf")) {
    matchWord(p, "inity");
    if (end) *end = const_cast<char*>(p);
    return fromBits(sign | kInfinityBits);
  }
  if (matchWord(p, "nan")) {
    if (end) *end = const_cast<char*>(p);
    return fromBits(sign | 0x7FF8000000000000ull);
  }

  static Decimal dec;
  dec.count = 0;
  dec.exponent = 0;
  dec.dropped = false;
  bool any = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    any = true;
    if (dec.count == 0 && *p == '0') continue;
    if (dec.count < kMaxDigits) {
      dec.digits[dec.count++] = *p;
    } else {
      ++dec.exponent;
      if (*p != '0') dec.dropped = true;
    }
  }
  if (*p == '.' && (any || (p[1] >= '0' && p[1] <= '9'))) {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      any = true;
      if (dec.count == 0 && *p == '0') {
        --dec.exponent;
      } else if (dec.count < kMaxDigits) {
        dec.digits[dec.count++] = *p;
        --dec.exponent;
      } else if (*p != '0') {
        dec.dropped = true;
      }
    }
  }
  if (!any) {
    if (end) *end = const_cast<char*>(text);
    return 0.0;
  }
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool exponentNegative = false;
    if (*q == '+' || *q == '-') exponentNegative = *q++ == '-';
    if (*q >= '0' && *q <= '9') {
      int written = 0;
      for (; *q >= '0' && *q <= '9'; ++q) {
        if (written < 100000) written = written * 10 + (*q - '0');
      }
      dec.exponent += exponentNegative ? -written : written;
      p = q;
    }
  }
  if (end) *end = const_cast<char*>(p);

  while (dec.count > 0 && dec.digits[dec.count - 1] == '0') {
    --dec.count;
    ++dec.exponent;
  }
  if (dec.count == 0) return fromBits(sign);
  // Beyond these the value is infinite or zero whatever the digits.
  if (dec.count + dec.exponent > 310) return fromBits(sign | kInfinityBits);
  if (dec.count + dec.exponent < -325) return fromBits(sign);

  if (dec.count <= 15 && !dec.dropped && dec.exponent >= -22 && dec.exponent <= 22) {
    // Both operands exact: one correctly rounded operation.
    static const double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int64_t lead = 0;
    for (int i = 0; i < dec.count; ++i) lead = lead * 10 + (dec.digits[i] - '0');
    double x = (double)lead;
    x = dec.exponent >= 0 ? x * kPowers[dec.exponent] : x / kPowers[-dec.exponent];
    return negative ? -x : x;
  }
  return fromBits(sign | nearest(dec));
}
