// Writes one script of a generated program: its constants and globals, its
// subroutines and their bodies. The parts are in ScriptGenerator.cpp,
// Expressions.cpp, Statements.cpp, DataStatements.cpp, CallStatements.cpp
// and Faults.cpp.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Choices.h"

namespace zarn::corpus {

constexpr int kDeepestBlock = 3;  // nesting of IF blocks and loops

// The scripts of one program and what a run of each costs.
struct ScriptInfo {
  std::string file;     // STEMA.ZSC
  long cost = 0;        // statements one run takes at most (an estimate)
  bool rewriter = false;
  bool used = false;    // some script runs it
};

struct ProgramPlan {
  std::string stem;
  std::vector<ScriptInfo> scripts;  // [0] is the main script, then the sub-scripts
  int errorScript = -1;             // the script that holds the program's planned error
  bool selfExec = false;            // the main script runs itself once more
  bool probes = false;              // lines starting "@" that show what ran
};

struct SubInfo {
  enum Kind { Plain, Record, Linear, Binary, Hiding };
  std::string name;
  std::vector<std::string> params;
  Kind kind = Plain;
  long cost = 1;      // statements one call takes at most, recursion included
  int maxDepth = 0;   // recursive kinds: the largest depth a caller passes
  bool calledByMain = false;
};

struct Loop {
  bool isFor;
  std::string counter;
  int id;
};

// A GOTO written whose label is still to come, and the loops it was in.
struct PendingLabel {
  std::string name;
  std::vector<int> loops;
  int probe;  // the line that says where the GOTO goes, -1 without probes
};

// The subroutine body being written.
struct Body {
  int sub = 0;                       // index into subs_
  std::vector<std::string> names;    // locals and parameters that hold a value
  std::vector<std::string> counters; // loop counters: read, never assigned
  std::vector<std::string> arrays;   // locals with elements
  std::vector<std::string> records;  // locals with members
  std::vector<Loop> loops;
  std::string pool;                  // an array of values of mixed types
  long mult = 1;                     // how often the current line runs per call
  long spent = 0;                    // statements of one call so far (times mult)
  long budget = 0;
  std::vector<PendingLabel> pendingLabels;
  std::string retryLabel, retryCounter;    // a bounded GOTO back
  std::vector<int> retryLoops;             // the loops around its label
  int retryTimes = 0;
  bool retryPlaced = false, retryUsed = false;
  bool errorHere = false;            // the planned error goes into this body
  int depth = 0;                     // nesting of blocks
};

class ScriptGenerator {
 public:
  ScriptGenerator(Choices& choices, ProgramPlan& plan, int script);
  // The whole script; cost() is known afterwards.
  std::string write();
  long cost() const { return cost_; }

 private:
  // Expressions.cpp
  std::string expr(int depth);
  std::string condition(int depth);
  std::string comparison(int depth);
  std::string additive(int depth);
  std::string term(int depth);
  std::string unary(int depth);
  std::string primary(int depth);
  std::string atom(int depth);
  std::string literal();
  std::string intLiteral();
  std::string realLiteral();
  std::string textLiteral();
  std::string reference(int depth);
  std::string index(int depth);
  std::string builtinCall(int depth);
  std::string userCall(int depth, const std::string& argument = "", int only = -1);
  std::string execCall(int depth, int only = -1);
  std::string smallArgument(int depth);
  std::string divisor(int depth, bool remainder);
  std::string bounded(int lo, int hi, int depth);
  std::string spelled(const std::string& name);
  bool affordable(long cost) const;
  void charge(long cost);

  // Statements.cpp, DataStatements.cpp, CallStatements.cpp
  void block(int count);
  void loopBlock(bool isFor, const std::string& counter, long turns, int count);
  void statement();
  void assignment();
  void printLine();
  void ifBlock();
  void forLoop();
  void whileLoop();
  void loopExit();
  void gotoForward();
  void retryBack();
  void structures();
  void fileWork();
  void callStatement();
  void execSite(int only);
  void typeSwitch();
  void placeLabels(bool all);
  std::vector<int> openLoops() const;
  bool jumpAllowed(const std::vector<int>& from, const std::vector<int>& to) const;
  bool jumpAllowedOut(const std::vector<int>& from, const std::vector<int>& to) const;
  void makePool();
  std::string target();
  std::string newName(const char* prefix);
  void line(const std::string& text);
  void known(const std::string& name);
  void counted(const std::string& name);
  std::string tag();
  std::string anyArray();
  std::string anyRecord();
  std::string member();

  // Faults.cpp
  void fault();
  std::string faultLine();
  void badEnding();

  // ScriptGenerator.cpp
  void planSubs();
  void writeSub(int index);
  void writeRecursiveBody(const SubInfo& sub);
  std::vector<std::string> topLevel();

  Choices& c_;
  ProgramPlan& plan_;
  int script_;
  std::string stem_;
  std::vector<SubInfo> subs_;
  std::vector<std::string> globals_;
  std::vector<std::string> consts_;
  std::vector<std::string> lines_;  // the sub being written
  Body body_;
  int names_ = 0;
  long cost_ = 0;
  long initCost_ = 0;
  bool errorPlaced_ = false;
  int errorSub_ = -1;
  int tags_ = 0;
  const char* context_ = "statement";       // where an exec goes (for probes)
  std::vector<std::string> execContexts_;  // of the line being written
  int loopIds_ = 0;
  bool constCounterUsed_ = false;
  std::vector<std::pair<int, std::string>> labels_;  // every label so far, with its sub
};

// Marks what an expression being written is, for the probe of an exec in it.
class ExecContext {
 public:
  ExecContext(const char*& slot, const char* now) : slot_(slot), before_(slot) { slot = now; }
  ~ExecContext() { slot_ = before_; }

 private:
  const char*& slot_;
  const char* before_;
};

// Script text helpers (ScriptText.cpp).
// The pieces one after the other. The elements of a braced list are
// evaluated from left to right, the operands of + in an order the compiler
// chooses: pieces that take decisions go through join, so that every
// compiler takes them in the same order and makes the same program.
std::string join(std::initializer_list<std::string> pieces);
// The text as a string literal of the language, quotes included.
std::string quoted(const std::string& text);
// The script with every small letter inside its string literals moved one
// letter on (z to a): the same length, so every line starts where it did.
std::string rotateLiterals(const std::string& script);

}  // namespace zarn::corpus
