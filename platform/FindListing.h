// The names a directory search goes through on a file system that lists
// the folder when the search starts (the host's): taken once, sorted, and
// shared by every copy of the search.
#pragma once
#include "core/Memory.h"
#include "core/Types.h"
#include "platform/FileSystem.h"

namespace zarn {

class FindListing : public HeapObject {
 public:
  // An empty listing of the folder `folder` (the file system's own form of
  // it, kept for finding the entries again); null when memory runs out.
  static FindListing* create(const char* folder);

  bool add(const char* name);  // false when memory runs out
  // Ascending without regard to letter case; names that differ only in case
  // by their bytes, so the order is fixed.
  void sort();

  u32 count() const { return count_; }
  const char* name(u32 index) const { return text_ + offsets_[index]; }
  const char* folder() const { return text_; }

  // Every holder takes a reference; the last release frees the listing.
  void retain() { ++refs_; }
  void release();

 private:
  FindListing() = default;
  ~FindListing();
  bool append(const char* s);  // s with its zero at the end of the text
  static int compare(const char* a, const char* b);

  char* text_ = nullptr;  // the folder, then every name, each zero-terminated
  size_t textLength_ = 0;
  size_t textCapacity_ = 0;
  u32* offsets_ = nullptr;  // where each name starts in text_
  u32 count_ = 0;
  u32 capacity_ = 0;
  u32 refs_ = 1;
};

// A search through a listing: its copies share the listing, each keeps its
// own place in it. What a name stands for now is asked when the search
// reaches it.
class ListedSearch : public FindSearch {
 public:
  explicit ListedSearch(FindListing* listing) : listing_(listing) {}  // takes over the reference
  ListedSearch(const ListedSearch& other) : FindSearch(other), listing_(other.listing_), next_(other.next_) {
    listing_->retain();
  }
  ListedSearch& operator=(const ListedSearch&) = delete;
  ~ListedSearch() override { listing_->release(); }

  // The next listed name that is still an ordinary file.
  bool next() override;

 protected:
  // Whether the file `name` of the listed folder is still an ordinary file;
  // when it is, `found` describes it (found.name is set by the caller).
  virtual bool lookUp(const char* name, FoundFile& found) = 0;
  const FindListing& listing() const { return *listing_; }

 private:
  FindListing* listing_;
  u32 next_ = 0;  // the entry of the listing to look at next
};

}  // namespace zarn
