// The keyboard of the fake machine: hands out the keys of `keys` in order,
// then -1 (the input has ended). After the last key a key counts as waiting
// only with `waitingAtEnd`, as on a pipe at its end, where a read would not
// block; without it a loop that waits for a key waits for ever. inputEnded()
// says that no key will come once the keys run out only with `endedAtEnd`.
// The hand-over of the input to a child is recorded as "input" in `events`.
// The keys count as typed by hand (interactive()) only with `typedByHand`.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/Keyboard.h"

namespace zarn {

class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(std::vector<std::string>* events = nullptr) : events_(events) {}
  bool keyWaiting() override { return next < keys.size() || waitingAtEnd; }
  int readKey() override {
    ++reads;
    return next < keys.size() ? keys[next++] : -1;
  }
  bool inputEnded() override { return endedAtEnd && next >= keys.size(); }
  void handOverInput() override {
    if (events_) events_->push_back("input");
  }
  bool interactive() override { return typedByHand; }

  // Puts `list` in place of the keys and starts again from the first.
  void setKeys(std::vector<int> list) {
    keys = std::move(list);
    next = 0;
    reads = 0;
  }

  std::vector<int> keys;
  size_t next = 0;  // the key the next read takes
  int reads = 0;    // calls of readKey()
  bool waitingAtEnd = false;
  bool endedAtEnd = false;
  bool typedByHand = false;  // as a terminal's keys, not a pipe's

 private:
  std::vector<std::string>* events_;
};

}  // namespace zarn
