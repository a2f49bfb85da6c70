// The bodies of the fuzz targets. Each takes one input, runs it through the
// part of the interpreter it names and stops the program (trap) when an
// invariant does not hold; the sanitizers catch the rest. The libFuzzer
// mains and the regression test of the normal build call the same bodies.
#pragma once
#include <cstddef>

#include "core/Types.h"

namespace zarn {

// The command-line splitter: the bytes up to the first NUL are a line.
int fuzzArgScan(const u8* data, size_t size);
// The script reader: the bytes as a file, read token by token, with and
// without a scrambling key (chosen by the first byte), with positions saved
// and restored.
int fuzzLexer(const u8* data, size_t size);
// The bytes as a script, pre-scanned and run on an in-memory machine.
int fuzzScript(const u8* data, size_t size);
// The bytes as the decisions of the program generator: the program it
// makes, its files on the in-memory machine, run from its command line.
int fuzzProgram(const u8* data, size_t size);
// Values built from the bytes, combined by every operator and conversion.
int fuzzVariable(const u8* data, size_t size);
// A sequence of set, remove and get calls on an environment block, checked
// against a model of the area.
int fuzzEnvBlock(const u8* data, size_t size);

// Stops the program when `holds` is false: a crash the fuzzer records.
void fuzzCheck(bool holds, const char* what);

}  // namespace zarn
