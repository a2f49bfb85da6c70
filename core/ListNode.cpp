#include "core/ListNode.h"

namespace zarn {

namespace {
// Lists shorter than this are searched from the head: an index costs more
// than it saves there.
constexpr i32 kIndexFrom = 24;

u32 hashName(const char* name) {
  u32 h = 2166136261u;
  for (const u8* p = (const u8*)name; *p; ++p) h = (h ^ asciiUpper(*p)) * 16777619u;
  return h;
}
}  // namespace

// Open addressing over a power-of-two table of first nodes, kept at most
// half full.
struct ObjectList::NameIndex {
  NamedObject** slots;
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
  while (size < (u32)count_ * 4) size *= 2;
  NameIndex* idx = static_cast<NameIndex*>(memAlloc(sizeof(NameIndex)));
  if (!idx) return false;
  idx->slots = static_cast<NamedObject**>(memAlloc(size * sizeof(NamedObject*)));
  if (!idx->slots) {
    memFree(idx);
    return false;
  }
  for (u32 i = 0; i < size; ++i) idx->slots[i] = nullptr;
  idx->mask = size - 1;
  idx->used = 0;
  index_ = idx;
  for (ListNode* n = head_; n; n = n->next) indexNode(static_cast<NamedObject*>(n));
  return true;
}

// Records `node` unless an earlier node has its name already.
void ObjectList::indexNode(NamedObject* node) const {
  if ((u32)(index_->used + 1) * 2 > index_->mask + 1) {
    forgetIndex();  // too full: built again, larger, at the next search
    return;
  }
  const char* name = node->name().c_str();
  for (u32 i = hashName(name) & index_->mask;; i = (i + 1) & index_->mask) {
    NamedObject*& slot = index_->slots[i];
    if (!slot) {
      slot = node;
      ++index_->used;
      return;
    }
    if (namesEqual(slot->name().c_str(), name)) return;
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
    for (u32 i = hashName(name) & index_->mask;; i = (i + 1) & index_->mask) {
      NamedObject* slot = index_->slots[i];
      if (!slot) return nullptr;
      if (namesEqual(slot->name().c_str(), name)) return slot;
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
