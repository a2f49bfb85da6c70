// dostext IN OUT: writes OUT, the DOS text form of the UTF-8 text IN: every
// character as the PC character set's byte for it, every line ending in
// CR LF. A character the PC has no glyph for becomes the plain text of
// kPlain; one with neither, a control other than a tab, or bytes that are
// no UTF-8 stop the conversion (exit status 1, OUT not written), so a
// manual never reaches DOS with characters that show as something else.
//
// A host tool of the DOS package (make dos-dist), not part of the
// interpreter: it reads and writes its files with the C library directly.
// The glyphs are platform/PcCharset's, the table the screen is drawn with.
#include <cstdio>
#include <string>

#include "platform/PcCharset.h"

namespace {

// Characters of the manual that the PC cannot show, as plain text.
struct Plain {
  zarn::u32 codePoint;
  const char* text;
};
const Plain kPlain[] = {
    {0x00A0, " "},   {0x00B9, "1"},   {0x00B3, "3"},   {0x00D7, "x"},   {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "--"},  {0x2018, "'"},
    {0x2019, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x2026, "..."}, {0x2190, "<-"},
    {0x2192, "->"},  {0x2194, "<->"}, {0x2212, "-"},   {0x2260, "<>"},  {0x2022, "*"},
    {0x20AC, "EUR"},
};

// The code point of the UTF-8 sequence at text[at], moving `at` past it;
// false for bytes that are no (shortest-form) UTF-8.
bool decode(const std::string& text, size_t& at, zarn::u32& codePoint) {
  unsigned char lead = (unsigned char)text[at];
  int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0 || text.size() - at <= (size_t)more) return false;
  static const zarn::u32 kSmallest[] = {0, 0x80, 0x800, 0x10000};
  zarn::u32 cp = more == 0 ? lead : (zarn::u32)(lead & (0x3F >> more));
  for (int k = 1; k <= more; ++k) {
    unsigned char next = (unsigned char)text[at + (size_t)k];
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  if (cp < kSmallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  at += (size_t)more + 1;
  codePoint = cp;
  return true;
}

// The DOS text of `text` into `out`; false with a message on standard error.
bool convert(const std::string& text, const char* name, std::string& out) {
  int line = 1;
  size_t at = 0;
  while (at < text.size()) {
    zarn::u32 cp = 0;
    if (!decode(text, at, cp)) {
      std::fprintf(stderr, "dostext: %s:%d: bytes that are no UTF-8\n", name, line);
      return false;
    }
    if (cp == '\r') continue;  // the line ends are written below
    if (cp == '\n') {
      out += "\r\n";
      ++line;
      continue;
    }
    if (cp == '\t' || (cp >= 32 && cp < 127)) {
      out += (char)cp;
      continue;
    }
    const zarn::u8 pc = zarn::pcCharOfUnicode(cp);
    if (pc != 0) {
      out += (char)pc;
      continue;
    }
    const char* plain = nullptr;
    for (const Plain& p : kPlain) {
      if (p.codePoint == cp) plain = p.text;
    }
    if (!plain) {
      std::fprintf(stderr, "dostext: %s:%d: U+%04X has no PC glyph and no plain replacement\n", name, line,
                   (unsigned)cp);
      return false;
    }
    out += plain;
  }
  return true;
}

bool readAll(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool writeAll(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dostext IN OUT\n");
    return 2;
  }
  std::string text;
  if (!readAll(argv[1], text)) {
    std::perror(argv[1]);
    return 1;
  }
  std::string out;
  if (!convert(text, argv[1], out)) return 1;
  if (!writeAll(argv[2], out)) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
