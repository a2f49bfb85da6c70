// Script text helpers: string literals, and the rewrite that a sub-script
// applies to the script that runs it.
#include "ScriptGenerator.h"

namespace zarn::corpus {

std::string join(std::initializer_list<std::string> pieces) {
  std::string s;
  for (const std::string& p : pieces) s += p;
  return s;
}

std::string quoted(const std::string& text) {
  std::string s = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '^') s += '^';
    s += ch;
  }
  return s + "\"";
}

std::string rotateLiterals(const std::string& script) {
  std::string out = script;
  bool inText = false;
  for (size_t i = 0; i < out.size(); ++i) {
    char ch = out[i];
    if (ch == '\n') {
      inText = false;  // a string ends at the end of its line
    } else if (!inText) {
      if (ch == '"') inText = true;
      else if (ch == ';' || (ch == '/' && i + 1 < out.size() && out[i + 1] == '/'))
        while (i + 1 < out.size() && out[i + 1] != '\n') ++i;  // a comment
    } else if (ch == '^') {
      ++i;  // the escaped character stays
    } else if (ch == '"') {
      inText = false;
    } else if (ch >= 'a' && ch <= 'z') {
      out[i] = ch == 'z' ? 'a' : char(ch + 1);
    }
  }
  return out;
}

}  // namespace zarn::corpus
