// Expressions: every level of the grammar, operands of all four types,
// references with members and indexes, built-in, subroutine and exec calls.
// Divisors are non-zero but for a rare unguarded one; bounded() gives an
// integer whose range is known, for loop limits and recursion depths.
#include <cstdio>

#include "ScriptGenerator.h"

namespace zarn::corpus {

namespace {

// Expressions are built as text by a descent from expr() through comparison(), additive(), term(),
// unary() and primary() to atom(), with a depth that grows until only literals and unindexed
// references are left. The builders draw on body_ for names, arrays, records and open loops.
// userCall() and execCall() charge body_ for what they run and return an empty text when they
// cannot be afforded, so their callers must have a replacement ready. The text is final once
// returned, and its cost has then been charged.
constexpr int kDeepest = 3;  // nesting of parentheses and operators

const std::vector<std::string> kIntegers = {
    "0", "1", "2", "3", "4", "5", "7", "10", "12", "42", "100", "255", "1000", "65535", "65536",
    "2147483647", "2147483648", "0x1F", "0XfF", "017", "09", "32767"};
const std::vector<std::string> kReals = {"0.5", "1.5", "2.", ".25", "3.75", "0.1", "10.0",
                                         "1000000.0", "0.0001", "123.456", "2.5", "99.99"};
// No '>' (the prompt), no '\' and nothing beyond printable ASCII.
const std::vector<std::string> kTexts = {
    "", "0", "1", "12", "2.5", "-3", " 7", "abc", "Apple", "APPLE", "0x10", "08", "010", "1e3",
    "12abc", "x y", "3.0", ".5", "-0.5", "999999", "2147483648", "^t", "^x41B", "^\"q^\"", "^^",
    "a;b", "//", "k", "K", "Key", "  ", "7.25", "1.5e2", "-", "0.0"};
const std::vector<std::string> kMembers = {"x", "y", "len", "name", "m1", "Count", "n"};
// The quotes are part of each entry, since index() puts it between the brackets as it stands.
const std::vector<std::string> kKeys = {"\"k\"", "\"Key\"", "\"KEY\"", "\"apple\"", "\"1\"",
                                        "\"2\"", "\"\"", "\" k\""};
// Repeated entries act as weights: "+" and "#" come up 3 times in 11, "-" twice, the others once.
const char* const kAdditive[] = {"+", "+", "+", "-", "-", "#", "#", "#", "&", "|", "^"};
const char* const kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};

}  // namespace

// Only asks, charges nothing. With budget 80, spent 20 and mult 4, a cost of 15 just fits (80) and
// 16 does not (84).
bool ScriptGenerator::affordable(long cost) const {
  return body_.spent + body_.mult * cost <= body_.budget;
}

// Does not check the budget, so callers that must stay under it ask affordable() first.
void ScriptGenerator::charge(long cost) { body_.spent += body_.mult * cost; }

// About one time in twelve the case of every letter is swapped, "mk2" becoming "MK2". This is only
// right for names that the script language matches without regard to case.
std::string ScriptGenerator::spelled(const std::string& name) {
  if (!c_.percent(8)) return name;
  std::string s = name;
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    else if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  }
  return s;
}

std::string ScriptGenerator::expr(int depth) {
  if (depth < kDeepest && c_.percent(7))
    return join({comparison(depth + 1), c_.percent(50) ? " and " : " or ", comparison(depth + 1)});
  return comparison(depth);
}

std::string ScriptGenerator::condition(int depth) {
  // Stays in scope for the whole method, so that an exec built below is recorded as run in a
  // condition unless a nested builder sets another context.
  ExecContext context(context_, "condition");
  switch (c_.weighted({50, 20, 10, 8, 6})) {
    case 0: return comparison(depth + 1);  // often a comparison, not always
    case 1:
      return join({additive(depth + 1), " ", kComparisons[c_.below(6)], " ", additive(depth + 1)});
    case 2: return expr(depth + 1);
    case 3: {
      std::string e = execCall(depth + 1);
      // Comparing with an integer makes a condition out of whatever the script returns.
      if (!e.empty()) return join({e, " ", kComparisons[c_.below(6)], " ", intLiteral()});
      return comparison(depth + 1);
    }
    default: {
      std::string u = userCall(depth + 1);
      return u.empty() ? comparison(depth + 1) : u;
    }
  }
}

std::string ScriptGenerator::comparison(int depth) {
  if (c_.percent(15))
    return join({additive(depth), " ", kComparisons[c_.below(6)], " ", additive(depth)});
  return additive(depth);
}

std::string ScriptGenerator::additive(int depth) {
  std::string s = term(depth);
  // At the deepest level there are no further operands; above it there are up to two, each built
  // one level deeper, which keeps the text from growing without end.
  int n = depth >= kDeepest ? 0 : (int)c_.weighted({60, 32, 8});
  for (int i = 0; i < n; ++i) {
    const char* op = kAdditive[c_.below(sizeof kAdditive / sizeof *kAdditive)];
    s += c_.percent(10) ? std::string(op) : " " + std::string(op) + " ";
    s += term(depth + 1);
  }
  return s;
}

std::string ScriptGenerator::term(int depth) {
  std::string s = unary(depth);
  if (depth < kDeepest && c_.percent(20)) {
    switch (c_.below(4)) {
      case 0:
      case 1: s += " * " + unary(depth + 1); break;
      // The flag tells divisor() whether a fraction such as 0.5 may be used; for "%" it may not.
      case 2: s += " / " + divisor(depth + 1, false); break;
      default: s += " % " + divisor(depth + 1, true); break;
    }
  }
  return s;
}

std::string ScriptGenerator::unary(int depth) {
  if (c_.percent(6)) return "-" + primary(depth);
  if (c_.percent(1)) return "+" + primary(depth);
  return primary(depth);
}

std::string ScriptGenerator::primary(int depth) {
  if (depth < kDeepest && c_.percent(12)) return "(" + expr(depth + 1) + ")";
  return atom(depth);
}

std::string ScriptGenerator::atom(int depth) {
  // This ends the descent: past kDeepest no call and no bracket is opened, and reference() leaves
  // out its indexed forms.
  if (depth > kDeepest) return c_.percent(50) ? literal() : reference(depth);
  const bool inner = depth >= 2;
  // From depth 2 on, calls become rarer: built-in ones drop from weight 13 to 5, subroutines from
  // 9 to 3, exec from 3 to 1.
  switch (c_.weighted({30, 40, inner ? 5u : 13u, inner ? 3u : 9u, inner ? 1u : 3u, 3})) {
    case 0: return literal();
    case 1: return reference(depth);
    case 2: return builtinCall(depth);
    case 3: {
      std::string u = userCall(depth);
      // An empty text means that no subroutine can be called from here within the budget; a
      // reference takes its place.
      return u.empty() ? reference(depth) : u;
    }
    case 4: {
      std::string e = execCall(depth);
      return e.empty() ? literal() : e;
    }
    default:
      switch (c_.below(4)) {
        case 0: return spelled("zscenv");
        case 1: return "argc()";
        case 2: return "arg(" + std::to_string(c_.range(1, 3)) + ")";
        default: return c_.percent(30) ? "()" : literal();
      }
  }
}

std::string ScriptGenerator::literal() {
  switch (c_.weighted({45, 20, 35})) {
    case 0: return intLiteral();
    case 1: return realLiteral();
    default: return textLiteral();
  }
}

std::string ScriptGenerator::intLiteral() {
  // Small digits are favoured; the other picks bring hexadecimal forms, leading zeros and values
  // around the 32-bit limits.
  if (c_.percent(60)) return std::to_string(c_.range(0, 9));
  return c_.pick(kIntegers);
}

std::string ScriptGenerator::realLiteral() { return c_.pick(kReals); }

std::string ScriptGenerator::textLiteral() { return "\"" + c_.pick(kTexts) + "\""; }

std::string ScriptGenerator::reference(int depth) {
  const Body& b = body_;
  const bool plain = depth > kDeepest;  // no more indexes
  // A drawn form may have nothing to refer to, as when no array exists yet. Four draws are made
  // before a literal is used instead.
  for (int tries = 0; tries < 4; ++tries) {
    switch (c_.weighted({40, 14, plain ? 0u : 14u, plain ? 0u : 5u, plain ? 0u : 3u, 10, 8, 3, 3})) {
      case 0:
        // Counters, among them the depth of a recursive subroutine, are read here like other
        // names, but are kept in a list of their own because they must not be assigned.
        if (!b.counters.empty() && (b.names.empty() || c_.percent(20))) return spelled(c_.pick(b.counters));
        if (!b.names.empty()) return spelled(c_.pick(b.names));
        break;
      case 1:
        if (!globals_.empty() || !consts_.empty()) {
          // With only one of the two lists filled, that one is taken; with both, globals come up
          // in 60% of cases. The pick never meets an empty list.
          bool g = consts_.empty() || (!globals_.empty() && c_.percent(60));
          return spelled(c_.pick(g ? globals_ : consts_));
        }
        break;
      case 2:
        if (!b.arrays.empty()) return join({spelled(c_.pick(b.arrays)), "[", index(depth + 1), "]"});
        break;
      case 3:
        if (!b.arrays.empty())
          return join({c_.pick(b.arrays), "[", index(depth + 1), "].", c_.pick(kMembers)});
        break;
      case 4:
        if (!b.arrays.empty())
          return join({c_.pick(b.arrays), "[", index(depth + 1), "][", index(depth + 1), "]"});
        break;
      case 5:
        if (!b.records.empty()) return join({spelled(c_.pick(b.records)), ".", c_.pick(kMembers)});
        break;
      case 6:
        if (!b.pool.empty()) {
          if (!b.loops.empty() && c_.percent(70))
            return b.pool + "[" + b.loops[c_.below((uint32_t)b.loops.size())].counter + " % 4 + 1]";
          // makePool() sets elements 1 to 4, so 0 and 5 read elements that it left unset.
          return b.pool + "[" + std::to_string(c_.range(0, 5)) + "]";
        }
        break;
      case 7:
        if (!b.names.empty()) return join({c_.pick(b.names), ".", c_.pick(kMembers)});
        break;
      default:
        return "u" + std::to_string(c_.range(1, 3));  // never assigned: empty
    }
  }
  return literal();
}

std::string ScriptGenerator::index(int depth) {
  ExecContext context(context_, "index");
  switch (c_.weighted({30, 20, 15, 5, 4, 14, 3, 2})) {
    case 0: return std::to_string(c_.range(0, 4));
    case 1:
      if (!body_.loops.empty()) {
        const std::string& k = body_.loops[c_.below((uint32_t)body_.loops.size())].counter;
        // The remainder form keeps a longer loop within 1 to 3: a counter of 4 gives 2.
        return c_.percent(50) ? k : k + " % 3 + 1";
      }
      return "1";
    case 2: return c_.pick(kKeys);
    // Reals and the computed "3 - 2" stand beside the plain integers and the text key "1", so
    // elements are reached through indexes of different types.
    case 3: return c_.percent(50) ? "1.0" : "2.0";
    case 4: return "3 - 2";
    case 5: return expr(depth + 1);
    case 6: {
      std::string e = execCall(depth + 1);
      // Where no exec can be afforded, a constant keeps the brackets from being empty.
      return e.empty() ? "2" : e;
    }
    default: {
      std::string u = userCall(depth + 1);
      return u.empty() ? "3" : u;
    }
  }
}

// A small integer argument: a position, a count, a width.
std::string ScriptGenerator::smallArgument(int depth) {
  // The range takes in a negative, zero and positions past the end of the shorter texts.
  if (c_.percent(70)) return std::to_string(c_.range(-1, 6));
  if (!body_.loops.empty() && c_.percent(50)) return body_.loops.back().counter;
  // This value can be of any size or type, so a caller that needs a limit must use bounded()
  // instead.
  return primary(depth + 1);
}

std::string ScriptGenerator::builtinCall(int depth) {
  ExecContext context(context_, "argument");
  int d = depth + 1;
  switch (c_.below(17)) {
    case 0: return "len(" + expr(d) + ")";
    case 1:
      return join({"mid(", expr(d), ", ", smallArgument(d), c_.percent(60) ? ", " + smallArgument(d) : "", ")"});
    case 2: return join({"left(", expr(d), ", ", smallArgument(d), ")"});
    case 3: return join({"right(", expr(d), ", ", smallArgument(d), ")"});
    case 4: return join({"instr(", expr(d), ", ", expr(d), ")"});
    case 5: return "asc(" + expr(d) + ")";
    case 6:
      // Codes 33 to 126 are the visible ASCII characters; one time in five the argument is any
      // primary value.
      return "chr(" + (c_.percent(80) ? std::to_string(c_.range(33, 126)) : primary(d)) + ")";
    case 7: return "hex(" + expr(d) + ")";
    case 8: return "oct(" + expr(d) + ")";
    case 9: return join({spelled("lcase"), "(", expr(d), ")"});
    case 10: return "ucase(" + expr(d) + ")";
    case 11:
      // The width is bounded because an arbitrary number here could ask for a very long text.
      return join({"pad(", expr(d), ", ", bounded(0, 10, d),
                   c_.percent(50) ? ", " + std::to_string(c_.range(0, 2)) : "", ")"});
    case 12: return join({"isstrtype(", expr(d), ", ", std::to_string(c_.range(0, 4)), ")"});
    case 13: return "ext(" + primary(d) + ")";
    case 14: return join({"len(", expr(d), " # ", expr(d), ")"});
    case 15: return join({"instr(", textLiteral(), ", ", primary(d), ")"});
    default: return join({"mid(", textLiteral(), ", ", smallArgument(d), ")"});
  }
}

// A call of a later subroutine; with `argument`, one that has a parameter
// other than a depth, which gets that argument.
std::string ScriptGenerator::userCall(int depth, const std::string& argument, int only) {
  std::vector<int> callable;
  // Starting after the current subroutine keeps the calls free of cycles. Those subroutines are
  // already written, so their costs are known.
  for (int i = body_.sub + 1; i < (int)subs_.size(); ++i) {
    const SubInfo& s = subs_[i];
    if (only >= 0 && i != only) continue;
    bool recursive = s.kind == SubInfo::Linear || s.kind == SubInfo::Binary;
    // The first parameter of a recursive subroutine is its depth, so it needs a second one to take
    // the argument; others need just one.
    if (!argument.empty() && s.params.size() < (recursive ? 2u : 1u)) continue;
    // A Hiding subroutine shares its name with a built-in function, so it is reached through
    // builtinCall() and never chosen here.
    if (s.kind != SubInfo::Hiding && affordable(s.cost + 1)) callable.push_back(i);
  }
  if (callable.empty()) return "";
  SubInfo& s = subs_[c_.pick(callable)];
  // Charged before the arguments are written, so nested calls can only spend what this one leaves.
  charge(s.cost + 1);
  // writeSub() reads this for main and adds calls to the subroutines that are still unmarked.
  if (body_.sub == 0) s.calledByMain = true;
  ExecContext context(context_, "argument");
  const bool recursive = s.kind == SubInfo::Linear || s.kind == SubInfo::Binary;
  std::string call = spelled(s.name) + "(";
  for (size_t p = 0; p < s.params.size(); ++p) {
    if (p) call += ", ";
    // The depth must not exceed maxDepth, since the cost of the subroutine was estimated for that
    // many levels.
    if (p == 0 && recursive) call += bounded(c_.percent(50) ? s.maxDepth / 2 : 0, s.maxDepth, depth + 1);
    else if (p == (recursive ? 1u : 0u) && !argument.empty()) call += argument;
    else call += expr(depth + 1);
  }
  return call + ")";
}

// Picks a script after this one, so scripts do not run each other in a circle, and only the main
// script may run the rewriter. When none fits, and sometimes by choice, it settles for an exec of
// an empty line or CLS at cost 1. The result is empty when even that is too much.
std::string ScriptGenerator::execCall(int depth, int only) {
  std::vector<int> runnable;
  for (int i = script_ + 1; i < (int)plan_.scripts.size(); ++i) {
    const ScriptInfo& s = plan_.scripts[i];
    if ((s.rewriter && script_ != 0) || (only >= 0 && i != only)) continue;
    if (affordable(s.cost + 5)) runnable.push_back(i);
  }
  if (runnable.empty() || (only < 0 && c_.percent(8))) {
    if (!affordable(1)) return "";
    charge(1);
    if (plan_.probes) execContexts_.push_back(context_);
    return c_.percent(90) ? "exec(\"\")" : "exec(\"CLS\")";
  }
  ScriptInfo& s = plan_.scripts[c_.pick(runnable)];
  s.used = true;
  charge(s.cost + 5);
  // Must come before the next line, which changes context_ for the arguments: this entry describes
  // where the exec itself stands.
  if (plan_.probes) execContexts_.push_back(context_);
  ExecContext context(context_, "argument");  // its command line
  const std::string& f = s.file;
  // The rewriter is run by its bare file name, without arguments.
  switch (s.rewriter ? 0 : c_.below(5)) {
    case 0: return "exec(\"" + f + "\")";
    case 1: return "exec(\"" + f + " 3 abc\")";
    // The space inside the quotes separates the file name from the value joined on.
    case 2: return "exec(\"" + f + " \" # " + primary(depth + 1) + ")";
    case 3:
      return join({"exec(\"", f, " \" # ", primary(depth + 1), " # \" \" # ", primary(depth + 1), ")"});
    default: return "exec(\"" + f + " \" # " + primary(depth + 1) + " # \" x\")";
  }
}

// Not zero, but for a rare one; a remainder takes the integer form, so 0.5 would be.
std::string ScriptGenerator::divisor(int depth, bool remainder) {
  switch (c_.weighted({60, 30, 2})) {
    case 0:
      // For a remainder the last choice is 3 instead of 0.5, whose integer form is zero.
      return c_.pick(std::vector<std::string>{"2", "3", "7", "\"4\"", "10", "2.5", remainder ? "3" : "0.5"});
    // The remainder lies between -3 and 3 whichever sign it takes, so the sum is 2 to 8 and never
    // zero.
    case 1: return "(" + primary(depth + 1) + " % 4 + 5)";
    default: return primary(depth + 1);  // may be zero
  }
}

// An expression whose integer form lies from lo to hi.
std::string ScriptGenerator::bounded(int lo, int hi, int depth) {
  // A reversed range shrinks to lo alone.
  if (hi < lo) hi = lo;
  int width = hi - lo;
  // A range of fewer than three values has no room for a remainder around a centre, so a plain
  // number is written.
  if (width < 2 || depth >= kDeepest || c_.percent(45)) return std::to_string(c_.range(lo, hi));
  if (c_.percent(10) && lo <= 3 && hi >= 3) return "len(\"abc\")";
  // The remainder lies from 1 - m to m - 1, and k shifts it into the range. For 0 to 10, m = 4
  // allows k from 3 to 7: k = 3 gives 0 to 6, k = 7 gives 4 to 10. The largest m, 6, leaves only k
  // = 5, which covers 0 to 10. A changed limit for m must keep the range of k from becoming empty.
  int m = c_.range(1, width / 2 + 1);
  int k = c_.range(lo + m - 1, hi - m + 1);
  std::string source = primary(depth + 1);
  // A negative k is written as a subtraction, so that no sign follows the plus.
  std::string tail = k < 0 ? " - " + std::to_string(-k) : " + " + std::to_string(k);
  return "(" + source + " % " + std::to_string(m) + tail + ")";
}

}  // namespace zarn::corpus
