// The bodies of the built-ins that are plain functions. (The other eighteen
// are virtual operations of the interpreter; the table forwards to them.)
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;

// Console and text screen.
u16 bi_cls(Interpreter& in);
u16 bi_print(Interpreter& in);
u16 bi_printl(Interpreter& in);
u16 bi_getkey(Interpreter& in);
u16 bi_getstr(Interpreter& in);
u16 bi_txascii(Interpreter& in);
u16 bi_txcursortype(Interpreter& in);
u16 bi_txgetblock(Interpreter& in);
u16 bi_txgetinfo(Interpreter& in);
u16 bi_txgotoxy(Interpreter& in);
u16 bi_txinit(Interpreter& in);
u16 bi_txmode(Interpreter& in);
u16 bi_txoutch(Interpreter& in);
u16 bi_txputblock(Interpreter& in);
u16 bi_txsetattr(Interpreter& in);
u16 bi_txterm(Interpreter& in);
u16 bi_txwherex(Interpreter& in);
u16 bi_txwherey(Interpreter& in);

// Strings and conversions.
u16 bi_asc(Interpreter& in);
u16 bi_chr(Interpreter& in);
u16 bi_hex(Interpreter& in);
u16 bi_oct(Interpreter& in);
u16 bi_instr(Interpreter& in);
u16 bi_isstrtype(Interpreter& in);
u16 bi_lcase(Interpreter& in);
u16 bi_ucase(Interpreter& in);
u16 bi_left(Interpreter& in);
u16 bi_right(Interpreter& in);
u16 bi_mid(Interpreter& in);
u16 bi_len(Interpreter& in);
u16 bi_pad(Interpreter& in);

// Time, date, locale, sleep and random.
u16 bi_gettime(Interpreter& in);
u16 bi_getdate(Interpreter& in);
u16 bi_setlocale(Interpreter& in);
u16 bi_sleep(Interpreter& in);
u16 bi_rand(Interpreter& in);

// Program, environment and arguments.
u16 bi_arg(Interpreter& in);
u16 bi_argc(Interpreter& in);
u16 bi_getenv(Interpreter& in);
u16 bi_setenv(Interpreter& in);
u16 bi_exec(Interpreter& in);
u16 bi_break(Interpreter& in);

}  // namespace zarn
