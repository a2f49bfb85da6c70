// The command-line splitter over arbitrary lines, scratch sizes and
// allocation failures.
#include <cstring>
#include <memory>

#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "core/Memory.h"
#include "shell/ArgScanner.h"

namespace zarn {

int fuzzArgScan(const u8* data, size_t size) {
  FuzzInput in(data, size);
  const u8 sizeChoice = in.byte();
  const u8 failChoice = in.byte();
  // Mostly the shell's own 512 bytes; sometimes a tiny scratch (0 included)
  // so that arguments are cut.
  const int scratchSize = sizeChoice % 4 == 0 ? 512 : sizeChoice % 20;
  std::string rest = in.rest();
  std::string line = rest.substr(0, rest.find('\0'));

  // Exactly sized heap blocks: a read or write beyond them is caught.
  std::unique_ptr<char[]> text(new char[line.size() + 1]);
  std::memcpy(text.get(), line.c_str(), line.size() + 1);
  std::unique_ptr<char[]> scratch(new char[scratchSize]);

  const size_t inUse = memInUse();
  const bool inject = (failChoice & 0x80) != 0;
  if (inject) memFailAt(memAllocCount() + 1 + (failChoice & 0x3F));

  int count = -1;
  char** vector = nullptr;
  beginArgScan(text.get());
  int rc = buildArgVector(scratch.get(), scratchSize, &count, &vector);
  const bool injected = memFailureInjected();
  memFailAt(0);

  if (rc == 2) {
    fuzzCheck(injected, "memory ran out without a failing allocation");
    fuzzCheck(count == 0 && vector == nullptr, "a failed split leaves no vector");
  } else {
    fuzzCheck(rc == 0 && vector != nullptr, "the split succeeds");
    fuzzCheck(count >= 0 && count <= kMaxArgs, "at most 50 arguments");
    for (int i = count; i < kArgVectorSize; ++i) fuzzCheck(vector[i] == nullptr, "entries after the last are null");
    const bool hasQuote = line.find('"') != std::string::npos;
    const bool hasDoubledQuote = line.find("\"\"") != std::string::npos;
    for (int i = 0; i < count; ++i) {
      size_t n = std::strlen(vector[i]);
      fuzzCheck(scratchSize > 0 && n <= (size_t)scratchSize - 1, "an argument fits the scratch buffer");
      fuzzCheck(hasDoubledQuote || !std::strchr(vector[i], '"'), "a quote comes only from a doubled quote");
      // Outside quotes a blank or tab is kept only as the one character a
      // sign takes ("- x" gives "- " and then "-x").
      const char* a = vector[i];
      const bool signAndBlank = n == 2 && (a[0] == '-' || a[0] == '+');
      for (size_t k = 0; k < n && !hasQuote; ++k)
        if (a[k] == ' ' || a[k] == '\t') fuzzCheck(signAndBlank, "blanks and tabs separate arguments outside quotes");
    }
    // The same line split again argument by argument gives the same vector.
    if (!inject) {
      beginArgScan(text.get());
      int i = 0;
      while (i < kMaxArgs && scratchSize > 0 && nextArg(scratch.get(), scratchSize)) {
        fuzzCheck(i < count && std::strcmp(scratch.get(), vector[i]) == 0, "nextArg agrees with the vector");
        ++i;
      }
      fuzzCheck(i == count, "nextArg gives as many arguments as the vector holds");
    }
    freeArgVector(count, &vector);
    fuzzCheck(vector == nullptr, "freeArgVector clears the caller's pointer");
  }
  fuzzCheck(memInUse() == inUse, "the split leaves no block behind");
  return 0;
}

}  // namespace zarn
