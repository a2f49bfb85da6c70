// The corpus on disk: bundles of programs with the output the shell printed
// for each, in a text form that shows differences well:
//
//   === P00042                 a program, named by its stem
//   file P00042.ZSC crlf       a file of it ("crlf": carriage return and line feed)
//     sub main()               its lines, indented by two blanks (empty lines stay empty)
//   run P00042.ZSC 5           the command line typed at the prompt
//   output                     what the shell printed after echoing it, up to the next prompt:
//   |text                        a line that ended in a line feed
//   ~text                        a last piece without one
//
// In output lines every byte outside printable ASCII, and '^' itself, is
// written as '^' and two hexadecimal digits (a carriage return is ^0D), and
// the program's folder reads <DIR>. Lines starting with '#' outside files
// are comments.
#pragma once
#include <string>
#include <vector>

#include "ProgramGenerator.h"

namespace zarn::corpus {

struct BundleEntry {
  std::string id;
  Program program;
  bool recorded = false;  // has an output section
  std::string output;     // the encoded output lines, each ending in "\n"
};

// False, with a message, when the file cannot be read or is malformed.
bool readBundle(const std::string& path, std::vector<BundleEntry>& entries, std::string& error);
std::string formatEntry(const BundleEntry& entry);

std::string encodeOutput(const std::string& raw);

// Writes the files of a program into a folder; false when one cannot be written.
bool writeProgramFiles(const Program& program, const std::string& folder);

// The output of each command, cut from a shell transcript (standard output
// of zarn reading the commands from a pipe), with the folder's DOS form
// (as printed and upper-cased) replaced by <DIR>, encoded. A command whose
// output cannot be found (the shell stopped before) gets the text
// "(no output: the shell stopped before this program)", for which
// isMissing() is true.
std::vector<std::string> splitTranscript(const std::string& transcript,
                                         const std::vector<std::string>& commands,
                                         const std::string& folder);
bool isMissing(const std::string& output);

// A line diff of two texts, "-" for lines only in the first, "+" only in
// the second, with two lines of context.
std::string lineDiff(const std::string& expected, const std::string& actual);

}  // namespace zarn::corpus
