// snprintf and vsnprintf: the conversions d i u x X o c s p % and e E f F g G,
// with the flags - + space # 0, width and precision (digits or *), and the
// lengths hh h l ll z j t L.
//
// Reals are written from their exact decimal value, rounded half to even at
// the last digit shown, as the host's library does: the binary value m * 2^e
// is split into an integer part, turned to decimal by division, and a binary
// fraction, whose digits come nine at a time by multiplying it by 10^9. Only
// the digits the conversion needs are made; whether anything non-zero lies
// beyond them is kept as one flag.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dos/runtime/RuntimeName.h"
#include "platform/dos/runtime/WideDivide.h"

namespace zarn {
namespace rt {
namespace {

constexpr uint32_t kBillion = 1000000000u;

// The output buffer: counts every byte, stores what fits and the final zero.
struct Output {
  char* buffer;
  size_t capacity;
  size_t length;

  void put(char c) {
    if (length + 1 < capacity) buffer[length] = c;
    ++length;
  }
  void put(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) put(text[i]);
  }
  void pad(char c, int n) {
    for (; n > 0; --n) put(c);
  }
};

// The significant digits of a real: value = D[0].D[1]D[2]... * 10^exponent,
// plus something below the last digit when `beyond` is set.
struct Digits {
  // 309 integer digits, or 1074 fraction positions, and rounding room.
  static constexpr int kMax = 1120;
  char d[kMax];
  int count = 0;
  int exponent = 0;
  bool beyond = false;

  char at(int weight) const {  // the digit of weight 10^weight
    int i = exponent - weight;
    return i >= 0 && i < count ? d[i] : '0';
  }
};

// Writes up to nine digits of `chunk` (all nine when `full`) to the digits.
void appendChunk(Digits& out, uint32_t chunk, bool full) {
  char text[9];
  for (int i = 8; i >= 0; --i) {
    text[i] = (char)('0' + chunk % 10);
    chunk /= 10;
  }
  int start = 0;
  if (!full) {
    while (start < 9 && text[start] == '0') ++start;
  }
  for (int i = start; i < 9 && out.count < Digits::kMax; ++i) out.d[out.count++] = text[i];
}

// The digits of a finite positive value, at least `significant` of them or
// down to the weight 10^-fraction, whichever comes first.
void exactDigits(double value, int significant, int fraction, Digits& out) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = (int)((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (biased != 0) {
    mantissa |= 1ull << 52;
  } else {
    biased = 1;
  }
  int e = biased - 1075;  // value = mantissa * 2^e

  // The integer part, 32-bit limbs from the lowest.
  uint32_t integer[34] = {};
  int integerLimbs = 0;
  // The fraction, left-aligned: limbs[top] holds its highest 32 bits.
  uint32_t fractionLimbs[36] = {};
  int fractionCount = 0;
  if (e >= 0) {
    int word = e / 32, shift = e % 32;
    uint64_t low = mantissa << shift;  // the mantissa's 53 bits and the shift fit in 85 bits
    uint32_t high = shift ? (uint32_t)(mantissa >> (64 - shift)) : 0;
    integer[word] = (uint32_t)low;
    integer[word + 1] = (uint32_t)(low >> 32);
    integer[word + 2] = high;
    integerLimbs = word + 3;
  } else {
    int k = -e;
    if (k < 64) {
      uint64_t whole = mantissa >> k;
      integer[0] = (uint32_t)whole;
      integer[1] = (uint32_t)(whole >> 32);
      integerLimbs = 2;
    }
    uint64_t part = k < 64 ? mantissa & ((1ull << k) - 1) : mantissa;
    // part < 2^k; placed so that its bit k-1 is the top bit of the top limb.
    fractionCount = (k + 31) / 32;
    int offset = fractionCount * 32 - k;  // left shift of part, 0..31
    // Bits of part * 2^offset, limb by limb from the lowest.
    for (int bit = 0; bit < 53 + offset + 32; bit += 32) {
      int index = bit / 32;
      if (index >= fractionCount) break;
      int from = bit - offset;  // the lowest bit of part in this limb
      uint32_t limb;
      if (from >= 0) {
        limb = from < 64 ? (uint32_t)(part >> from) : 0;
      } else {
        limb = (uint32_t)(part << -from);
      }
      fractionLimbs[index] = limb;
    }
  }
  while (integerLimbs > 0 && integer[integerLimbs - 1] == 0) --integerLimbs;

  out.count = 0;
  out.beyond = false;
  int fractionDigits = 0;
  bool started = false;  // a non-zero digit has been written
  if (integerLimbs > 0) {
    uint32_t chunks[40];
    int chunkCount = 0;
    while (integerLimbs > 0) {
      uint32_t remainder = 0;
      for (int i = integerLimbs - 1; i >= 0; --i) {
        integer[i] = divideWide(remainder, integer[i], kBillion, remainder);
      }
      chunks[chunkCount++] = remainder;
      while (integerLimbs > 0 && integer[integerLimbs - 1] == 0) --integerLimbs;
    }
    appendChunk(out, chunks[chunkCount - 1], false);
    for (int i = chunkCount - 2; i >= 0; --i) appendChunk(out, chunks[i], true);
    out.exponent = out.count - 1;
    started = true;
  }

  int low = 0;  // limbs below this one are zero
  while (low < fractionCount && fractionLimbs[low] == 0) ++low;
  while (low < fractionCount) {
    if (started && out.count >= significant) break;
    if (fractionDigits >= fraction) break;
    uint32_t carry = 0;
    for (int i = low; i < fractionCount; ++i) {
      uint64_t product = (uint64_t)fractionLimbs[i] * kBillion + carry;
      fractionLimbs[i] = (uint32_t)product;
      carry = (uint32_t)(product >> 32);
    }
    fractionDigits += 9;
    while (low < fractionCount && fractionLimbs[low] == 0) ++low;
    if (!started) {
      if (carry == 0) continue;
      // The chunk's w significant digits end at the weight 10^-fractionDigits.
      appendChunk(out, carry, false);
      out.exponent = out.count - 1 - fractionDigits;
      started = true;
    } else {
      appendChunk(out, carry, true);
    }
  }
  out.beyond = low < fractionCount;
}

// Keeps `keep` significant digits (none or fewer when keep <= 0), rounded
// half to even; a carry out of the first digit raises the exponent.
void roundDigits(Digits& v, int keep) {
  if (keep >= v.count) return;
  if (keep < 0) {
    v.count = 0;
    return;
  }
  char next = v.d[keep];
  bool up;
  if (next != '5') {
    up = next > '5';
  } else {
    bool more = v.beyond;
    for (int i = keep + 1; i < v.count && !more; ++i) more = v.d[i] != '0';
    up = more || (keep > 0 && ((v.d[keep - 1] - '0') & 1));
  }
  v.count = keep;
  v.beyond = false;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && v.d[i] == '9') v.d[i--] = '0';
  if (i >= 0) {
    v.d[i]++;
    return;
  }
  // 9...9 became 10...0, or nothing kept rounded up to one unit.
  v.d[0] = '1';
  for (int j = 1; j < keep; ++j) v.d[j] = '0';
  v.count = keep > 0 ? keep : 1;
  v.exponent += 1;
}

struct FieldFormat {
  bool left = false, zero = false, alt = false;
  char sign = 0;  // '+', ' ' or none
  int width = 0;
  int precision = -1;
};

// The sign, the body and the padding the width asks for.
void emitNumber(Output& out, const FieldFormat& field, bool negative, const char* prefix, const char* body,
                int bodyLength, bool zeroPadding) {
  char sign = negative ? '-' : field.sign;
  int prefixLength = (int)std::strlen(prefix);
  int total = bodyLength + prefixLength + (sign ? 1 : 0);
  if (!field.left && !zeroPadding) out.pad(' ', field.width - total);
  if (sign) out.put(sign);
  out.put(prefix, (size_t)prefixLength);
  if (!field.left && zeroPadding) out.pad('0', field.width - total);
  out.put(body, (size_t)bodyLength);
  if (field.left) out.pad(' ', field.width - total);
}

void formatReal(Output& out, double value, char conversion, FieldFormat field) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bool negative = (bits >> 63) != 0;
  bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    bool nan = (bits & 0xFFFFFFFFFFFFFull) != 0;
    const char* text = nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    emitNumber(out, field, negative, "", text, 3, false);
    return;
  }
  if (negative) value = -value;
  int precision = field.precision < 0 ? 6 : field.precision;
  char style = (char)(conversion | 0x20);

  static Digits v;
  v.count = 0;
  v.exponent = 0;
  v.beyond = false;
  bool strip = false;
  if (style == 'g') {
    int p = precision == 0 ? 1 : precision;
    if (value != 0) {
      exactDigits(value, p + 1, 1 << 30, v);
      roundDigits(v, p);
    }
    if (p > v.exponent && v.exponent >= -4) {
      style = 'f';
      precision = p - 1 - v.exponent;
    } else {
      style = 'e';
      precision = p - 1;
    }
    strip = !field.alt;
  } else if (value != 0) {
    if (style == 'e') {
      exactDigits(value, precision + 2, 1 << 30, v);
      roundDigits(v, precision + 1);
    } else {
      exactDigits(value, 1 << 30, precision + 1, v);
      roundDigits(v, v.exponent + 1 + precision);
    }
  }

  static char body[Digits::kMax + 16];
  int length = 0;
  if (style == 'e') {
    int shown = precision;
    if (strip) {
      shown = v.count - 1;
      while (shown > 0 && v.d[shown] == '0') --shown;
      if (shown < 0) shown = 0;
    }
    body[length++] = v.count ? v.d[0] : '0';
    if (shown > 0 || field.alt) body[length++] = '.';
    for (int i = 1; i <= shown; ++i) body[length++] = i < v.count ? v.d[i] : '0';
    body[length++] = upper ? 'E' : 'e';
    int exponent = v.count ? v.exponent : 0;
    body[length++] = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    if (exponent >= 100) body[length++] = (char)('0' + exponent / 100);
    body[length++] = (char)('0' + exponent / 10 % 10);
    body[length++] = (char)('0' + exponent % 10);
  } else {
    int top = v.count && v.exponent > 0 ? v.exponent : 0;
    for (int w = top; w >= 0; --w) body[length++] = v.at(w);
    int shown = precision;
    if (strip) {
      while (shown > 0 && v.at(-shown) == '0') --shown;
    }
    if (shown > 0 || field.alt) body[length++] = '.';
    for (int w = 1; w <= shown; ++w) body[length++] = v.at(-w);
  }
  emitNumber(out, field, negative, "", body, length, field.zero && !field.left);
}

void formatInteger(Output& out, uint64_t value, bool negative, unsigned base, bool upper, FieldFormat field) {
  const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  int n = 0;
  uint32_t high = (uint32_t)(value >> 32), low = (uint32_t)value;
  while (high != 0 || low != 0) {
    uint32_t remainder = high % base;
    high /= base;
    low = divideWide(remainder, low, base, remainder);
    reversed[n++] = digitSet[remainder];
  }
  int minimum = field.precision < 0 ? 1 : field.precision;
  bool zeroPadding = field.zero && !field.left && field.precision < 0;
  const char* prefix = "";
  if (field.alt && base == 8 && minimum <= n) minimum = n + 1;
  if (field.alt && base == 16 && value != 0) prefix = upper ? "0X" : "0x";
  char body[48];
  int length = 0;
  for (int i = n; i < minimum && length < 24; ++i) body[length++] = '0';
  while (n > 0) body[length++] = reversed[--n];
  emitNumber(out, field, negative, prefix, body, length, zeroPadding);
}

void formatText(Output& out, const char* text, size_t n, const FieldFormat& field) {
  if (!field.left) out.pad(' ', field.width - (int)n);
  out.put(text, n);
  if (field.left) out.pad(' ', field.width - (int)n);
}

// Lengths: -2 hh, -1 h, 0 none, 1 l, 2 ll (also j), 3 z or t, 4 L.
int readLength(const char*& f) {
  switch (*f) {
    case 'h':
      if (*++f == 'h') {
        ++f;
        return -2;
      }
      return -1;
    case 'l':
      if (*++f == 'l') {
        ++f;
        return 2;
      }
      return 1;
    case 'j':
      ++f;
      return 2;
    case 'z':
    case 't':
      ++f;
      return 3;
    case 'L':
      ++f;
      return 4;
    default:
      return 0;
  }
}

}  // namespace
}  // namespace rt
}  // namespace zarn

using namespace zarn::rt;

extern "C" int ZARN_RT(vsnprintf)(char* buffer, size_t capacity, const char* f, va_list args) {
  Output out{buffer, capacity, 0};
  while (*f) {
    if (*f != '%') {
      out.put(*f++);
      continue;
    }
    ++f;
    FieldFormat field;
    for (;; ++f) {
      if (*f == '-') {
        field.left = true;
      } else if (*f == '0') {
        field.zero = true;
      } else if (*f == '+') {
        field.sign = '+';
      } else if (*f == ' ') {
        if (!field.sign) field.sign = ' ';
      } else if (*f == '#') {
        field.alt = true;
      } else {
        break;
      }
    }
    if (*f == '*') {
      field.width = va_arg(args, int);
      if (field.width < 0) {
        field.left = true;
        field.width = field.width == INT32_MIN ? INT32_MAX : -field.width;
      }
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') field.width = field.width * 10 + (*f++ - '0');
    }
    if (*f == '.') {
      ++f;
      field.precision = 0;
      if (*f == '*') {
        field.precision = va_arg(args, int);
        if (field.precision < 0) field.precision = -1;
        ++f;
      } else {
        while (*f >= '0' && *f <= '9') field.precision = field.precision * 10 + (*f++ - '0');
      }
    }
    int length = readLength(f);
    char conversion = *f;
    if (conversion) ++f;
    switch (conversion) {
      case 'd':
      case 'i': {
        int64_t v;
        if (length == 2) {
          v = va_arg(args, long long);
        } else if (length == 1) {
          v = va_arg(args, long);
        } else if (length == 3) {
          v = va_arg(args, ptrdiff_t);
        } else {
          v = va_arg(args, int);
        }
        if (length == -1) v = (short)v;
        if (length == -2) v = (signed char)v;
        bool negative = v < 0;
        uint64_t magnitude = negative ? 0 - (uint64_t)v : (uint64_t)v;
        formatInteger(out, magnitude, negative, 10, false, field);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        uint64_t v;
        if (length == 2) {
          v = va_arg(args, unsigned long long);
        } else if (length == 1) {
          v = va_arg(args, unsigned long);
        } else if (length == 3) {
          v = va_arg(args, size_t);
        } else {
          v = va_arg(args, unsigned);
        }
        if (length == -1) v = (unsigned short)v;
        if (length == -2) v = (unsigned char)v;
        unsigned base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
        field.sign = 0;
        formatInteger(out, v, false, base, conversion == 'X', field);
        break;
      }
      case 'p': {
        field.alt = true;
        field.sign = 0;
        formatInteger(out, (uintptr_t)va_arg(args, void*), false, 16, false, field);
        break;
      }
      case 'c': {
        char c = (char)va_arg(args, int);
        formatText(out, &c, 1, field);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        size_t n = 0;
        while (s[n] && (field.precision < 0 || n < (size_t)field.precision)) ++n;
        formatText(out, s, n, field);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        double v = length == 4 ? (double)va_arg(args, long double) : va_arg(args, double);
        formatReal(out, v, conversion, field);
        break;
      }
      case '%':
        out.put('%');
        break;
      default:  // not a conversion: written as it stands
        out.put('%');
        if (conversion) out.put(conversion);
        break;
    }
  }
  if (capacity) buffer[out.length < capacity ? out.length : capacity - 1] = 0;
  return out.length > 0x7FFFFFFF ? -1 : (int)out.length;
}

extern "C" int ZARN_RT(snprintf)(char* buffer, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = ZARN_RT(vsnprintf)(buffer, capacity, format, args);
  va_end(args);
  return n;
}
