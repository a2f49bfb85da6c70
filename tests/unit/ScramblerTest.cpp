#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lexer/FileLexer.h"
#include "lexer/ScrambleFile.h"
#include "lexer/Scrambler.h"

namespace zarn {
namespace {

// The stored form up to and including its terminator.
std::vector<u8> stored(const char* key) {
  std::vector<u8> out(std::strlen(key) + 1, 0xEE);
  storeScrambleKey(key, out.data());
  size_t end = 0;
  while (out[end] != 0) ++end;
  out.resize(end + 1);
  return out;
}

bool excluded(u8 b) { return b == 0 || b == 10 || b == 13 || b == 32 || b == 255; }

TEST(Scrambler, StoredKeyIsReversedWithTheLetterTransform) {
  struct Case {
    const char* key;
    std::vector<u8> bytes;  // without the terminator
  } cases[] = {
      {"", {}},
      {"+", {}},
      {"abc", {'c', 'b', 'a'}},
      {"+Ab1", {'1', 0x83, 0x64}},  // b: 98 + 0xA5 - 2 * 66; A: 65 + 0xA5 - 2 * 65
      {"+zZ", {0x4B, 0x6B}},
      {"++", {'+'}},                // only the first plus is the marker
      {"a+", {'+', 'a'}},
      {"+\xe4_", {'_', 0xe4}},      // only ASCII letters are transformed
  };
  for (const Case& k : cases) {
    std::vector<u8> s = stored(k.key);
    std::vector<u8> expected = k.bytes;
    expected.push_back(0);
    EXPECT_EQ(s, expected) << "key '" << k.key << "'";
  }
}

TEST(Scrambler, KnownDecodings) {
  struct Case {
    const char* key;
    u8 raw, decoded;
  } cases[] = {
      // 0x42 - 1 = 0x41, rotated 0x0A (a line feed, so rotated again) 0x50.
      {"\x01", 0x42, 0x50},
      // 0x0E - 1 = 0x0D (a carriage return, so subtracted again) 0x0C, rotated 0x60.
      {"\x01", 0x0E, 0x60},
      // Stored "\x02\x01": 0x10 - 2 = 0x0E, rotated 0x70; - 1 = 0x6F, rotated 0x7B.
      {"\x01\x02", 0x10, 0x7B},
      {"", 0x41, 0x41},
  };
  for (const Case& k : cases)
    EXPECT_EQ(decodeScrambledByte(k.raw, stored(k.key).data()), k.decoded) << "key '" << k.key << "'";
  for (u8 b : {10, 13, 32, 255}) EXPECT_EQ(decodeScrambledByte(b, stored("key").data()), b);
}

TEST(Scrambler, EveryByteRoundTrips) {
  for (const char* key : {"K", "secret", "+Secret", "+", "", "\x80\xff", "abc+xyz", "\x01", "+AaZz09"}) {
    std::vector<u8> k = stored(key);
    bool empty = k[0] == 0;
    std::set<u8> encodings;
    for (int b = 1; b <= 254; ++b) {
      if (isScramblePassThrough((u8)b)) continue;
      u8 e = encodeScrambledByte((u8)b, k.data());
      EXPECT_EQ(decodeScrambledByte(e, k.data()), b) << "key '" << key << "' byte " << b;
      if (!empty) {
        EXPECT_FALSE(excluded(e)) << "key '" << key << "' byte " << b << " encodes to " << (int)e;
      }
      encodings.insert(e);
    }
    EXPECT_EQ(encodings.size(), 251u) << "key '" << key << "'";  // one to one
    if (!empty) {
      // Decoding never makes a line end, a blank, a zero or an end of file.
      for (int raw = 0; raw <= 255; ++raw) {
        if (isScramblePassThrough((u8)raw)) continue;
        EXPECT_FALSE(excluded(decodeScrambledByte((u8)raw, k.data()))) << "key '" << key << "' raw " << raw;
      }
    }
  }
}

// Scans `bytes` as the pre-scan does, installing a key at a directive, and
// lists every token as "line:code:text".
std::vector<std::string> read(const std::string& bytes, bool followDirectives) {
  FileLexer lexer;
  EXPECT_TRUE(lexer.openBytes((const u8*)bytes.data(), bytes.size()));
  std::vector<std::string> out;
  auto record = [&] {
    out.push_back(std::to_string(lexer.line()) + ":" + std::to_string(lexer.code()) + ":" +
                  std::string(lexer.text().c_str(), (size_t)lexer.text().length()));
  };
  bool lineStart = true;
  for (int guard = 0; guard < 5000; ++guard) {
    TokenCode code = lexer.nextToken();
    record();
    if (followDirectives && lineStart && code == TK_PCODE) {
      code = lexer.nextToken();
      if (code == TK_STRING) lexer.setKey(lexer.text().c_str());
      record();
    }
    if (code == TK_EOF) break;
    lineStart = code == TK_EOL;
  }
  return out;
}

bool scramble(const std::string& plain, std::string& out, ScrambleReport& report) {
  out.assign(plain.size(), '\0');
  return scrambleScript((const u8*)plain.data(), plain.size(), (u8*)&out[0], report);
}

TEST(ScrambleFile, ReaderGetsThePlainScriptBack) {
  const std::string tail =
      "  total = 0\r\n"
      "  for i = 1 to 10\n"
      "    total = total + i * 2.5 ; a comment\n"
      "  next\n"
      "  name = \"Tab\tand ^\"quotes^\" ^x41\"\n"
      "  if total >= 100 and name <> \"\" then\n"
      "    printl(name # total)\n"
      "  end if\n"
      "\n"
      "  return total\n"
      "end sub\n";
  for (const char* directive : {"pcode \"+Mixed Key!\"", "PCode \"^x41^x42c\"", "  pcode \"k\" // rest"}) {
    const std::string head = std::string("; header\nsub main()\n") + directive + "\n";
    const std::string plain = head + tail;
    std::string out;
    ScrambleReport report;
    ASSERT_TRUE(scramble(plain, out, report)) << directive << " status " << report.status;
    EXPECT_EQ(report.directiveLine, 3);
    EXPECT_FALSE(report.emptyKey);
    EXPECT_EQ(out.substr(0, head.size()), head);     // up to the directive: unchanged
    ASSERT_EQ(out.size(), plain.size());
    for (size_t i = head.size(); i < plain.size(); ++i) {
      u8 p = (u8)plain[i];
      if (isScramblePassThrough(p)) {
        EXPECT_EQ((u8)out[i], p) << "byte " << i;
      } else {
        EXPECT_FALSE(excluded((u8)out[i]) || (u8)out[i] == 26) << "byte " << i;
      }
    }
    EXPECT_NE(out.substr(head.size()), tail);
    EXPECT_EQ(read(out, true), read(plain, false)) << directive;
  }
}

TEST(ScrambleFile, EmptyKeyCopiesEverything) {
  for (const char* key : {"\"\"", "\"+\""}) {
    std::string plain = std::string("pcode ") + key + "\nx = 1\n";
    std::string out;
    ScrambleReport report;
    ASSERT_TRUE(scramble(plain, out, report));
    EXPECT_TRUE(report.emptyKey);
    EXPECT_EQ(out, plain);
  }
}

template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

TEST(ScrambleFile, Refusals) {
  struct Case {
    std::string text;
    ScrambleStatus status;
    i32 line;
    u8 byte;
  } cases[] = {
      {"x = 1\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},
      {"", SCRAMBLE_NO_DIRECTIVE, 0, 0},
      {"pcode key\nx\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},        // not followed by a literal
      {"pcode\n\"key\"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},      // the literal is on the next line
      {"x pcode \"k\"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},       // not the first token
      {"lbl: pcode \"k\"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},
      {"; pcode \"k\"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},
      {"s = \"pcode \"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},
      {"pcodex \"k\"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},
      {"\x1a\npcode \"k\"\n", SCRAMBLE_NO_DIRECTIVE, 0, 0},   // the reader stops before it
      {"pcode \"a\"\nx\nPCODE \"b\"\n", SCRAMBLE_SEVERAL_DIRECTIVES, 3, 0},
      {bytes("pcode \"a\"\nx\n\x01" "a\0 = 1\n"), SCRAMBLE_BAD_BYTE, 3, 0},
      {"pcode \"a\"\nx = \"\xff\"\n", SCRAMBLE_BAD_BYTE, 2, 255},
      {"pcode \"a\"\n\n\nend\x1a", SCRAMBLE_BAD_BYTE, 4, 26},
      {"pcode \"a\"\r\n\r\nx\x1a\r\n", SCRAMBLE_BAD_BYTE, 3, 26},
  };
  for (const Case& k : cases) {
    std::string out;
    ScrambleReport report;
    EXPECT_FALSE(scramble(k.text, out, report)) << k.text;
    EXPECT_EQ(report.status, k.status) << k.text;
    EXPECT_EQ(report.line, k.line) << k.text;
    EXPECT_EQ(report.byte, k.byte) << k.text;
  }

  // Zero, Ctrl-Z and 255 on the lines up to the directive stay as they are.
  std::string before = bytes("\x01\0x\npcode \"a\"  \x1a\xff");
  std::string out;
  ScrambleReport report;
  EXPECT_TRUE(scramble(before, out, report));
  EXPECT_EQ(out, before);
}

TEST(ScrambleFile, RefusesTheByteThatWouldBecomeCtrlZ) {
  const char* key = "Key";
  std::vector<u8> k = stored(key);
  u8 victim = decodeScrambledByte(26, k.data());  // the only byte that encodes to 26
  ASSERT_EQ(encodeScrambledByte(victim, k.data()), 26);
  std::string plain = std::string("pcode \"") + key + "\"\nok\nx = \"" + (char)victim + "\"\n";
  std::string out;
  ScrambleReport report;
  EXPECT_FALSE(scramble(plain, out, report));
  EXPECT_EQ(report.status, SCRAMBLE_UNENCODABLE);
  EXPECT_EQ(report.line, 3);
  EXPECT_EQ(report.byte, victim);

  // With another key the same text goes through.
  plain.replace(7, 3, "Kez");
  EXPECT_TRUE(scramble(plain, out, report)) << report.status;
}

}  // namespace
}  // namespace zarn
