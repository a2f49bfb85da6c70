// Intrusive, owning, doubly linked lists: every collection of the interpreter.
#pragma once
#include "core/Memory.h"
#include "core/String.h"

namespace zarn {

class ObjectList;

class ListNode : public HeapObject {
 public:
  ListNode() = default;
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;
  virtual ~ListNode() = default;

  ListNode* next = nullptr;
  ListNode* prev = nullptr;
  ObjectList* owner = nullptr;  // the list the node is in
};

class NamedObject : public ListNode {
 public:
  const String& name() const { return name_; }
  String& name() { return name_; }
  bool setName(const char* text);
  bool setName(const String& text);

 private:
  String name_;
};

// Owns its nodes: a node leaves the list by being deleted, or by being
// handed back to the caller (detachLast).
class ObjectList {
 public:
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() {
    clear();
    forgetIndex();
  }

  // False when the list keeps a name index that has no memory to take the
  // node: the node is in the list all the same, but the caller reports "Out
  // of memory" (searching such a list from the head would make every lookup
  // of a big array a scan of it).
  bool append(ListNode* node);
  void remove(ListNode* node);  // unlinks and deletes; null is ignored
  // Unlinks the last node without deleting it: the caller owns it again.
  ListNode* detachLast();
  void clear() {
    if (head_) clearNodes();
  }

  ListNode* at(i32 index) const;
  i32 count() const { return count_; }
  ListNode* first() const { return head_; }
  ListNode* last() const { return tail_; }
  // append and detachLast for a list that is never searched by name (call
  // frames): no index to keep, done here. pop needs a node to take.
  void push(ListNode* node) {
    node->prev = tail_;
    node->next = nullptr;
    if (tail_)
      tail_->next = node;
    else
      head_ = node;
    tail_ = node;
    node->owner = this;
    ++count_;
  }
  ListNode* pop() {
    ListNode* node = tail_;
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
  static ListNode* next(const ListNode* node) { return node->next; }

  // First node (in insertion order) whose name equals `name`, ASCII letters
  // compared without regard to case. Every node must be a NamedObject.
  //
  // Long lists (records and arrays with many members) keep an index from
  // name to first node, built at the first search and kept up to date by
  // append; removing a node or renaming one drops it (it is built again at
  // the next search).
  NamedObject* findByName(const char* name) const;
  // The same, with the name's hash (nameHash) already known.
  NamedObject* findByName(const char* name, u32 hash) const;
  // The hash the index keeps for a name: an element name "[n]" (n a decimal
  // number without sign) hashes to n.
  static u32 nameHash(const char* name);
  // Whether searches use the index (and so the hashes of names): lists
  // shorter than this are searched from the head.
  static constexpr i32 kIndexFrom = 24;
  bool searchesByHash() const { return count_ >= kIndexFrom; }
  // append for a named node whose name's hash is known.
  bool append(NamedObject* node, u32 hash);
  void forgetIndex() const;

 private:
  struct NameIndex;
  void clearNodes();
  bool buildIndex() const;
  bool indexNode(NamedObject* node, u32 hash) const;
  bool keepIndexed(NamedObject* node, u32 hash);
  void link(ListNode* node);
  bool growIndex() const;
  mutable NameIndex* index_ = nullptr;
  // Searched by name while long: appends keep an index (building it again
  // when a removal, a renaming or a failed build left none) until the list
  // is emptied.
  mutable bool searchedByName_ = false;
  ListNode* head_ = nullptr;
  ListNode* tail_ = nullptr;
  i32 count_ = 0;  // 32-bit: arrays may hold far more than 32767 elements
};

}  // namespace zarn
