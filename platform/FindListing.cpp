/*
 * Packs a folder path and its entry names into one growing text block, with an array of offsets
 * marking the names. Names are added first, then the offsets are sorted, then searches walk them
 * in order. Adding later could move the text and leave earlier name pointers dangling.
 */
#include "platform/FindListing.h"

#include <algorithm>
#include <cstring>

namespace zarn {

FindListing* FindListing::create(const char* folder) {
  FindListing* listing = new FindListing;
  if (!listing) return nullptr;
  if (!listing->append(folder)) {
    delete listing;
    return nullptr;
  }
  return listing;
}

FindListing::~FindListing() {
  memFree(text_);
  memFree(offsets_);
}

void FindListing::release() {
  if (--refs_ == 0) delete this;
}

bool FindListing::append(const char* s) {
  size_t n = std::strlen(s) + 1;
  // Keeps every offset within 32 bits, as add() stores them as u32.
  if (n > (size_t)UINT32_MAX - textLength_) return false;
  if (textLength_ + n > textCapacity_) {
    size_t capacity = textCapacity_ ? textCapacity_ : 4096;
    while (capacity < textLength_ + n) capacity *= 2;
    char* grown = (char*)memAlloc(capacity);
    if (!grown) return false;
    if (text_) std::memcpy(grown, text_, textLength_);
    memFree(text_);
    text_ = grown;
    textCapacity_ = capacity;
  }
  std::memcpy(text_ + textLength_, s, n);
  textLength_ += n;
  return true;
}

bool FindListing::add(const char* name) {
  if (count_ == capacity_) {
    if (capacity_ >= UINT32_MAX / 2) return false;
    u32 capacity = capacity_ ? capacity_ * 2 : 64;
    u32* grown = (u32*)memAlloc(sizeof(u32) * capacity);
    if (!grown) return false;
    if (offsets_) std::memcpy(grown, offsets_, sizeof(u32) * count_);
    memFree(offsets_);
    offsets_ = grown;
    capacity_ = capacity;
  }
  // Taken before append() moves the end; an offset stays valid when the text block is reallocated.
  u32 at = (u32)textLength_;
  if (!append(name)) return false;
  offsets_[count_++] = at;
  return true;
}

int FindListing::compare(const char* a, const char* b) {
  const char* x = a;
  const char* y = b;
  // If y ends first, its zero differs from *x and stops the loop.
  for (; *x && asciiUpper((u8)*x) == asciiUpper((u8)*y); ++x, ++y) {
  }
  int d = (int)asciiUpper((u8)*x) - (int)asciiUpper((u8)*y);
  // "a.txt" and "A.TXT" tie above, so strcmp puts "A.TXT" first.
  return d != 0 ? d : std::strcmp(a, b);
}

void FindListing::sort() {
  const char* text = text_;
  std::sort(offsets_, offsets_ + count_,
            [text](u32 a, u32 b) { return compare(text + a, text + b) < 0; });
}

bool ListedSearch::next() {
  while (next_ < listing_->count()) {
    // Advancing before the lookup means a rejected entry is not tried again.
    const char* name = listing_->name(next_++);
    if (lookUp(name, found_)) {
      found_.name = name;
      return true;
    }
  }
  return false;
}

}  // namespace zarn
