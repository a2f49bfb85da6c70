// Statements and blocks: assignments to every kind of reference, output,
// IF blocks, FOR and WHILE loops that end by construction, EXITLOOP, RETURN
// and stray NEXT/WEND inside loops, forward GOTOs whose labels come later
// (into and out of loops), one bounded GOTO back. DataStatements.cpp and
// CallStatements.cpp have the rest.
#include "ScriptGenerator.h"

namespace zarn::corpus {

void ScriptGenerator::line(const std::string& text) {
  std::string indent(2 * (body_.depth + 1), ' ');
  if (!execContexts_.empty()) {
    size_t start = text.find_first_not_of(' ');
    bool branch = text.compare(start, 6, "elseif") == 0 || text.compare(start, 6, "ELSEIF") == 0;
    if (!branch) {
      std::string probe = "printl(\"@exec";
      for (const std::string& c : execContexts_) probe += " " + c;
      lines_.push_back(indent + text.substr(0, start) + probe + "\")");
    }
    execContexts_.clear();
  }
  lines_.push_back(indent + text);
}

void ScriptGenerator::known(const std::string& name) {
  for (const std::string& n : body_.names)
    if (n == name) return;
  body_.names.push_back(name);
}

// Counters are read after their loop but never assigned: a loop frame left
// open by a GOTO may take them up again, and must find them still counting.
void ScriptGenerator::counted(const std::string& name) {
  for (const std::string& n : body_.counters)
    if (n == name) return;
  body_.counters.push_back(name);
}

std::string ScriptGenerator::newName(const char* prefix) {
  return prefix + std::to_string(++names_);
}

std::string ScriptGenerator::tag() {
  static const char kLetters[] = "pabcr";
  return std::string(1, kLetters[script_ < 4 ? script_ : 4]) + std::to_string(body_.sub) + "." +
         std::to_string(++tags_) + " ";
}

std::string ScriptGenerator::anyArray() {
  if (body_.arrays.empty() || c_.percent(20)) {
    std::string a = newName("a");
    body_.arrays.push_back(a);
    return a;
  }
  return c_.pick(body_.arrays);
}

// A member that statements assign (expressions also read others).
std::string ScriptGenerator::member() {
  static const char* const kMembers[] = {"x", "y", "name", "m1", "n"};
  return kMembers[c_.below(5)];
}

std::string ScriptGenerator::anyRecord() {
  if (body_.records.empty() || c_.percent(25)) {
    std::string p = newName("p");
    body_.records.push_back(p);
    return p;
  }
  return c_.pick(body_.records);
}

void ScriptGenerator::block(int count) {
  for (int i = 0; i < count; ++i) statement();
}

// The body of a loop of `turns` turns: `count` statements one block deeper,
// with the loop open for them.
void ScriptGenerator::loopBlock(bool isFor, const std::string& counter, long turns, int count) {
  body_.loops.push_back({isFor, counter, ++loopIds_});
  body_.mult *= turns;
  ++body_.depth;
  block(count);
  --body_.depth;
  body_.mult /= turns;
  body_.loops.pop_back();
}

void ScriptGenerator::statement() {
  if (!body_.pendingLabels.empty() && c_.percent(15)) placeLabels(false);
  if (body_.errorHere && !errorPlaced_ && c_.percent(6)) {
    fault();
    return;
  }
  if (!body_.retryLabel.empty() && !body_.retryPlaced && c_.percent(35)) {
    lines_.push_back(body_.retryLabel + ":");
    body_.retryPlaced = true;
    body_.retryLoops = openLoops();
  }
  const bool inLoop = !body_.loops.empty();
  const bool nest = body_.depth < kDeepestBlock;
  const bool retry = body_.retryPlaced && !body_.retryUsed && jumpAllowed(openLoops(), body_.retryLoops);
  const bool scripts = script_ + 1 < (int)plan_.scripts.size();
  switch (c_.weighted({28, 18, nest ? 9u : 0u, nest ? 7u : 0u, nest ? 5u : 0u, 7, 8,
                       inLoop ? 5u : 0u, inLoop ? 5u : 0u, 5, retry ? 3u : 0u, 1, scripts ? 5u : 1u})) {
    case 0: assignment(); break;
    case 1: printLine(); break;
    case 2: ifBlock(); break;
    case 3: forLoop(); break;
    case 4: whileLoop(); break;
    case 5: callStatement(); break;
    case 6: structures(); break;
    case 7: typeSwitch(); break;
    case 8: loopExit(); break;
    case 9: gotoForward(); break;
    case 10: retryBack(); break;
    case 11: fileWork(); break;
    default: execSite(-1); break;
  }
}

std::string ScriptGenerator::target() {
  switch (c_.weighted({30, 30, 8, 12, 10, 4, 4, 2})) {
    case 0: {
      static const char* const kBuiltinNames[] = {"left", "mid", "chr", "len"};
      std::string n = c_.percent(3) ? kBuiltinNames[c_.below(4)] : newName("v");
      return n;
    }
    case 1:
      if (!body_.names.empty()) return spelled(c_.pick(body_.names));
      return newName("v");
    case 2:
      if (!globals_.empty()) return spelled(c_.pick(globals_));
      return newName("v");
    case 3: return join({anyArray(), "[", index(1), "]"});
    case 4: return join({anyRecord(), ".", member()});
    case 5:
      if (!body_.pool.empty()) return body_.pool + "[" + index(1) + "]";
      return newName("v");
    case 6: return join({anyArray(), "[", index(1), "].", member()});
    default: return join({anyArray(), "[", index(1), "][", index(1), "]"});
  }
}

void ScriptGenerator::assignment() {
  charge(1);
  if (!body_.names.empty() && c_.percent(25)) {
    // An update: the same variable on both sides, a different type each turn.
    std::string n = c_.pick(body_.names);
    static const char* const kOps[] = {" + ", " # ", " - ", " * ", " & "};
    line(join({n, " = ", spelled(n), kOps[c_.below(5)], primary(1)}));
    return;
  }
  std::string value = expr(0);
  std::string t = target();
  line(t + " = " + value);
  if (t.find_first_of("[.") == std::string::npos) known(t);
}

void ScriptGenerator::printLine() {
  charge(1);
  if (script_ == 0 && body_.sub == 0 && c_.percent(4)) {
    line("printl(\"" + tag() + "\", arg(0))");
    return;
  }
  std::string s = join({c_.percent(8) ? "print(\"" : "printl(\"", tag(), "\""});
  int items = 1 + (int)c_.weighted({45, 40, 15});
  for (int i = 0; i < items; ++i) s += (i ? ", \" \", " : ", ") + expr(0);
  line(s + ")");
}

void ScriptGenerator::ifBlock() {
  if (!affordable(3)) return assignment();
  charge(1);
  line(join({"if ", condition(0), c_.percent(30) ? " then" : ""}));
  ++body_.depth;
  block(c_.range(1, 3));
  --body_.depth;
  int others = (int)c_.weighted({60, 30, 10});
  for (int i = 0; i < others; ++i) {
    charge(1);
    line(join({c_.percent(90) ? "elseif " : "ELSEIF ", condition(0), c_.percent(20) ? " then" : ""}));
    ++body_.depth;
    block(c_.range(1, 2));
    --body_.depth;
  }
  if (c_.percent(40)) {
    line("else");
    ++body_.depth;
    block(c_.range(1, 2));
    --body_.depth;
  }
  line(c_.percent(90) ? "end if" : "END If");
}

void ScriptGenerator::forLoop() {
  int most = body_.loops.empty() ? c_.range(1, 6) : c_.range(1, 3);
  long turns = most + 2;  // starts go down to -1
  if (body_.loops.size() >= 3 || !affordable(turns * 3 + 2)) return assignment();
  if (body_.pool.empty() && c_.percent(35)) makePool();
  charge(2);
  std::string counter;
  switch (c_.weighted({85, 8, 3})) {
    case 1: counter = anyRecord() + ".c" + std::to_string(loopIds_ + 1); break;  // a member, one per loop
    case 2:
      if (!consts_.empty() && !constCounterUsed_) {
        constCounterUsed_ = true;
        counter = c_.pick(consts_);
        break;
      }
      [[fallthrough]];
    default: counter = newName("i"); break;
  }
  std::string start;
  switch (c_.weighted({55, 10, 8, 7, 10, 5, 5})) {
    case 0: start = "1"; break;
    case 1: start = "0"; break;
    case 2: start = "0.5"; break;
    case 3: start = "\"2\""; break;
    case 4: start = bounded(0, 2, 1); break;
    case 5: start = "-1"; break;
    default: start = "1 + " + counter + " % 2"; break;  // the counter's own value, bounded
  }
  std::string limit;
  {
    ExecContext context(context_, "limit");
    switch (c_.weighted({80, most >= 2 ? 10u : 0u, 5, 5})) {
      case 0: limit = bounded(most > 2 ? most - 2 : 0, most, 1); break;
      case 1: {
        std::string e = execCall(1);
        limit = e.empty() ? std::to_string(most) : "(" + e + " % 2 + " + std::to_string(most - 1) + ")";
        break;
      }
      case 2: limit = "0"; break;
      default: limit = std::to_string(most - 1) + ".5"; break;
    }
  }
  line("for " + spelled(counter) + " = " + start + " to " + limit);
  loopBlock(true, counter, turns, c_.range(1, 4));
  line(c_.percent(95) ? "next" : "NEXT");
  if (!body_.pendingLabels.empty() && c_.percent(40)) placeLabels(false);
  counted(counter);
  if (c_.percent(20)) {
    charge(1);
    line("printl(\"" + tag() + "\", " + counter + ")");
  }
}

void ScriptGenerator::whileLoop() {
  int most = body_.loops.empty() ? c_.range(1, 5) : c_.range(1, 3);
  long turns = most + 1;
  if (body_.loops.size() >= 3 || !affordable(turns * 4 + 2)) return assignment();
  if (body_.pool.empty() && c_.percent(25)) makePool();
  std::string w = newName("w");
  charge(1);
  line(w + " = 0");
  body_.mult *= turns;
  charge(1);
  std::string bound = w + " < " + std::to_string(most);
  std::string test;
  switch (c_.weighted({65, 18, 17})) {
    case 0: test = bound; break;
    case 1: test = bound + " and (" + condition(1) + ")"; break;
    default: test = "(" + condition(1) + ") and " + bound; break;
  }
  line("while " + test);
  body_.loops.push_back({false, w, ++loopIds_});
  ++body_.depth;
  line(w + " = " + w + " + 1");
  charge(1);
  block(c_.range(1, 3));
  --body_.depth;
  body_.loops.pop_back();
  body_.mult /= turns;
  line(c_.percent(95) ? "wend" : "WEND");
  counted(w);
  if (!body_.pendingLabels.empty() && c_.percent(40)) placeLabels(false);
}

void ScriptGenerator::loopExit() {
  charge(2);
  const Loop& inner = body_.loops.back();
  // A NEXT or WEND from the middle of the body passes over the rest of the
  // loop to the line after it once the loop ends, and the loop's own NEXT or
  // WEND then goes on with an outer loop: only main is sure to have none
  // of a caller.
  switch (c_.weighted({45, 8, 20, body_.sub == 0 ? 15u : 0u})) {
    case 0:
      line("if " + condition(1));
      line("  " + std::string(c_.percent(90) ? "exitloop" : "ExitLoop"));
      line("end if");
      break;
    case 1: line("exitloop"); break;
    case 2:
      if (script_ == 0 && body_.sub == 0 && c_.percent(70)) return printLine();
      line("if " + condition(1));
      line("  return " + expr(1));
      line("end if");
      break;
    default:  // another turn at once, from the middle of the body
      line("if " + condition(1));
      line(inner.isFor ? "  next" : "  wend");
      line("end if");
      break;
  }
}

void ScriptGenerator::gotoForward() {
  charge(1);
  std::string label = newName("L");
  std::string jump = "goto " + spelled(label);
  bool guarded = c_.percent(55);
  if (guarded) line("if " + condition(1));
  int probe = -1;
  if (plan_.probes) {
    probe = (int)lines_.size();
    line(guarded ? "  printl(\"@goto\")" : "printl(\"@goto\")");
  }
  line(guarded ? "  " + jump : jump);
  if (guarded) line("end if");
  body_.pendingLabels.push_back({label, openLoops(), probe});
}

std::vector<int> ScriptGenerator::openLoops() const {
  std::vector<int> ids;
  for (const Loop& l : body_.loops) ids.push_back(l.id);
  return ids;
}

// Whether a GOTO inside the loops `from` may jump to a label inside the
// loops `to`: out of loops or within one, always; into a loop only in main.
// Elsewhere the NEXT or WEND of a loop entered so would go on with a loop of
// the caller, which may call this subroutine again without end.
bool ScriptGenerator::jumpAllowed(const std::vector<int>& from, const std::vector<int>& to) const {
  return body_.sub == 0 || jumpAllowedOut(from, to);
}

bool ScriptGenerator::jumpAllowedOut(const std::vector<int>& from, const std::vector<int>& to) const {
  if (to.size() > from.size()) return false;
  for (size_t i = 0; i < to.size(); ++i)
    if (to[i] != from[i]) return false;
  return true;
}

void ScriptGenerator::placeLabels(bool all) {
  std::vector<PendingLabel> left;
  for (const PendingLabel& pending : body_.pendingLabels) {
    if ((!all && c_.percent(50)) || !jumpAllowed(pending.loops, openLoops())) {
      left.push_back(pending);
      continue;
    }
    const std::string& label = pending.name;
    if (pending.probe >= 0) {
      std::vector<int> here = openLoops();
      const char* where = here == pending.loops ? "on" : jumpAllowedOut(pending.loops, here) ? "out" : "in";
      std::string& probe = lines_[pending.probe];
      probe.replace(probe.find("@goto") + 5, 0, std::string(" ") + where);
    }
    labels_.push_back({body_.sub, label});
    if (c_.percent(25)) {
      // Runs only when reached from above.
      line(join({label, ": printl(\"", tag(), "\", ", primary(1), ")"}));
      charge(1);
    } else {
      lines_.push_back((c_.percent(50) ? "" : "  ") + label + ":");
    }
  }
  body_.pendingLabels = left;
}

void ScriptGenerator::retryBack() {
  charge(3);
  const std::string& g = body_.retryCounter;
  line(g + " = " + g + " + 1");
  line("if " + g + " < " + std::to_string(body_.retryTimes));
  if (plan_.probes) line("  printl(\"@goto back\")");
  line("  goto " + spelled(body_.retryLabel));
  line("end if");
  body_.retryUsed = true;
}

}  // namespace zarn::corpus
