// Reading and writing bundles, cutting a shell transcript into the outputs
// of its commands, and a small line diff for the reports of the check.
#include "Bundle.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zarn::corpus {

namespace {

// A string shorter than the prefix simply compares unequal, so callers need no length check.
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A closing line feed starts no further line: "a\n" and "a" both give one line, while "a\n\nb"
// gives three, the middle one empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

const char kNoOutput[] = "(no output: the shell stopped before this program)\n";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match everywhere and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string escapeLine(const std::string& line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  // Unsigned, or bytes from 0x80 up could turn negative and index kHex wrongly. '^' is escaped
  // too, so that a printed "^0D" becomes "^5E0D" and is not taken for a carriage return.
  for (unsigned char ch : line) {
    if (ch >= 0x20 && ch < 0x7f && ch != '^') {
      s += (char)ch;
    } else {
      s += '^';
      s += kHex[ch >> 4];
      s += kHex[ch & 15];
    }
  }
  return s;
}

}  // namespace

// Entries are appended to what the vector already holds; after a failure those begun before the
// bad line stay in it.
bool readBundle(const std::string& path, std::vector<BundleEntry>& entries, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream whole;
  whole << in.rdbuf();
  std::vector<std::string> lines = splitLines(whole.str());
  enum { Outside, InFile, InOutput } state = Outside;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    auto fail = [&](const std::string& what) {
      error = path + ":" + std::to_string(n + 1) + ": " + what;
      return false;
    };
    // InFile is set only after a file was added, so both back() calls are valid. Only the two
    // indent blanks are cut; deeper indentation stays. An empty line is file text even just before
    // "run".
    if (state == InFile && (l.empty() || startsWith(l, "  "))) {
      ProgramFile& f = entries.back().program.files.back();
      f.text += (l.empty() ? std::string() : l.substr(2)) + "\n";
      continue;
    }
    // Kept encoded, mark included, in the form splitTranscript() gives.
    if (state == InOutput && !l.empty() && (l[0] == '|' || l[0] == '~')) {
      entries.back().output += l + "\n";
      continue;
    }
    // Any other line closes the section, even a comment: an indented line after a '#' line is
    // refused as unexpected.
    state = Outside;
    if (l.empty() || l[0] == '#') continue;
    if (startsWith(l, "=== ")) {
      entries.emplace_back();
      entries.back().id = l.substr(4);
    } else if (entries.empty()) {
      return fail("expected '=== ID'");
    } else if (startsWith(l, "file ")) {
      ProgramFile f;
      f.name = l.substr(5);
      // "P00042.ZSC crlf" has 15 characters and is cut to 10. The size test comes first because
      // compare() throws when its start lies past the end.
      if (f.name.size() > 5 && f.name.compare(f.name.size() - 5, 5, " crlf") == 0) {
        f.crlf = true;
        f.name.resize(f.name.size() - 5);
      }
      entries.back().program.files.push_back(f);
      state = InFile;
    } else if (startsWith(l, "run ")) {
      entries.back().program.command = l.substr(4);
    } else if (l == "output") {
      // Set even when no output lines follow, so a silent program differs from one never recorded.
      entries.back().recorded = true;
      state = InOutput;
    } else {
      return fail("unexpected line '" + l + "'");
    }
  }
  return true;
}

std::string formatEntry(const BundleEntry& entry) {
  std::string s = "=== " + entry.id + "\n";
  for (const ProgramFile& f : entry.program.files) {
    s += "file " + f.name + (f.crlf ? " crlf" : "") + "\n";
    for (const std::string& l : splitLines(f.text)) s += l.empty() ? "\n" : "  " + l + "\n";
  }
  s += "run " + entry.program.command + "\n";
  if (entry.recorded) s += "output\n" + entry.output;
  return s;
}

std::string encodeOutput(const std::string& raw) {
  std::string s;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\n', start);
    // Only a last piece without a line feed gets here: "ab\r\nc" gives "|ab^0D" and "~c", while
    // "ab\n" gives just "|ab".
    if (end == std::string::npos) return s + "~" + escapeLine(raw.substr(start)) + "\n";
    s += "|" + escapeLine(raw.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return s;
}

bool writeProgramFiles(const Program& program, const std::string& folder) {
  for (const ProgramFile& f : program.files) {
    std::ofstream out(folder + "/" + f.name, std::ios::binary);
    out << f.written();
    if (!out) return false;
  }
  return true;
}

std::vector<std::string> splitTranscript(const std::string& transcript,
                                         const std::vector<std::string>& commands,
                                         const std::string& folder) {
  std::string dos = "C:" + folder;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::string upper = dos;
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);

  std::vector<std::string> outputs;
  size_t at = std::string::npos;
  if (!commands.empty()) {
    at = transcript.find(">" + commands[0] + "\n");
    if (at != std::string::npos && at > 0 && transcript[at - 1] != '\n') at = std::string::npos;
  }
  for (size_t k = 0; k < commands.size(); ++k) {
    // Once a prompt is not found, every later command lands here too, so the result still has one
    // entry per command.
    if (at == std::string::npos) {
      outputs.push_back(kNoOutput);
      continue;
    }
    // The 2 counts the '>' and the line feed of the echo: for ">A 1\n" at 0 the output starts at
    // 5.
    size_t start = at + commands[k].size() + 2;
    size_t end, next = std::string::npos;
    if (k + 1 < commands.size()) {
      // Searching from the echo's own line feed also finds the next prompt when the command
      // printed nothing. The increment keeps the line feed in the output and puts next on the '>'.
      end = transcript.find("\n>" + commands[k + 1] + "\n", start - 1);
      if (end != std::string::npos) next = ++end;
    } else {
      // A '>' at the very end is taken as the prompt waiting for more input and is cut off;
      // without it the shell counts as stopped.
      end = transcript.size() > start && transcript.back() == '>' ? transcript.size() - 1 : std::string::npos;
    }
    std::string raw = transcript.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Must come before the encoding, which would change a '^' or a non-ASCII byte in the folder
    // name and hide the match.
    replaceAll(raw, dos, "<DIR>");
    replaceAll(raw, upper, "<DIR>");
    std::string encoded = encodeOutput(raw);
    if (end == std::string::npos) encoded += "(the shell stopped here)\n";
    outputs.push_back(encoded);
    at = next;
  }
  return outputs;
}

bool isMissing(const std::string& output) { return output == kNoOutput; }

std::string lineDiff(const std::string& expected, const std::string& actual) {
  std::vector<std::string> a = splitLines(expected), b = splitLines(actual);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  // The bounds keep the tail from overlapping the head: for "x" against "x", "x" the head takes
  // one line, the tail none, and "+x" remains.
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  size_t n = a.size() - head - tail, m = b.size() - head - tail;
  // The longest common subsequence of the middle parts, when small enough.
  std::vector<std::string> ops;  // "-line", "+line", " line"
  // With both sides non-empty, the shorter has at most 2000 lines under this limit, so the lengths
  // fit an unsigned short.
  if (n * m <= 4000000) {
    // lcs[i][j] is the common length of the middle parts from i and j on. It is filled from the
    // end; the extra row and column stay 0.
    std::vector<std::vector<unsigned short>> lcs(n + 1, std::vector<unsigned short>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        lcs[i][j] = a[head + i] == b[head + j] ? lcs[i + 1][j + 1] + 1
                                               : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        ops.push_back(" " + a[head + i]);
        ++i, ++j;
      } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
        // Ties take the removal first, so a changed line shows as "-old" and then "+new".
        ops.push_back("-" + a[head + i++]);
      } else {
        ops.push_back("+" + b[head + j++]);
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) ops.push_back("-" + a[head + i]);
    for (size_t j = 0; j < m; ++j) ops.push_back("+" + b[head + j]);
  }
  std::string s;
  for (size_t i = head >= 2 ? head - 2 : 0; i < head; ++i) s += " " + a[i] + "\n";
  for (const std::string& op : ops) s += op + "\n";
  for (size_t i = 0; i < tail && i < 2; ++i) s += " " + a[a.size() - tail + i] + "\n";
  return s;
}

}  // namespace zarn::corpus
