/*
 * Maps a script's function name to the body that runs it and the argument counts it accepts. Plain
 * functions stand in their rows directly, while operations of the interpreter go through small fw_
 * wrappers, since a row holds a plain function pointer and cannot hold a virtual call. Checks at
 * compile time guard the size and the order that the lookup relies on.
 */
#include "builtins/BuiltinEntry.h"
#include "builtins/Builtins.h"
#include "core/SortedNames.h"
#include "runner/Interpreter.h"

namespace zarn {

namespace {

// The eighteen built-ins that are virtual operations: the row calls the
// running interpreter's operation, so a derived interpreter that replaces
// one changes the built-in for every script it runs.
#define FORWARD(op) \
  u16 fw_##op(Interpreter& in) { return in.op(); }
// This line makes fw_chdir, which returns in.chdir() unchanged, so the operation's 1 or 0 decides
// whether the script goes on.
FORWARD(chdir)
FORWARD(close)
FORWARD(ext)
FORWARD(findfirst)
FORWARD(findnext)
FORWARD(getcwd)
FORWARD(getdrive)
FORWARD(isdrive)
FORWARD(lof)
FORWARD(mkdir)
FORWARD(open)
FORWARD(readl)
FORWARD(rmdir)
FORWARD(rmfile)
FORWARD(seek)
FORWARD(setattr)
FORWARD(setdrive)
FORWARD(writel)
#undef FORWARD

// Sorted by name (ORDER BUILTINS): lookup halves the table.
constexpr BuiltinEntry kTable[] = {
    {"arg", bi_arg, 1, 1},
    {"argc", bi_argc, 0, 0},
    {"asc", bi_asc, 1, 1},
    {"break", bi_break, 1, 1},
    {"chdir", fw_chdir, 1, 1},
    {"chr", bi_chr, 1, 1},
    {"close", fw_close, 1, 1},
    {"cls", bi_cls, 0, 0},
    {"exec", bi_exec, 1, 1},
    {"ext", fw_ext, 1, 1},
    {"findfirst", fw_findfirst, 0, 1},
    {"findnext", fw_findnext, 1, 1},
    {"getcwd", fw_getcwd, 0, 1},
    {"getdate", bi_getdate, 0, 0},
    {"getdrive", fw_getdrive, 0, 0},
    {"getenv", bi_getenv, 1, 1},
    {"getkey", bi_getkey, 0, 2},
    {"getstr", bi_getstr, 0, 2},
    {"gettime", bi_gettime, 0, 0},
    {"hex", bi_hex, 1, 1},
    {"instr", bi_instr, 2, 2},
    {"isdrive", fw_isdrive, 1, 1},
    {"isstrtype", bi_isstrtype, 2, 2},
    {"lcase", bi_lcase, 1, 1},
    {"left", bi_left, 2, 2},
    {"len", bi_len, 1, 1},
    {"lof", fw_lof, 1, 1},
    {"mid", bi_mid, 2, 3},
    {"mkdir", fw_mkdir, 1, 1},
    {"oct", bi_oct, 1, 1},
    {"open", fw_open, 1, 2},
    {"pad", bi_pad, 2, 3},
    {"print", bi_print, 1, 99},
    {"printl", bi_printl, 1, 99},
    {"rand", bi_rand, 0, 1},
    {"readl", fw_readl, 1, 1},
    {"right", bi_right, 2, 2},
    {"rmdir", fw_rmdir, 1, 1},
    {"rmfile", fw_rmfile, 1, 1},
    {"seek", fw_seek, 2, 2},
    {"setattr", fw_setattr, 2, 2},
    {"setdrive", fw_setdrive, 1, 1},
    {"setenv", bi_setenv, 2, 2},
    {"setlocale", bi_setlocale, 1, 1},
    {"sleep", bi_sleep, 1, 1},
    {"txascii", bi_txascii, 1, 1},
    {"txcursortype", bi_txcursortype, 1, 1},
    {"txgetblock", bi_txgetblock, 4, 4},
    {"txgetinfo", bi_txgetinfo, 0, 0},
    {"txgotoxy", bi_txgotoxy, 2, 2},
    {"txinit", bi_txinit, 0, 0},
    {"txmode", bi_txmode, 1, 1},
    {"txoutch", bi_txoutch, 1, 2},
    {"txputblock", bi_txputblock, 1, 3},
    {"txsetattr", bi_txsetattr, 1, 1},
    {"txterm", bi_txterm, 0, 0},
    {"txwherex", bi_txwherex, 0, 0},
    {"txwherey", bi_txwherey, 0, 0},
    {"ucase", bi_ucase, 1, 1},
    {"writel", fw_writel, 1, 2},
};
constexpr int kCount = sizeof kTable / sizeof kTable[0];
// 42 plain bodies and 18 forwarded operations make 60. A row added or removed must change this
// number too.
static_assert(kCount == 60, "the table holds the sixty built-ins");
constexpr const char* nameOfEntry(const BuiltinEntry& e) { return e.name; }
// A row out of order would make the halving search miss names that are present, so it stops the
// build instead. A name that begins another comes first, as arg before argc.
static_assert(namesAscending(kTable, nameOfEntry), "the table must be sorted by name");

}  // namespace


const BuiltinEntry* findBuiltinEntry(const char* name) {
  int i = findSortedName(kTable, kCount, name, nameOfEntry);
  // A negative index means the name was not found. The entry returned belongs to the constant
  // table: it stays valid for the whole run and must not be freed.
  return i >= 0 ? &kTable[i] : nullptr;
}

}  // namespace zarn
