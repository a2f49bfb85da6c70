#include "builtins/FullPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/HostFileSystem.h"

namespace zarn {
namespace {

// Only the current drive and the current directories matter to fullPath:
// C: is current at \WORK, D: is at its root, every other drive is missing.
class FixedDirs : public HostFileSystem {
 public:
  FixedDirs() : HostFileSystem(nullptr, "/") {}
  std::string cDir = "WORK";

  int currentDrive() override { return 3; }
  bool driveExists(int drive) override { return drive == 3 || drive == 4; }
  bool currentDir(int drive, char* out, size_t size) override {
    const char* dir = drive == 3 ? cDir.c_str() : drive == 4 ? "" : nullptr;
    if (!dir || std::strlen(dir) + 1 > size) return false;
    std::strcpy(out, dir);
    return true;
  }
};

std::string fullPath(FileSystem& fs, const char* path, int size = 1024) {
  char buf[2048];
  std::memset(buf, 'x', sizeof buf);
  computeFullPath(fs, path, buf, size);
  return std::string(buf, strnlen(buf, (size_t)size));
}

struct Case {
  const char* path;
  int size;
  const char* expected;
};

TEST(FullPath, FormsAndNormalisation) {
  const Case cases[] = {
      // Relative to the drive's current directory.
      {"TEST.ZSC", 1024, "C:\\WORK\\TEST.ZSC"},
      {"..\\TEST.ZSC", 1024, "C:\\TEST.ZSC"},
      {".\\A\\B", 1024, "C:\\WORK\\A\\B"},
      {"A\\B\\..\\..\\C", 1024, "C:\\WORK\\C"},
      {"..\\..\\X", 1024, "C:\\X"},
      {"sub/file.txt", 1024, "C:\\WORK\\sub\\file.txt"},
      {"D:X.ZSC", 1024, "D:\\X.ZSC"},
      {"d:x.zsc", 1024, "D:\\x.zsc"},
      {"c:NAME", 1024, "C:\\WORK\\NAME"},
      {"1:X", 1024, "C:\\WORK\\1:X"},  // no drive prefix: the text is a name
      {"Q:X", 1024, "Q:\\X"},          // missing drive: just its root
      // From the root of the current drive.
      {"/A/B", 1024, "C:\\A\\B"},
      {"\\A\\..", 1024, "C:\\A\\.."},  // a trailing ".." stays
      {"\\..\\A", 1024, "C:\\A"},
      {"\\.\\.\\A", 1024, "C:\\A"},
      {"\\A\\.", 1024, "C:\\A\\."},
      {"\\A\\.hidden\\..x", 1024, "C:\\A\\.hidden\\..x"},
      // Already full: copied untouched.
      {"C:\\A\\..\\B", 1024, "C:\\A\\..\\B"},
      {"C:\\WORK\\..", 1024, "C:\\WORK\\.."},
      {"c:/x/./y", 1024, "c:/x/./y"},
      {"", 1024, ""},
      // Too long for the buffer: nothing, as a cut path could name another
      // file ("C:\\WORK" is a folder, "C:\\TEST" a file).
      {"TEST.ZSC", 17, "C:\\WORK\\TEST.ZSC"},
      {"TEST.ZSC", 16, ""},
      {"TEST.ZSC", 8, ""},
      {"/A/B", 7, "C:\\A\\B"},
      {"/A/B", 6, ""},
      {"C:\\LONGER", 10, "C:\\LONGER"},
      {"C:\\LONGER", 9, ""},
      {"..\\TEST.ZSC", 20, "C:\\TEST.ZSC"},
      {"..\\TEST.ZSC", 19, ""},  // formed whole before it is resolved
  };
  FixedDirs fs;
  for (const Case& c : cases) {
    EXPECT_EQ(fullPath(fs, c.path, c.size), c.expected) << c.path << " size " << c.size;
  }
}

TEST(FullPath, SmallBufferIsLeftAlone) {
  FixedDirs fs;
  char buf[4] = {'a', 'b', 'c', 'd'};
  computeFullPath(fs, "TEST.ZSC", buf, 3);
  EXPECT_EQ(std::string(buf, 4), "abcd");
}

TEST(FullPath, LongCurrentDirectory) {
  FixedDirs fs;
  fs.cDir = std::string(150, 'a') + "\\" + std::string(150, 'b');
  EXPECT_EQ(fullPath(fs, "X.ZSC"), "C:\\" + fs.cDir + "\\X.ZSC");
  EXPECT_EQ(fullPath(fs, "..\\X.ZSC"), "C:\\" + std::string(150, 'a') + "\\X.ZSC");
}

// A current directory that does not fit never turns into the drive's root,
// where a file of the same name would be the wrong one.
TEST(FullPath, UnreadableCurrentDirectoryGivesNothing) {
  FixedDirs fs;
  fs.cDir = std::string(1200, 's');
  EXPECT_EQ(fullPath(fs, "inner.zsc", 1024), "");
  EXPECT_EQ(fullPath(fs, "C:inner.zsc", 1024), "");
  EXPECT_EQ(fullPath(fs, "..\\inner.zsc", 1024), "");
  EXPECT_EQ(fullPath(fs, "inner.zsc", 1300), "C:\\" + fs.cDir + "\\inner.zsc");
  EXPECT_EQ(fullPath(fs, "Q:inner.zsc", 1024), "Q:\\inner.zsc");  // no such drive: its root
}

}  // namespace
}  // namespace zarn
