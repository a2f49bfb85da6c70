#include "core/ListNode.h"

namespace zarn {

namespace {

// Equal names (letters compared without regard to case) hash alike: every
// byte is folded with bit 5 set, which maps each capital to its small
// letter (and merges a few other pairs, which only costs a comparison).
//
// An element name "[digits]" hashes to its number: the elements of an
// array, made and visited in order, sit in neighbouring slots of the index.
// Numbers that share a slot (a large stride) are parted by the probe step.
u32 hashName(const char* name) {
  const u8* p = (const u8*)name;
  if (p[0] == '[' && p[1] >= '0' && p[1] <= '9') {
    u32 n = 0;
    const u8* d = p + 1;
    while (*d >= '0' && *d <= '9') n = n * 10u + (u32)(*d++ - '0');
    if (d[0] == ']' && d[1] == 0) return n;
  }
  u32 h = 2166136261u;
  for (; *p; ++p) h = (h ^ (*p | 0x20u)) * 16777619u;
  return h;
}

// The probe step of a hash (double hashing): odd, so it visits every slot
// of a power-of-two table, and different for hashes that share a slot, so
// they do not pile up in one run.
u32 probeStep(u32 h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return (h << 1) | 1u;
}
}  // namespace

// Open addressing over a power-of-two table of first nodes with their
// names' hashes, kept at most three quarters full (double hashing keeps
// the probes short at that load).
struct ObjectList::NameIndex {
  struct Slot {
    NamedObject* node;
    u32 hash;
  };
  Slot* slots;
  u32 mask;
  i32 used;
};

bool NamedObject::setName(const char* text) {
  bool ok = name_.assign(text);
  if (owner) owner->forgetIndex();
  return ok;
}

bool NamedObject::setName(const String& text) {
  bool ok = name_.assign(text);
  if (owner) owner->forgetIndex();
  return ok;
}

void ObjectList::forgetIndex() const {
  if (!index_) return;
  memFree(index_->slots);
  memFree(index_);
  index_ = nullptr;
}

bool ObjectList::buildIndex() const {
  u32 size = 64;
  while ((u64)size * 3 < (u64)count_ * 4) size *= 2;
  NameIndex* idx = static_cast<NameIndex*>(memAlloc(sizeof(NameIndex)));
  if (!idx) return false;
  idx->slots = static_cast<NameIndex::Slot*>(memAlloc(size * sizeof(NameIndex::Slot)));
  if (!idx->slots) {
    memFree(idx);
    return false;
  }
  for (u32 i = 0; i < size; ++i) idx->slots[i] = {nullptr, 0};
  idx->mask = size - 1;
  idx->used = 0;
  index_ = idx;
  // Sized for every node: no growth is needed on the way.
  for (ListNode* n = head_; n; n = n->next) {
    NamedObject* named = static_cast<NamedObject*>(n);
    indexNode(named, hashName(named->name().c_str()));
  }
  return true;
}

// Moves the index to a table twice the size; false (index unchanged) when
// there is no memory for it.
bool ObjectList::growIndex() const {
  u32 size = (index_->mask + 1) * 2;
  NameIndex::Slot* slots = static_cast<NameIndex::Slot*>(memAlloc(size * sizeof(NameIndex::Slot)));
  if (!slots) return false;
  for (u32 i = 0; i < size; ++i) slots[i] = {nullptr, 0};
  const u32 mask = size - 1;
  // The entries are distinct names already: each only needs a free slot.
  for (u32 i = 0; i <= index_->mask; ++i) {
    const NameIndex::Slot& old = index_->slots[i];
    if (!old.node) continue;
    u32 j = old.hash & mask;
    if (slots[j].node) {
      const u32 step = probeStep(old.hash);
      do j = (j + step) & mask; while (slots[j].node);
    }
    slots[j] = old;
  }
  memFree(index_->slots);
  index_->slots = slots;
  index_->mask = mask;
  return true;
}

// Records `node` unless an earlier node has its name already; false (and
// no index) when the index had no memory to grow.
bool ObjectList::indexNode(NamedObject* node, u32 hash) const {
  if ((u64)(index_->used + 1) * 4 > (u64)(index_->mask + 1) * 3 && !growIndex()) {
    forgetIndex();
    return false;
  }
  const char* name = node->name().c_str();
  u32 step = 0;
  for (u32 i = hash & index_->mask;; i = (i + (step ? step : (step = probeStep(hash)))) & index_->mask) {
    NameIndex::Slot& slot = index_->slots[i];
    if (!slot.node) {
      slot = {node, hash};
      ++index_->used;
      return true;
    }
    if (slot.hash == hash && namesEqual(slot.node->name().c_str(), name)) return true;
  }
}

// After linking `node`: an index, when the list has one or had one, takes it.
bool ObjectList::keepIndexed(NamedObject* node, u32 hash) {
  if (index_) return indexNode(node, hash);
  if (!searchedByName_ || count_ < kIndexFrom) return true;
  return buildIndex();  // it indexes every node, this one included
}

void ObjectList::link(ListNode* node) { push(node); }

bool ObjectList::append(ListNode* node) {
  link(node);
  if (!index_ && !searchedByName_) return true;  // lists of other nodes end here
  NamedObject* named = static_cast<NamedObject*>(node);
  return keepIndexed(named, hashName(named->name().c_str()));
}

// Lists shorter than kIndexFrom are searched from the head: an index costs
// more than it saves there. An index exists only while the list is that
// long (removing a node drops it).
bool ObjectList::append(NamedObject* node, u32 hash) {
  link(node);
  if (!index_ && !searchedByName_) return true;
  return keepIndexed(node, hash);
}

u32 ObjectList::nameHash(const char* name) { return hashName(name); }

void ObjectList::remove(ListNode* node) {
  if (!node) return;
  forgetIndex();
  if (node->prev)
    node->prev->next = node->next;
  else
    head_ = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    tail_ = node->prev;
  --count_;
  delete node;
}

ListNode* ObjectList::detachLast() {
  if (!tail_) return nullptr;
  forgetIndex();
  return pop();
}

void ObjectList::clearNodes() {
  forgetIndex();
  searchedByName_ = false;
  ListNode* node = head_;
  head_ = tail_ = nullptr;
  count_ = 0;
  while (node) {
    ListNode* following = node->next;
    delete node;
    node = following;
  }
}

ListNode* ObjectList::at(i32 index) const {
  if (index < 0 || index >= count_) return nullptr;
  ListNode* node = head_;
  while (index-- > 0) node = node->next;
  return node;
}

NamedObject* ObjectList::findByName(const char* name) const {
  if (count_ >= kIndexFrom) return findByName(name, hashName(name));
  return findByName(name, 0);
}

NamedObject* ObjectList::findByName(const char* name, u32 hash) const {
  if (count_ >= kIndexFrom) searchedByName_ = true;
  if (count_ >= kIndexFrom && (index_ || buildIndex())) {
    u32 step = 0;
    for (u32 i = hash & index_->mask;; i = (i + (step ? step : (step = probeStep(hash)))) & index_->mask) {
      const NameIndex::Slot& slot = index_->slots[i];
      if (!slot.node) return nullptr;
      if (slot.hash == hash && namesEqual(slot.node->name().c_str(), name)) return slot.node;
    }
  }
  const u8 first = asciiUpper((u8)name[0]);
  for (ListNode* node = head_; node; node = node->next) {
    NamedObject* named = static_cast<NamedObject*>(node);
    const char* candidate = named->name().c_str();
    if (asciiUpper((u8)candidate[0]) == first && namesEqual(candidate, name)) return named;
  }
  return nullptr;
}

}  // namespace zarn
