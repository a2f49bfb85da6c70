/*
 * Checks where the command history file is looked for, what saving writes to it and which lines
 * loading takes from it. The path is worked out from two values passed in as text; the other tests
 * save and load a LineHistory through files in a temporary folder and compare the lines or the raw
 * bytes. Files that cannot be used must leave the history in memory as it was.
 */
#include "platform/HostHistoryFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zarn {
namespace {

// Copies each line by its length and not up to a null, since a history line may hold arbitrary
// bytes.
std::vector<std::string> linesOf(const LineHistory& h) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < h.count(); ++i) {
    size_t n = 0;
    const u8* text = h.line(i, &n);
    lines.emplace_back(reinterpret_cast<const char*>(text), n);
  }
  return lines;
}

TEST(HostHistoryFileTest, WhereTheFileIs) {
  struct Case {
    const char* zarnHistory;
    const char* home;
    std::string path;
  };
  // A first value that is set wins over the home folder, even when it is empty. Otherwise the name
  // is added to the home folder, with a slash only where one is missing, and a null or empty home
  // gives no path.
  const std::vector<Case> cases = {
      {nullptr, "/home/ann", "/home/ann/.zarn_history"},
      {nullptr, "/home/ann/", "/home/ann/.zarn_history"},
      {nullptr, "/", "/.zarn_history"},
      {"/tmp/h", "/home/ann", "/tmp/h"},
      {"", "/home/ann", ""},  // an empty value keeps no file
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(historyFilePath(c.zarnHistory, c.home), c.path);
  }
}

class HostHistoryFileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/historyXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static std::string read(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    for (int c; (c = std::getc(f)) != EOF;) out += (char)c;
    std::fclose(f);
    return out;
  }
  std::string dir_;
};

TEST_F(HostHistoryFileFiles, SavedAndReadBackAsTyped) {
  const std::string path = dir_ + "/h";
  LineHistory h;
  // The second line mixes control bytes with bytes above 127, which must be stored as they are,
  // with no escaping.
  const std::vector<std::string> lines = {"SETENV A 1", std::string("a\x03\x82\xff\t\x1b z"), "exit"};
  for (const std::string& line : lines) h.add(line.data(), line.size());
  HostHistoryFile(path).save(h);
  EXPECT_EQ(read(path), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "nobody else reads what was typed";
  LineHistory back;
  // A new object and an empty history make sure that the lines come from the disk and not from
  // memory.
  HostHistoryFile(path).load(back);
  EXPECT_EQ(linesOf(back), lines);
}

TEST_F(HostHistoryFileFiles, WhatAFileGives) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // 127 bytes is the most a line keeps: the row with 130 must lose its three y characters and
  // nothing else.
  const std::string longest(127, 'x');
  const std::vector<Case> cases = {
      {"no line feed at the end", "a\nb", {"a", "b"}},
      {"empty lines passed over", "\n\na\n\n", {"a"}},
      {"a repeated line once", "a\na\nb\n", {"a", "b"}},
      {"long lines cut", longest + "yyy\n", {longest}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(dir_ + "/h", c.bytes);
    LineHistory h;
    HostHistoryFile(dir_ + "/h").load(h);
    EXPECT_EQ(linesOf(h), c.lines);
  }
}

// Of a file too long to read, the last lines are taken, and not the piece
// of a line where the reading starts.
TEST_F(HostHistoryFileFiles, OnlyTheEndOfALongFile) {
  std::string bytes;
  int i = 0;
  while (bytes.size() < 3 * HostHistoryFile::kMostRead) bytes += "line " + std::to_string(i++) + "\n";
  write(dir_ + "/h", bytes);
  LineHistory h;
  HostHistoryFile(dir_ + "/h").load(h);
  std::vector<std::string> lines = linesOf(h);
  // Guards the loop below, which would pass without checking anything if no lines had been read.
  ASSERT_GE(lines.size(), 50u);
  EXPECT_EQ(lines.back(), "line " + std::to_string(i - 1));
  // A piece left from the start of the reading, such as "ne 57", would lack the "line " prefix and
  // fail here.
  for (const std::string& line : lines) EXPECT_EQ(line.compare(0, 5, "line "), 0) << line;
}

// No file, a folder, a path through a file, no path at all: nothing is
// read, a save goes nowhere, and nothing breaks.
TEST_F(HostHistoryFileFiles, FilesThatCannotBeUsedArePassedOver) {
  write(dir_ + "/plain", "x\n");
  mkdir((dir_ + "/folder").c_str(), 0700);
  for (std::string path : {dir_ + "/missing", dir_ + "/folder", dir_ + "/plain/below", std::string()}) {
    SCOPED_TRACE(path);
    LineHistory h;
    h.add("kept", 4);
    HostHistoryFile file(path);
    file.load(h);
    // A load that fails must not clear or change the lines already in the history.
    EXPECT_EQ(linesOf(h), std::vector<std::string>{"kept"});
    file.save(h);
  }
  // Saving to a path below this plain file must fail without touching the file itself.
  EXPECT_EQ(read(dir_ + "/plain"), "x\n");
  EXPECT_EQ(read(dir_ + "/missing"), "kept\n") << "a missing file is made";
}

}  // namespace
}  // namespace zarn
