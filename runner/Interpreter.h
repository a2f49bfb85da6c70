// The unit of execution: one object runs one command line or one script.
//
// Interpreter holds what a running script owns and declares, as virtual
// operations, what the rest of the system needs from the platform;
// DosInterpreter supplies those; CommandShell adds the shell commands.
#pragma once
#include "builtins/BuiltinEntry.h"
#include "core/ListNode.h"
#include "core/String.h"
#include "lexer/Lexer.h"

namespace zarn {

class Machine;
struct BuiltinCall;

class Interpreter : public HeapObject {
 public:
  Interpreter();
  virtual ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Splits one command line and executes it; a status (an error code).
  virtual u16 runLine(const char* text);
  // A nested script or an external program; sets exitCode.
  virtual u16 execute(int count, char** vector);
  // A new, empty object of the receiver's class, or null.
  virtual Interpreter* clone() = 0;
  virtual const BuiltinEntry* findBuiltin(const char* name);

  // Built-in bodies that a derived interpreter may replace.
  virtual u16 open() = 0;
  virtual u16 close() = 0;
  virtual u16 findfirst() = 0;
  virtual u16 findnext() = 0;
  virtual u16 getcwd() = 0;
  virtual u16 isdrive() = 0;
  virtual u16 readl() = 0;
  virtual u16 writel() = 0;
  virtual u16 lof() = 0;
  virtual u16 seek() = 0;
  virtual u16 chdir() = 0;
  virtual u16 rmdir() = 0;
  virtual u16 mkdir() = 0;
  virtual u16 rmfile() = 0;
  virtual u16 setdrive() = 0;
  virtual u16 getdrive() = 0;
  virtual u16 setattr() = 0;
  virtual u16 ext();
  virtual void fullPath(const char* name, char* buffer, int size) = 0;
  virtual Lexer& scriptReader() = 0;
  // scriptReader(), known from construction: the statement machinery reads
  // through it for every token. A concrete class names its reader with
  // setReader() in its constructor.
  Lexer& reader() { return *reader_; }

  ObjectList subroutines;  // Subroutine, in source order
  ObjectList globals;      // Variable: predefined names, CONST and GLOBAL
  ObjectList loopStack;    // LoopFrame, innermost last
  ObjectList callStack;    // CallFrame, current last
  // The built-in whose body runs now (language/Calls.h), null for none.
  BuiltinCall* builtinCall = nullptr;
  String scriptPath;
  i16 exitCode = 0;
  char** scriptArgs = nullptr;  // owned by the caller of execute
  int scriptArgCount = 0;       // with the script name: arg(32767) is the last one
  i16 errorCode = 0;
  // The VM's registers and the script's code (language/Machine.h); owned,
  // made when first needed.
  Machine* machine = nullptr;
  // While code runs, errors are reported at the line of its statement.
  bool lineFromCode = false;
  i16 statementLine = 0;

 protected:
  void setReader(Lexer* reader) { reader_ = reader; }

 private:
  Lexer* reader_ = nullptr;
};

// Whether `name` is longer than ".ZSC" and ends in it, letter case ignored.
bool isScriptName(const char* name);

}  // namespace zarn
