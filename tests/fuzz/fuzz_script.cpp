// The bytes as a script, C:\WORK\FUZZ.ZSC, run as a command line through
// the shell on the in-memory machine: pre-scan, then execution, built-ins
// included. A script ends by itself, by an error, or when the statement
// budget runs out (so endless loops end). An input that starts with a zero
// byte gives the command line itself in its first line and the script in
// the rest, so shell commands and arguments are fuzzed too. One that starts
// with the byte 1 names, in its next two bytes, the allocation of the run
// that fails; the script follows.
//
// The script may run other scripts and change itself while it runs, from
// anywhere a call may stand (an index, an argument, a condition): exec of
// itself, of SUB.ZSC (a small script with a loop), of "" (which only closes
// and reopens the script), and of the program REWRITE, which writes
// FUZZ.ZSC anew: with the bytes after the script's first Ctrl-Z (which ends
// the script as it is read) when it has one, else with the script's own text
// whose digits are each one higher (9 becomes 0: the same length, other
// values); `REWRITE n` cuts the script to its first n bytes instead.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FakeMachine.h"
#include "FuzzTargets.h"
#include "builtins/TimeBuiltins.h"
#include "builtins/TimeText.h"
#include "core/EnvBlock.h"
#include "core/Memory.h"
#include "language/Vm.h"
#include "platform/Programs.h"
#include "platform/Stack.h"
#include "shell/CommandShell.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

constexpr u32 kStatements = 2000;
constexpr size_t kMemory = size_t(64) * 1024 * 1024;
constexpr size_t kLongestLine = 127;  // what the prompt takes

int runLine(void* line) {
  runShellLine(static_cast<const std::string*>(line)->c_str());
  return 0;
}

// The one environment block has no way to be emptied (entries with lower-case
// names cannot even be removed); it owns nothing outside itself, so it is
// simply made anew in place.
void rebuildEnvironment(const char* const* entries) {
  EnvBlock& env = shellEnvironment();
  env.~EnvBlock();
  ::new (static_cast<void*>(&env)) EnvBlock(entries);
}

// The process-wide state a script may change: kept before a run and put
// back after it, so that a test process sees no trace of the fuzz inputs.
struct ProcessStateKeeper {
  u16 running = shellRunning, breaks = breakEnabled, screen = textScreenEnabled, locale = localeFlags;
  u32 random = randomState;
  std::vector<std::string> environment;

  ProcessStateKeeper() {
    EnvBlock& env = shellEnvironment();
    for (const char* e = env.first(); e; e = env.next(e)) environment.push_back(e);
  }
  ~ProcessStateKeeper() {
    shellRunning = running;
    breakPending = 0;
    exitRequested = 0;
    breakEnabled = breaks;
    textScreenEnabled = screen;
    localeFlags = locale;
    randomState = random;
    std::vector<const char*> entries;
    for (const std::string& e : environment) entries.push_back(e.c_str());
    entries.push_back(nullptr);
    rebuildEnvironment(entries.data());
  }
};

// The machine a fuzz input runs on: its output goes nowhere (with
// ZARN_FUZZ_ECHO set in the environment it goes to standard error, to see
// what a kept input does), its keyboard input has ended, and its clock
// stands at a fixed time just before midnight.
void fuzzSettings(FakeMachine& machine) {
  CaptureSink& output = machine.console.capture();
  output.keep = false;
  output.echo = std::getenv("ZARN_FUZZ_ECHO") != nullptr;
  machine.keyboard.waitingAtEnd = true;
  machine.keyboard.endedAtEnd = true;
  machine.clock.ms = 5000;
  DateTime& t = machine.clock.local;
  t.year = 1994;
  t.month = 6;
  t.day = 30;
  t.hour = 23;
  t.minute = 59;
  t.second = 58;
}

// A script that other scripts run: a loop, a value from its arguments.
const char* const kSubScript =
    "sub main()\r\n"
    "  n = argc()\r\n"
    "  for i = 1 to 3\r\n"
    "    n = n + i\r\n"
    "  next\r\n"
    "  return n # arg(1)\r\n"
    "end sub\r\n";

// The text REWRITE writes without an argument (see the top).
std::string rewrittenText(const std::string& script) {
  const size_t end = script.find('\x1a');
  if (end != std::string::npos) return script.substr(end + 1);
  std::string text = script;
  for (char& c : text)
    if (c >= '0' && c <= '9') c = c == '9' ? '0' : (char)(c + 1);
  return text;
}

// The programs of the fuzz machine: REWRITE (see the top) runs and gives 0;
// no other program exists.
class FuzzPrograms : public ProgramRunner {
 public:
  FuzzPrograms(MemoryDisk& disk, const std::string& script) : disk_(disk), script_(script) {}

  ProgramResult run(const char* hostPath, char* const argv[], char* const[]) override {
    ProgramResult result;
    const std::string path(hostPath);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name != "REWRITE" && name != "rewrite") {
      result.errorValue = kExecNotFound;
      return result;
    }
    std::string text = rewrittenText(script_);
    if (argv[0] && argv[1]) text = script_.substr(0, std::strtoul(argv[1], nullptr, 10));
    disk_.putFile("FUZZ.ZSC", text);
    result.started = true;
    return result;
  }

 private:
  MemoryDisk& disk_;
  const std::string& script_;
};

// Every run starts from the state of a fresh shell, with a small fixed
// environment instead of the process's own.
void startLikeAFreshShell() {
  shellRunning = 1;
  breakPending = 0;
  exitRequested = 0;
  breakEnabled = 1;
  textScreenEnabled = 1;
  localeFlags = 0;
  randomState = 1;
  static const char* const kEntries[] = {"PATH=C:\\BIN;C:\\WORK", "COMSPEC=C:\\ZARN.EXE", "lower=hidden", nullptr};
  rebuildEnvironment(kEntries);
}

}  // namespace

int fuzzScript(const u8* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string line = "FUZZ.ZSC";
  std::string script = input;
  u32 failing = 0;
  if (input.size() >= 3 && input[0] == 1) {
    failing = 1 + ((u32)(u8)input[1] | (u32)(u8)input[2] << 8);
    script = input.substr(3);
  } else if (!input.empty() && input[0] == 0) {
    size_t end = input.find('\n', 1);
    if (end == std::string::npos) end = input.size();
    line = input.substr(1, end - 1);
    line = line.substr(0, line.find('\0')).substr(0, kLongestLine);
    script = end < input.size() ? input.substr(end + 1) : std::string();
  }

  ProcessStateKeeper keeper;
  FakeMachine machine;
  fuzzSettings(machine);
  machine.disk.putFile("FUZZ.ZSC", script);
  machine.disk.putFile("SUB.ZSC", kSubScript);
  machine.disk.putFile("DATA.TXT", "first line\r\nsecond line\r\n\x1a after the end\r\n");
  FuzzPrograms programs(machine.disk, script);
  machine.use(programs);
  startLikeAFreshShell();
  const size_t budget = memBudget();
  memSetBudget(kMemory);
  const size_t inUse = memInUse();
  statementBudget = kStatements;
  if (failing) memFailAt(memAllocCount() + failing);
  runOnInterpreterStack(runLine, &line);
  memFailAt(0);
  statementBudget = 0;
  memSetBudget(budget);
  // The pooled build keeps recycled temporaries; without pooling every block
  // must have come back.
  if (!kMemoryPooling) fuzzCheck(memInUse() == inUse, "a script run leaves no memory behind");
  return 0;
}

}  // namespace zarn
