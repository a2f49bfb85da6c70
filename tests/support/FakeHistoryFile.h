// The history file of the fake machine: the saved lines in memory, with
// the number of loads and saves.
#pragma once
#include <string>
#include <vector>

#include "platform/HistoryFile.h"

namespace zarn {

class FakeHistoryFile : public HistoryFile {
 public:
  void load(LineHistory& history) override {
    ++loads;
    for (const std::string& line : lines) history.add(line.data(), line.size());
  }
  void save(const LineHistory& history) override {
    ++saves;
    lines.clear();
    for (size_t i = 0; i < history.count(); ++i) {
      size_t n = 0;
      const u8* text = history.line(i, &n);
      lines.emplace_back(reinterpret_cast<const char*>(text), n);
    }
  }

  std::vector<std::string> lines;
  int loads = 0;
  int saves = 0;
};

}  // namespace zarn
