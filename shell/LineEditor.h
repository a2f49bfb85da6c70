// Line input at the keyboard with echo and editing: the shell prompt's
// command line and the getstr built-in.
#pragma once

namespace zarn {

class LineHistory;

// Reads one line into `dest` (`size` bytes): at most size - 1 characters
// and a terminating NUL. Typed characters are echoed through the console,
// unless inputEcho is off; Backspace and Left arrow take back the last one
// ("\b \b", also unless inputEcho is off); other extended keys are ignored;
// Ctrl-C is stored as the character 3; Enter ends the line and is not
// echoed. The limit travels in one byte, as in the DOS line
// input: (size - 1) & 255 characters, so a size above 256 counts modulo 256.
//
// When the input ends (a pipe or file at its end) the line ends there,
// keeping what was typed, and *endOfInput (when given) is set to true;
// otherwise it is left as it was.
//
// Returns nonzero when the line is not empty; 0 for an empty line and for a
// size of 0 or less. It allocates nothing, so it works however little
// memory is left.
int readConsoleLine(char* dest, int size, bool* endOfInput = nullptr);

// The prompt's line: readConsoleLine, and while the keys are typed by hand
// (not read from a pipe or a file) also these keys:
//   Up, Down   the lines of `history`, older and newer; Down past the
//              newest gives an empty line
//   F3         the rest of the newest line, from the length of this one on
//   Esc        clears the line
//   Tab        completes the last word as a file or folder name
//              (NameCompletion); a second Tab in a row, while several names
//              fit, lists them under the line, then shows `prompt` (as the
//              shell writes it to standard output) and the line again
// A line ended with Enter becomes the newest of `history`. Completion needs
// memory for the names; without it Tab does nothing.
int readPromptLine(char* dest, int size, const char* prompt, LineHistory& history, bool* endOfInput);

}  // namespace zarn
