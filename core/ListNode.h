// Intrusive, owning, doubly linked lists: every collection of the interpreter.
#pragma once
#include "core/Memory.h"
#include "core/String.h"

namespace zarn {

class ListNode : public HeapObject {
 public:
  ListNode() = default;
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;
  virtual ~ListNode() = default;

  ListNode* next = nullptr;
  ListNode* prev = nullptr;
};

class NamedObject : public ListNode {
 public:
  const String& name() const { return name_; }
  String& name() { return name_; }
  bool setName(const char* text) { return name_.assign(text); }
  bool setName(const String& text) { return name_.assign(text); }

 private:
  String name_;
};

// Owns its nodes: a node leaves the list only by being deleted.
class ObjectList {
 public:
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  virtual ~ObjectList() { clear(); }

  void append(ListNode* node);
  void remove(ListNode* node);  // unlinks and deletes; null is ignored
  void clear() {
    if (head_) clearNodes();
  }

  ListNode* at(i32 index) const;
  i32 count() const { return count_; }
  ListNode* first() const { return head_; }
  ListNode* last() const { return tail_; }
  static ListNode* next(const ListNode* node) { return node->next; }

  // First node (in insertion order) whose name equals `name`, ASCII letters
  // compared without regard to case. Every node must be a NamedObject.
  NamedObject* findByName(const char* name) const;

 private:
  void clearNodes();
  ListNode* head_ = nullptr;
  ListNode* tail_ = nullptr;
  i32 count_ = 0;  // 32-bit: arrays may hold far more than 32767 elements
};

}  // namespace zarn
