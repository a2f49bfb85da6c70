// The console and text-screen built-in bodies, called as the call statement
// calls them: arguments in the locals of the last call frame, on the fake
// machine: the tests inspect its stream console's virtual screen and script
// its keys and clock ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMachine.h"
#include "builtins/Builtins.h"
#include "builtins/DosInterpreter.h"
#include "builtins/TextBlock.h"
#include "core/Memory.h"
#include "runner/CallFrame.h"
#include "core/ProcessState.h"

namespace zarn {
namespace {

using Body = u16 (*)(Interpreter&);

// A script argument: an integer or a text.
struct Arg {
  // Both constructors are implicit, so an argument list can mix kinds in plain braces, as in {"",
  // 5}: an empty prompt followed by a number.
  Arg(i32 n) : isText(false), number(n) {}
  Arg(const char* t) : isText(true), text(t) {}
  bool isText;
  i32 number = 0;
  std::string text;
};

// A newline in the text stands for the Enter key and becomes 13. The loop takes unsigned
// characters so that bytes above 127 give key codes of 128 to 255 and not negative numbers.
std::vector<int> keysOf(const std::string& text) {
  std::vector<int> keys;
  for (unsigned char c : text) keys.push_back(c == '\n' ? 13 : c);
  return keys;
}

// Each test gets its own machine and interpreter, but the text-screen switch is a global and
// outlives the test. It is therefore saved when the fixture is built, set to 1 in SetUp() and put
// back in TearDown().
class ConsoleBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every look at the tick counter finds it one tick further on.
    clock_.tickPerLook = true;
    clock_.ms = 0;
    textScreenEnabled = 1;
    // The frame goes on the interpreter's call stack, where the bodies look for their arguments
    // and leave their result. frame_ is a second pointer to the same object, through which the
    // tests fill the locals and read the result.
    frame_ = new OuterFrame();
    in_.callStack.append(frame_);
  }
  void TearDown() override {
    // Tests write the switch directly and also through bi_txterm and bi_txinit, so it is restored
    // here whichever way it was changed.
    textScreenEnabled = savedSwitch_;
  }

  // Runs a body with fresh arguments and an empty result; with `first`, a
  // copy of it (attachment included) goes in front of the others.
  u16 call(Body body, const std::vector<Arg>& args = {}, const Variable* first = nullptr) {
    // The returned flag is the body's own: 1 when it did its work, even if the result says 0 for
    // "not possible", and 0 when it stopped early, either silently or with an error report.
    setArguments(args, first);
    return body(in_);
  }
  u16 callWith(Body body, const Variable& first, const std::vector<Arg>& rest = {}) {
    return call(body, rest, &first);
  }
  void setArguments(const std::vector<Arg>& args, const Variable* first = nullptr) {
    // Old locals would otherwise be taken for optional arguments of the next call. The emptied
    // result lets a test tell a body that stored nothing (VT_EMPTY) from one that stored 0.
    frame_->locals.clear();
    frame_->result.setEmpty();
    if (first) {
      // The body gets a copy, so the caller's variable can be passed again and again, as the block
      // test does with one saved block.
      Variable* v = new Variable();
      v->copyFrom(*first);
      frame_->locals.append(v);
    }
    for (const Arg& a : args) {
      Variable* v = new Variable();
      if (a.isText)
        v->setString(a.text.c_str());
      else
        v->setInt(a.number);
      frame_->locals.append(v);
    }
  }

  Variable& result() { return frame_->result; }
  std::string output() {
    // Flushing comes first so that text the console still holds is counted. The bytes pile up over
    // several calls until a test clears sink_.bytes.
    console_.flush();
    return sink_.bytes;
  }
  const VirtualScreen& screen() { return console_.screen(); }
  // Row and column count from 0 here, while the script functions count from 1: text printed after
  // txgotoxy(5, 3) is found with rowText(2, 4, n). Note also that cell() takes the column first.
  std::string rowText(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (char)screen().cell(col + i, row).ch;
    return s;
  }

  // The references below are bound to parts of machine_, and members are initialised in the order
  // they are declared, so machine_ has to stay ahead of them.
  FakeMachine machine_;
  FakeConsole& console_ = machine_.console;
  CaptureSink& sink_ = console_.capture();
  FakeKeyboard& keys_ = machine_.keyboard;
  FakeClock& clock_ = machine_.clock;
  DosInterpreter in_;
  OuterFrame* frame_ = nullptr;
  // This initialiser runs during construction, before SetUp() turns the switch on, so it holds the
  // value from before the test.
  u16 savedSwitch_ = textScreenEnabled;
};

// ---- getkey ------------------------------------------------------------

TEST_F(ConsoleBuiltinsTest, GetkeyCodes) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<Arg> args;
    i32 value;
    size_t taken;  // keys consumed
  };
  // An extended key arrives as 0 and then a scan code, and the result is the scan code times 256
  // as a signed 16-bit number. F1 gives 59 * 256 = 15104; F11 gives 133 * 256 = 34048, which is
  // 34048 - 65536 = -31488.
  const std::vector<Case> cases = {
      {"plain character", {'x', 'y'}, {}, 120, 1},
      {"Enter", {13}, {}, 13, 1},
      {"code 255", {255}, {}, 255, 1},
      {"F1: scan code in the high byte", {0, 59}, {}, 15104, 2},
      {"Up arrow", {0, 72}, {}, 72 * 256, 2},
      {"F11 is negative as a 16-bit value", {0, 133}, {}, -31488, 2},
      {"end of input", {}, {}, 0, 0},
      {"input ends inside an extended key", {0}, {}, 0, 1},
      {"time-out 0 waits for the key", {'z'}, {"", 0}, 'z', 1},
      {"a waiting key beats the time-out", {'k'}, {"", 5}, 'k', 1},
      {"and a negative time-out", {'n'}, {"", -1}, 'n', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_.keys = c.keys;
    keys_.next = 0;
    ASSERT_EQ(call(bi_getkey, c.args), 1);
    EXPECT_EQ(result().type(), VT_INTEGER);
    EXPECT_EQ(result().asInt(), c.value);
    // Counting the consumed keys shows that one call takes one key and leaves the rest: of 'x' and
    // 'y' the second stays for the next call, while an extended key uses up two codes.
    EXPECT_EQ(keys_.next, c.taken);
  }
  // The sink is not cleared between the cases, so this covers the whole table: getkey echoes
  // nothing.
  EXPECT_EQ(output(), "");
}

TEST_F(ConsoleBuiltinsTest, GetkeyTimeOutMeasuresTicksInFloatingPoint) {
  struct Case {
    i32 seconds;
    u32 startTick;
    u32 elapsed;  // ticks seen when it gives up: the first count over seconds * 18.2
  };
  // The wait ends at the first whole tick beyond seconds * 18.2: 1 second is 18.2 ticks and ends
  // at 19, 3 seconds are 54.6 and end at 55. Rounding the limit down to an integer first would end
  // these waits one tick early.
  const std::vector<Case> cases = {
      {1, 0, 19},
      {3, 1000, 55},
      {1, 0xFFFFFFF8u, 19},  // the counter wraps during the wait
      {-1, 0, 1},            // negative: the first look ends it
      {65537, 0, 19},        // the low 16 bits: 1 second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    keys_.keys.clear();
    keys_.next = 0;
    keys_.reads = 0;
    clock_.tick = c.startTick;
    ASSERT_EQ(call(bi_getkey, {"", c.seconds}), 1);
    EXPECT_EQ(result().type(), VT_INTEGER);
    EXPECT_EQ(result().asInt(), 0);
    // The clock moves one tick per look, and the first look only fixes the start, hence the 1
    // taken off. The subtraction is unsigned and survives the wrap: from 0xFFFFFFF8, 20 looks lead
    // to 0x0C, the difference is 20 and the elapsed count 19.
    EXPECT_EQ(clock_.tick - c.startTick - 1, c.elapsed);
    // With no key waiting the body must not start a read, since a real keyboard read would block
    // and the time-out would never be noticed.
    EXPECT_EQ(keys_.reads, 0);
  }
}

TEST_F(ConsoleBuiltinsTest, GetkeyAtTheEndOfInputGivesZeroAtOnce) {
  for (i32 seconds : {2, 30000, -1}) {
    SCOPED_TRACE(seconds);
    keys_.setKeys({});
    // An ended input differs from a merely idle keyboard, as in the time-out test above: no key
    // can come any more, so waiting out even 30000 seconds would be pointless.
    keys_.endedAtEnd = true;
    clock_.tick = 0;
    ASSERT_EQ(call(bi_getkey, {"", seconds}), 1);
    EXPECT_EQ(result().asInt(), 0);
    EXPECT_EQ(clock_.tick, 1u) << "the tick counter was read only for the start";
  }
  keys_.endedAtEnd = false;
}

// ---- getstr ------------------------------------------------------------

TEST_F(ConsoleBuiltinsTest, GetstrLengthLimits) {
  struct Case {
    const char* name;
    std::vector<Arg> args;
    std::string typed;
    std::string line;
    int reads;  // -1: every key
  };
  const std::string a85(85, 'a'), b50(50, 'b');
  // The maximum is first cut to 16 bits, so 65536 + 3 acts as 3. Above 255 just its low byte
  // limits the line: 300 is 256 + 44, so 44 of the 50 typed characters are kept. The two cases
  // that expect 0 reads return an empty line without touching the keyboard.
  const std::vector<Case> cases = {
      {"plain line", {}, "hello\n", "hello", -1},
      {"80 characters by default", {}, a85 + "\n", std::string(80, 'a'), -1},
      {"maximum 2", {"", 2}, "abcd\n", "ab", -1},
      {"maximum 0 waits for Enter", {"", 0}, "zz\n", "", -1},
      {"negative maximum reads nothing", {"", -1}, "zz\n", "", 0},
      {"32767 wraps the size negative", {"", 32767}, "zz\n", "", 0},
      {"low 16 bits of the maximum", {"", 65536 + 3}, "abcdef\n", "abc", -1},
      {"above 255 the limit counts in one byte", {"", 300}, b50 + "\n", std::string(44, 'b'), -1},
      {"end of input keeps what was typed", {}, "par", "par", -1},
      {"editing", {}, "abx\bc\n", "abc", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_.keys = keysOf(c.typed);
    keys_.next = 0;
    keys_.reads = 0;
    ASSERT_EQ(call(bi_getstr, c.args), 1);
    EXPECT_EQ(result().type(), VT_STRING);
    EXPECT_EQ(result().text().c_str(), c.line);
    // Characters beyond the limit are dropped from the line but must still be consumed up to
    // Enter; left in the queue, they would turn up as the answer to the next prompt.
    if (c.reads < 0)
      EXPECT_EQ(keys_.next, keys_.keys.size());
    else
      EXPECT_EQ(keys_.reads, c.reads);
  }
}

// Prompts and line ends take the console while the switch is on and
// standard output while it is off; in stream mode only the console drops a
// carriage return right after a line feed, which shows the path taken.
TEST_F(ConsoleBuiltinsTest, OutputPathFollowsTheSwitch) {
  struct Case {
    const char* name;
    Body body;
    std::vector<Arg> args;
    std::string typed;
    std::string on, off;
  };
  // The sequence "\n\r" is the probe: it comes out as "\n" through the console and unchanged
  // through standard output. The getstr rows show a second difference: the line end after the
  // input is written only while the switch is off, even when nothing was read.
  const std::vector<Case> cases = {
      {"print", bi_print, {"a^", "\n\rb", 7}, "", "a^\nb7", "a^\n\rb7"},
      {"printl", bi_printl, {"x"}, "", "x\n", "x\n"},
      {"getkey prompt", bi_getkey, {"k\n\r?"}, "y", "k\n?", "k\n\r?"},
      {"getstr prompt, echo and line end", bi_getstr, {"s\n\r>"}, "ab\n", "s\n>ab", "s\n\r>ab\n"},
      {"getstr without reading still ends the line", bi_getstr, {"", -5}, "", "", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u16 on = 0; on <= 1; ++on) {
      // Both the output and the keys are reset for each switch setting, because the first run has
      // used up the typed keys and left its bytes in the sink.
      sink_.bytes.clear();
      textScreenEnabled = on;
      keys_.keys = keysOf(c.typed);
      keys_.next = 0;
      ASSERT_EQ(call(c.body, c.args), 1);
      EXPECT_EQ(output(), on ? c.on : c.off) << "switch " << on;
    }
  }
}

// Input that nobody sees typed (zsc reading a pipe) is not echoed: neither
// the line nor, with the switch off, the line end after it. The prompt is
// output like any other.
TEST_F(ConsoleBuiltinsTest, GetstrWithoutInputEchoWritesOnlyThePrompt) {
  for (u16 on = 0; on <= 1; ++on) {
    SCOPED_TRACE(on);
    sink_.bytes.clear();
    textScreenEnabled = on;
    keys_.keys = keysOf("ab\n");
    keys_.next = 0;
    inputEcho = 0;
    u16 r = call(bi_getstr, {"name? "});
    // The echo flag is a global and is set back before the assertion, since a failing ASSERT
    // leaves the test at once and would keep echo off for the tests that follow.
    inputEcho = 1;
    ASSERT_EQ(r, 1);
    EXPECT_EQ(result().text().c_str(), std::string("ab"));
    EXPECT_EQ(output(), "name? ");
  }
}

TEST_F(ConsoleBuiltinsTest, PrintlEndsTheLineWithLineFeedAndCarriageReturn) {
  call(bi_txgotoxy, {5, 3});
  call(bi_printl, {"abc"});
  // The line feed moves down from row 2 to row 3, counted from 0, and the carriage return brings
  // the column from 7 back to 0. A line feed alone would leave the cursor under the end of the
  // text.
  EXPECT_EQ(screen().cursorCol(), 0);
  EXPECT_EQ(screen().cursorRow(), 3);
  EXPECT_EQ(rowText(2, 4, 3), "abc");
}

// ---- The switch --------------------------------------------------------

TEST_F(ConsoleBuiltinsTest, ScreenFunctionsStopSilentlyWhileTheSwitchIsOff) {
  struct Case {
    const char* name;
    Body body;
    std::vector<Arg> args;
  };
  const std::vector<Case> cases = {
      {"txcursortype", bi_txcursortype, {0}},
      {"txgetblock", bi_txgetblock, {1, 1, 2, 2}},
      {"txgetinfo", bi_txgetinfo, {}},
      {"txgotoxy", bi_txgotoxy, {10, 10}},
      {"txmode", bi_txmode, {1}},
      {"txoutch", bi_txoutch, {65, 3}},
      {"txputblock", bi_txputblock, {5}},  // no block: still no report
      {"txsetattr", bi_txsetattr, {0x1F}},
      {"txwherex", bi_txwherex, {}},
      {"txwherey", bi_txwherey, {}},
  };
  // The cursor is moved off its home position while the switch is still on, so that a function
  // that wrongly resets or moves it is noticed below.
  call(bi_txgotoxy, {2, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    textScreenEnabled = 0;
    EXPECT_EQ(call(c.body, c.args), 0);
    // A return of 0 with no error code is the silent stop. The empty result and the unchanged
    // cursor, attribute, mode and shape show that the body gave up before doing any work.
    EXPECT_EQ(in_.errorCode, 0);
    EXPECT_EQ(result().type(), VT_EMPTY);
    TextInfo t = console_.info();
    EXPECT_EQ(t.curX, 2);
    EXPECT_EQ(t.curY, 2);
    EXPECT_EQ(t.attribute, 7);
    EXPECT_EQ(t.currentMode, 3);
    EXPECT_EQ(screen().cursorShape(), VirtualScreen::kUnderline);
    // Counted from 0, this is the cell under the cursor at (2, 2), where txoutch would have put
    // its first character.
    EXPECT_EQ(screen().cell(1, 1).ch, ' ');
  }
  EXPECT_EQ(output(), "");

  // The rest work whatever the switch says.
  textScreenEnabled = 0;
  EXPECT_EQ(call(bi_txascii, {"anything"}), 1);
  EXPECT_EQ(result().type(), VT_EMPTY);
  EXPECT_EQ(call(bi_cls), 1);
  // The cursor was at column 2, so column 1 shows that cls really worked with the switch off.
  EXPECT_EQ(console_.info().curX, 1);
  EXPECT_EQ(call(bi_txterm), 1);
  EXPECT_EQ(textScreenEnabled, 0);
  // txinit is what brings the screen functions back: the txgotoxy below moves the cursor again,
  // although the same function was ignored in the loop above.
  EXPECT_EQ(call(bi_txinit), 1);
  EXPECT_EQ(textScreenEnabled, 1);
  EXPECT_EQ(call(bi_txgotoxy, {4, 5}), 1);
  EXPECT_EQ(console_.info().curX, 4);
}

// ---- Screen information, cursor, attribute, mode -------------------------

std::vector<std::pair<std::string, i32>> membersOf(const Variable& v) {
  // The pairs keep the order of the member list, so comparing the vectors checks the order as well
  // as the names and values.
  std::vector<std::pair<std::string, i32>> out;
  for (ListNode* n = v.members().first(); n; n = n->next) {
    const Variable* m = static_cast<const Variable*>(n);
    out.emplace_back(m->name().c_str(), m->asInt());
  }
  return out;
}

TEST_F(ConsoleBuiltinsTest, TxgetinfoGivesTheModeAndEightMembersInOrder) {
  using Members = std::vector<std::pair<std::string, i32>>;
  ASSERT_EQ(call(bi_txgetinfo), 1);
  EXPECT_EQ(result().asInt(), 3);
  EXPECT_EQ(membersOf(result()), (Members{{"viewleft", 1}, {"viewtop", 1}, {"viewwidth", 80},
                                          {"viewheight", 25}, {"width", 80}, {"height", 25},
                                          {"attr", 7}, {"curmode", 3}}));

  call(bi_txsetattr, {0x1234});  // the low 8 bits
  call(bi_txgetinfo);
  // Index 6 is "attr" in the order checked above; further down, 3 is "viewheight" and 5 is
  // "height".
  EXPECT_EQ(membersOf(result())[6].second, 0x34);

  call(bi_txmode, {1});  // 40 columns; the attribute goes back to normal
  ASSERT_EQ(call(bi_txgetinfo), 1);
  EXPECT_EQ(result().asInt(), 1);
  EXPECT_EQ(membersOf(result()), (Members{{"viewleft", 1}, {"viewtop", 1}, {"viewwidth", 40},
                                          {"viewheight", 25}, {"width", 40}, {"height", 25},
                                          {"attr", 7}, {"curmode", 1}}));

  call(bi_txmode, {64});
  call(bi_txgetinfo);
  EXPECT_EQ(membersOf(result())[3].second, 50);
  EXPECT_EQ(membersOf(result())[5].second, 50);

  call(bi_txsetattr, {0x4E});
  call(bi_txmode, {-1});  // the same mode again: only the window and attribute reset
  call(bi_txgetinfo);
  EXPECT_EQ(result().asInt(), 64);
  EXPECT_EQ(membersOf(result())[6].second, 7);
}

TEST_F(ConsoleBuiltinsTest, CursorFollowsWritesWrapsAndScrolls) {
  // The column must be copied out before the second call, because each call empties the shared
  // result first.
  auto where = [&]() {
    call(bi_txwherex);
    i32 x = result().asInt();
    call(bi_txwherey);
    return std::make_pair(x, result().asInt());
  };
  using P = std::pair<i32, i32>;
  EXPECT_EQ(where(), P(1, 1));
  call(bi_print, {"abc"});
  EXPECT_EQ(where(), P(4, 1));
  call(bi_txgotoxy, {79, 2});
  // From column 79, x and y fill columns 79 and 80 of row 2, z lands in column 1 of row 3, and the
  // cursor ends at (2, 3).
  call(bi_print, {"xyz"});  // wraps after the last column
  EXPECT_EQ(where(), P(2, 3));
  EXPECT_EQ(rowText(1, 78, 2), "xy");
  EXPECT_EQ(rowText(2, 0, 1), "z");
  call(bi_txgotoxy, {81, 1});  // outside the window: ignored
  call(bi_txgotoxy, {0, 1});
  call(bi_txgotoxy, {5, 26});
  EXPECT_EQ(where(), P(2, 3));
  call(bi_txgotoxy, {1, 25});
  call(bi_printl, {"last"});  // scrolls: stays on the bottom row
  EXPECT_EQ(where(), P(1, 25));
  EXPECT_EQ(rowText(23, 0, 4), "last");
  // From column 1 of the bottom row, 80 characters fill the row, the screen scrolls, and the other
  // 5 leave the cursor at column 6, still on row 25.
  call(bi_txoutch, {'q', 85});
  EXPECT_EQ(where(), P(6, 25));
}

TEST_F(ConsoleBuiltinsTest, TxoutchRepeatsTheLowByte) {
  struct Case {
    std::vector<Arg> args;
    std::string out;
  };
  // A missing count means 1, and zero or less writes nothing. Both arguments are cut down: 0x142
  // keeps the byte 0x42, which is 'B', and a count of 65536 + 2 keeps its low 16 bits, 2.
  const std::vector<Case> cases = {
      {{65, 3}, "AAA"},
      {{65}, "A"},
      {{65, 0}, ""},
      {{65, -4}, ""},
      {{0x142, 2}, "BB"},
      {{65, 65536 + 2}, "AA"},
      {{'c', 300}, std::string(300, 'c')},  // more than one chunk
  };
  for (const Case& c : cases) {
    sink_.bytes.clear();
    ASSERT_EQ(call(bi_txoutch, c.args), 1);
    EXPECT_EQ(output(), c.out);
  }
}

TEST_F(ConsoleBuiltinsTest, TxcursortypeSetsTheShape) {
  for (int shape : {0, 1, 2}) {
    ASSERT_EQ(call(bi_txcursortype, {shape}), 1);
    EXPECT_EQ(screen().cursorShape(), shape);
  }
}

// ---- Blocks ------------------------------------------------------------

const TextBlock* blockOf(const Variable& v) {
  // The kind is checked before the cast, so a missing or foreign attachment gives null. The
  // pointer still belongs to the variable and is good only as long as that variable keeps its
  // attachment.
  Attachment* a = v.attachment();
  return a && a->kind() == Attachment::kTextBlock ? static_cast<const TextBlock*>(a) : nullptr;
}

TEST_F(ConsoleBuiltinsTest, BlocksSaveAndPutBackCells) {
  call(bi_txsetattr, {0x1E});
  call(bi_txgotoxy, {3, 2});
  call(bi_print, {"HELLO"});
  call(bi_txgotoxy, {3, 3});
  call(bi_print, {"world"});

  ASSERT_EQ(call(bi_txgetblock, {3, 2, 7, 3}), 1);
  EXPECT_EQ(result().asInt(), 1);
  const TextBlock* b = blockOf(result());
  ASSERT_NE(b, nullptr);
  // Columns 3 to 7 and rows 2 to 3 are 5 * 2 cells of two bytes each, character then attribute,
  // row after row. The second row therefore starts at byte 5 * 2 = 10, where the 'w' is expected
  // below.
  EXPECT_EQ(b->size, 20);
  EXPECT_EQ(b->ok, 1);
  // The literal is split because a hex escape takes in all hex digits that follow: written in one
  // piece, \x1EE would be read as a single escape.
  EXPECT_EQ(std::string((const char*)b->cells, 4), "H\x1E" "E\x1E");
  EXPECT_EQ(b->cells[10], 'w');
  Variable saved;
  // The block has to be copied out of the result, which the next call empties; b is not used after
  // this point for the same reason.
  saved.copyFrom(result());

  // Clearing with attribute 7 makes sure that the 0x1E found later was brought back by the block
  // and was not left over on the screen.
  call(bi_txsetattr, {7});
  call(bi_cls);
  ASSERT_EQ(callWith(bi_txputblock, saved, {1, 10}), 1);
  EXPECT_EQ(result().asInt(), 1);
  EXPECT_EQ(rowText(9, 0, 5), "HELLO");
  EXPECT_EQ(rowText(10, 0, 5), "world");
  EXPECT_EQ(screen().cell(0, 9).attr, 0x1E);
  EXPECT_EQ(rowText(1, 2, 5), "     ");

  ASSERT_EQ(callWith(bi_txputblock, saved), 1);  // at its own place
  EXPECT_EQ(result().asInt(), 1);
  EXPECT_EQ(rowText(1, 2, 5), "HELLO");
  EXPECT_EQ(rowText(2, 2, 5), "world");

  ASSERT_EQ(callWith(bi_txputblock, saved, {40}), 1);  // new column, own row
  EXPECT_EQ(rowText(1, 39, 5), "HELLO");

  // The target must lie on the screen; the block stays usable.
  struct Put {
    i32 left, top, value;
  };
  // The block is 5 columns by 2 rows, so the last column that fits is 76 (76 + 4 = 80) and the
  // last row is 24. With 32767 the right side would be 32771, which wraps negative in 16 bits and
  // must not pass as being on the screen.
  for (const Put& p : std::vector<Put>{{76, 1, 1}, {77, 1, 0}, {1, 24, 1}, {1, 25, 0},
                                       {0, 1, 0}, {1, 0, 0}, {32767, 1, 0}, {-5, -5, 0}}) {
    SCOPED_TRACE(p.left * 100 + p.top);
    ASSERT_EQ(callWith(bi_txputblock, saved, {p.left, p.top}), 1);
    EXPECT_EQ(result().asInt(), p.value);
  }
  EXPECT_EQ(blockOf(saved)->cells[0], 'H');
}

TEST_F(ConsoleBuiltinsTest, TxgetblockRectangles) {
  struct Case {
    const char* name;
    i32 left, top, right, bottom;
    i32 value;
    i16 l, t, r, b;  // the block's rectangle when value is 1
  };
  // A right or bottom side smaller than its opposite is raised to it, so 10, 5, 1, 1 becomes the
  // single cell 10, 5. For 256 by 128 cells the size is 256 * 128 * 2 = 65536, which is 0 in 16
  // bits; such a rectangle has to be refused, not given an empty buffer.
  const std::vector<Case> cases = {
      {"whole screen", 1, 1, 80, 25, 1, 1, 1, 80, 25},
      {"reversed sides shrink to one cell", 10, 5, 1, 1, 1, 10, 5, 10, 5},
      {"reversed columns only", 10, 5, 1, 7, 1, 10, 5, 10, 7},
      {"past the right edge", 1, 1, 81, 1, 0, 0, 0, 0, 0},
      {"past the bottom", 1, 25, 1, 26, 0, 0, 0, 0, 0},
      {"column 0", 0, 1, 5, 1, 0, 0, 0, 0, 0},
      {"a buffer size that wraps to 0", 1, 1, 256, 128, 0, 0, 0, 0, 0},
      {"the largest rectangle", -32768, -32768, 32767, 32767, 0, 0, 0, 0, 0},
      {"low 16 bits", 65536 + 2, 1, 65536 + 3, 1, 1, 2, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(call(bi_txgetblock, {c.left, c.top, c.right, c.bottom}), 1);
    EXPECT_EQ(result().type(), VT_INTEGER);
    EXPECT_EQ(result().asInt(), c.value);
    const TextBlock* b = blockOf(result());
    if (c.value == 0) {
      // A refused rectangle is no error: the body returns 1 with the value 0, and no block may
      // hang on the result.
      EXPECT_EQ(result().attachment(), nullptr);
      continue;
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->left, c.l);
    EXPECT_EQ(b->top, c.t);
    EXPECT_EQ(b->right, c.r);
    EXPECT_EQ(b->bottom, c.b);
    EXPECT_EQ(b->size, (c.r - c.l + 1) * (c.b - c.t + 1) * 2);
  }
  EXPECT_EQ(in_.errorCode, 0);

  // A block of the 40-column mode does not fit 41 columns.
  call(bi_txmode, {1});
  // The limit is the width of the current mode, not a fixed 80: column 41 is refused here, while
  // column 40 is still accepted.
  call(bi_txgetblock, {1, 1, 41, 1});
  EXPECT_EQ(result().asInt(), 0);
  call(bi_txgetblock, {1, 1, 40, 1});
  EXPECT_EQ(result().asInt(), 1);
}

// Another kind of attachment, as a directory search would carry.
class OtherAttachment : public Attachment {
 public:
  u16 kind() const override { return kFindHandle; }
  // The class has no data, so a new object is a full copy. The test passes its variables through
  // callWith(), which copies them together with their attachment.
  Attachment* clone() const override { return new OtherAttachment(); }
};

TEST_F(ConsoleBuiltinsTest, TxputblockWantsABlock) {
  Variable plain, other;
  plain.setInt(1);
  other.setInt(1);
  other.setAttachment(new OtherAttachment());
  // One variable has no attachment and the other has one of the wrong kind; both must give error
  // 21 and a message, unlike the silent stop while the switch is off.
  for (const Variable* v : {&plain, &other}) {
    in_.errorCode = 0;
    sink_.bytes.clear();
    EXPECT_EQ(callWith(bi_txputblock, *v, {1, 1}), 0);
    EXPECT_EQ(in_.errorCode, 21);
    EXPECT_NE(output().find("Invalid argument."), std::string::npos);
  }
}

TEST_F(ConsoleBuiltinsTest, NoMemoryIsReportedOnce) {
  struct Case {
    const char* name;
    Body body;
    std::vector<Arg> args;
    u64 failing;  // which allocation from the body's start fails
  };
  const std::vector<Case> cases = {
      {"txgetblock object", bi_txgetblock, {1, 1, 2, 2}, 1},
      {"txgetblock cells", bi_txgetblock, {1, 1, 2, 2}, 2},
      {"getstr buffer", bi_getstr, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are set up before the counters are read, and the body is called directly
    // instead of through call(). The allocations made for the arguments would otherwise shift
    // which one fails and change the memory balance.
    setArguments(c.args);
    in_.errorCode = 0;
    sink_.bytes.clear();
    keys_.keys = keysOf("abc\n");
    keys_.next = 0;
    size_t before = memInUse();
    // The failing allocation is given as an absolute count, so the number made so far is added.
    // For txgetblock, 1 fails the block object and 2 its cell buffer.
    memFailAt(memAllocCount() + c.failing);
    u16 flag = c.body(in_);
    memFailAt(0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(in_.errorCode, 3);
    EXPECT_EQ(result().attachment(), nullptr);
    // In the case where the cell buffer fails, the block object already exists, so equal memory
    // use shows that it was released again.
    EXPECT_EQ(memInUse(), before);
    EXPECT_NE(output().find("Out of memory."), std::string::npos);
  }
}

}  // namespace
}  // namespace zarn
