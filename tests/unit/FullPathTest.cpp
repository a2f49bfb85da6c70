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
  bool currentDir(int drive, char* out, size_t size) override {
    const char* dir = drive == 3 ? cDir.c_str() : drive == 4 ? "" : nullptr;
    if (!dir || std::strlen(dir) + 1 > size) return false;
    std::strcpy(out, dir);
    return true;
  }
};

std::string fullPath(FileSystem& fs, const char* path, int size = 1024) {
  char buf[1024];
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
      // Cut to the buffer.
      {"TEST.ZSC", 8, "C:\\WORK"},
      {"TEST.ZSC", 9, "C:\\WORK\\"},
      {"TEST.ZSC", 10, "C:\\WORK\\T"},
      {"/A/B", 5, "C:\\A"},
      {"C:\\LONGER", 6, "C:\\LO"},
      {"..\\TEST.ZSC", 16, "C:\\TEST"},  // cut first, resolved after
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

}  // namespace
}  // namespace zarn
