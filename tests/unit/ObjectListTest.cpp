#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ListNode.h"

namespace zarn {
namespace {

struct Probe : NamedObject {
  explicit Probe(const char* n, int* deaths = nullptr) : deaths(deaths) { setName(n); }
  ~Probe() override {
    if (deaths) ++*deaths;
  }
  int* deaths;
};

TEST(ObjectList, KeepsInsertionOrderAndIndexes) {
  ObjectList list;
  list.append(new Probe("a"));
  list.append(new Probe("b"));
  list.append(new Probe("c"));
  const char* expected[] = {"a", "b", "c"};
  int i = 0;
  for (ListNode* n = list.first(); n; n = ObjectList::next(n), ++i)
    EXPECT_STREQ(static_cast<Probe*>(n)->name().c_str(), expected[i]);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(list.at(0), list.first());
  EXPECT_STREQ(static_cast<Probe*>(list.at(2))->name().c_str(), "c");
  EXPECT_EQ(list.at(3), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);
}

TEST(ObjectList, RemovingHeadTailAndOnlyNodeRelinks) {
  int deaths = 0;
  ObjectList list;
  Probe* a = new Probe("a", &deaths);
  Probe* b = new Probe("b", &deaths);
  Probe* c = new Probe("c", &deaths);
  list.append(a);
  list.append(b);
  list.append(c);
  list.remove(a);
  EXPECT_EQ(list.first(), b);
  EXPECT_EQ(b->prev, nullptr);
  list.remove(c);
  EXPECT_EQ(list.last(), b);
  EXPECT_EQ(b->next, nullptr);
  list.remove(b);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(deaths, 3);
  list.remove(nullptr);
}

TEST(ObjectList, FindByNameFoldsOnlyAsciiLettersAndTakesFirstMatch) {
  ObjectList list;
  Probe* first = new Probe("COUNTER");
  list.append(first);
  list.append(new Probe("counter"));
  list.append(new Probe("x[1]"));
  EXPECT_EQ(list.findByName("counter"), first);
  EXPECT_EQ(list.findByName("Counter"), first);
  EXPECT_NE(list.findByName("X[1]"), nullptr);
  EXPECT_EQ(list.findByName("x{1]"), nullptr);  // '{' is not the lower case of '['
  EXPECT_EQ(list.findByName("count"), nullptr);
  EXPECT_EQ(list.findByName("counters"), nullptr);
}

// Lists of 24 members and more are searched through a name index: the same
// answers as a search from the head, across growth, removal and renaming.
TEST(ObjectList, LongListsFindTheSameFirstMatches) {
  ObjectList list;
  Probe* firstUpper = new Probe("KEY");
  list.append(firstUpper);
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "[%d]", i);
    list.append(new Probe(name));
  }
  list.append(new Probe("key"));  // a later duplicate is never found
  Probe* at = new Probe("@");
  Probe* grave = new Probe("`");  // differs from "@" in the bit that folds letters
  Probe* brace = new Probe("{1]");
  list.append(at);
  list.append(grave);
  list.append(brace);
  struct Case {
    const char* name;
    Probe* expected;
  };
  const Case cases[] = {{"key", firstUpper}, {"Key", firstUpper}, {"@", at}, {"`", grave},
                        {"{1]", brace}, {"[1}", nullptr}, {"missing", nullptr}};
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) EXPECT_EQ(list.findByName(c.name), c.expected) << c.name << " round " << round;
    NamedObject* element = list.findByName("[2999]");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->name().c_str(), "[2999]");
    // Renaming drops the index; removing the first match exposes the next.
    at->setName("at");
    EXPECT_EQ(list.findByName("@"), nullptr);
    EXPECT_EQ(list.findByName("AT"), at);
    at->setName("@");
  }
  list.remove(firstUpper);
  NamedObject* next = list.findByName("KEY");
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->name().c_str(), "key");
}

// Element names hash by their number: names whose numbers share index
// slots (strides, leading zeros, numbers that do not fit 32 bits) must all
// stay distinct and findable.
TEST(ObjectList, ElementNamesThatShareSlotsStayDistinct) {
  const unsigned strides[] = {1, 7, 1024, 65536, 1u << 31};
  for (unsigned stride : strides) {
    ObjectList list;
    std::vector<Probe*> made;
    for (unsigned i = 0; i < 2000; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "[%llu]", (unsigned long long)i * stride);
      made.push_back(new Probe(name));
      list.append(made.back());
    }
    list.append(new Probe("[0]"));  // a later duplicate of the first
    for (unsigned i = 0; i < 2000; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "[%llu]", (unsigned long long)i * stride);
      ASSERT_EQ(list.findByName(name), made[i]) << name << " stride " << stride;
    }
  }
  ObjectList list;
  for (int i = 0; i < 40; ++i) list.append(new Probe(("[x" + std::to_string(i) + "]").c_str()));
  Probe* seven = new Probe("[7]");
  Probe* zeros = new Probe("[007]");
  Probe* wide = new Probe("[4294967303]");  // 2^32 + 7: the same number in 32 bits
  list.append(seven);
  list.append(zeros);
  list.append(wide);
  EXPECT_EQ(list.findByName("[7]"), seven);
  EXPECT_EQ(list.findByName("[007]"), zeros);
  EXPECT_EQ(list.findByName("[4294967303]"), wide);
  EXPECT_EQ(list.findByName("[07]"), nullptr);
  EXPECT_EQ(list.findByName("[7"), nullptr);
}

// A searched list whose name index has no memory to grow refuses the
// append that needed it, at once, and every later append while the index
// cannot be made; searches still find every node; with memory back, the
// next append builds the index again.
TEST(ObjectList, AppendFailsWhenTheNameIndexCannotGrow) {
  ObjectList list;
  std::vector<Probe*> spare;
  char name[16];
  for (int i = 0; i < 200; ++i) {
    std::snprintf(name, sizeof name, "[%d]", i);
    spare.push_back(new Probe(name));
  }
  int appended = 0;
  for (; appended < 30; ++appended) ASSERT_TRUE(list.append(spare[appended]));
  ASSERT_NE(list.findByName("[3]"), nullptr);  // builds the index: 64 slots, room for 48
  const size_t budget = memBudget();
  memSetBudget(memInUse());  // nothing more can be allocated
  bool refused = false;
  for (; appended < 200 && !refused; ++appended) refused = !list.append(spare[appended]);
  EXPECT_TRUE(refused);
  EXPECT_EQ(appended, 49) << "refused when the index had to grow, not before or later";
  EXPECT_FALSE(list.append(spare[appended++])) << "no index can be built: still refused";
  for (int i = 0; i < appended; ++i) {
    std::snprintf(name, sizeof name, "[%d]", i);
    EXPECT_EQ(list.findByName(name), spare[i]) << name;
  }
  memSetBudget(budget);
  EXPECT_TRUE(list.append(spare[appended++]));
  for (; appended < 200; ++appended) EXPECT_TRUE(list.append(spare[appended]));
  EXPECT_EQ(list.findByName("[199]"), spare[199]);
  EXPECT_EQ(list.count(), 200);
}

TEST(ObjectList, DestructionDeletesEveryNode) {
  int deaths = 0;
  {
    ObjectList list;
    for (int i = 0; i < 5; ++i) list.append(new Probe("n", &deaths));
  }
  EXPECT_EQ(deaths, 5);
}

}  // namespace
}  // namespace zarn
