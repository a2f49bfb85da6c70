// The concrete interpreter: the script reader, four file slots, and the
// file, directory, drive and path services behind eighteen built-ins.
#pragma once
#include "lexer/FileLexer.h"
#include "runner/Interpreter.h"

namespace zarn {

class TextFile;

class DosInterpreter : public Interpreter {
 public:
  static constexpr int kFileSlots = 4;

  DosInterpreter();
  ~DosInterpreter() override;  // closes the files a script left open

  Interpreter* clone() override;

  u16 open() override;
  u16 close() override;
  u16 findfirst() override;
  u16 findnext() override;
  u16 getcwd() override;
  u16 isdrive() override;
  u16 readl() override;
  u16 writel() override;
  u16 lof() override;
  u16 seek() override;
  u16 chdir() override;
  u16 rmdir() override;
  u16 mkdir() override;
  u16 rmfile() override;
  u16 setdrive() override;
  u16 getdrive() override;
  u16 setattr() override;
  void fullPath(const char* name, char* buffer, int size) override;
  Lexer& scriptReader() override { return reader_; }
  FileLexer& fileReader() { return reader_; }

 protected:
  // The open file named by argument 0, or null after reporting error 19.
  TextFile* fileArgument();

  FileLexer reader_;
  TextFile* files_[kFileSlots] = {};
};

}  // namespace zarn
