#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "lexer/FileLexer.h"
#include "lexer/Scrambler.h"

namespace zarn {
namespace {

void load(FileLexer& lexer, const std::string& bytes) {
  ASSERT_TRUE(lexer.openBytes((const u8*)bytes.data(), bytes.size()));
}

std::string textOf(const Lexer& lexer) {
  return std::string(lexer.text().c_str(), (size_t)lexer.text().length());
}

// One token as "line:CODE:text", so a whole scan compares as one string.
std::string describe(const Lexer& lexer) {
  char head[32];
  std::snprintf(head, sizeof head, "%d:%04X:", (int)lexer.line(), (unsigned)lexer.code());
  return head + textOf(lexer);
}

// Every token up to the end of file. With `followDirectives` the reader is
// driven as the pre-scan drives it: pcode and a string literal, first on a
// line, install the key.
std::vector<std::string> scanAll(FileLexer& lexer, bool followDirectives = false) {
  std::vector<std::string> out;
  bool lineStart = true;
  for (int guard = 0; guard < 2000; ++guard) {
    TokenCode code = lexer.nextToken();
    out.push_back(describe(lexer));
    if (code == TK_EOF) break;
    if (followDirectives && lineStart && code == TK_PCODE) {
      code = lexer.nextToken();
      if (code == TK_STRING) lexer.setKey(lexer.text().c_str());
      out.push_back(describe(lexer));
      if (code == TK_EOF) break;
    }
    lineStart = code == TK_EOL;
  }
  return out;
}

std::vector<std::string> scanBytes(const std::string& bytes) {
  FileLexer lexer;
  lexer.openBytes((const u8*)bytes.data(), bytes.size());
  return scanAll(lexer);
}

// The bytes that the reader decodes into `plain` with `key`.
std::string scramble(const std::string& plain, const char* key) {
  std::vector<u8> stored(std::strlen(key) + 1);
  storeScrambleKey(key, stored.data());
  std::string out;
  for (unsigned char c : plain) out += (char)(isScramblePassThrough(c) ? c : encodeScrambledByte(c, stored.data()));
  return out;
}

TEST(FileLexer, ReadsInTextMode) {
  struct Case {
    std::string bytes;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a\r\nb", {"1:0080:a", "1:40FD:<EOL>", "2:0080:b", "2:40FE:<EOF>"}},
      {"\"a\rb\"", {"1:0202:ab", "1:40FE:<EOF>"}},  // dropped before the scanner sees it
      {"x\r\r\r\n\r", {"1:0080:x", "1:40FD:<EOL>", "2:40FE:<EOF>"}},
      {"a\x1a b\nc", {"1:0080:a", "1:40FE:<EOF>"}},
      {"a\r\x1a\nb", {"1:0080:a", "1:40FE:<EOF>"}},
      {"ab\xff" "cd\n", {"1:0080:ab", "1:40FE:<EOF>"}},
      {"\"open\xff\"", {"1:0202:open", "1:40FE:<EOF>"}},
      {"\xff", {"1:40FE:<EOF>"}},
      {"", {"1:40FE:<EOF>"}},
      {std::string("a\0b", 3), {"1:0080:a", "1:0080:b", "1:40FE:<EOF>"}},
      {"\x80\xfe", {"1:40FF:\x80", "1:40FF:\xfe", "1:40FE:<EOF>"}},
  };
  for (const Case& k : cases) EXPECT_EQ(scanBytes(k.bytes), k.tokens) << k.bytes;

  FileLexer lexer;
  load(lexer, "a\x1a\nb\n");
  lexer.nextToken();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lexer.nextToken(), TK_EOF);  // and it stays there
    EXPECT_EQ(lexer.line(), 1);
  }
}

TEST(FileLexer, WithoutDataThereIsNoPosition) {
  FileLexer lexer;
  EXPECT_FALSE(lexer.isOpen());
  SourcePosition pos;
  pos.filePos = 77;
  EXPECT_FALSE(lexer.tell(pos));
  EXPECT_EQ(pos.filePos, 0);
  EXPECT_EQ(pos.line, 1);
  EXPECT_FALSE(lexer.seek(pos));
  EXPECT_EQ(lexer.nextToken(), TK_EOF);

  load(lexer, "x");
  EXPECT_TRUE(lexer.isOpen());
  lexer.close();
  EXPECT_FALSE(lexer.isOpen());
  EXPECT_FALSE(lexer.tell(pos));
}

TEST(FileLexer, TellAndSeekRestoreLineAndPendingAdvance) {
  FileLexer lexer;
  load(lexer, "a\nb c\nd\n");
  lexer.nextToken();                   // a
  ASSERT_EQ(lexer.nextToken(), TK_EOL);
  SourcePosition afterEol;
  ASSERT_TRUE(lexer.tell(afterEol));
  EXPECT_EQ(afterEol.line, 1);
  EXPECT_NE(afterEol.lineAdvancePending, 0);
  lexer.nextToken();                   // b, line 2
  SourcePosition midLine;
  ASSERT_TRUE(lexer.tell(midLine));
  EXPECT_EQ(midLine.line, 2);
  EXPECT_EQ(midLine.lineAdvancePending, 0);
  while (lexer.nextToken() != TK_EOF) {
  }
  EXPECT_EQ(lexer.line(), 4);

  ASSERT_TRUE(lexer.seek(afterEol));
  EXPECT_EQ(lexer.code(), TK_NONE);
  EXPECT_EQ(lexer.text().length(), 0);
  EXPECT_EQ(lexer.line(), 1);
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);  // the next token starts line 2
  EXPECT_EQ(textOf(lexer), "b");
  EXPECT_EQ(lexer.line(), 2);

  ASSERT_TRUE(lexer.seek(midLine));
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  EXPECT_EQ(textOf(lexer), "c");
  EXPECT_EQ(lexer.line(), 2);
  EXPECT_EQ(lexer.nextToken(), TK_EOL);
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  EXPECT_EQ(lexer.line(), 3);
}

TEST(FileLexer, PositionTakenWithAHeldBackCharacterReadsItAgain) {
  struct Case {
    const char* text;
    int tokensBefore;  // tokens scanned before tell
    std::vector<std::string> after;
  } cases[] = {
      // Scanning '<' looked at the '2' and held it back.
      {"f(1)<2", 5, {"1:0200:2", "1:40FE:<EOF>"}},
      // The keyword ended at the '(' it held back.
      {"WHILE(x)", 1, {"1:4000:(", "1:0080:x", "1:4001:)", "1:40FE:<EOF>"}},
      // A number ended at the line feed.
      {"x = 10\ny", 3, {"1:40FD:<EOL>", "2:0080:y", "2:40FE:<EOF>"}},
      // Nothing is held back after a closing bracket.
      {"g(a) + 1", 4, {"1:2401:+", "1:0200:1", "1:40FE:<EOF>"}},
      // An unterminated literal left the line feed for the next token.
      {"s = \"open\nt", 3, {"1:40FD:<EOL>", "2:0080:t", "2:40FE:<EOF>"}},
  };
  for (const Case& k : cases) {
    FileLexer lexer;
    load(lexer, k.text);
    for (int i = 0; i < k.tokensBefore; ++i) lexer.nextToken();
    SourcePosition pos;
    ASSERT_TRUE(lexer.tell(pos));
    std::vector<std::string> direct = scanAll(lexer);
    EXPECT_EQ(direct, k.after) << k.text << " read on";
    ASSERT_TRUE(lexer.seek(pos));
    EXPECT_EQ(scanAll(lexer), k.after) << k.text << " after seek";
  }
}

TEST(FileLexer, SeekLeavesATokenPushBackAlone) {
  FileLexer lexer;
  load(lexer, "a b");
  lexer.nextToken();
  SourcePosition pos;
  lexer.tell(pos);
  lexer.nextToken();
  lexer.ungetToken();
  lexer.seek(pos);
  EXPECT_EQ(lexer.nextToken(), TK_NONE);  // the held-back token is the one seek left
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  EXPECT_EQ(textOf(lexer), "b");
}

// A script whose third line is the directive; from the fourth line on the
// file holds the scrambled form.
struct ScrambledScript {
  std::string plain;
  std::string bytes;
};

ScrambledScript makeScript(const char* key) {
  const std::string head =
      "sub main()\n"
      "  x = 1\n"
      "  pcode \"" + std::string(key) + "\" ; this comment stays plain\n";
  const std::string tail =
      "  y = x + 2\n"
      "  s = \"a b\r\" # \"^x41\"  \r\n"  // a blank, a carriage return, a line feed
      "  while y<10 // count\n"
      "    y = y + 1\n"
      "  wend\n"
      "  t = \"tab\there\"\n"
      "end sub\n";
  return {head + tail, head + scramble(tail, key)};
}

TEST(FileLexer, ScrambledLinesAfterTheDirectiveAreDecoded) {
  for (const char* key : {"K3y", "+Secret", "longer key with blanks", "\x7f\x80\xfe"}) {
    ScrambledScript script = makeScript(key);
    ASSERT_NE(script.bytes, script.plain);

    FileLexer plain;
    load(plain, script.plain);
    std::vector<std::string> expected = scanAll(plain);

    FileLexer reader;
    load(reader, script.bytes);
    EXPECT_EQ(scanAll(reader, true), expected) << "key " << key;
  }
}

TEST(FileLexer, EmptyKeysChangeNothing) {
  for (const char* key : {"", "+"}) {
    std::string text = std::string("pcode \"") + key + "\"\nx = y # \"z\"\n";
    FileLexer reader;
    load(reader, text);
    std::vector<std::string> withKey = scanAll(reader, true);
    FileLexer plain;
    load(plain, text);
    EXPECT_EQ(withKey, scanAll(plain)) << "key '" << key << "'";
  }
}

TEST(FileLexer, SeekIntoAScrambledSectionDecodesTheSameWay) {
  ScrambledScript script = makeScript("+Key");
  FileLexer reader;
  load(reader, script.bytes);
  // Read as the pre-scan does up to the end of line 5.
  while (reader.nextToken() != TK_PCODE) {
  }
  ASSERT_EQ(reader.nextToken(), TK_STRING);
  ASSERT_TRUE(reader.setKey(reader.text().c_str()));
  while (!(reader.code() == TK_EOL && reader.line() == 5)) reader.nextToken();
  SourcePosition line6;
  ASSERT_TRUE(reader.tell(line6));

  std::vector<std::string> first;
  while (reader.nextToken() != TK_EOF && reader.line() <= 9) first.push_back(describe(reader));
  ASSERT_EQ(first.front(), "6:0110:while");

  ASSERT_TRUE(reader.seek(line6));
  std::vector<std::string> again;
  while (reader.nextToken() != TK_EOF && reader.line() <= 9) again.push_back(describe(reader));
  EXPECT_EQ(again, first);

  reader.reset();  // back to the start; the key stays
  EXPECT_EQ(reader.line(), 1);
  FileLexer plain;
  load(plain, script.plain);
  std::vector<std::string> expected = scanAll(plain);
  std::vector<std::string> rescanned = scanAll(reader);  // no directive handling this time
  EXPECT_EQ(rescanned, expected);
}

TEST(FileLexer, AHeldBackCharacterIsNotDecodedTwice) {
  FileLexer reader;
  load(reader, "x\n" + scramble("ab+c", "key"));
  reader.nextToken();
  ASSERT_TRUE(reader.setKey("key"));
  reader.nextToken();  // EOL
  ASSERT_EQ(reader.nextToken(), TK_IDENTIFIER);  // "ab", with the '+' held back
  EXPECT_EQ(textOf(reader), "ab");
  EXPECT_EQ(reader.nextToken(), TK_PLUS);
  EXPECT_EQ(reader.nextToken(), TK_IDENTIFIER);
  EXPECT_EQ(textOf(reader), "c");

  // The same at the level of characters, from a position on line 2.
  FileLexer chars;
  load(chars, "x\n" + scramble("qr", "key"));
  chars.nextToken();
  chars.setKey("key");
  chars.nextToken();
  chars.nextToken();
  SourcePosition pos;
  ASSERT_TRUE(chars.tell(pos));
  ASSERT_EQ(pos.line, 2);
  pos.filePos = 2;  // the 'q'
  ASSERT_TRUE(chars.seek(pos));
  EXPECT_EQ(chars.getChar(), 'q');
  chars.ungetChar();
  EXPECT_EQ(chars.getChar(), 'q');
  EXPECT_EQ(chars.getChar(), 'r');
}

TEST(FileLexer, DecodingFollowsTheKeyBytesInStoredOrder) {
  // Key text "\x01\x02" is stored reversed: subtract 2 and rotate, then
  // subtract 1 and rotate. 0x10 - 2 = 0x0E, rotated 0x70; 0x70 - 1 = 0x6F,
  // rotated 0x7B ('{'). The other order would give 0xB3.
  FileLexer reader;
  load(reader, "x\n\x10");
  reader.nextToken();
  ASSERT_TRUE(reader.setKey("\x01\x02"));
  reader.nextToken();
  EXPECT_EQ(reader.nextToken(), TK_OTHER);
  EXPECT_EQ(textOf(reader), "{");
}

TEST(FileLexer, EndMarksEndScrambledLinesToo) {
  for (const char* end : {"\xff", "\x1a"}) {
    FileLexer reader;
    load(reader, "x\n" + scramble("ab", "key") + end + scramble("cd", "key"));
    reader.nextToken();
    reader.setKey("key");
    reader.nextToken();
    EXPECT_EQ(reader.nextToken(), TK_IDENTIFIER);
    EXPECT_EQ(textOf(reader), "ab");
    EXPECT_EQ(reader.nextToken(), TK_EOF);
  }
}

TEST(FileLexer, KeyFromATokenReadAgainAfterSeek) {
  // The second scan of the literal is handed out again from what the reader
  // kept; installing its text as the key must not lose that text.
  FileLexer reader;
  load(reader, "pcode \"key\"\nx\n" + scramble("yz", "key") + "\n");
  ASSERT_EQ(reader.nextToken(), TK_PCODE);
  SourcePosition pos;
  ASSERT_TRUE(reader.tell(pos));
  ASSERT_EQ(reader.nextToken(), TK_STRING);
  ASSERT_TRUE(reader.seek(pos));
  ASSERT_EQ(reader.nextToken(), TK_STRING);
  ASSERT_TRUE(reader.setKey(reader.text().c_str()));
  EXPECT_EQ(textOf(reader), "key");
  EXPECT_EQ(reader.skipLine(), TK_EOL);
  reader.nextToken();
  reader.nextToken();
  EXPECT_EQ(reader.nextToken(), TK_IDENTIFIER);
  EXPECT_EQ(textOf(reader), "yz");
  EXPECT_EQ(reader.line(), 3);
}

TEST(FileLexer, ALaterDirectiveReplacesTheKey) {
  std::string text = "pcode \"one\"\n" + scramble("a = 1\n", "one") + scramble("pcode \"two\"\n", "one") +
                     scramble("b = 2\n", "two");
  std::string plain = "pcode \"one\"\na = 1\npcode \"two\"\nb = 2\n";
  FileLexer reader;
  load(reader, text);
  FileLexer reference;
  load(reference, plain);
  EXPECT_EQ(scanAll(reader, true), scanAll(reference));
}

}  // namespace
}  // namespace zarn

namespace zarn {
namespace {

std::vector<std::string> scanWithHashBang(const std::string& bytes) {
  FileLexer lexer;
  lexer.setHashBangLine(true);
  load(lexer, bytes);
  return scanAll(lexer);
}

// With the option on, a first line that begins with #! reads exactly as an
// empty line would; any other first line, and a later #! line, as it is.
TEST(FileLexer, HashBangFirstLineReadsAsAnEmptyLine) {
  struct Case {
    const char* name;
    std::string bytes, readsAs;
  };
  const std::vector<Case> cases = {
      {"the line goes, its line feed stays", "#!/usr/bin/env zsc\nx = 1\n", "\nx = 1\n"},
      {"with a carriage return", "#!/usr/bin/env zsc\r\nx = 1\r\n", "\nx = 1\n"},
      {"the whole file", "#!/bin/zsc -x", ""},
      {"only the two bytes", "#!\nx\n", "\nx\n"},
      {"a lone #", "#\nx\n", "#\nx\n"},
      {"not first", " #!x\nx\n", " #!x\nx\n"},
      {"a later line", "x\n#!x\n", "x\n#!x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scanWithHashBang(c.bytes), scanBytes(c.readsAs));
  }
  EXPECT_NE(scanBytes("#!/usr/bin/env zsc\nx\n"), scanBytes("\nx\n")) << "off unless asked";
}

// exec closes and reopens the script around a command: a position taken
// before still names the same token.
TEST(FileLexer, HashBangPositionsHoldAcrossAReopen) {
  const std::string bytes = "#!/usr/bin/env zsc\nfirst second\nthird\n";
  FileLexer lexer;
  lexer.setHashBangLine(true);
  load(lexer, bytes);
  lexer.nextToken();  // the end of line 1
  lexer.nextToken();
  ASSERT_EQ(textOf(lexer), "first");
  SourcePosition at;
  ASSERT_TRUE(lexer.tell(at));
  lexer.close();
  load(lexer, bytes);
  ASSERT_TRUE(lexer.seek(at));
  lexer.nextToken();
  EXPECT_EQ(describe(lexer), scanBytes("\nfirst second\n")[2]);
  EXPECT_EQ(textOf(lexer), "second");
  EXPECT_EQ(lexer.line(), 2);
}

// When memory for a token's text runs out, a word, number or string reads as
// TK_OTHER (which no statement accepts) and the reader remembers the loss
// until the source is opened again; an operator keeps its code. The token is
// not cached: read again with memory, it is whole.
TEST(FileLexer, ATokenWhoseTextCannotBeHeldIsLost) {
  struct Case {
    const char* source;
    TokenCode whole;
    TokenCode lost;
  };
  const Case cases[] = {
      {"helper x", TK_IDENTIFIER, TK_OTHER},
      {"end x", TK_END, TK_OTHER},
      {"1234 x", TK_INTEGER, TK_OTHER},
      {"\"text\" x", TK_STRING, TK_OTHER},
      {"<= x", TK_LE, TK_LE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    FileLexer reader;
    load(reader, c.source);
    SourcePosition start;
    ASSERT_TRUE(reader.tell(start));
    memFailAt(memAllocCount() + 1);  // the token's text
    TokenCode code = reader.nextToken();
    memFailAt(0);
    EXPECT_EQ(code, c.lost);
    const bool lost = c.lost != c.whole;
    EXPECT_EQ(reader.textLost(), lost);
    EXPECT_EQ(reader.nextToken(), TK_IDENTIFIER);
    EXPECT_EQ(textOf(reader), "x");
    EXPECT_EQ(reader.textLost(), lost);
    ASSERT_TRUE(reader.seek(start));
    EXPECT_EQ(reader.nextToken(), c.whole);
    load(reader, c.source);
    EXPECT_FALSE(reader.textLost());
  }
}

}  // namespace
}  // namespace zarn
