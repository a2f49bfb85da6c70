// Where the program generator takes its decisions from. Every decision is a
// number below some bound, so any source of numbers makes a valid program:
// a seeded sequence (the same seed gives the same decisions on every
// machine: the arithmetic is fixed-width and nothing comes from the
// standard library's distributions) or the bytes of a fuzz input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn::corpus {

class Choices {
 public:
  virtual ~Choices() = default;
  // A number from 0 to n - 1 (0 when n is 0 or 1).
  virtual uint32_t below(uint32_t n) = 0;

  // A number from lo to hi, both included.
  int32_t range(int32_t lo, int32_t hi) {
    return hi <= lo ? lo : lo + (int32_t)below((uint32_t)(hi - lo) + 1);
  }
  // True p times in a hundred; never for a decision of 0.
  bool percent(uint32_t p) { return below(100) >= 100 - (p < 100 ? p : 100); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below((uint32_t)items.size())];
  }
  // An index chosen by weight: the larger a weight, the likelier its index.
  size_t weighted(const std::vector<uint32_t>& weights) {
    uint32_t total = 0;
    for (uint32_t w : weights) total += w;
    uint32_t r = below(total);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return i;
      r -= weights[i];
    }
    return 0;
  }
};

// splitmix64: a fixed sequence for each seed.
class SeededChoices : public Choices {
 public:
  explicit SeededChoices(uint64_t seed) : state_(seed) {}
  uint32_t below(uint32_t n) override {
    if (n <= 1) return 0;
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return (uint32_t)(z % n);
  }

 private:
  uint64_t state_;
};

// The bytes of a fuzz input: one byte per decision below 256, two below
// 65536, four above; past the end every decision is 0, which always picks
// the first and simplest alternative, so every input ends in a finished
// program.
class ByteChoices : public Choices {
 public:
  ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t below(uint32_t n) override {
    if (n <= 1) return 0;
    int bytes = n <= 256 ? 1 : n <= 65536 ? 2 : 4;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | (pos_ < size_ ? data_[pos_++] : 0);
    return v % n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace zarn::corpus
