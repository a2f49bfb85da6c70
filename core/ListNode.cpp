#include "core/ListNode.h"

namespace zarn {

namespace {
// Lists shorter than this are searched from the head: an index costs more
// than it saves there.
constexpr i32 kIndexFrom = 24;

// Equal names (letters compared without regard to case) hash alike: every
// byte is folded with bit 5 set, which maps each capital to its small
// letter (and merges a few other pairs, which only costs a comparison).
u32 hashName(const char* name) {
  u32 h = 2166136261u;
  for (const u8* p = (const u8*)name; *p; ++p) h = (h ^ (*p | 0x20u)) * 16777619u;
  return h;
}
}  // namespace

// Open addressing over a power-of-two table of first nodes with their
// names' hashes, kept at most half full.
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
  while (size < (u32)count_ * 2) size *= 2;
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
  for (ListNode* n = head_; n && index_; n = n->next) indexNode(static_cast<NamedObject*>(n));
  return true;
}

// Records `node` unless an earlier node has its name already.
void ObjectList::indexNode(NamedObject* node) const {
  if ((u32)(index_->used + 1) * 2 > index_->mask + 1) {
    forgetIndex();  // too full: built again, larger, at the next search
    return;
  }
  const char* name = node->name().c_str();
  const u32 hash = hashName(name);
  for (u32 i = hash & index_->mask;; i = (i + 1) & index_->mask) {
    NameIndex::Slot& slot = index_->slots[i];
    if (!slot.node) {
      slot = {node, hash};
      ++index_->used;
      return;
    }
    if (slot.hash == hash && namesEqual(slot.node->name().c_str(), name)) return;
  }
}

void ObjectList::append(ListNode* node) {
  node->prev = tail_;
  node->next = nullptr;
  if (tail_)
    tail_->next = node;
  else
    head_ = node;
  tail_ = node;
  node->owner = this;
  ++count_;
  if (index_) indexNode(static_cast<NamedObject*>(node));
}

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
  ListNode* node = tail_;
  if (!node) return nullptr;
  forgetIndex();
  tail_ = node->prev;
  if (tail_)
    tail_->next = nullptr;
  else
    head_ = nullptr;
  --count_;
  node->next = node->prev = nullptr;
  node->owner = nullptr;
  return node;
}

void ObjectList::clearNodes() {
  forgetIndex();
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
  if (count_ >= kIndexFrom && (index_ || buildIndex()) && index_) {
    const u32 hash = hashName(name);
    for (u32 i = hash & index_->mask;; i = (i + 1) & index_->mask) {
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
