// The script reader: a Lexer over a script file, read in DOS text mode
// (carriage returns dropped, Ctrl-Z or a byte 255 ends the data), with saved
// positions and the decoding of scrambled sections.
//
// The whole file is read into memory at open; positions are byte offsets in
// the file. A position taken while the scanner holds a character back points
// at that character, so reading after seek() starts with it again (decoded
// afresh, with the restored line number).
#pragma once
#include "lexer/Lexer.h"

namespace zarn {

class FileLexer : public Lexer {
 public:
  FileLexer();
  ~FileLexer() override;

  bool open(const char* path) override;
  void close() override;
  void reset() override;
  bool tell(SourcePosition& pos) override;
  bool seek(const SourcePosition& pos) override;
  i16 getChar() override;

  bool isOpen() const { return data_ != nullptr; }
  u64 contentDigest() const override { return digest_; }
  // With this on, a first line that begins with "#!" reads as an empty line
  // (the line numbers stay as they are), so a script can name its
  // interpreter for the host. It holds for every later open().
  void setHashBangLine(bool on) { hashBangLine_ = on; }
  // Reads from a memory copy instead of a file (tests, fuzzing).
  bool openBytes(const u8* bytes, size_t n);

 private:
  // Takes the bytes of a freshly opened script (owned from here on) and
  // starts at its first byte.
  void adopt(u8* data, size_t size);
  void dropHashBangLine();

  u8* data_ = nullptr;
  size_t size_ = 0;
  bool hashBangLine_ = false;
  u64 digest_ = 0;
};

}  // namespace zarn
