// zcorpus: the tool behind tests/corpus/corpus.sh.
//
//   zcorpus generate FIRST COUNT        programs with the seeds FIRST.. as a bundle without outputs
//   zcorpus probes BUNDLE               the programs of the bundle made again from their seeds, with
//                                       the probe lines that tell what ran (ProgramGenerator.h)
//   zcorpus extract BUNDLE DIR [ID]     writes the files of the programs (or of one) into DIR and
//                                       prints their command lines, one a line
//   zcorpus cut BUNDLE TRANSCRIPT DIR ID  prints the encoded output of one program, cut from the
//                                       transcript of a shell run in DIR
//   zcorpus fill BUNDLE OUTPUTS         prints the bundle with the output of each program from
//                                       OUTPUTS/ID.out; programs without one are left out
//   zcorpus same BUNDLE...              whether the generator still makes the programs of the
//                                       bundles from their seeds, on this build's compiler too
//   zcorpus split BUNDLE TRANSCRIPT DIR OUTPUTS  writes the output of every program to OUTPUTS/ID.out
//   zcorpus check BUNDLE TRANSCRIPT DIR compares the outputs in the transcript of a shell run of
//                                       all the programs in DIR with the recorded ones; reports
//                                       every program that differs with its files and a diff
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Bundle.h"
#include "ProgramGenerator.h"

using namespace zarn::corpus;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zcorpus generate FIRST COUNT | probes BUNDLE | same BUNDLE... | extract BUNDLE DIR [ID] |\n"
               "       cut BUNDLE TRANSCRIPT DIR ID | split BUNDLE TRANSCRIPT DIR OUTPUTS |\n"
               "       fill BUNDLE OUTPUTS | check BUNDLE TRANSCRIPT DIR\n");
  return 2;
}

bool load(const char* path, std::vector<BundleEntry>& entries) {
  std::string error;
  if (readBundle(path, entries, error)) return true;
  std::fprintf(stderr, "zcorpus: %s\n", error.c_str());
  return false;
}

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::string realFolder(const char* dir) {
  char* real = realpath(dir, nullptr);
  std::string s = real ? real : dir;
  std::free(real);
  return s;
}

std::string stemOf(long seed) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "P%05ld", seed);
  return stem;
}

void writeGenerated(long seed, bool probes) {
  SeededChoices choices((uint64_t)seed);
  BundleEntry e;
  e.id = stemOf(seed);
  e.program = generateProgram(choices, e.id, probes);
  std::fputs((formatEntry(e) + "\n").c_str(), stdout);
}

int generate(long first, long count) {
  for (long seed = first; seed < first + count; ++seed) writeGenerated(seed, false);
  return 0;
}

// The seed a program is named after, or -1.
long seedOf(const BundleEntry& e) {
  long seed = e.id.size() > 1 ? std::atol(e.id.c_str() + 1) : -1;
  if (seed >= 0 && stemOf(seed) == e.id) return seed;
  std::fprintf(stderr, "zcorpus: %s is not named after a seed\n", e.id.c_str());
  return -1;
}

int probes(const std::vector<BundleEntry>& entries) {
  for (const BundleEntry& e : entries) {
    long seed = seedOf(e);
    if (seed < 0) return 1;
    writeGenerated(seed, true);
  }
  return 0;
}

int same(int count, char** paths) {
  int differ = 0, programs = 0;
  for (int i = 0; i < count; ++i) {
    std::vector<BundleEntry> entries;
    if (!load(paths[i], entries)) return 2;
    for (const BundleEntry& e : entries) {
      ++programs;
      long seed = seedOf(e);
      SeededChoices choices((uint64_t)(seed < 0 ? 0 : seed));
      BundleEntry made;
      made.id = e.id;
      made.program = generateProgram(choices, e.id);
      BundleEntry kept = e;
      kept.recorded = false;
      if (seed >= 0 && formatEntry(made) == formatEntry(kept)) continue;
      if (++differ <= 3)
        std::printf("%s: the generator makes another program now:\n%s", e.id.c_str(),
                    lineDiff(formatEntry(kept), formatEntry(made)).c_str());
    }
  }
  std::printf("%d programs, %d made otherwise%s\n", programs, differ,
              differ ? " (after a change of the generator, record the corpus again)" : "");
  return differ ? 1 : 0;
}

int extract(const std::vector<BundleEntry>& entries, const char* dir, const char* id) {
  for (const BundleEntry& e : entries) {
    if (id && e.id != id) continue;
    if (!writeProgramFiles(e.program, dir)) {
      std::fprintf(stderr, "zcorpus: cannot write the files of %s into %s\n", e.id.c_str(), dir);
      return 1;
    }
    std::printf("%s\n", e.program.command.c_str());
  }
  return 0;
}

std::vector<std::string> commandsOf(const std::vector<BundleEntry>& entries, const char* id) {
  std::vector<std::string> commands;
  for (const BundleEntry& e : entries)
    if (!id || e.id == id) commands.push_back(e.program.command);
  return commands;
}

int cut(const std::vector<BundleEntry>& entries, const std::string& transcript, const char* dir, const char* id) {
  std::vector<std::string> outputs = splitTranscript(transcript, commandsOf(entries, id), realFolder(dir));
  if (outputs.size() != 1) return 1;
  std::fputs(outputs[0].c_str(), stdout);
  return 0;
}

int split(const std::vector<BundleEntry>& entries, const std::string& transcript, const char* dir,
          const std::string& folder) {
  std::vector<std::string> outputs = splitTranscript(transcript, commandsOf(entries, nullptr), realFolder(dir));
  for (size_t k = 0; k < entries.size(); ++k) {
    std::ofstream out(folder + "/" + entries[k].id + ".out", std::ios::binary);
    out << outputs[k];
    if (!out) return 1;
  }
  return 0;
}

int fill(std::vector<BundleEntry>& entries, const std::string& folder) {
  std::fputs("# Programs of the regression corpus and what the shell printed for each.\n"
             "# Written by tests/corpus/corpus.sh record; see tests/corpus/README.md.\n\n",
             stdout);
  for (BundleEntry& e : entries) {
    if (!readFile(folder + "/" + e.id + ".out", e.output)) continue;
    e.recorded = true;
    std::fputs((formatEntry(e) + "\n").c_str(), stdout);
  }
  return 0;
}

int check(std::vector<BundleEntry>& entries, const std::string& transcript, const char* dir) {
  std::vector<std::string> outputs = splitTranscript(transcript, commandsOf(entries, nullptr), realFolder(dir));
  int failed = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    BundleEntry& e = entries[k];
    if (!e.recorded) {
      std::printf("%s has no recorded output\n", e.id.c_str());
      ++failed;
      continue;
    }
    if (outputs[k] == e.output) continue;
    ++failed;
    if (isMissing(outputs[k])) {
      std::printf("FAIL %s: the shell stopped before it.\n", e.id.c_str());
      continue;
    }
    BundleEntry source = e;
    source.recorded = false;
    std::printf("FAIL %s: the output differs from the recorded one.\n%s--- diff (- recorded, + now)\n%s\n",
                e.id.c_str(), formatEntry(source).c_str(), lineDiff(e.output, outputs[k]).c_str());
  }
  std::printf("%zu programs, %d differ\n", entries.size(), failed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string mode = argv[1];
  if (mode == "generate" && argc == 4) {
    long first = std::atol(argv[2]), count = std::atol(argv[3]);
    if (first < 0 || count < 0 || first > 99999 - count) return usage();
    return generate(first, count);
  }
  if (mode == "same" && argc >= 3) return same(argc - 2, argv + 2);
  std::vector<BundleEntry> entries;
  if (argc < 3 || !load(argv[2], entries)) return argc < 3 ? usage() : 2;
  if (mode == "extract" && (argc == 4 || argc == 5)) return extract(entries, argv[3], argc == 5 ? argv[4] : nullptr);
  if (mode == "fill" && argc == 4) return fill(entries, argv[3]);
  if (mode == "probes" && argc == 3) return probes(entries);
  std::string transcript;
  if (argc >= 4 && !readFile(argv[3], transcript)) {
    std::fprintf(stderr, "zcorpus: cannot read %s\n", argv[3]);
    return 2;
  }
  if (mode == "cut" && argc == 6) return cut(entries, transcript, argv[4], argv[5]);
  if (mode == "check" && argc == 5) return check(entries, transcript, argv[4]);
  if (mode == "split" && argc == 6) return split(entries, transcript, argv[4], argv[5]);
  return usage();
}
