#include "shell/LineEditor.h"

#include <cstring>

#include "core/LineHistory.h"
#include "core/ProcessState.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"
#include "shell/CandidateList.h"
#include "shell/LineView.h"
#include "shell/NameCompletion.h"

namespace zarn {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEsc = 27;
// Scan codes of extended keys.
constexpr int kLeftArrow = 75;
constexpr int kUpArrow = 72;
constexpr int kDownArrow = 80;
constexpr int kF3 = 61;

// What the prompt adds to the line input.
struct PromptKeys {
  const char* prompt;
  LineHistory* history;
};

class LineEditor {
 public:
  LineEditor(int limit, PromptKeys* keys) : limit_((size_t)limit), keys_(keys) {
    if (keys_) walk_ = keys_->history->count();
  }

  // Reads keys up to Enter or the end of the input (then sets *endOfInput).
  void run(bool* endOfInput);
  const u8* text() const { return line_; }
  size_t length() const { return count_; }

 private:
  // A key the prompt gives a meaning (`scan` for an extended one):
  // true when it was one.
  bool promptKey(int key, int scan, bool afterTab);
  void store(u8 c);
  void takeBack();
  void replace(const u8* text, size_t n);
  void recall(size_t index);
  void restOfNewest();
  void complete(bool listing);

  // The limit travels in one byte, so the line never holds more than 255
  // characters: it is gathered on the stack, and reading a line needs no
  // memory (at the end of the input the shell ends however little is left).
  u8 line_[256];
  size_t count_ = 0;
  const size_t limit_;
  PromptKeys* keys_;       // null, or while keys are read from a pipe or file
  size_t walk_ = 0;        // the history line shown; count() for none
  LineView view_;
};

void LineEditor::run(bool* endOfInput) {
  if (keys_ && !keyboard().interactive()) keys_ = nullptr;
  view_.begin();
  bool ended = false;
  bool afterTab = false;  // the key before was Tab
  for (;;) {
    console().flush();
    int key = keyboard().readKey();
    int scan = -1;
    if (key == 0) scan = keyboard().readKey();
    if (key < 0 || (key == 0 && scan < 0)) {
      ended = true;
      break;
    }
    if (key == kEnter) break;
    if (keys_ && promptKey(key, scan, afterTab)) {
      afterTab = key == kTab;
      continue;
    }
    afterTab = false;
    if (key == 0) {
      if (scan != kLeftArrow) continue;
      key = kBackspace;
    }
    if (key == kBackspace) {
      takeBack();
      continue;
    }
    store((u8)key);
  }
  if (ended && endOfInput) *endOfInput = true;
  if (keys_ && !ended) keys_->history->add(line_, count_);
}

bool LineEditor::promptKey(int key, int scan, bool afterTab) {
  const size_t lines = keys_->history->count();
  if (key == kTab) {
    complete(afterTab);
    return true;
  }
  if (key == kEsc) {
    replace(line_, 0);
    walk_ = lines;
    return true;
  }
  if (key != 0) return false;
  switch (scan) {
    case kUpArrow:
      if (walk_ > 0) recall(walk_ - 1);
      return true;
    case kDownArrow:
      if (walk_ + 1 < lines) {
        recall(walk_ + 1);
      } else if (walk_ + 1 == lines) {
        walk_ = lines;
        replace(line_, 0);
      }
      return true;
    case kF3:
      restOfNewest();
      return true;
    default:
      return false;
  }
}

void LineEditor::store(u8 c) {
  if (count_ >= limit_) return;  // ignored without echo
  line_[count_++] = c;
  view_.echo(&c, 1);
}

void LineEditor::takeBack() {
  if (count_ == 0) return;
  --count_;
  view_.takeBack();
}

void LineEditor::replace(const u8* text, size_t n) {
  if (n > limit_) n = limit_;
  // Only what is new is written when the line merely grows.
  const bool grows = n >= count_ && std::memcmp(text, line_, count_) == 0;
  std::memmove(line_, text, n);
  if (grows) {
    const size_t had = count_;
    count_ = n;
    view_.echo(line_ + had, n - had);
    return;
  }
  count_ = n;
  view_.show(line_, n);
}

void LineEditor::recall(size_t index) {
  walk_ = index;
  size_t n = 0;
  const u8* text = keys_->history->line(index, &n);
  replace(text, n);
}

void LineEditor::restOfNewest() {
  const LineHistory& history = *keys_->history;
  if (history.count() == 0) return;
  size_t n = 0;
  const u8* newest = history.line(history.count() - 1, &n);
  for (size_t i = count_; i < n && count_ < limit_; ++i) store(newest[i]);
}

void LineEditor::complete(bool listing) {
  NameCompletion names;
  if (!names.find(line_, count_)) return;
  if (listing && names.count() > 1) {
    const TextInfo info = console().info();
    const int width = info.winRight - info.winLeft + 1;
    const int height = info.winBottom - info.winTop + 1;
    // Room for the list, the empty row and the prompt's row or rows.
    const char* shown = std::strrchr(keys_->prompt, '\n');
    shown = shown ? shown + 1 : keys_->prompt;
    const int lineRows = ((int)std::strlen(shown) + (int)count_) / width + 1;
    if (console().whereX() != 1) console().writeStdout("\n");
    listCandidates(names, width, height - 1 - lineRows);
    console().writeStdout(keys_->prompt);
    view_.begin();
    view_.echo(line_, count_);
    return;
  }
  u8 done[256];
  size_t n = names.completed(done, limit_);
  if (n != count_ || std::memcmp(done, line_, n) != 0) replace(done, n);
}

int readLine(char* dest, int size, bool* endOfInput, PromptKeys* keys) {
  if (size <= 0) return 0;
  LineEditor editor((size - 1) & 0xFF, keys);
  editor.run(endOfInput);
  size_t copy = editor.length() < (size_t)(size - 1) ? editor.length() : (size_t)(size - 1);
  std::memcpy(dest, editor.text(), copy);
  dest[copy] = '\0';
  return copy > 0 ? 1 : 0;
}

}  // namespace

int readConsoleLine(char* dest, int size, bool* endOfInput) { return readLine(dest, size, endOfInput, nullptr); }

int readPromptLine(char* dest, int size, const char* prompt, LineHistory& history, bool* endOfInput) {
  PromptKeys keys{prompt, &history};
  return readLine(dest, size, endOfInput, &keys);
}

}  // namespace zarn
