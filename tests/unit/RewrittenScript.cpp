/*
 * Builds both script texts in memory, turning each `after` line into a writel call, then hands
 * them to the harness.
 */
#include "RewrittenScript.h"

namespace zarn {

void putRewrittenScript(ScriptHarness& h, const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  std::string script, rewrite = "sub main()\n  h = open(\"T.ZSC\", \"in-out-trunc\")\n";
  for (const std::string& line : before) script += line + "\r\n";
  for (std::string text : after) {
    // The insert pushes the quote to at + 1, so the search resumes past it; otherwise it would
    // find the same quote forever. For example, a"b becomes a^"b.
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2)) text.insert(at, "^");
    rewrite += "  writel(h, \"" + text + "\")\n";
  }
  h.putFile("T.ZSC", script);
  h.putFile("REWRITE.ZSC", rewrite + "  close(h)\nend sub\n");
}

}  // namespace zarn
