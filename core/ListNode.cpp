#include "core/ListNode.h"

namespace zarn {

void ObjectList::append(ListNode* node) {
  node->prev = tail_;
  node->next = nullptr;
  if (tail_)
    tail_->next = node;
  else
    head_ = node;
  tail_ = node;
  ++count_;
}

void ObjectList::remove(ListNode* node) {
  if (!node) return;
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
  for (ListNode* node = head_; node; node = node->next) {
    NamedObject* named = static_cast<NamedObject*>(node);
    if (namesEqual(named->name().c_str(), name)) return named;
  }
  return nullptr;
}

}  // namespace zarn
