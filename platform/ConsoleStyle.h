// How the process's console behaves, chosen by the program's entry before
// initHostPlatform() makes the console.
//
//  - Shell (zarn): a terminal shows the virtual screen from the start, and
//    error reports are console output like everything else.
//  - Command (zsc): error reports go to standard error. On a terminal the
//    output is printed in place, as any command's output is, until the
//    script takes the screen (clears it, moves the cursor, sets the colour,
//    the mode or the cursor shape, puts a block); from then on the terminal's
//    alternate screen shows the whole virtual screen, and at the end the
//    terminal comes back as it was.
#pragma once

namespace zarn {

enum class ConsoleStyle { Shell, Command };

void setConsoleStyle(ConsoleStyle style);
ConsoleStyle consoleStyle();

// Whether standard input is a terminal (keys typed by someone who sees them).
bool standardInputIsTerminal();

}  // namespace zarn
