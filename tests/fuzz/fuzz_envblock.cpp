// Sequences of set, remove and get on an environment block, checked after
// every step against a model: the entries in order, as stored.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "core/EnvBlock.h"
#include "core/Memory.h"

namespace zarn {

namespace {

// The area as a list of stored "NAME=value" texts.
struct EnvModel {
  std::vector<std::string> entries;
  // In bytes, with the final zero of the area included.
  size_t capacity = EnvBlock::kCapacity;

  // Starts at 1 for the final zero and adds one NUL per entry: "A=1" and "PATH=X" take 1 + 4 + 7 =
  // 12 bytes.
  size_t used() const {
    size_t n = 1;
    for (const std::string& e : entries) n += e.size() + 1;
    return n;
  }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
  // The given name in upper case against the entry as stored, then '='.
  int find(const std::string& name) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& e = entries[i];
      // The length test comes first so that the index is valid. Looking for "A" passes over
      // "AB=1", whose second character is not '='.
      if (e.size() <= name.size() || e[name.size()] != '=') continue;
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k) same = upper(name[k]) == e[k];
      if (same) return (int)i;
    }
    return -1;
  }
  // A missing name and an entry with an empty value both give an empty string; find tells them
  // apart.
  std::string get(const std::string& name) const {
    int i = find(name);
    return i < 0 ? "" : entries[(size_t)i].substr(name.size() + 1);
  }
  bool remove(const std::string& name) {
    int i = find(name);
    if (i < 0) return false;
    entries.erase(entries.begin() + i);
    return true;
  }
  // An empty value means removal, and the result then says whether there was an entry. A
  // replacement keeps its place in the list, which compare relies on.
  bool set(const std::string& name, const std::string& value) {
    if (value.empty()) return remove(name);
    std::string entry;
    for (char c : name) entry += upper(c);
    entry += '=';
    entry += value;
    int i = find(name);
    size_t old = i < 0 ? 0 : entries[(size_t)i].size() + 1;
    // The old entry's bytes count as free: with capacity 12 and only "A=1" stored, an
    // eight-character value for A needs 5 - 4 + 11 = 12 and fits, while nine characters fail and
    // change nothing.
    if (used() - old + entry.size() + 1 > capacity) return false;
    if (i < 0)
      entries.push_back(entry);
    else
      entries[(size_t)i] = entry;
    return true;
  }
};

// Cuts at the first NUL, so the model sees the same text as the block, which takes C strings.
std::string cString(const std::string& s) { return s.substr(0, s.find('\0')); }

void compare(const EnvBlock& env, const EnvModel& model) {
  // Must come before the memcmp: the expected area is exactly used() bytes long, so equal counts
  // within the capacity bound that read.
  fuzzCheck(env.used() == model.used(), "used counts every entry and the final zero");
  fuzzCheck(env.used() <= env.capacity(), "used stays within the capacity");
  std::string area;
  for (const std::string& e : model.entries) area += e + '\0';
  area += '\0';
  fuzzCheck(std::memcmp(env.base(), area.data(), area.size()) == 0, "the area holds the entries in order");
  size_t i = 0;
  for (const char* e = env.first(); e; e = env.next(e), ++i)
    fuzzCheck(i < model.entries.size() && model.entries[i] == e, "first/next walk the entries");
  fuzzCheck(i == model.entries.size(), "first/next reach every entry");
}

}  // namespace

int fuzzEnvBlock(const u8* data, size_t size) {
  FuzzInput in(data, size);
  EnvModel model;
  const u8 capacityChoice = in.byte();
  // Choice 0 takes the full size; 1 gives 0, 2 gives 3 and 255 gives 762, so small areas that fill
  // up quickly are common.
  const u16 capacity = capacityChoice == 0 ? EnvBlock::kCapacity : (u16)(capacityChoice * 3 - 3);
  // Even an empty area needs its final zero, so the model never has less than 1 byte.
  model.capacity = capacity == 0 ? 1 : capacity;

  // Entries taken over at construction: some without '=', some with
  // lower-case names that no lookup can reach.
  std::vector<std::string> initial;
  for (int n = in.byte() % 4; n > 0; --n) initial.push_back(cString(in.text(64)));
  std::vector<const char*> list;
  // These pointers borrow from initial, which must be complete before this loop, as growing it
  // could move the strings.
  for (const std::string& s : initial) list.push_back(s.c_str());
  list.push_back(nullptr);
  const size_t inUse = memInUse();
  EnvBlock* env = new EnvBlock(list.data(), capacity);
  fuzzCheck(env != nullptr, "the block is made");
  // An entry that does not fit is skipped, but later, shorter ones are still tried. Text and
  // duplicates are kept as given.
  for (const std::string& s : initial)
    if (s.find('=') != std::string::npos && model.used() + s.size() + 1 <= model.capacity) model.entries.push_back(s);
  compare(*env, model);

  // Each pass takes at least the op byte, so the loop ends with the input.
  while (!in.empty()) {
    const u8 op = in.byte();
    std::string name = cString(in.text(24));
    switch (op % 6) {
      case 0:
      case 1: {
        std::string value = cString(in.text(op & 0x80 ? 256 : 16));
        // Both sides of the comparison are evaluated, so block and model take the same edit even
        // when it is refused.
        fuzzCheck(env->set(name.c_str(), value.c_str()) == model.set(name, value), "set agrees with the model");
        break;
      }
      case 2:
        fuzzCheck(env->remove(name.c_str()) == model.remove(name), "remove agrees with the model");
        break;
      case 3: {
        fuzzCheck(model.get(name) == env->get(name.c_str()), "get agrees with the model");
        const char* value = nullptr;
        const char* entry = env->find(name.c_str(), &value);
        fuzzCheck((entry != nullptr) == (model.find(name) >= 0), "find agrees with the model");
        fuzzCheck(!entry || value == entry + name.size() + 1, "the value follows the name and '='");
        break;
      }
      case 4: {
        // A value that lives in the area itself, moved by the edit.
        std::string other = cString(in.text(24));
        // Copied before the edit, since inside may point into bytes that the call below changes.
        std::string value = model.get(other);
        const char* inside = env->get(other.c_str());
        fuzzCheck(env->set(name.c_str(), inside) == model.set(name, value), "set from the area agrees");
        break;
      }
      default: {
        const bool inject = (op & 0x40) != 0;
        // Makes the very next allocation fail: op 65 selects this case with the 0x40 bit set, op 5
        // without it.
        if (inject) memFailAt(memAllocCount() + 1);
        char** envp = env->makeEnvp();
        memFailAt(0);
        fuzzCheck(inject ? envp == nullptr : envp != nullptr, "makeEnvp fails only without memory");
        if (envp) {
          size_t i = 0;
          for (; envp[i]; ++i) fuzzCheck(i < model.entries.size() && model.entries[i] == envp[i], "envp lists the entries");
          fuzzCheck(i == model.entries.size(), "envp ends after the last entry");
          EnvBlock::freeEnvp(envp);
        }
        break;
      }
    }
    compare(*env, model);
  }
  // Must precede the memory comparison, which was started before the block was made.
  delete env;
  fuzzCheck(memInUse() == inUse, "the block leaves no memory behind");
  return 0;
}

}  // namespace zarn
