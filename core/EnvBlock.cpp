/*
 * Keeps an environment in one flat area: NAME=value entries, each ended by a zero byte, with one
 * more zero after the last. used_ counts the bytes through that final zero, so a new entry begins
 * at base_ + used_ - 1. Edits shift the entries behind them within the area, so pointers handed
 * out by get, find, first, next and makeEnvp should not be relied on after a change.
 */
#include "core/EnvBlock.h"

#include <cstdint>
#include <cstring>

namespace zarn {

namespace {

u16 clampCapacity(u16 capacity) {
  if (capacity == 0) return 1;  // room for the final zero byte
  return capacity > EnvBlock::kCapacity ? EnvBlock::kCapacity : capacity;
}

// Whether the stored entry begins with the upper-case form of `name`
// followed by '='.
bool nameMatches(const char* entry, const char* name) {
  // Only name is upper-cased; the entry is compared as stored. A shorter entry stops the loop at
  // its zero byte, and the '=' test keeps PATH from matching PATHEXT.
  size_t i = 0;
  for (; name[i] != 0; ++i) {
    if ((char)asciiUpper((u8)name[i]) != entry[i]) return false;
  }
  return entry[i] == '=';
}

}  // namespace

EnvBlock::EnvBlock(u16 capacity)
    : base_(nullptr), used_(1), capacity_(clampCapacity(capacity)), owned_(true), spare_(0) {
  base_ = static_cast<u8*>(memAlloc(capacity_));
  if (!base_) {
    // Without memory the block becomes an empty one-byte environment: lookups find nothing and
    // store refuses every entry. Clearing owned_ keeps the destructor from freeing this member.
    base_ = &spare_;
    capacity_ = 1;
    owned_ = false;
  }
  base_[0] = 0;
}

EnvBlock::EnvBlock(const char* const* entries, u16 capacity) : EnvBlock(capacity) {
  if (!entries) return;
  for (const char* const* p = entries; *p; ++p) append(*p);
}

EnvBlock::EnvBlock(u8* area, u16 capacity)
    : base_(area), used_(1), capacity_(clampCapacity(capacity)), owned_(false), spare_(0) {
  // `end` is where the final zero goes: after the last entry whose zero
  // byte still leaves room for it.
  size_t end = 0;
  for (;;) {
    if (base_[end] == 0) break;
    size_t zero = end;
    while (zero < capacity_ && base_[zero] != 0) ++zero;
    // An entry that leaves no byte for the final zero is dropped whole. With capacity 8, "A=1" and
    // "B=2" fill all 8 bytes, so the list is ended at offset 4 and used_ becomes 5.
    if (zero + 1 >= capacity_) {
      base_[end] = 0;
      break;
    }
    end = zero + 1;
  }
  used_ = (u16)(end + 1);
}

EnvBlock::EnvBlock(u8* area, u16 capacity, const char* const* entries)
    : base_(area), used_(1), capacity_(clampCapacity(capacity)), owned_(false), spare_(0) {
  base_[0] = 0;
  if (!entries) return;
  for (const char* const* p = entries; *p; ++p) append(*p);
}

EnvBlock::~EnvBlock() {
  if (owned_) memFree(base_);
}

void EnvBlock::append(const char* entry) {
  if (!std::strchr(entry, '=')) return;
  size_t length = std::strlen(entry);
  // The entry overwrites the old final zero, which used_ already counts. In an empty area of 5
  // bytes, "A=1" just fits and used_ goes from 1 to 5. An entry too long is skipped, and a shorter
  // one after it may still go in.
  if (length + 1 > (size_t)(capacity_ - used_)) return;
  std::memcpy(base_ + used_ - 1, entry, length + 1);
  used_ = (u16)(used_ + length + 1);
  base_[used_ - 1] = 0;
}

const char* EnvBlock::find(const char* name, const char** value) const {
  if (!name) return nullptr;
  size_t nameLength = std::strlen(name);
  for (const char* entry = first(); entry; entry = next(entry)) {
    if (nameMatches(entry, name)) {
      if (value) *value = entry + nameLength + 1;
      return entry;
    }
  }
  return nullptr;
}

const char* EnvBlock::get(const char* name) const {
  const char* value = nullptr;
  // A missing name reads as the empty text, the same as an entry with nothing after its '='.
  return find(name, &value) ? value : "";
}

bool EnvBlock::inArea(const char* p) const {
  // Compared as integers because ordering pointers into unrelated objects has no defined result in
  // C++.
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  uintptr_t start = reinterpret_cast<uintptr_t>(base_);
  return at >= start && at < start + capacity_;
}

bool EnvBlock::set(const char* name, const char* value) {
  if (!name) return false;
  // An empty value deletes the entry, and the result is then false when there was none to delete.
  if (!value || value[0] == 0) return remove(name);
  size_t nameLength = std::strlen(name);
  size_t valueLength = std::strlen(value);
  if (!inArea(name) && !inArea(value)) return store(name, nameLength, value, valueLength);

  // Texts taken from the area itself would move under the edit: copy first.
  char* copy = static_cast<char*>(memAlloc(nameLength + valueLength + 2));
  if (!copy) return false;
  std::memcpy(copy, name, nameLength + 1);
  std::memcpy(copy + nameLength + 1, value, valueLength + 1);
  bool done = store(copy, nameLength, copy + nameLength + 1, valueLength);
  memFree(copy);
  return done;
}

bool EnvBlock::store(const char* name, size_t nameLength, const char* value, size_t valueLength) {
  // NAME=value and its zero byte.
  size_t newSize = nameLength + valueLength + 2;
  // Past this test newSize fits in 16 bits, so the signed arithmetic below cannot overflow.
  if (newSize > capacity_) return false;

  const char* entry = find(name);
  u8* place = entry ? base_ + (entry - reinterpret_cast<const char*>(base_)) : base_ + used_ - 1;
  size_t oldSize = entry ? std::strlen(entry) + 1 : 0;
  i32 growth = (i32)newSize - (i32)oldSize;
  // Checked before any byte moves, so a refused change leaves the old entry as it was.
  if ((i32)used_ + growth > (i32)capacity_) return false;

  if (growth != 0) {
    size_t offset = (size_t)(place - base_);
    // Moves everything behind the entry, final zero included. Adding B with value 22 after a lone
    // "A=1" moves just that zero, from offset 4 to 9, and used_ goes from 5 to 10.
    std::memmove(place + newSize, place + oldSize, used_ - offset - oldSize);
    used_ = (u16)((i32)used_ + growth);
  }
  // Stored in upper case because nameMatches upper-cases only the name being looked up.
  for (size_t i = 0; i < nameLength; ++i) place[i] = asciiUpper((u8)name[i]);
  place[nameLength] = '=';
  std::memcpy(place + nameLength + 1, value, valueLength + 1);
  return true;
}

bool EnvBlock::remove(const char* name) {
  const char* entry = find(name);
  if (!entry) return false;
  u8* place = base_ + (entry - reinterpret_cast<const char*>(base_));
  size_t length = std::strlen(entry) + 1;
  size_t offset = (size_t)(place - base_);
  // The count takes in the final zero, so removing the only entry leaves a zero at the start and
  // first returns null.
  std::memmove(place, place + length, used_ - offset - length);
  used_ = (u16)(used_ - length);
  return true;
}

const char* EnvBlock::first() const {
  return base_[0] == 0 ? nullptr : reinterpret_cast<const char*>(base_);
}

const char* EnvBlock::next(const char* entry) const {
  if (!entry) return nullptr;
  const char* after = entry + std::strlen(entry) + 1;
  return *after == 0 ? nullptr : after;
}

char** EnvBlock::makeEnvp() {
  size_t count = 0;
  for (const char* entry = first(); entry; entry = next(entry)) ++count;
  // One slot more than the entries, for the closing null. Only this array is new: its pointers
  // lead into the area, so it must not outlive the block.
  char** envp = static_cast<char**>(memAlloc(sizeof(char*) * (count + 1)));
  if (!envp) return nullptr;
  size_t i = 0;
  for (const char* entry = first(); entry; entry = next(entry)) {
    envp[i++] = reinterpret_cast<char*>(base_) + (entry - reinterpret_cast<const char*>(base_));
  }
  envp[i] = nullptr;
  return envp;
}

void EnvBlock::freeEnvp(char** envp) { memFree(envp); }

}  // namespace zarn
