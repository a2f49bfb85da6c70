// Temporary: replaced by the file and directory built-ins.
#include "builtins/DosInterpreter.h"
namespace zarn {
// Placeholder bodies for the file and directory members of the interpreter: each one returns 1 at
// once, reading no argument, setting no result and touching no file. The same 1 is what finished
// built-ins such as bi_argc return on success.
u16 DosInterpreter::open() { return 1; }
u16 DosInterpreter::close() { return 1; }
u16 DosInterpreter::findfirst() { return 1; }
u16 DosInterpreter::findnext() { return 1; }
u16 DosInterpreter::getcwd() { return 1; }
u16 DosInterpreter::isdrive() { return 1; }
u16 DosInterpreter::readl() { return 1; }
u16 DosInterpreter::writel() { return 1; }
u16 DosInterpreter::lof() { return 1; }
u16 DosInterpreter::seek() { return 1; }
u16 DosInterpreter::chdir() { return 1; }
u16 DosInterpreter::rmdir() { return 1; }
u16 DosInterpreter::mkdir() { return 1; }
u16 DosInterpreter::rmfile() { return 1; }
u16 DosInterpreter::setdrive() { return 1; }
u16 DosInterpreter::getdrive() { return 1; }
u16 DosInterpreter::setattr() { return 1; }
}  // namespace zarn
