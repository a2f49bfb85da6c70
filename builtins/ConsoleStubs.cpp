// Temporary: replaced by the text-screen built-ins.
#include "builtins/BuiltinArgs.h"
#include "builtins/Builtins.h"
namespace zarn {
// Each body returns 1, so the script goes on, and leaves arguments and result untouched.
// ConsoleBuiltins.cpp defines the same functions, so a program can link only one of the two files.
u16 bi_getkey(Interpreter&) { return 1; }
u16 bi_getstr(Interpreter&) { return 1; }
u16 bi_txascii(Interpreter&) { return 1; }
u16 bi_txcursortype(Interpreter&) { return 1; }
u16 bi_txgetblock(Interpreter&) { return 1; }
u16 bi_txgetinfo(Interpreter&) { return 1; }
u16 bi_txgotoxy(Interpreter&) { return 1; }
u16 bi_txinit(Interpreter&) { return 1; }
u16 bi_txmode(Interpreter&) { return 1; }
u16 bi_txoutch(Interpreter&) { return 1; }
u16 bi_txputblock(Interpreter&) { return 1; }
u16 bi_txsetattr(Interpreter&) { return 1; }
u16 bi_txterm(Interpreter&) { return 1; }
u16 bi_txwherex(Interpreter&) { return 1; }
u16 bi_txwherey(Interpreter&) { return 1; }
}  // namespace zarn
