/*
 * Holds one process-wide console style, Shell until set, and asks isatty() about standard input.
 */
#include "platform/ConsoleStyle.h"

#include <unistd.h>

namespace zarn {

namespace {
ConsoleStyle gStyle = ConsoleStyle::Shell;
}

void setConsoleStyle(ConsoleStyle style) { gStyle = style; }
ConsoleStyle consoleStyle() { return gStyle; }

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

}  // namespace zarn
