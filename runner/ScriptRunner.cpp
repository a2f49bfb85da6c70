/*
 * Takes a script from its path to the exit value of its main. runScript calls loadScript, which
 * empties the interpreter, opens the file, defines the predefined globals and has preScan register
 * subroutines, labels and top-level definitions; only then can main be looked up and run. The
 * steps hand their results on through the lists of the Interpreter passed in.
 */
#include "runner/ScriptRunner.h"

#include "core/Memory.h"
#include "core/Variable.h"
#include "language/Calls.h"
#include "language/References.h"
#include "language/EndOfStatement.h"
#include "language/Machine.h"
#include "language/Vm.h"
#include "language/Subroutine.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {
// The script's full path: as long as the host allows.
constexpr int kPathBufferSize = kMaxPath;
}

Subroutine* findSubroutine(Interpreter& in, const char* name) {
  return static_cast<Subroutine*>(in.subroutines.findByName(name));
}

int definePredefined(Interpreter& in, const char* name, const char* value) {
  Variable* v = new Variable(true);
  if (!v) {
    reportError(in, ERR_OUT_OF_MEMORY, 0, nullptr);
    return 0;
  }
  // Appended before it is named, so the failure return below has nothing to delete: the list
  // already holds the variable.
  in.globals.append(v);
  if (!v->setName(name) || !v->setString(value)) {
    reportError(in, ERR_OUT_OF_MEMORY, 0, nullptr);
    return 0;
  }
  return 1;
}

// One pass over the file: SUB headers, labels, top-level CONST and GLOBAL,
// the pcode directive. Bodies are not examined.
int preScan(Interpreter& in) {
  Lexer& lx = in.reader();
  Subroutine* current = nullptr;
  bool subroutineSeen = false;
  // Each round looks at the first token of a line and then skips the rest; current is the
  // subroutine whose body is being passed, null between bodies.
  for (;;) {
    TokenCode c = lx.nextToken();
    if (c == TK_EOF) {
      if (current) {
        reportErrorHere(in, ERR_UNEXPECTED, "end of file");
        return 0;
      }
      // A text lost on the way may have hidden a subroutine or a label.
      if (lx.textLost()) return outOfMemory(in);
      return 1;
    }
    if (c == TK_PCODE) {
      if (lx.nextToken() != TK_STRING) {
        lx.ungetToken();
      } else if (!lx.setKey(lx.text().c_str())) {
        // Without its key the rest of the file would read as noise.
        return outOfMemory(in);
      }
    } else if (!current) {
      if (c == TK_SUB) {
        subroutineSeen = true;
        if (!DeclareSubroutine(in)) return 0;
        current = static_cast<Subroutine*>(in.subroutines.last());
      } else if (c == TK_CONST || c == TK_GLOBAL) {
        // One SUB closes the definition part for good: a CONST after a finished END SUB is refused
        // too.
        if (subroutineSeen) {
          reportErrorHere(in, ERR_DEFINITION_PLACE);
          return 0;
        }
        if (!DefineGlobal(in, c)) return 0;
      } else if (c != TK_COMMENT) {
        if (!ExpectEndOfStatement(in)) return 0;
      }
    } else if (c == TK_END) {
      // END IF leaves current set, so the scan stays inside the body.
      if (lx.nextToken() == TK_SUB) {
        current = nullptr;
        if (!ExpectEndOfStatement(in)) return 0;
      }
    } else if (c == TK_IDENTIFIER) {
      String name;
      if (!name.assign(lx.text())) return outOfMemory(in);
      // A name counts as a label only with a colon after it; in x = 1 the token after x goes back
      // before the line is skipped.
      if (lx.nextToken() == TK_COLON) {
        Label* label = new Label();
        if (!label) return outOfMemory(in);
        current->labels.append(label);
        if (!label->setName(name)) return outOfMemory(in);
        lx.tell(label->position);
      } else {
        lx.ungetToken();
      }
    }
    lx.skipLine();
  }
}

bool openScript(Interpreter& in) {
  if (in.reader().open(in.scriptPath.c_str())) return true;
  // Read at once, since lastError holds only the most recent failure and a later file operation
  // could replace it.
  bool noMemory = fileSystem().lastError() == kSystemErrorNoMemory;
  reportError(in, noMemory ? ERR_OUT_OF_MEMORY : ERR_OPEN_SCRIPT, kNoLine, nullptr);
  return false;
}

int loadScript(Interpreter& in, char** vector, int count) {
  char* buffer = static_cast<char*>(memAlloc(kPathBufferSize));
  bool named;
  if (buffer) {
    in.fullPath(vector[0], buffer, kPathBufferSize);
    named = in.scriptPath.assign(buffer);
    memFree(buffer);
  } else {
    named = in.scriptPath.assign(vector[0]);
  }
  in.globals.clear();
  in.subroutines.clear();
  in.loopStack.clear();
  in.callStack.clear();
  delete in.machine;
  in.machine = nullptr;
  in.errorCode = 0;
  in.exitCode = 0;
  // Without its path the script cannot be opened; that is a lack of memory.
  if (!named) {
    // Reported only now because errorCode was just reset: an earlier report could have been
    // blocked by an old code, and the reset would have wiped it.
    reportError(in, ERR_OUT_OF_MEMORY, kNoLine, nullptr);
    return 0;
  }
  if (!openScript(in)) return 0;
  if (!definePredefined(in, "zscenv", "WINDOWS")) return 0;
  if (appPath) definePredefined(in, "zscapppath", appPath);
  in.scriptArgs = vector;
  in.scriptArgCount = count;
  return preScan(in);
}

int runScript(Interpreter& in, char** vector, int count) {
  if (!loadScript(in, vector, count)) return 0;
  OuterFrame* frame = new OuterFrame();
  if (!frame) {
    reportError(in, ERR_OUT_OF_MEMORY, kNoLine, nullptr);
    return 0;
  }
  in.callStack.append(frame);
  Subroutine* main = findSubroutine(in, "main");
  if (!main) {
    reportError(in, ERR_SUB_NOT_FOUND, kNoLine, "main");
    return 0;
  }
  frame->owner = main;
  main->isMain = true;
  // These flags are not part of the interpreter, so a nested script that returns normally gives
  // its caller back the old settings.
  u16 savedScreen = textScreenEnabled;
  u16 savedBreak = breakEnabled;
  if (!RunBody(in, *main)) return 0;
  // The value is read before clear() drops the frame that holds it, and is cut to 16 bits.
  in.exitCode = (i16)frame->result.asInt();
  in.callStack.clear();
  breakEnabled = savedBreak;
  textScreenEnabled = savedScreen;
  return 1;
}

}  // namespace zarn
