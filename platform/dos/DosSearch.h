// Directory searches through DOS's find-first and find-next (INT 21h 4Eh
// and 4Fh), each search value with its own find record.
#pragma once
#include "platform/FileSystem.h"

namespace zarn {
namespace dos {

// The search for `pattern` (folders too with FindEntries::FilesAndFolders; a DOS path whose last component is a wildcard,
// matched as dosWildcardMatch has it) at its first file. Null when nothing
// matches or the search cannot start; `dosError` is then DOS's error (18:
// no file matches, 8: no memory).
FindSearch* startDosSearch(const char* pattern, FindEntries entries, int& dosError);

}  // namespace dos
}  // namespace zarn
