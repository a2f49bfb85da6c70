// The program's environment as a DOS-format area: NAME=value strings, each
// with its zero byte, one after the other, and one more zero byte that ends
// the list. The area is edited in place and never grows beyond its capacity;
// child programs get exactly its entries. The shell's block lies over the
// area the platform gives (on DOS the process's own environment); other
// blocks own an area of their own.
//
// Names written here are upper case. A name is looked up by comparing the
// upper-case form of the given name with the entry as stored, so lookups do
// not care about the given name's case, but an entry stored with lower-case
// letters (one taken over from the host) can never be found, changed or
// removed.
#pragma once
#include "core/Memory.h"
#include "core/Types.h"

namespace zarn {

class EnvBlock : public HeapObject {
 public:
  // The largest environment DOS gives a program.
  static constexpr u16 kCapacity = 32768;

  // An empty environment (used 1) in an area of its own. When that area
  // cannot be had, the block is empty with capacity 1: every set fails.
  explicit EnvBlock(u16 capacity = kCapacity);
  // Filled in order from a null-terminated list of NAME=value texts (null:
  // none). Texts without '=' are skipped: they could never be looked up. A
  // text that does not fit in what is left is left out, and later shorter
  // ones may still go in. Capacities above kCapacity count as kCapacity, and
  // 0 as 1.
  explicit EnvBlock(const char* const* entries, u16 capacity = kCapacity);
  // Over `area` (capacity bytes, counted as above), owned by the caller and
  // edited in place, which holds entries already: used is found by walking
  // them to the final zero. An area without one is cut after the last entry
  // that leaves room for it.
  EnvBlock(u8* area, u16 capacity);
  // Over `area`, filled from `entries` as the list constructor does.
  EnvBlock(u8* area, u16 capacity, const char* const* entries);
  ~EnvBlock();

  EnvBlock(const EnvBlock&) = delete;
  EnvBlock& operator=(const EnvBlock&) = delete;

  // The first entry whose name matches, or null; `value` (when given) then
  // points at the byte after its '='.
  const char* find(const char* name, const char** value = nullptr) const;
  // The value of the entry, pointing into the area (valid until the next
  // change), or "" when there is none.
  const char* get(const char* name) const;
  // Replaces the entry in place or appends a new one after the last; a null
  // or empty value removes the entry instead (and gives remove's result).
  // False, with the area unchanged, when there is no room.
  bool set(const char* name, const char* value);
  // Deletes the entry and closes the gap; false when there is none.
  bool remove(const char* name);

  // Entries in the order of the area: first() is null when there is none,
  // next() is null after the last.
  const char* first() const;
  const char* next(const char* entry) const;

  // A null-terminated array of pointers to the entries, for a child
  // program's environment. Null when memory runs out. Valid until the next
  // change; release it with freeEnvp.
  char** makeEnvp();
  static void freeEnvp(char** envp);

  const u8* base() const { return base_; }
  u16 used() const { return used_; }       // entries with their zero bytes, plus the final zero
  u16 capacity() const { return capacity_; }

 private:
  void append(const char* entry);
  bool inArea(const char* p) const;
  bool store(const char* name, size_t nameLength, const char* value, size_t valueLength);

  u8* base_;
  u16 used_;
  u16 capacity_;
  bool owned_;
  u8 spare_;  // the area of capacity 1 when none could be had
};

}  // namespace zarn
