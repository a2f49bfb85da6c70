// The bytes as a script, C:\WORK\FUZZ.ZSC, run as a command line through
// the shell on the fuzz machine (FuzzShell.h): pre-scan, then execution,
// built-ins included. A script ends by itself, by an error, or when the
// statement budget runs out (so endless loops end). An input that starts
// with a zero byte gives the command line itself in its first line and the
// script in the rest, so shell commands and arguments are fuzzed too. One
// that starts with the byte 1 names, in its next two bytes, the allocation
// of the run that fails (takeFailingAllocation); the script follows.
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
#include <string>

#include "FuzzShell.h"
#include "FuzzTargets.h"
#include "platform/Programs.h"

namespace zarn {

namespace {

constexpr size_t kLongestLine = 127;  // what the prompt takes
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

}  // namespace

int fuzzScript(const u8* data, size_t size) {
  const u32 failing = takeFailingAllocation(data, size);
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string line = "FUZZ.ZSC";
  std::string script = input;
  if (!failing && !input.empty() && input[0] == 0) {
    size_t end = input.find('\n', 1);
    if (end == std::string::npos) end = input.size();
    line = input.substr(1, end - 1);
    line = line.substr(0, line.find('\0')).substr(0, kLongestLine);
    script = end < input.size() ? input.substr(end + 1) : std::string();
  }

  FuzzShell shell;
  MemoryDisk& disk = shell.machine.disk;
  disk.putFile("FUZZ.ZSC", script);
  disk.putFile("SUB.ZSC", kSubScript);
  disk.putFile("DATA.TXT", "first line\r\nsecond line\r\n\x1a after the end\r\n");
  FuzzPrograms programs(disk, script);
  shell.machine.use(programs);
  shell.run(line, failing);
  return 0;
}

}  // namespace zarn
