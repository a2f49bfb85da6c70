// The prompt's history on the host: a file of the lines' bytes as typed,
// each followed by a line feed (lines never hold one: a typed line feed is
// Enter).
#pragma once
#include <string>

#include "platform/HistoryFile.h"

namespace zarn {

// The file that keeps the history: `zarnHistory` (ZARN_HISTORY) when it is
// set, an empty value meaning none; otherwise ".zarn_history" in the home
// folder `home` (HOME), none without one.
std::string historyFilePath(const char* zarnHistory, const char* home);

class HostHistoryFile : public HistoryFile {
 public:
  // The lines kept in `path`; an empty path keeps none.
  explicit HostHistoryFile(std::string path) : path_(std::move(path)) {}

  // Reads at most the file's last kMostRead bytes: more lines than the
  // history holds are of no use.
  void load(LineHistory& history) override;
  void save(const LineHistory& history) override;

  static constexpr size_t kMostRead = 64 * 1024;

 private:
  std::string path_;
};

}  // namespace zarn
