// A script compiled and run while one allocation after another fails (the
// compiler's tables and ops, the VM's registers and frames, the values):
// every run prints a beginning of what the whole run prints, then at most
// one report, "Out of memory", and never crashes or leaks (the sanitizer
// build checks both).
#include <gtest/gtest.h>

#include <string>

#include "ScriptHarness.h"
#include "core/Memory.h"

namespace zarn {
namespace {

const char* const kScript =
    "GLOBAL total = 0\n"
    "sub main()\n"
    "  for i = 1 to 3\n"
    "    total = total + twice(i)\n"
    "    if i = 2 then\n"
    "      goto later\n"
    "    elseif i = 3\n"
    "      a[i] = \"x\" # i\n"
    "    end if\n"
    "later:\n"
    "    n = 0\n"
    "    while n < i\n"
    "      n = n + 1\n"
    "    wend\n"
    "  next\n"
    "  printl(total, \" \", a[3], \" \", len(mid(\"abcdef\", 2, 3)))\n"
    "  r = exec(\"\")\n"
    "  printl(r)\n"
    "end sub\n"
    "sub twice(k)\n"
    "  return k * 2\n"
    "end sub\n";

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST(CompileMemory, EveryFailedAllocationGivesTheOutputSoFarAndOutOfMemory) {
  ScriptHarness h;
  h.putFile("T.ZSC", kScript);
  const std::string whole = h.run("T.ZSC");
  ASSERT_EQ(whole, "12 x3 3\n-1\n");
  // (Without memory for its path the script is named by nothing.)
  const std::string report = "Error running script '";
  int failed = 0;
  for (u64 k = 1; k < 20000; ++k) {
    memFailAt(memAllocCount() + k);
    const std::string out = h.run("T.ZSC");
    const bool injected = memFailureInjected();
    memFailAt(0);
    if (!injected) break;  // past the run's last allocation
    ++failed;
    if (out == whole) continue;
    const size_t at = out.find(report);
    const std::string before = at == std::string::npos ? out : out.substr(0, at);
    EXPECT_TRUE(startsWith(whole, before)) << "allocation " << k << ": " << out;
    if (at != std::string::npos) {
      EXPECT_NE(out.find("Out of memory.\r\n", at), std::string::npos) << "allocation " << k << ": " << out;
    }
  }
  EXPECT_GT(failed, 100);
}

}  // namespace
}  // namespace zarn
