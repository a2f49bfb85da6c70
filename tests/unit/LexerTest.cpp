/*
 * Feeds short texts held in memory to the scanner and checks the tokens that come out, with their
 * texts and line numbers. Most tests go through expectTokens, which scans to the end of file,
 * renders the actual and the expected list as one string each and compares those, so a failure
 * shows the whole token stream. The tests on push-back, line skipping and reset drive the lexer
 * call by call instead, and use its count of fetched characters to tell whether a call touched the
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lexer/Lexer.h"

namespace zarn {
namespace {

// The scanner over an in-memory text, counting the characters it reads. Bytes
// come through as they are (no text-mode translation: 13 and 255 included).
class ScriptedLexer : public Lexer {
 public:
  explicit ScriptedLexer(std::string text) : text_(std::move(text)) {}
  bool open(const char*) override { return false; }
  void close() override {}
  bool tell(SourcePosition&) override { return false; }
  bool seek(const SourcePosition&) override { return false; }
  // A character the base class has marked as held back is handed out again without counting, so
  // `reads` grows only when the text is really consulted, calls past its end included.
  i16 getChar() override {
    if (charHeldBack_) {
      charHeldBack_ = false;
      return lastChar_;
    }
    ++reads;
    // The cast through u8 keeps bytes from 128 up positive. Where char is signed, byte 255 would
    // otherwise turn into -1 and pass for the end of the text.
    lastChar_ = pos_ < text_.size() ? (i16)(u8)text_[pos_++] : (i16)-1;
    return lastChar_;
  }
  int reads = 0;

 private:
  std::string text_;
  size_t pos_ = 0;
};

struct Tok {
  TokenCode code;
  std::string text;
};

const char* codeName(TokenCode c) {
  switch (c) {
    case TK_IDENTIFIER: return "ID";
    case TK_INTEGER: return "INT";
    case TK_REAL: return "REAL";
    case TK_STRING: return "STR";
    case TK_MUL: return "MUL";
    case TK_DIV: return "DIV";
    case TK_MOD: return "MOD";
    case TK_CONCAT: return "CONCAT";
    case TK_BITAND: return "BITAND";
    case TK_BITOR: return "BITOR";
    case TK_BITXOR: return "BITXOR";
    case TK_AND: return "AND";
    case TK_OR: return "OR";
    case TK_EQ: return "EQ";
    case TK_NE: return "NE";
    case TK_LT: return "LT";
    case TK_GT: return "GT";
    case TK_LE: return "LE";
    case TK_GE: return "GE";
    case TK_PLUS: return "PLUS";
    case TK_MINUS: return "MINUS";
    case TK_LPAREN: return "LPAREN";
    case TK_RPAREN: return "RPAREN";
    case TK_COMMA: return "COMMA";
    case TK_COLON: return "COLON";
    case TK_COMMENT: return "COMMENT";
    case TK_LBRACKET: return "LBRACKET";
    case TK_RBRACKET: return "RBRACKET";
    case TK_NONE: return "NONE";
    case TK_EOL: return "EOL";
    case TK_EOF: return "EOF";
    case TK_OTHER: return "OTHER";
    // All keywords share one name here; render prints the numeric code beside it, so two different
    // keywords still compare as different.
    default: return c >= TK_CONST && c <= TK_WHILE ? "KEYWORD" : "?";
  }
}

std::string render(const std::vector<Tok>& toks) {
  std::string out;
  for (const Tok& t : toks) {
    // The longest name, LBRACKET, makes 8 + 1 + 4 + 1 = 14 characters with a four-digit code, plus
    // the terminator: a longer name could be cut short.
    char code[16];
    std::snprintf(code, sizeof code, "%s/%04X[", codeName(t.code), (unsigned)t.code);
    out += code;
    for (unsigned char c : t.text) {
      // The backslash is escaped as well, so a text that holds the four characters \x0A cannot
      // render the same as a real line feed.
      if (c >= 32 && c < 127 && c != '\\') {
        out += (char)c;
      } else {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02X", c);
        out += esc;
      }
    }
    out += "] ";
  }
  return out;
}

std::vector<Tok> scanAll(const std::string& input) {
  ScriptedLexer lexer(input);
  std::vector<Tok> toks;
  // The bound turns a scanner that never reaches the end of file into a failed comparison instead
  // of a hang.
  for (int guard = 0; guard < 1000; ++guard) {
    TokenCode code = lexer.nextToken();
    EXPECT_EQ(code, lexer.code());
    // Built with an explicit length, because a token text may contain a zero byte, as the literal
    // "a^q0b" does.
    toks.push_back({code, std::string(lexer.text().c_str(), (size_t)lexer.text().length())});
    if (code == TK_EOF) break;
  }
  return toks;
}

// Scans `input` and compares every token, the final end of file included.
void expectTokens(const std::string& input, std::vector<Tok> expected) {
  expected.push_back({TK_EOF, "<EOF>"});
  // The input is wrapped as a TK_NONE token only to reuse render's escaping, which makes control
  // bytes visible in the message.
  EXPECT_EQ(render(scanAll(input)), render(expected)) << "input: " << render({{TK_NONE, input}});
}

// Only <>, <= and >= join two characters, taken greedily from the left: "<>=<<" gives NE, EQ, LT,
// LT, and "=>" stays EQ and GT. A comment mark is just a token; the words after it are scanned as
// usual unless the caller skips the line.
TEST(Lexer, OperatorsAndPunctuation) {
  const TokenCode ID = TK_IDENTIFIER;
  struct Case {
    std::string input;
    std::vector<Tok> tokens;
  } cases[] = {
      {"x<>y", {{ID, "x"}, {TK_NE, "<>"}, {ID, "y"}}},
      {"a<=b", {{ID, "a"}, {TK_LE, "<="}, {ID, "b"}}},
      {"a>=b", {{ID, "a"}, {TK_GE, ">="}, {ID, "b"}}},
      {"a<b", {{ID, "a"}, {TK_LT, "<"}, {ID, "b"}}},
      {"a>b", {{ID, "a"}, {TK_GT, ">"}, {ID, "b"}}},
      {"a=>b", {{ID, "a"}, {TK_EQ, "="}, {TK_GT, ">"}, {ID, "b"}}},
      {"a><b", {{ID, "a"}, {TK_GT, ">"}, {TK_LT, "<"}, {ID, "b"}}},
      {"a=<b", {{ID, "a"}, {TK_EQ, "="}, {TK_LT, "<"}, {ID, "b"}}},
      {"<>=<<", {{TK_NE, "<>"}, {TK_EQ, "="}, {TK_LT, "<"}, {TK_LT, "<"}}},
      {"a>", {{ID, "a"}, {TK_GT, ">"}}},  // the look-ahead meets the end
      {"10//comment", {{TK_INTEGER, "10"}, {TK_COMMENT, "//"}, {ID, "comment"}}},
      {"10/2", {{TK_INTEGER, "10"}, {TK_DIV, "/"}, {TK_INTEGER, "2"}}},
      {"/ /", {{TK_DIV, "/"}, {TK_DIV, "/"}}},
      {"a;b", {{ID, "a"}, {TK_COMMENT, ";"}, {ID, "b"}}},
      {"#%&()*+,-:;=[]^|",
       {{TK_CONCAT, "#"}, {TK_MOD, "%"}, {TK_BITAND, "&"}, {TK_LPAREN, "("}, {TK_RPAREN, ")"},
        {TK_MUL, "*"}, {TK_PLUS, "+"}, {TK_COMMA, ","}, {TK_MINUS, "-"}, {TK_COLON, ":"},
        {TK_COMMENT, ";"}, {TK_EQ, "="}, {TK_LBRACKET, "["}, {TK_RBRACKET, "]"},
        {TK_BITXOR, "^"}, {TK_BITOR, "|"}}},
      {"@$!'{}~`?\\\x7f",
       {{TK_OTHER, "@"}, {TK_OTHER, "$"}, {TK_OTHER, "!"}, {TK_OTHER, "'"}, {TK_OTHER, "{"},
        {TK_OTHER, "}"}, {TK_OTHER, "~"}, {TK_OTHER, "`"}, {TK_OTHER, "?"}, {TK_OTHER, "\\"},
        {TK_OTHER, "\x7f"}}},
      {"\x80\xe4x\xff", {{TK_OTHER, "\x80"}, {TK_OTHER, "\xe4"}, {ID, "x"}, {TK_OTHER, "\xff"}}},
      // White space is every byte up to 32 except the line feed.
      {std::string("\t\f\r\x01\0\x1f a \v\n", 11), {{ID, "a"}, {TK_EOL, "<EOL>"}}},
  };
  for (const Case& k : cases) expectTokens(k.input, k.tokens);
}

// A number takes at most one dot, so "1.2.3" splits into 1.2 and .3, and a lone dot already counts
// as a real. There is no exponent: "1e3" is 1 and the name e3. The hex prefix needs its x right
// after a single leading zero, hence "00x1" is 00 and x1. Names may contain dots but not begin
// with one.
TEST(Lexer, NumbersAndNames) {
  const TokenCode ID = TK_IDENTIFIER, INT = TK_INTEGER, REAL = TK_REAL;
  struct Case {
    std::string input;
    std::vector<Tok> tokens;
  } cases[] = {
      {".5", {{REAL, ".5"}}},
      {"0x1F", {{INT, "0x1F"}}},
      {"0X1G", {{INT, "0X1"}, {ID, "G"}}},
      {"1.2.3", {{REAL, "1.2"}, {REAL, ".3"}}},
      {"0x1.5", {{INT, "0x1"}, {REAL, ".5"}}},
      {"0x", {{INT, "0x"}}},
      {"0xx", {{INT, "0x"}, {ID, "x"}}},
      {"0xABCDEFabcdef09", {{INT, "0xABCDEFabcdef09"}}},
      {"089", {{INT, "089"}}},
      {"00x1", {{INT, "00"}, {ID, "x1"}}},
      {"0.5", {{REAL, "0.5"}}},
      {"1.", {{REAL, "1."}}},
      {".", {{REAL, "."}}},
      {"12.x", {{REAL, "12."}, {ID, "x"}}},
      {"1e3", {{INT, "1"}, {ID, "e3"}}},
      {"1abc", {{INT, "1"}, {ID, "abc"}}},
      {"0", {{INT, "0"}}},
      {"7-2", {{INT, "7"}, {TK_MINUS, "-"}, {INT, "2"}}},
      {"endif", {{ID, "endif"}}},
      {"end if", {{TK_END, "end"}, {TK_IF, "if"}}},
      {"end.x", {{ID, "end.x"}}},
      {"_x1", {{ID, "_x1"}}},
      {"a.b.c", {{ID, "a.b.c"}}},
      {"x_.9(", {{ID, "x_.9"}, {TK_LPAREN, "("}}},
      {"WHILE While while", {{TK_WHILE, "WHILE"}, {TK_WHILE, "While"}, {TK_WHILE, "while"}}},
      {"AND Or andy", {{TK_AND, "AND"}, {TK_OR, "Or"}, {ID, "andy"}}},
  };
  for (const Case& k : cases) expectTokens(k.input, k.tokens);
}

TEST(Lexer, EveryReservedWordInAnyCase) {
  const char* keywords[] = {"const", "else", "elseif", "end", "exitloop", "for", "global", "goto", "if",
                            "next",  "pcode", "return", "sub", "then",    "to",  "wend",   "while"};
  // The list must stay in the order of the token codes, since the expected code is computed as
  // TK_CONST + i: "const" is i = 0 and "while" is i = 16.
  for (int i = 0; i < 17; ++i) {
    std::string lower = keywords[i], upper = lower, mixed = lower;
    // Subtracting 32 gives the ASCII capital ('a' 97 to 'A' 65), which holds only because the
    // words consist of lower-case letters.
    for (char& c : upper) c = (char)(c - 32);
    mixed[0] = (char)(mixed[0] - 32);
    TokenCode code = (TokenCode)(TK_CONST + i);
    expectTokens(lower + " " + upper + " " + mixed, {{code, lower}, {code, upper}, {code, mixed}});
    // Near misses are names.
    expectTokens(lower + "x " + lower.substr(0, lower.size() - 1) + " " + lower + "_",
                 {{TK_IDENTIFIER, lower + "x"},
                  {TK_IDENTIFIER, lower.substr(0, lower.size() - 1)},
                  {TK_IDENTIFIER, lower + "_"}});
  }
  // These two have operator codes outside the range the loop walks, so they are checked on their
  // own.
  expectTokens("and AnD or OR", {{TK_AND, "and"}, {TK_AND, "AnD"}, {TK_OR, "or"}, {TK_OR, "OR"}});
  expectTokens("an o ora", {{TK_IDENTIFIER, "an"}, {TK_IDENTIFIER, "o"}, {TK_IDENTIFIER, "ora"}});
}

// The caret starts an escape. After ^x up to two hex digits are taken; after a character with no
// meaning of its own, that character is dropped and up to three octal digits follow. So ^q1234
// drops the q, reads octal 123 = 83 = 'S' and leaves the 4 as text. With no digit to read the
// result is a question mark.
TEST(Lexer, StringLiteralsAndEscapes) {
  struct Case {
    std::string body;  // between the quotes
    std::string text;
  } cases[] = {
      {"abc", "abc"},
      {"ab^nc", "ab\nc"},
      {"^\"^'^^", "\"'^"},
      {"^a^b^f^n^r^t", "\a\b\f\n\r\t"},
      {"^N^T", "\n\t"},                  // the escape letter is taken in lower case
      {"^x41", "A"},
      {"^X41", "A"},
      {"^x4g", "\x04g"},                 // one hex digit, the g is text again
      {"^x414", "A4"},                   // at most two hex digits
      {"^xg", "?g"},
      {"^0101", "A"},                    // the 0 itself is dropped, then octal 101
      {"^101", "\x01"},                  // likewise the 1: octal 01
      {"^z", "?"},
      {"^q7", "\x07"},
      {"^q78", "\x07" "8"},
      {"^q1234", "S4"},                  // at most three octal digits
      {"^1777", "\xff"},                 // 511, low 8 bits
      {std::string("a^q0b"), std::string("a\0b", 3)},
      {"a^q", "a?"},                     // the closing quote still closes
      {"tab\there", "tab\there"},
      {"cr\rkept", "cr\rkept"},          // carriage returns are text like any other
      {"// ; not a comment", "// ; not a comment"},
      {"", ""},
  };
  for (const Case& k : cases) expectTokens("\"" + k.body + "\"", {{TK_STRING, k.text}});

  // A literal ends, without its quote, at the end of its line or of the text.
  expectTokens("\"abc\nx", {{TK_STRING, "abc"}, {TK_EOL, "<EOL>"}, {TK_IDENTIFIER, "x"}});
  expectTokens("\"abc", {{TK_STRING, "abc"}});
  // A caret directly before the line feed adds nothing, not even a question mark, and does not
  // swallow the line feed, which still comes out as a token.
  expectTokens("\"ab^\nx", {{TK_STRING, "ab"}, {TK_EOL, "<EOL>"}, {TK_IDENTIFIER, "x"}});
  expectTokens("\"ab^", {{TK_STRING, "ab"}});
  expectTokens("\"^x\n", {{TK_STRING, "?"}, {TK_EOL, "<EOL>"}});
  // Octal 12 is 10, the line feed's own value, yet here it is part of the text; only the real one
  // after it ends the literal.
  expectTokens("\"^q12\n", {{TK_STRING, "\x0a"}, {TK_EOL, "<EOL>"}});
  // A doubled quote is no escape: it closes one literal and opens the next.
  expectTokens("\"a\"\"b\"", {{TK_STRING, "a"}, {TK_STRING, "b"}});
  expectTokens("x\"y\"z", {{TK_IDENTIFIER, "x"}, {TK_STRING, "y"}, {TK_IDENTIFIER, "z"}});
}

TEST(Lexer, LongTokensStopAtTheLengthLimit) {
  const size_t limit = (size_t)String::kMaxLength;
  for (size_t n : {limit - 1, limit, limit + 1, limit + 300}) {
    std::string body(n, 'x');
    // The marks stand at 0, 97, 194, 291 and so on. Losing 256 characters, for example, would move
    // the one at 291 to 35, where an x is expected.
    for (size_t i = 0; i < n; i += 97) body[i] = 'y';  // so a lost chunk would show
    // The plus sign shows that the characters beyond the limit are consumed and dropped rather
    // than left to become further tokens.
    std::vector<Tok> toks = scanAll("\"" + body + "\"+");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].code, TK_STRING);
    EXPECT_EQ(toks[0].text.size(), std::min(n, limit)) << "literal of " << n;
    EXPECT_TRUE(toks[0].text == body.substr(0, limit)) << "literal of " << n;
    EXPECT_EQ(toks[1].code, TK_PLUS);

    std::vector<Tok> names = scanAll(body + " 1");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].text.size(), std::min(n, limit)) << "name of " << n;
    EXPECT_TRUE(names[0].text == body.substr(0, limit)) << "name of " << n;
    EXPECT_EQ(names[1].code, TK_INTEGER);
  }
}

TEST(Lexer, LineNumbers) {
  struct Case {
    std::string input;
    std::vector<std::pair<TokenCode, int>> tokens;  // code and line, up to the first EOF
  } cases[] = {
      {"a = 1\nb",
       {{TK_IDENTIFIER, 1}, {TK_EQ, 1}, {TK_INTEGER, 1}, {TK_EOL, 1}, {TK_IDENTIFIER, 2}, {TK_EOF, 2}}},
      {"a\n\n", {{TK_IDENTIFIER, 1}, {TK_EOL, 1}, {TK_EOL, 2}, {TK_EOF, 3}}},
      {"", {{TK_EOF, 1}}},
      {"\"x\ny\"", {{TK_STRING, 1}, {TK_EOL, 1}, {TK_IDENTIFIER, 2}, {TK_STRING, 2}, {TK_EOF, 2}}},
      {"\r\n\r\nz", {{TK_EOL, 1}, {TK_EOL, 2}, {TK_IDENTIFIER, 3}, {TK_EOF, 3}}},
  };
  for (const Case& k : cases) {
    ScriptedLexer lexer(k.input);
    for (size_t i = 0; i < k.tokens.size(); ++i) {
      TokenCode code = lexer.nextToken();
      EXPECT_EQ(code, k.tokens[i].first) << "token " << i << " of " << render({{TK_NONE, k.input}});
      EXPECT_EQ(lexer.line(), k.tokens[i].second) << "token " << i << " of " << render({{TK_NONE, k.input}});
    }
    // End of file repeats and never advances the line.
    int last = k.tokens.back().second;
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(lexer.nextToken(), TK_EOF);
      EXPECT_EQ(lexer.line(), last);
    }
  }
}

TEST(Lexer, StartState) {
  ScriptedLexer lexer("a");
  EXPECT_EQ(lexer.code(), TK_NONE);
  EXPECT_EQ(lexer.text().length(), 0);
  EXPECT_EQ(lexer.line(), 1);
  // Construction fetches no look-ahead; the first character is read by the first nextToken.
  EXPECT_EQ(lexer.reads, 0);
}

TEST(Lexer, PushBackIsOneLevelAndReadsNothing) {
  ScriptedLexer lexer("alpha beta");
  ASSERT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  int reads = lexer.reads;
  lexer.ungetToken();
  lexer.ungetToken();  // no second level
  // The two push-backs count as one: alpha comes back a single time, and the call after it moves
  // on to beta.
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  EXPECT_STREQ(lexer.text().c_str(), "alpha");
  EXPECT_EQ(lexer.reads, reads);
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  EXPECT_STREQ(lexer.text().c_str(), "beta");
  EXPECT_EQ(lexer.nextToken(), TK_EOF);

  // A pushed-back end of line does not advance the line twice.
  ScriptedLexer lines("a\nb");
  lines.nextToken();
  ASSERT_EQ(lines.nextToken(), TK_EOL);
  lines.ungetToken();
  EXPECT_EQ(lines.nextToken(), TK_EOL);
  EXPECT_EQ(lines.line(), 1);
  EXPECT_EQ(lines.nextToken(), TK_IDENTIFIER);
  EXPECT_EQ(lines.line(), 2);
}

// skipLine stops on the end-of-line token instead of passing it, so repeated calls stay there and
// nextToken is needed to enter the next line.
TEST(Lexer, SkipLine) {
  ScriptedLexer lexer("a b c\nd e\n");
  lexer.nextToken();
  EXPECT_EQ(lexer.skipLine(), TK_EOL);
  EXPECT_EQ(lexer.line(), 1);
  int reads = lexer.reads;
  EXPECT_EQ(lexer.skipLine(), TK_EOL);  // already on the end of line: reads nothing
  EXPECT_EQ(lexer.reads, reads);
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);
  EXPECT_STREQ(lexer.text().c_str(), "d");
  EXPECT_EQ(lexer.line(), 2);
  EXPECT_EQ(lexer.skipLine(), TK_EOL);
  EXPECT_EQ(lexer.skipLine(), TK_EOL);
  lexer.nextToken();
  EXPECT_EQ(lexer.skipLine(), TK_EOF);
  EXPECT_EQ(lexer.line(), 3);

  ScriptedLexer fresh("x y");
  EXPECT_EQ(fresh.skipLine(), TK_EOF);  // from the start state it reads on
}

TEST(Lexer, SetTokenAndReset) {
  ScriptedLexer lexer("one\ntwo three");
  lexer.nextToken();
  lexer.ungetToken();
  lexer.setToken("saved", TK_STRING);  // the held-back flag stays set
  int reads = lexer.reads;
  // With the flag set, nextToken hands out whatever the current token is, here the one just put in
  // place of "one".
  EXPECT_EQ(lexer.nextToken(), TK_STRING);
  EXPECT_STREQ(lexer.text().c_str(), "saved");
  EXPECT_EQ(lexer.reads, reads);
  lexer.setToken(String("str"), TK_IDENTIFIER);
  EXPECT_EQ(lexer.code(), TK_IDENTIFIER);
  EXPECT_STREQ(lexer.text().c_str(), "str");

  lexer.nextToken();  // EOL
  lexer.nextToken();  // two, line 2
  ASSERT_EQ(lexer.line(), 2);
  lexer.ungetToken();
  lexer.reset();
  EXPECT_EQ(lexer.line(), 1);
  EXPECT_EQ(lexer.code(), TK_NONE);
  EXPECT_EQ(lexer.text().length(), 0);
  EXPECT_EQ(lexer.nextToken(), TK_IDENTIFIER);  // the push-back is gone: reads on
  EXPECT_STREQ(lexer.text().c_str(), "three");
  EXPECT_EQ(lexer.line(), 1);
}

TEST(Lexer, CharacterClasses) {
  struct Case {
    // An int, so that the end mark -1 and values from 128 up can be asked about too. The
    // characters '@', '[', '`' and '{' are the direct neighbours of the letter ranges, where a
    // wrong bound would show.
    int c;
    u8 mask;
    bool in;
  } cases[] = {
      {'.', CC_IDSTART, false}, {'.', CC_IDCHAR, true}, {'.', CC_NUMBER, true}, {'.', CC_HEX, false},
      {'_', CC_IDSTART, true},  {'_', CC_NUMBER, false}, {'z', CC_IDSTART, true}, {'Z', CC_IDCHAR, true},
      {'0', CC_IDSTART, false}, {'9', CC_IDCHAR, true},  {'7', CC_OCTAL, true},   {'8', CC_OCTAL, false},
      {'f', CC_HEX, true},      {'F', CC_HEX, true},     {'g', CC_HEX, false},    {'@', CC_IDSTART, false},
      {'[', CC_IDSTART, false}, {'`', CC_IDSTART, false}, {'{', CC_IDCHAR, false},
      {200, 0xFF, false},       {128, 0xFF, false},      {-1, 0xFF, false},       {0, 0xFF, false},
  };
  ScriptedLexer lexer("");  // the first lexer fills the table
  // The mask is cast because a u8 would be streamed as a character.
  for (const Case& k : cases) EXPECT_EQ(isClass(k.c, k.mask), k.in) << k.c << " mask " << (int)k.mask;
}

}  // namespace
}  // namespace zarn
