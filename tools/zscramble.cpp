// zscramble IN OUT: writes the scrambled form of a script (see kHelp).
//
// A host tool, not part of the interpreter: it reads and writes its two files
// with the C library directly. The transformation itself is
// lexer/ScrambleFile, shared with the tests.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lexer/ScrambleFile.h"

namespace {

// Loads the whole input into memory, has zarn::scrambleScript build the result in a second buffer
// of equal size, and only then touches the output path. Failures are reported in two ways: the
// file helpers return false with errno set, which main words with strerror, while the
// transformation fills a ScrambleReport that explainFailure words by status. A failed step ends
// the run with status 1 before the next one starts, so a rejected script never reaches writeFile.
const char kHelp[] =
    "Usage: zscramble IN OUT\n"
    "       zscramble --help\n"
    "\n"
    "Writes OUT, the scrambled form of the ZARN script IN. IN is a plain script\n"
    "with exactly one directive line\n"
    "\n"
    "    pcode \"KEY\"\n"
    "\n"
    "(the keyword, in any letter case, first on its line, then a string literal\n"
    "whose text after escapes is the key). The lines up to and including the\n"
    "directive are copied unchanged; in every later line each byte is replaced by\n"
    "the one that the script reader decodes back to it with that key, except\n"
    "carriage returns, line feeds and blanks, which are copied. The interpreter\n"
    "runs OUT exactly as it runs IN, with the same line numbers. The keys \"\" and\n"
    "\"+\" change nothing.\n"
    "\n"
    "The lines after the directive may not hold the bytes 0, 26 (Ctrl-Z) or 255,\n"
    "nor a character whose scrambled form under the key would be Ctrl-Z (the\n"
    "message names it; choose another key).\n"
    "\n"
    "Exit status: 0 when OUT was written; 1 when it was not (wrong arguments,\n"
    "IN unreadable or not scrambled, OUT not writable). The reason goes to\n"
    "standard error, and an existing OUT is then left as it was.\n";

// Both leave errno describing the failure when they give false.
bool readFile(const char* path, std::vector<zarn::u8>& data) {
  // Binary mode matters on Windows, where text mode would translate line ends and stop at a Ctrl-Z
  // byte.
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  zarn::u8 chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + got);
  // A zero from fread means either end of file or an error, and only ferror tells them apart. The
  // code is saved before fclose, which may change errno; EIO fills in for a zero errno, so a
  // failure always has a reason to print.
  int err = std::ferror(f) ? (errno ? errno : EIO) : 0;
  std::fclose(f);
  errno = err;
  return err == 0;
}

// Written beside OUT first and renamed over it, so that OUT is either the
// whole result or untouched.
bool writeFile(const char* path, const std::vector<zarn::u8>& data) {
  std::string temp = std::string(path) + ".zscramble-tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  int err = 0;
  // Empty data skips fwrite, since data() may then be null, and still produces an empty file.
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size()) err = errno ? errno : EIO;
  // Closing flushes buffered bytes, so a full disk may show up only here. The file is closed even
  // after a failed write, and the earlier error is kept.
  if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
  if (err == 0 && std::rename(temp.c_str(), path) != 0) err = errno ? errno : EIO;
  if (err == 0) return true;
  // Removing the leftover may itself change errno, so the saved code is put back afterwards.
  std::remove(temp.c_str());
  errno = err;
  return false;
}

void explainFailure(const char* in, const zarn::ScrambleReport& r) {
  using namespace zarn;
  switch (r.status) {
    case SCRAMBLE_NO_DIRECTIVE:
      std::fprintf(stderr, "zscramble: %s: no line starts with the directive pcode \"KEY\"\n", in);
      break;
    case SCRAMBLE_SEVERAL_DIRECTIVES:
      std::fprintf(stderr, "zscramble: %s: more than one pcode directive (lines %ld and %ld)\n", in,
                   (long)r.directiveLine, (long)r.line);
      break;
    case SCRAMBLE_BAD_BYTE:
      std::fprintf(stderr,
                   "zscramble: %s: line %ld: byte %u may not appear after the pcode directive"
                   " (0, 26 and 255 cannot be scrambled)\n",
                   in, (long)r.line, (unsigned)r.byte);
      break;
    case SCRAMBLE_UNENCODABLE: {
      // The longest text, such as " ('A')", takes 6 characters plus the terminator. Blanks,
      // control bytes and bytes above 126 leave it empty, so the message gives just their number.
      char shown[8] = "";
      if (r.byte > 32 && r.byte < 127) std::snprintf(shown, sizeof shown, " ('%c')", r.byte);
      std::fprintf(stderr,
                   "zscramble: %s: line %ld: with this key byte %u%s would be scrambled into"
                   " Ctrl-Z, which ends a script; choose another key\n",
                   in, (long)r.line, (unsigned)r.byte, shown);
      break;
    }
    case SCRAMBLE_NO_MEMORY:
      std::fprintf(stderr, "zscramble: %s: out of memory\n", in);
      break;
    case SCRAMBLE_OK:
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc != 3) {
    if (argc > 1) std::fputs("zscramble: expected two file names\n\n", stderr);
    std::fputs(kHelp, stderr);
    return 1;
  }
  const char* in = argv[1];
  const char* out = argv[2];
  std::vector<zarn::u8> plain;
  if (!readFile(in, plain)) {
    std::fprintf(stderr, "zscramble: cannot read %s: %s\n", in, std::strerror(errno));
    return 1;
  }
  // Sized beforehand because scrambleScript receives only a pointer for its output, with no
  // separate capacity.
  std::vector<zarn::u8> scrambled(plain.size());
  zarn::ScrambleReport report;
  if (!zarn::scrambleScript(plain.data(), plain.size(), scrambled.data(), report)) {
    explainFailure(in, report);
    return 1;
  }
  // An empty key is no failure: OUT is still written and the status stays 0.
  if (report.emptyKey)
    std::fprintf(stderr, "zscramble: warning: the key of line %ld is empty; nothing is scrambled\n",
                 (long)report.directiveLine);
  if (!writeFile(out, scrambled)) {
    std::fprintf(stderr, "zscramble: cannot write %s: %s\n", out, std::strerror(errno));
    return 1;
  }
  return 0;
}
