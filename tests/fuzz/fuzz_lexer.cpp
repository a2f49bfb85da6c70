// The script reader over arbitrary bytes, plain or with a scrambling key
// (the first byte chooses). Every token read straight through must come
// back the same when read again from a saved position, and line numbers
// follow the line ends.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "core/Memory.h"
#include "lexer/FileLexer.h"

namespace zarn {

namespace {

struct Seen {
  TokenCode code;
  std::string text;
  i16 line;
  SourcePosition after;  // taken right after the token, as the interpreter does
};

std::string textOf(const Lexer& lx) { return std::string(lx.text().c_str(), (size_t)lx.text().length()); }

bool same(const Lexer& lx, const Seen& s) { return lx.code() == s.code && textOf(lx) == s.text && lx.line() == s.line; }

}  // namespace

int fuzzLexer(const u8* data, size_t size) {
  FuzzInput in(data, size);
  const u8 mode = in.byte();
  std::string key;
  if (mode & 1) {
    key = in.text(16);
    key = key.substr(0, key.find('\0'));
  }
  const std::string file = in.rest();
  const size_t inUse = memInUse();
  {
    FileLexer* lx = new FileLexer();
    fuzzCheck(lx != nullptr, "the reader is made");
    fuzzCheck(lx->openBytes(reinterpret_cast<const u8*>(file.data()), file.size()), "the bytes are opened");
    SourcePosition start;
    lx->tell(start);
    if (mode & 1) lx->setKey(key.c_str());  // decoded from line 2 on

    // Straight through: a token for at most every byte, then the end for good.
    std::vector<Seen> seen;
    const size_t most = file.size() + 2;
    u32 lineEnds = 0;
    for (;;) {
      TokenCode code = lx->nextToken();
      fuzzCheck(lx->line() == (i16)(u16)(1 + lineEnds), "the line number counts the line ends before the token");
      if (seen.size() % 7 == 3) {
        // One token of push-back gives the same token without reading.
        Seen now{code, textOf(*lx), lx->line(), {}};
        lx->ungetToken();
        lx->nextToken();
        fuzzCheck(same(*lx, now), "a pushed-back token comes again");
      }
      Seen s{code, textOf(*lx), lx->line(), {}};
      lx->tell(s.after);
      seen.push_back(s);
      if (code == TK_EOL) {
        fuzzCheck(s.text == "<EOL>", "a line end reads <EOL>");
        ++lineEnds;
      }
      if (code == TK_EOF) {
        fuzzCheck(s.text == "<EOF>", "the end reads <EOF>");
        break;
      }
      fuzzCheck(seen.size() <= most, "the scanner comes to the end");
    }
    for (int i = 0; i < 2; ++i) fuzzCheck(lx->nextToken() == TK_EOF, "after the end every token is the end");

    // From saved positions: the tokens that followed the first time.
    const size_t step = 1 + seen.size() / 24 + (mode >> 4);
    for (size_t i = (mode >> 1) % step; i + 1 < seen.size(); i += step) {
      fuzzCheck(lx->seek(seen[i].after), "seek to a saved position");
      for (size_t j = i + 1; j < seen.size() && j <= i + 6; ++j) {
        lx->nextToken();
        fuzzCheck(same(*lx, seen[j]), "reading again from a saved position gives the same tokens");
      }
    }
    // And once more from the start: the whole file again.
    fuzzCheck(lx->seek(start), "seek to the start");
    for (const Seen& s : seen) {
      lx->nextToken();
      fuzzCheck(same(*lx, s), "a second pass gives the same tokens");
    }
    delete lx;
  }
  fuzzCheck(memInUse() == inUse, "the reader leaves no memory behind");
  return 0;
}

}  // namespace zarn
