#include "shell/LineView.h"

#include "core/ProcessState.h"
#include "platform/Console.h"
#include "platform/Platform.h"

namespace zarn {

namespace {
constexpr u8 kBell = 7;
constexpr u8 kBackspace = 8;
constexpr u8 kLineFeed = 10;
constexpr u8 kReturn = 13;
}  // namespace

LineView::Cell LineView::cursor() const {
  Cell c;
  c.x = console().whereX();
  c.y = console().whereY();
  return c;
}

void LineView::reached(const Cell& c) {
  if (before(furthest_, c)) furthest_ = c;
}

void LineView::begin() {
  if (!inputEcho) return;
  TextInfo info = console().info();
  width_ = info.winRight - info.winLeft + 1;
  start_ = furthest_ = cursor();
}

void LineView::echo(const u8* text, size_t n) {
  if (!inputEcho) return;
  for (size_t i = 0; i < n; ++i) {
    const u8 c = text[i];
    const Cell was = cursor();
    console().write(reinterpret_cast<const char*>(&c), 1);
    const Cell now = cursor();
    // A byte that takes the cursor to the next row, which found the window
    // at its bottom, has scrolled the line up one row.
    const bool plain = c != kBell && c != kBackspace && c != kLineFeed && c != kReturn;
    const bool nextRow = c == kLineFeed || (plain && was.x == width_);
    if (nextRow && now.y == was.y) {
      --start_.y;
      --furthest_.y;
    }
    reached(now);
  }
}

void LineView::takeBack() {
  if (!inputEcho) return;
  console().write("\b \b", 3);
}

void LineView::show(const u8* text, size_t n) {
  if (!inputEcho) return;
  // A line scrolled up past the window's top starts at its corner.
  if (start_.y < 1) start_ = Cell();
  console().gotoXY(start_.x, start_.y);
  echo(text, n);
  const Cell end = cursor();
  if (before(end, furthest_)) {
    long blanks = (long)(furthest_.y - end.y) * width_ + (furthest_.x - end.x);
    for (long i = 0; i < blanks; ++i) console().write(" ", 1);
    console().gotoXY(end.x, end.y);
  }
  furthest_ = end;
}

}  // namespace zarn
