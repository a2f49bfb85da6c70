// The controlling terminal, shared by the host console, the host keyboard
// and the signal handlers (platform-internal).
//
// Standard input's terminal modes are saved once, at the first call of
// terminalSaveModes(). The shell then keeps the terminal in one of three
// input modes:
//  - Original: the modes found at start (child programs, exit);
//  - Idle: between key reads. No echo and no line buffering, so keys typed
//    while a script runs wait unseen until they are read, as in a PC's
//    keyboard buffer; Ctrl-C raises SIGINT (the break) and Ctrl-\ SIGQUIT;
//    Ctrl-S/Ctrl-Q pause output if they did at start; Ctrl-Z is a key.
//  - Raw: while a key is read or waited for. Every key arrives as a byte,
//    Ctrl-C as 3.
#pragma once
#include "core/Types.h"

namespace zarn {

enum class InputMode { Original, Idle, Raw };

// Saves standard input's modes when it is a terminal; later calls do
// nothing. Returns whether standard input is a terminal.
bool terminalSaveModes();
void terminalSetInputMode(InputMode mode);  // no effect unless the input is a terminal
InputMode terminalInputMode();

// The bytes that put the screen back (colours, cursor) at a fatal signal;
// the console keeps them current. Copied into a fixed buffer (at most 127
// bytes are kept).
void terminalSetRestoreText(const char* text, size_t n);

// Async-signal-safe: writes the restore text to standard output and puts
// the original input modes back (without forgetting the current mode, see
// terminalReapplyMode).
void terminalRestoreNow();
// Async-signal-safe: applies the current input mode again (after SIGCONT).
void terminalReapplyMode();

// Asks the terminal where its cursor is (1-based), waiting at most
// `timeoutMs` for the answer. Keys typed meanwhile are kept for the
// keyboard. False when the input is no terminal or no answer came.
bool terminalQueryCursor(int timeoutMs, int* row, int* col);

// Keyboard bytes that someone other than the keyboard had to read (the
// cursor-position query of the console); the keyboard takes them first.
void terminalPushInput(const u8* data, size_t n);
size_t terminalTakeInput(u8* out, size_t max);

// Set by signal handlers, cleared by the console when it has seen them.
bool terminalTakeResized();    // SIGWINCH: the terminal's size changed
bool terminalTakeContinued();  // SIGCONT: the picture must be drawn anew
void terminalNoteResized();    // async-signal-safe
void terminalNoteContinued();  // async-signal-safe

// A descriptor that turns readable when either note above was made (-1
// when standard input is no terminal), so that a wait for a key can poll it
// beside the input and have the picture drawn anew at once.
int terminalWakeFd();
void terminalClearWake();

}  // namespace zarn
