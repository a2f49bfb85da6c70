#include "core/EnvBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zarn {
namespace {

// The area is 32 KB; keep the blocks off the stack.
std::unique_ptr<EnvBlock> makeBlock(std::vector<const char*> entries, u16 capacity = EnvBlock::kCapacity) {
  entries.push_back(nullptr);
  return std::unique_ptr<EnvBlock>(new EnvBlock(entries.data(), capacity));
}

std::vector<std::string> entriesOf(const EnvBlock& env) {
  std::vector<std::string> list;
  for (const char* e = env.first(); e; e = env.next(e)) list.push_back(e);
  return list;
}

// The area as raw bytes up to `used`; the final zero byte must be there.
std::string bytesOf(const EnvBlock& env) {
  EXPECT_EQ(0, env.base()[env.used() - 1]);
  return std::string(reinterpret_cast<const char*>(env.base()), env.used());
}

using Entries = std::vector<std::string>;

// A literal with embedded zero bytes, without its own terminator.
template <size_t N>
std::string area(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(EnvBlockTest, FilledFromHostEntries) {
  auto env = makeBlock({"PATH=/bin", "lower=x", "NOEQUALS", "", "HOME=/h"});
  EXPECT_EQ((Entries{"PATH=/bin", "lower=x", "HOME=/h"}), entriesOf(*env));
  EXPECT_EQ(area("PATH=/bin\0lower=x\0HOME=/h\0\0"), bytesOf(*env));

  // An entry that does not fit is left out; a later, shorter one still goes in.
  auto small = makeBlock({"A=1", "BIG=xxxxxxxx", "C=3"}, 10);
  EXPECT_EQ((Entries{"A=1", "C=3"}), entriesOf(*small));
  EXPECT_EQ(9, small->used());

  auto empty = makeBlock({});
  EXPECT_EQ(1, empty->used());
  EXPECT_EQ(nullptr, empty->first());
}

TEST(EnvBlockTest, NamesStoredUpperCaseAndFoundInAnyCase) {
  auto env = makeBlock({});
  ASSERT_TRUE(env->set("path", "C:\\bin;D:\\Tools"));
  EXPECT_EQ((Entries{"PATH=C:\\bin;D:\\Tools"}), entriesOf(*env));
  for (const char* name : {"path", "Path", "PATH"}) {
    SCOPED_TRACE(name);
    EXPECT_STREQ("C:\\bin;D:\\Tools", env->get(name));
    const char* value = nullptr;
    const char* entry = env->find(name, &value);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry + 5, value);
  }
  EXPECT_STREQ("", env->get("PAT"));
  EXPECT_STREQ("", env->get("PATHX"));
}

TEST(EnvBlockTest, AddToEmptyKeepsFinalZeroLast) {
  auto env = makeBlock({});
  ASSERT_TRUE(env->set("AB", "xyz"));
  EXPECT_EQ(2 + 3 + 3, env->used());
  EXPECT_EQ(area("AB=xyz\0\0"), bytesOf(*env));
}

TEST(EnvBlockTest, ReplaceKeepsPositionAndAdjustsUsed) {
  struct Case {
    const char* value;
    int usedChange;
    Entries after;
  };
  const Case cases[] = {
      {"33", 0, {"A=1", "B=33", "C=3"}},            // same length
      {"4", -1, {"A=1", "B=4", "C=3"}},             // shorter
      {"longer", 4, {"A=1", "B=longer", "C=3"}},    // longer, still in place
      {"", -5, {"A=1", "C=3"}},                     // empty value removes
      {nullptr, -5, {"A=1", "C=3"}},                // so does a null value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(null)");
    auto env = makeBlock({"A=1", "B=22", "C=3"});
    int before = env->used();
    EXPECT_TRUE(env->set("b", c.value));
    EXPECT_EQ(before + c.usedChange, env->used());
    EXPECT_EQ(c.after, entriesOf(*env));
    bytesOf(*env);
  }
}

TEST(EnvBlockTest, NewEntryGoesAfterTheLast) {
  auto env = makeBlock({"A=1", "B=2"});
  ASSERT_TRUE(env->set("c", "3"));
  ASSERT_TRUE(env->set("A", "one"));
  EXPECT_EQ(area("A=one\0B=2\0C=3\0\0"), bytesOf(*env));
}

TEST(EnvBlockTest, PrefixNameMatchesOnlyItsOwnEntry) {
  auto env = makeBlock({"PATHEXT=.COM;.EXE", "PATH=/bin"});
  EXPECT_STREQ("/bin", env->get("PATH"));
  EXPECT_STREQ(".COM;.EXE", env->get("pathext"));
  ASSERT_TRUE(env->set("PATH", "/usr/bin"));
  EXPECT_TRUE(env->remove("PATH"));
  EXPECT_EQ((Entries{"PATHEXT=.COM;.EXE"}), entriesOf(*env));
  EXPECT_FALSE(env->remove("PATH"));
}

TEST(EnvBlockTest, LowerCaseStoredEntryIsInvisible) {
  auto env = makeBlock({"home=/h", "X=1"});
  for (const char* name : {"home", "HOME"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(nullptr, env->find(name));
    EXPECT_STREQ("", env->get(name));
    EXPECT_FALSE(env->remove(name));
  }
  ASSERT_TRUE(env->set("home", "/new"));
  EXPECT_EQ((Entries{"home=/h", "X=1", "HOME=/new"}), entriesOf(*env));
  EXPECT_STREQ("/new", env->get("home"));
}

TEST(EnvBlockTest, NoRoomChangesNothing) {
  // "A=1\0B=2\0\0": 9 of 12 bytes used, 3 free.
  auto env = makeBlock({"A=1", "B=2"}, 12);
  ASSERT_EQ(9, env->used());
  const std::string full(reinterpret_cast<const char*>(env->base()), env->capacity());

  struct Case {
    const char* name;
    const char* value;
  };
  const std::string huge(40, 'v');
  const Case refused[] = {
      {"C", "1"},                  // a new entry needs 4
      {"A", "12345"},              // growing by 4
      {"LONGNAME", huge.c_str()},  // larger than the whole area
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(env->set(c.name, c.value));
    EXPECT_EQ(9, env->used());
    EXPECT_EQ(0, std::memcmp(full.data(), env->base(), env->capacity()));
  }

  // Growing by exactly the 3 free bytes fits, and then the area is full.
  ASSERT_TRUE(env->set("A", "1234"));
  EXPECT_EQ(12, env->used());
  EXPECT_EQ(area("A=1234\0B=2\0\0"), bytesOf(*env));
  const std::string fullNow(reinterpret_cast<const char*>(env->base()), env->capacity());
  EXPECT_FALSE(env->set("B", "23"));
  EXPECT_EQ(0, std::memcmp(fullNow.data(), env->base(), env->capacity()));
  // Shrinking still works when full.
  EXPECT_TRUE(env->set("B", ""));
  EXPECT_EQ(area("A=1234\0\0"), bytesOf(*env));
}

TEST(EnvBlockTest, ValuesTakenFromTheAreaItself) {
  // The value points into the block, behind the entry that moves or grows.
  auto env = makeBlock({"A=1", "B=22", "C=hello"});
  ASSERT_TRUE(env->set("A", env->get("C")));
  EXPECT_EQ((Entries{"A=hello", "B=22", "C=hello"}), entriesOf(*env));
  // A suffix of the entry's own value.
  ASSERT_TRUE(env->set("A", env->get("A") + 2));
  EXPECT_EQ((Entries{"A=llo", "B=22", "C=hello"}), entriesOf(*env));
  ASSERT_TRUE(env->set("NEW", env->get("B")));
  EXPECT_EQ((Entries{"A=llo", "B=22", "C=hello", "NEW=22"}), entriesOf(*env));
}

TEST(EnvBlockTest, EnvpListsEveryEntryInOrder) {
  auto env = makeBlock({"PATH=/bin", "lower=x"});
  ASSERT_TRUE(env->set("zz", "1"));
  char** envp = env->makeEnvp();
  ASSERT_NE(nullptr, envp);
  Entries listed;
  for (char** p = envp; *p; ++p) listed.push_back(*p);
  EXPECT_EQ((Entries{"PATH=/bin", "lower=x", "ZZ=1"}), listed);
  EnvBlock::freeEnvp(envp);

  auto empty = makeBlock({});
  envp = empty->makeEnvp();
  ASSERT_NE(nullptr, envp);
  EXPECT_EQ(nullptr, envp[0]);
  EnvBlock::freeEnvp(envp);

  memFailAt(memAllocCount() + 1);
  EXPECT_EQ(nullptr, env->makeEnvp());
  memFailAt(0);
}

// A block over an area it does not own: the environment as DOS leaves it,
// with the count word and the program's path behind the final zero.
TEST(EnvBlockTest, OverAGivenAreaEditsItInPlace) {
  u8 bytes[32];
  std::memset(bytes, '#', sizeof bytes);
  const std::string dos = area("PATH=C:\\\0A=1\0\0\1\0C:\\Z.EXE\0");
  std::memcpy(bytes, dos.data(), dos.size());
  {
    EnvBlock env(bytes, sizeof bytes);
    EXPECT_EQ(area("PATH=C:\\\0A=1\0\0"), bytesOf(env));
    EXPECT_EQ(bytes, env.base());
    EXPECT_EQ(32, env.capacity());
    // Growing writes over what lies behind the entries, up to the capacity.
    ASSERT_TRUE(env.set("b", "12345678"));
    EXPECT_EQ(area("PATH=C:\\\0A=1\0B=12345678\0\0"), bytesOf(env));
    EXPECT_FALSE(env.set("C", "123456"));
    ASSERT_TRUE(env.remove("PATH"));
  }
  // The area outlives the block, with the last edit in it.
  EXPECT_EQ(area("A=1\0B=12345678\0\0"), std::string(reinterpret_cast<char*>(bytes), 16));
}

TEST(EnvBlockTest, GivenAreaWithoutFinalZeroIsCut) {
  struct Case {
    std::string bytes;      // the area (its size is the capacity)
    std::string expected;   // the block's bytes up to used
  };
  const Case cases[] = {
      {area("A=1\0B=2\0"), area("A=1\0\0")},  // no room for the final zero
      {area("A=1\0B=22"), area("A=1\0\0")},    // last entry without its zero
      {area("ABCD"), area("\0")},
      {area("\0XYZ"), area("\0")},
  };
  for (const Case& c : cases) {
    std::string given = c.bytes;
    EnvBlock env(reinterpret_cast<u8*>(&given[0]), (u16)given.size());
    EXPECT_EQ(c.expected, bytesOf(env)) << c.expected;
  }
}

// Filled over a given area as the list constructor fills its own.
TEST(EnvBlockTest, FilledOverAGivenArea) {
  u8 bytes[16];
  const char* entries[] = {"A=1", "NOEQUALS", "LONGER=123456789", "B=2", nullptr};
  EnvBlock env(bytes, sizeof bytes, entries);
  EXPECT_EQ(area("A=1\0B=2\0\0"), bytesOf(env));
  EXPECT_EQ(bytes, env.base());
}

}  // namespace
}  // namespace zarn
