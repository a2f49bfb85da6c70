/*
 * Exercises a file system object that maps DOS drives, paths, searches and text files onto real
 * host folders. Fixture tests work in a temporary tree with two mapped drives: they call the
 * object with DOS names, then compare its answers, or the bytes, modes and names left on disk,
 * with what is expected. Drives are numbered from A as 1, so 3 is C: and 4 is D:. The current
 * drive, a current directory for each drive and the last error number persist between calls, so
 * the order of statements inside a test matters. The wildcard matcher has a table of its own,
 * which needs no files.
 */
#include "platform/HostFileSystem.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "platform/DosWildcard.h"

namespace zarn {
namespace {

// Callback for nftw. remove() takes both files and empty folders, and its nonzero result on
// failure makes nftw stop the walk there.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  chmod(path, 0700);
  return remove(path);
}

// A fresh folder with the drive folders c/ and d/ in it. C: starts at
// c/Work, the start folder; D: at its root.
class HostFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* env = std::getenv("ZARN_TEST_TMP");
    std::string base = env && *env ? env : "/tmp";
    // The result is ignored because the base usually exists already; if it cannot be used, mkdtemp
    // fails below. A missing parent is not created.
    mkdir(base.c_str(), 0777);
    std::string tmpl = base + "/fsXXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer that ends in
    // a null.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    // Symbolic links are resolved because some tests compare these paths with getcwd, which
    // reports the resolved folder.
    char real[PATH_MAX];
    ASSERT_NE(realpath(name.data(), real), nullptr);
    top_ = real;
    c_ = top_ + "/c";
    d_ = top_ + "/d";
    makeDir(c_);
    makeDir(c_ + "/Work");
    makeDir(d_);
    makeDir(d_ + "/Sub");
    writeFile(c_ + "/Work/Notes.txt", "notes");
    // The small d in the map must still give drive 4, so the tests also cover drive letters in
    // either case.
    fs_ = new HostFileSystem(("C=" + c_ + ";d=" + d_).c_str(), (c_ + "/Work").c_str());
  }

  void TearDown() override {
    delete fs_;
    // FTW_DEPTH visits the contents before their folder, so remove() meets folders already
    // emptied; FTW_PHYS keeps the walk from following a symbolic link out of the tree.
    nftw(top_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // A failed ASSERT returns from this helper alone; the calling test is marked as failed but goes
  // on.
  static void makeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path; }

  // Writes straight to the host, around fs_, so that the input of a test does not depend on the
  // code being tested.
  static void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // The marker tells a missing file from an empty one, which gives "". `c` is an int so that byte
  // 255 is not mistaken for EOF.
  static std::string readFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    for (int c; (c = std::getc(f)) != EOF;) out += (char)c;
    std::fclose(f);
    return out;
  }

  static bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

  // A refused conversion becomes a marker string, so tables can list failures beside ordinary
  // paths.
  std::string host(const char* dosPath) {
    char out[2048];
    if (!fs_->hostPath(dosPath, out, sizeof out)) return "<none>";
    return out;
  }

  std::string cwd(int drive) {
    char out[1024];
    if (!fs_->currentDir(drive, out, sizeof out)) return "<none>";
    return out;
  }

  // findFirst returns a search already standing on its first match, or null when there is none.
  // The name is therefore taken before next() is called, and a null search gives an empty list.
  std::vector<std::string> listing(const char* pattern) {
    std::vector<std::string> names;
    std::unique_ptr<FindSearch> search(fs_->findFirst(pattern));
    for (bool more = search != nullptr; more; more = search->next()) names.push_back(search->found().name);
    return names;
  }

  // The text a file gives through the text-mode reader, up to its end.
  static std::string readAll(TextFile& f) {
    std::string out;
    for (int c; (c = f.getByte()) >= 0;) out += (char)c;
    return out;
  }

  // Host folders: the resolved top of the tree and the two behind C: and D:. The fixture owns fs_;
  // it stays null if SetUp stops early, and deleting null does nothing.
  std::string top_, c_, d_;
  HostFileSystem* fs_ = nullptr;
};

TEST_F(HostFileSystemTest, DrivesAtStart) {
  EXPECT_EQ(fs_->currentDrive(), 3);
  EXPECT_EQ(cwd(3), "Work");
  EXPECT_EQ(cwd(4), "");
  EXPECT_TRUE(fs_->driveExists(4));
  EXPECT_FALSE(fs_->driveExists(5));
  // 0 and 27 lie just outside the range 1 to 26 for A: to Z:.
  EXPECT_FALSE(fs_->driveExists(0));
  EXPECT_FALSE(fs_->driveExists(27));
  EXPECT_EQ(cwd(5), "<none>");

  // A refused selection must leave the current drive as it was.
  EXPECT_FALSE(fs_->selectDrive(5));
  EXPECT_EQ(fs_->currentDrive(), 3);
  EXPECT_TRUE(fs_->selectDrive(4));
  EXPECT_EQ(fs_->currentDrive(), 4);
  EXPECT_EQ(host("x"), d_ + "/x");

  // A directory text that does not fit is refused, not cut.
  char small[5];
  // "Work" takes four characters and a terminating null, so size 4 must fail and size 5 is the
  // smallest that succeeds.
  EXPECT_FALSE(fs_->currentDir(3, small, 4));
  EXPECT_TRUE(fs_->currentDir(3, small, 5));
}

TEST_F(HostFileSystemTest, StartFolderChoosesTheDrive) {
  // The drive holding the start folder is current and starts there.
  HostFileSystem onD(("C=" + c_ + ";D=" + d_).c_str(), (d_ + "/Sub").c_str());
  EXPECT_EQ(onD.currentDrive(), 4);
  char out[1024];
  ASSERT_TRUE(onD.currentDir(4, out, sizeof out));
  EXPECT_STREQ(out, "Sub");
  // A mapped drive that does not hold the start folder begins at its root.
  ASSERT_TRUE(onD.currentDir(3, out, sizeof out));
  EXPECT_STREQ(out, "");

  // Outside every mapped folder: C: at its root.
  HostFileSystem outside(("C=" + c_).c_str(), "/");
  EXPECT_EQ(outside.currentDrive(), 3);
  ASSERT_TRUE(outside.currentDir(3, out, sizeof out));
  EXPECT_STREQ(out, "");

  // No map (or nothing valid in it): C: is the host root.
  for (const char* map : {(const char*)nullptr, "", "garbage;=x;1=/tmp"}) {
    HostFileSystem plain(map, (c_ + "/Work").c_str());
    EXPECT_EQ(plain.currentDrive(), 3);
    EXPECT_FALSE(plain.driveExists(4));
    ASSERT_TRUE(plain.currentDir(3, out, sizeof out));
    // The leading slash goes because a current directory is given without one: /a/c/Work becomes
    // a\c\Work.
    std::string expected = c_.substr(1) + "/Work";
    for (char& ch : expected) ch = ch == '/' ? '\\' : ch;
    EXPECT_EQ(out, expected) << (map ? map : "(null)");
  }
}

TEST_F(HostFileSystemTest, DosPathsToHostPaths) {
  // These two names differ only in case, so \dup\ABC matches both and equals neither. Abc is
  // expected because 'A' (65) sorts before 'a' (97), while \dup\aBC must find its exact name
  // first.
  makeDir(c_ + "/dup");
  writeFile(c_ + "/dup/aBC", "");
  writeFile(c_ + "/dup/Abc", "");
  const struct {
    const char* dos;
    std::string expected;
  } cases[] = {
      {"Notes.txt", c_ + "/Work/Notes.txt"},
      {"NOTES.TXT", c_ + "/Work/Notes.txt"},
      {"c:\\work\\notes.TXT", c_ + "/Work/Notes.txt"},
      {"C:/WORK//./Notes.txt", c_ + "/Work/Notes.txt"},
      {"missing\\File.Txt", c_ + "/Work/missing/File.Txt"},  // kept as written
      {"\\", c_},
      {"C:", c_ + "/Work"},
      {".", c_ + "/Work"},
      {"..", c_},
      {"..\\..\\..\\x", c_ + "/x"},  // never above the root
      {"\\..\\WORK\\..\\..\\Work", c_ + "/Work"},
      {"D:NAME", d_ + "/NAME"},
      {"d:\\sub\\..\\SUB", d_ + "/Sub"},
      {"\\dup\\aBC", c_ + "/dup/aBC"},  // exists as written
      {"\\dup\\ABC", c_ + "/dup/Abc"},  // first match in ascending order
      {"a name with spaces.and.dots", c_ + "/Work/a name with spaces.and.dots"},
      {"Q:\\X", "<none>"},
      {"", "<none>"},
  };
  // Parts are resolved from left to right, and ".." at the root stays there. \..\WORK\..\..\Work
  // thus goes root, Work, root, root, Work. Parts that exist take the host's spelling; D:NAME does
  // not exist and keeps its capitals.
  for (const auto& c : cases) EXPECT_EQ(host(c.dos), c.expected) << c.dos;

  // Eight bytes cannot hold the full host path, and the call has to fail instead of giving a
  // shortened path that might name something else.
  char tiny[8];
  EXPECT_FALSE(fs_->hostPath("Notes.txt", tiny, sizeof tiny));
}

TEST_F(HostFileSystemTest, EachDriveKeepsItsCurrentDirectory) {
  // C: is current here, so this moves only the directory remembered for D:. The later "D:x" is
  // relative to that directory, not to the root of D:.
  EXPECT_EQ(fs_->changeDir("D:\\SUB"), 0);
  EXPECT_EQ(fs_->currentDrive(), 3);  // chdir never changes the drive
  EXPECT_EQ(cwd(4), "Sub");           // the host's name, not the typed one
  EXPECT_EQ(cwd(3), "Work");
  EXPECT_EQ(host("D:x"), d_ + "/Sub/x");

  EXPECT_EQ(fs_->changeDir(".."), 0);
  EXPECT_EQ(cwd(3), "");
  EXPECT_EQ(fs_->changeDir("work"), 0);
  EXPECT_EQ(cwd(3), "Work");
  EXPECT_EQ(fs_->changeDir("\\"), 0);
  EXPECT_EQ(cwd(3), "");

  // Selecting a drive brings back the directory it was left in, Sub on D: and the root on C:, so
  // the same bare name leads to two different host files.
  ASSERT_TRUE(fs_->selectDrive(4));
  EXPECT_EQ(host("x"), d_ + "/Sub/x");
  ASSERT_TRUE(fs_->selectDrive(3));
  EXPECT_EQ(host("x"), c_ + "/x");
}

TEST_F(HostFileSystemTest, ErrorNumbers) {
  makeDir(c_ + "/Full");
  writeFile(c_ + "/Full/f", "x");
  writeFile(c_ + "/Work/locked.txt", "x");
  // The host lets a read-only file be unlinked when its folder is writable, so the 75 expected for
  // this file has to come from a look at the file's own mode.
  chmod((c_ + "/Work/locked.txt").c_str(), 0444);
  // Puts D: in Sub while C: stays current, so that a row below can check that the current
  // directories of other drives are protected from removal too.
  ASSERT_EQ(fs_->changeDir("D:\\Sub"), 0);

  enum Op { Chdir, Mkdir, Rmdir, Rmfile };
  // The rows run in order on one tree. The failing rows must change nothing, and the successes
  // build on each other: \New is made, entered, left and then removed, and \Full can go only after
  // its file has gone. In these rows 8 goes with a path that is not found or not of the wanted
  // kind, 17 with an unmapped drive and 75 with a refusal.
  const struct {
    Op op;
    const char* path;
    int expected;
  } cases[] = {
      {Chdir, "\\missing", 8},
      {Chdir, "Notes.txt", 8},  // a file is no directory
      {Chdir, "", 8},
      {Chdir, "Q:\\", 17},
      {Mkdir, "\\Work", 75},  // exists
      {Mkdir, "notes.txt", 75},
      {Mkdir, "\\missing\\x", 8},
      {Rmdir, "\\Work", 75},    // C:'s current directory
      {Rmdir, "D:\\Sub", 75},   // D:'s current directory, from C:
      {Rmdir, "D:\\", 75},      // a root
      {Rmdir, "\\full", 75},    // not empty
      {Rmdir, "\\missing", 8},
      {Rmdir, "Notes.txt", 8},
      {Rmfile, "locked.txt", 75},  // read-only
      {Rmfile, "\\Work", 75},      // a directory
      {Rmfile, "gone.txt", 8},
      {Rmfile, "\\missing\\x", 8},
      // And the successes.
      {Mkdir, "\\New", 0},
      {Chdir, "\\new", 0},
      {Chdir, "\\", 0},
      {Rmdir, "\\NEW", 0},
      {Rmfile, "\\full\\F", 0},
      {Rmdir, "\\Full", 0},
  };
  for (const auto& c : cases) {
    // Plants a value that no row expects, so an error number left over from the row before cannot
    // pass for a new one.
    fs_->setLastError(-1);
    int got = -1;
    switch (c.op) {
      case Chdir: got = fs_->changeDir(c.path); break;
      case Mkdir: got = fs_->makeDir(c.path); break;
      case Rmdir: got = fs_->removeDir(c.path); break;
      case Rmfile: got = fs_->removeFile(c.path); break;
    }
    EXPECT_EQ(got, c.expected) << c.op << " " << c.path;
    // After a success the last error is not looked at, so these rows promise nothing about its
    // value.
    if (c.expected != 0) {
      EXPECT_EQ(fs_->lastError(), c.expected) << c.op << " " << c.path;
    }
  }
  EXPECT_TRUE(exists(c_ + "/Work/locked.txt"));
  EXPECT_FALSE(exists(c_ + "/New"));
  EXPECT_FALSE(exists(c_ + "/Full"));
}

TEST_F(HostFileSystemTest, ReadOnlyAttribute) {
  std::string file = c_ + "/Work/Notes.txt";
  // Attribute bit 1 means read-only and must take the owner's write permission from the host file.
  ASSERT_TRUE(fs_->setAttributes("notes.txt", 1));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  std::unique_ptr<FindSearch> search(fs_->findFirst("NOTES.TXT"));
  ASSERT_NE(search, nullptr);
  // 33 is 32 plus the read-only bit 1, worked out again from the host file's mode.
  EXPECT_EQ(search->found().attrib, 33);
  EXPECT_EQ(fs_->removeFile("notes.txt"), 75);

  // The other bits are accepted and leave the file writable.
  ASSERT_TRUE(fs_->setAttributes("notes.txt", 32 | 4 | 2));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  search.reset(fs_->findFirst("NOTES.TXT"));
  ASSERT_NE(search, nullptr);
  // Bits 4 and 2 were accepted above but are not kept: the search reports plain 32 again.
  EXPECT_EQ(search->found().attrib, 32);
  EXPECT_EQ(fs_->removeFile("notes.txt"), 0);

  // The file was removed just above, so this call meets a missing name and must leave error 8.
  EXPECT_FALSE(fs_->setAttributes("notes.txt", 0));
  EXPECT_EQ(fs_->lastError(), 8);
}

TEST_F(HostFileSystemTest, SearchOrderAndWhatItSkips) {
  // The names mix case, several dots, no dot and a leading dot. "Dir.txt" below is a folder that
  // fits *.txt, which shows that folders are skipped by kind and not by name.
  for (const char* name : {"b.txt", "A.txt", "c.ZSC", "x.y.zsc", "noext", ".hidden", "a.TXT2"}) {
    writeFile(c_ + "/Work/" + name, "");
  }
  makeDir(c_ + "/Work/Dir.txt");
  makeDir(c_ + "/Work/Folder");
  writeFile(d_ + "/one.zsc", "");
  writeFile(d_ + "/Sub/two.zsc", "");

  using Names = std::vector<std::string>;
  // Sorting ignores case: "noext" comes before "Notes.txt" because 'e' is less than 't', and
  // "A.txt" before "a.TXT2" because it is the shorter of two names with the same beginning.
  EXPECT_EQ(listing("*.*"), (Names{"A.txt", "a.TXT2", "b.txt", "c.ZSC", "noext", "Notes.txt", "x.y.zsc"}));
  EXPECT_EQ(listing("*"), listing("*.*"));
  EXPECT_EQ(listing("*.ZSC"), (Names{"c.ZSC", "x.y.zsc"}));
  EXPECT_EQ(listing("*.txt"), (Names{"A.txt", "b.txt", "Notes.txt"}));
  EXPECT_EQ(listing("?.TXT"), (Names{"A.txt", "b.txt"}));
  EXPECT_EQ(listing("N*.*"), (Names{"noext", "Notes.txt"}));
  // A pattern ending in a dot asks for names without any dot, so only "noext" is left.
  EXPECT_EQ(listing("*."), (Names{"noext"}));
  EXPECT_EQ(listing("Folder"), Names{});
  EXPECT_EQ(listing(".hidden"), Names{});
  EXPECT_EQ(listing("D:*.zsc"), (Names{"one.zsc"}));
  EXPECT_EQ(listing("d:\\SUB\\*.*"), (Names{"two.zsc"}));
  EXPECT_EQ(listing("\\work\\b.*"), (Names{"b.txt"}));
  EXPECT_EQ(listing("\\"), Names{});
  EXPECT_EQ(listing("\\missing\\*.*"), Names{});
  EXPECT_EQ(fs_->lastError(), 8);

  // Names that differ only in case still come in a fixed order.
  writeFile(c_ + "/Work/CASE", "");
  writeFile(c_ + "/Work/case", "");
  // Once case is ignored these names are equal, so the byte values decide and capitals come first.
  EXPECT_EQ(listing("CASE"), (Names{"CASE", "case"}));
}

// With folders asked for, the search takes them too (with attribute 16,
// never "." and ".."), and tells which files the host would run.
TEST_F(HostFileSystemTest, SearchWithFolders) {
  writeFile(c_ + "/Work/run", "");
  chmod((c_ + "/Work/run").c_str(), 0755);
  writeFile(c_ + "/Work/.hidden", "");
  makeDir(c_ + "/Work/Folder");
  makeDir(c_ + "/Work/.dotfolder");
  struct Entry {
    std::string name;
    int attrib;
    bool program;
    // Lets the vectors be compared as a whole, so a wrong order, a wrong field and an extra entry
    // each fail the test.
    bool operator==(const Entry& o) const { return name == o.name && attrib == o.attrib && program == o.program; }
  };
  std::vector<Entry> entries;
  std::unique_ptr<FindSearch> search(fs_->findFirst("*.*", FindEntries::FilesAndFolders));
  for (bool more = search != nullptr; more; more = search->next()) {
    const FoundFile& f = search->found();
    entries.push_back({f.name, f.attrib, f.program});
  }
  // Folder carries execute permission on the host too, yet must not count as a program. Both names
  // with a leading dot stay out even when folders are asked for. The inner parentheses keep the
  // commas in the braces from splitting the macro's arguments.
  EXPECT_TRUE((entries == std::vector<Entry>{{"Folder", 16, false}, {"Notes.txt", 32, false}, {"run", 32, true}}));
  EXPECT_EQ(listing("*.*"), (std::vector<std::string>{"Notes.txt", "run"})) << "files alone without the flag";
}

TEST(DosWildcard, Matches) {
  // Case is ignored and a star may run over dots: in "*.ZSC" against "x.y.ZSC" it takes "x.y". A
  // final ".*" also accepts a name with no dot, so "README.*" matches "readme" but not "readme2".
  // A question mark takes exactly one character, and the pattern must use up the whole name.
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "noext", true},        {"*.*", "a.b.c", true},
      {"*", "anything.at.all", true}, {"*.ZSC", "run.zsc", true},
      {"*.ZSC", "x.y.ZSC", true},     {"*.ZSC", "zsc", false},
      {"*.ZSC", "a.zscx", false},     {"*.ZSC", "a.zsc.bak", false},
      {"A*.*", "a", true},            {"A*.*", "abc", true},
      {"A*.*", "a.b.c", true},        {"A*.*", "ba.txt", false},
      {"README.*", "readme", true},   {"README.*", "readme.md", true},
      {"README.*", "readme2", false}, {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},     {"?.txt", ".txt", false},
      {"a?c", "abc", true},           {"a?c", "ac", false},
      {"*.", "noext", true},          {"*.", "a.b", false},
      {"README.", "readme", true},    {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc.d", false},    {"**x", "x", true},
      {"", "", true},                 {"", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST_F(HostFileSystemTest, CopiedSearchGoesOnByItself) {
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) writeFile(c_ + "/Work/" + name, "");
  std::unique_ptr<FindSearch> first(fs_->findFirst("*.txt"));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->found().name, "1.txt");
  // The copy starts at the original's place, here 1.txt. Each then advances alone, so both reach
  // 2.txt by their own next().
  std::unique_ptr<FindSearch> copy(first->copy());
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(first->next());
  ASSERT_TRUE(copy->next());
  EXPECT_STREQ(first->found().name, "2.txt");
  EXPECT_STREQ(copy->found().name, "2.txt");
  ASSERT_TRUE(first->next());
  ASSERT_TRUE(first->next());
  EXPECT_STREQ(first->found().name, "Notes.txt");
  EXPECT_FALSE(first->next());
  EXPECT_FALSE(first->next());  // stays ended
  ASSERT_TRUE(copy->next());
  EXPECT_STREQ(copy->found().name, "3.txt");

  // The search goes through the folder as it was at findFirst: a file that
  // appears later is not met, one removed meanwhile is passed over.
  std::unique_ptr<FindSearch> second(copy->copy());
  writeFile(c_ + "/Work/4.txt", "");
  ASSERT_EQ(std::remove((c_ + "/Work/Notes.txt").c_str()), 0);
  // Both searches stand on 3.txt with Notes.txt as the one name left in their list. It has been
  // removed and 4.txt was never in the list, so both end here.
  EXPECT_FALSE(copy->next());
  EXPECT_FALSE(second->next());
  // A new findFirst reads the folder afresh and therefore does meet 4.txt.
  EXPECT_EQ(listing("*.txt"), (std::vector<std::string>{"1.txt", "2.txt", "3.txt", "4.txt"}));
}

// A search begun with a relative pattern stays in the folder it began in
// when the current directory changes, on its drive or another.
TEST_F(HostFileSystemTest, SearchStaysInItsFolder) {
  for (const char* name : {"1.txt", "2.txt"}) writeFile(c_ + "/Work/" + name, "");
  // These two files lie in the folder that becomes current below. A search that looked up its
  // relative pattern again after the change would pick up 9.txt.
  writeFile(c_ + "/0.txt", "");
  writeFile(c_ + "/9.txt", "");
  std::unique_ptr<FindSearch> search(fs_->findFirst("*.txt"));
  ASSERT_NE(search, nullptr);
  EXPECT_STREQ(search->found().name, "1.txt");
  ASSERT_EQ(fs_->changeDir(".."), 0);
  std::vector<std::string> rest;
  while (search->next()) rest.push_back(search->found().name);
  EXPECT_EQ(rest, (std::vector<std::string>{"2.txt", "Notes.txt"}));
}

// Thousands of names in mixed case, made in a shuffled order, come in
// ascending order without regard to case.
TEST_F(HostFileSystemTest, ManyNamesInOrder) {
  makeDir(c_ + "/Work/Many");
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    // Every third name is in capitals, so plain byte order would put all of those first. The
    // five-digit numbers make the order without case the same as the order of creation in `names`.
    std::snprintf(name, sizeof name, i % 3 == 0 ? "F%05d.TXT" : "f%05d.txt", i);
    names.push_back(name);
  }
  std::vector<std::string> shuffled = names;
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (const std::string& name : shuffled) writeFile(c_ + "/Work/Many/" + name, "");
  EXPECT_EQ(listing("many\\*.*"), names);
}

TEST_F(HostFileSystemTest, SizeDateAndTimeFromTheFile) {
  struct Stamp {
    int year, month, day, hour, minute, second;
    u16 dosDate, dosTime;
  };
  // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day; a time
  // holds the hour from bit 11, the minute from bit 5 and half the seconds. 2009 gives 29, and
  // second 59 gives 29, losing the odd second. The 1975 row must become 1 January 1980 at 0:00,
  // its noon dropped as well.
  const Stamp stamps[] = {
      {2009, 3, 3, 14, 5, 8, (29 << 9) | (3 << 5) | 3, (14 << 11) | (5 << 5) | 4},
      {1999, 12, 31, 23, 59, 59, (19 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {1980, 1, 1, 0, 0, 0, (1 << 5) | 1, 0},
      {1975, 6, 1, 12, 0, 0, (1 << 5) | 1, 0},  // before DOS dates: clamped
  };
  std::string file = c_ + "/Work/stamp.dat";
  writeFile(file, std::string(1234, 'z'));
  for (const Stamp& s : stamps) {
    struct tm tm = {};
    tm.tm_year = s.year - 1900;
    tm.tm_mon = s.month - 1;
    tm.tm_mday = s.day;
    tm.tm_hour = s.hour;
    tm.tm_min = s.minute;
    tm.tm_sec = s.second;
    // -1 lets mktime find out whether daylight saving applied on that date. It reads the fields as
    // local time, so the expected stamps are in local time as well.
    tm.tm_isdst = -1;
    struct timeval times[2] = {};
    times[0].tv_sec = times[1].tv_sec = mktime(&tm);
    ASSERT_EQ(utimes(file.c_str(), times), 0);
    std::unique_ptr<FindSearch> search(fs_->findFirst("stamp.*"));
    ASSERT_NE(search, nullptr);
    const FoundFile& found = search->found();
    EXPECT_EQ(found.size, 1234u);
    EXPECT_EQ(found.attrib, 32);
    EXPECT_EQ(found.dosDate, s.dosDate) << s.year;
    EXPECT_EQ(found.dosTime, s.dosTime) << s.year;
  }
}

TEST_F(HostFileSystemTest, TextModeRoundTrip) {
  TextFile* f = fs_->openText("t.txt", "w+t");
  ASSERT_NE(f, nullptr);
  // Each LF is written as CR LF and one more CR LF ends the line. The six bytes therefore become 4
  // + 4 + 2 = 10 on disk, and reading them back shows an empty line at the end.
  ASSERT_TRUE(f->writeLine("ab\ncd\n", 6));
  EXPECT_EQ(f->length(), 10);  // on disk as soon as written
  ASSERT_TRUE(f->seek(0));
  EXPECT_EQ(readAll(*f), "ab\ncd\n\n");
  delete f;
  EXPECT_EQ(readFile(c_ + "/Work/t.txt"), "ab\r\ncd\r\n\r\n");

  // Reads drop every CR and end at Ctrl-Z, which stays the end.
  writeFile(c_ + "/Work/z.txt", "one\r\ntw\ro\r\n\x1arest\r\n");
  f = fs_->openText("Z.TXT", "rt");
  ASSERT_NE(f, nullptr);
  // The CR inside "tw\ro" disappears as well. The two lines take 5 and 6 bytes on disk, which puts
  // the Ctrl-Z at offset 11; seeking to 12 steps over it and makes the rest readable.
  EXPECT_EQ(readAll(*f), "one\ntwo\n");
  EXPECT_EQ(f->getByte(), -1);
  EXPECT_EQ(f->tell(), 11);  // on the Ctrl-Z
  ASSERT_TRUE(f->seek(12));
  EXPECT_EQ(readAll(*f), "rest\n");
  fs_->setLastError(0);
  EXPECT_FALSE(f->writeLine("x", 1));  // opened for reading only
  EXPECT_EQ(fs_->lastError(), 75);
  delete f;
}

// readLine gives exactly what getByte gives, line by line: CR LF pairs and
// lines cut by `room` across the 16 KiB read buffer's edges, a Ctrl-Z that
// ends the text, and the position after each line.
TEST_F(HostFileSystemTest, ReadLineMatchesByteReads) {
  std::string bytes;
  // Line lengths run through the values below 300 in steps of 37, with LF alone after every third
  // line and a stray CR after every seventh. The 40000 bytes pass two edges of the 16 KiB buffer,
  // at 16384 and 32768.
  for (int k = 0; bytes.size() < 40000; ++k) {
    bytes.append((size_t)(k * 37 % 300), (char)('a' + k % 26));
    bytes += k % 3 ? "\r\n" : "\n";
    if (k % 7 == 0) bytes += "\r";
  }
  // The literal is split because the 'a' and 'f' of "after" are hex digits and would otherwise be
  // read as part of the \x1a escape.
  bytes += "tail\x1a" "after\r\n";
  writeFile(c_ + "/Work/lines.txt", bytes);
  for (int room : {1, 2, 5, 100, 4095}) {
    TextFile* byLine = fs_->openText("lines.txt", "rt");
    TextFile* byByte = fs_->openText("lines.txt", "rt");
    ASSERT_NE(byLine, nullptr);
    ASSERT_NE(byByte, nullptr);
    std::vector<char> got((size_t)room);
    for (int line = 0;; ++line) {
      int n = byLine->readLine(got.data(), room);
      std::string want;
      // Builds the expected line from single bytes: it stops after an LF, at `room` characters or
      // at the end of the text. An empty line still holds its LF, so a length of 0 can only mean
      // the end.
      while ((int)want.size() < room) {
        int c = byByte->getByte();
        if (c < 0) break;
        want += (char)c;
        if (c == '\n') break;
      }
      // A line may fill all `room` bytes of the buffer, so the text is compared by its length and
      // no terminating null is relied on.
      ASSERT_EQ(std::string(got.data(), (size_t)n), want) << "room " << room << " line " << line;
      ASSERT_EQ(byLine->tell(), byByte->tell()) << "room " << room << " line " << line;
      if (n == 0) break;
    }
    delete byLine;
    delete byByte;
  }
}

TEST_F(HostFileSystemTest, ReadsAndWritesShareThePosition) {
  writeFile(c_ + "/Work/rw.txt", "hello\r\nworld\r\n");
  TextFile* f = fs_->openText("rw.txt", "r+t");
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 6; ++i) f->getByte();  // "hello\n"
  EXPECT_EQ(f->tell(), 7);
  EXPECT_EQ(f->length(), 14);
  EXPECT_EQ(f->tell(), 7);  // length() leaves the position alone
  // X and its CR LF overwrite the three bytes "wor" at offsets 7 to 9, leaving "ld" to be read
  // next. In the same way E below replaces "ell", so the next byte read is 'o'.
  ASSERT_TRUE(f->writeLine("X", 1));
  EXPECT_EQ(f->tell(), 10);
  EXPECT_EQ(readAll(*f), "ld\n");
  ASSERT_TRUE(f->seek(0));
  EXPECT_EQ(f->getByte(), 'h');
  ASSERT_TRUE(f->writeLine("E", 1));
  EXPECT_EQ(f->getByte(), 'o');
  EXPECT_FALSE(f->seek(-1));
  delete f;
  EXPECT_EQ(readFile(c_ + "/Work/rw.txt"), "hE\r\no\r\nX\r\nld\r\n");
}

// A pipe has no positions: what is written comes out in order, and bytes
// already taken into the read buffer stay there when a line is written.
TEST_F(HostFileSystemTest, PipeIsReadAndWrittenInOrder) {
  ASSERT_EQ(mkfifo((c_ + "/Work/pipe").c_str(), 0600), 0);
  TextFile* f = fs_->openText("pipe", "r+t");  // read and write: opening does not wait
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->writeLine("one", 3));
  ASSERT_TRUE(f->writeLine("two", 3));
  EXPECT_EQ(f->getByte(), 'o');
  ASSERT_TRUE(f->writeLine("three", 5));
  std::string rest;
  // What is left is "ne", "two" and "three", each with its LF: 3 + 4 + 6 = 13 characters, as the
  // CRs are dropped.
  for (int i = 0; i < 13; ++i) rest += (char)f->getByte();  // no more: a read would wait
  EXPECT_EQ(rest, "ne\ntwo\nthree\n");
  EXPECT_FALSE(f->seek(0));
  delete f;
}

TEST_F(HostFileSystemTest, OpenModes) {
  writeFile(c_ + "/Work/keep.txt", "old\r\n");
  fs_->setLastError(0);
  EXPECT_EQ(fs_->openText("none.txt", "rt"), nullptr);
  EXPECT_EQ(fs_->lastError(), 8);
  // "r+t" also writes but must not create a missing file; of the modes used here, "w+t" is the one
  // that does.
  EXPECT_EQ(fs_->openText("none.txt", "r+t"), nullptr);
  EXPECT_FALSE(exists(c_ + "/Work/none.txt"));
  EXPECT_EQ(fs_->openText("\\Work", "rt"), nullptr);  // a folder
  EXPECT_EQ(fs_->lastError(), 75);
  EXPECT_EQ(fs_->openText("keep.txt", "a"), nullptr);
  EXPECT_EQ(fs_->openText("Q:\\x.txt", "w+t"), nullptr);

  TextFile* f = fs_->openText("KEEP.TXT", "r+t");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readAll(*f), "old\n");
  delete f;
  f = fs_->openText("KEEP.TXT", "w+t");  // empties the existing file
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->length(), 0);
  delete f;
  EXPECT_EQ(readFile(c_ + "/Work/keep.txt"), "");
  f = fs_->openText("D:new.txt", "w+t");  // creates
  ASSERT_NE(f, nullptr);
  delete f;
  EXPECT_TRUE(exists(d_ + "/new.txt"));
}

TEST_F(HostFileSystemTest, LoadFileIsRaw) {
  // The length 6 is given because the text contains a zero byte, at which a plain literal would
  // end. CR, LF and Ctrl-Z must come through unchanged here, unlike in text mode.
  writeFile(c_ + "/Work/raw.bin", std::string("a\r\n\x1a\0b", 6));
  u8* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(fs_->loadFile("RAW.BIN", data, size));
  EXPECT_EQ(std::string((const char*)data, size), std::string("a\r\n\x1a\0b", 6));
  // On success the caller owns the buffer and releases it with memFree, also when the file was
  // empty and the size is 0.
  memFree(data);

  writeFile(c_ + "/Work/empty", "");
  ASSERT_TRUE(fs_->loadFile("empty", data, size));
  EXPECT_EQ(size, 0u);
  memFree(data);

  EXPECT_FALSE(fs_->loadFile("nothing", data, size));
  EXPECT_EQ(fs_->lastError(), 8);
  EXPECT_FALSE(fs_->loadFile("\\Work", data, size));
  EXPECT_EQ(fs_->lastError(), 75);

  EXPECT_TRUE(fs_->isReadableFile("notes.txt"));
  EXPECT_FALSE(fs_->isReadableFile("\\Work"));
  EXPECT_FALSE(fs_->isReadableFile("nothing"));
}

TEST_F(HostFileSystemTest, HostPathsToDosPaths) {
  const struct {
    std::string hostPath;
    const char* expected;
  } cases[] = {
      {c_ + "/Work/Notes.txt", "C:\\Work\\Notes.txt"},
      {c_, "C:\\"},
      {c_ + "/", "C:\\"},
      {d_ + "/Sub/../Sub/x", "D:\\Sub\\x"},
      {top_ + "/elsewhere", "<none>"},
      {top_ + "/c2", "<none>"},  // a name that merely starts like a root
  };
  // The path need not exist, as the row ending in Sub/x shows, and ".." is worked out before the
  // drive is matched. A root matches only at the end of a path part, so /c2 does not belong to C:.
  for (const auto& c : cases) {
    char out[1024];
    std::string got = fs_->dosPath(c.hostPath.c_str(), out, sizeof out) ? out : "<none>";
    EXPECT_EQ(got, c.expected) << c.hostPath;
  }
}

TEST_F(HostFileSystemTest, FollowsTheHostWorkingDirectoryWhenAsked) {
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  {
    // With the third argument true, the working directory of the whole process follows the current
    // directory of the current drive. A change on another drive shows only once that drive is
    // selected.
    HostFileSystem following(("C=" + c_ + ";D=" + d_).c_str(), (c_ + "/Work").c_str(), true);
    char now[PATH_MAX];
    ASSERT_EQ(following.changeDir("\\"), 0);
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), c_);
    ASSERT_EQ(following.changeDir("D:\\Sub"), 0);
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), c_);  // D: is not the current drive
    ASSERT_TRUE(following.selectDrive(4));
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), d_ + "/Sub");
  }
  // The process would otherwise stay inside a folder that TearDown removes, and later tests would
  // start from there.
  ASSERT_EQ(chdir(before), 0);
}

}  // namespace
}  // namespace zarn
