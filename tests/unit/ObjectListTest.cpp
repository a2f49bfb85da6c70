#include <gtest/gtest.h>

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
