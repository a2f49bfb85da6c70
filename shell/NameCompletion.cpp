/*
 * Finds the names that could end the last word of a line and builds the line with that word
 * extended. The find step cuts the word into folder and prefix, searches that folder and sorts the
 * matches into two listings; counting, naming and completing then read those listings and the
 * saved word positions. A new find drops the previous results first. Running out of memory at any
 * step leaves no candidates, not a partial set.
 */
#include "shell/NameCompletion.h"

#include <cstring>

#include "platform/FileSystem.h"
#include "platform/FindListing.h"
#include "platform/Platform.h"

namespace zarn {

namespace {

bool isBlank(u8 c) { return c == ' ' || c == '\t'; }

// Whether `name` begins with `prefix`, letters compared without regard to case.
bool beginsWith(const char* name, const char* prefix) {
  for (; *prefix; ++prefix, ++name) {
    if (asciiUpper((u8)*name) != asciiUpper((u8)*prefix)) return false;
  }
  return true;
}

bool endsWithNoCase(const char* name, const char* tail) {
  size_t n = std::strlen(name), t = std::strlen(tail);
  // The length test comes first, so the pointer never lands before the start of a short name.
  return n >= t && beginsWith(name + n - t, tail);
}

// Scripts and programs: what the first word of a line runs.
bool isRunnable(const FoundFile& found) {
  return found.program || endsWithNoCase(found.name, ".ZSC") || endsWithNoCase(found.name, ".COM") ||
         endsWithNoCase(found.name, ".EXE");
}

// How many bytes `a` and `b` have in common at their start, letters
// compared without regard to case.
size_t commonLength(const char* a, const char* b) {
  size_t n = 0;
  while (a[n] && asciiUpper((u8)a[n]) == asciiUpper((u8)b[n])) ++n;
  return n;
}

// Appends to a line being built in `out` while it has room.
struct LineBuilder {
  u8* out;
  size_t limit;
  size_t length = 0;
  void add(const void* data, size_t n) {
    // The length never passes the limit, so this unsigned difference cannot wrap; text that does
    // not fit is cut.
    if (n > limit - length) n = limit - length;
    std::memcpy(out + length, data, n);
    length += n;
  }
  void add(const char* text) { add(text, std::strlen(text)); }
};

}  // namespace

NameCompletion::~NameCompletion() { clear(); }

// Copes with only one listing created, and nulling both makes a repeated call harmless.
void NameCompletion::clear() {
  if (preferred_) preferred_->release();
  if (others_) others_->release();
  preferred_ = others_ = nullptr;
}

bool NameCompletion::add(const char* name, bool folder, bool program) {
  // A name the shell cannot write in a command line is left out.
  if (std::strchr(name, '\\') || std::strchr(name, '"')) return true;
  char text[258];  // the longest name the host allows, a "\" and the zero
  size_t n = std::strlen(name);
  // A skipped name returns true because false makes find give up and drop every candidate.
  if (n + 2 > sizeof text) return true;
  std::memcpy(text, name, n);
  if (folder) text[n++] = '\\';
  text[n] = 0;
  return (program ? preferred_ : others_)->add(text);
}

bool NameCompletion::find(const u8* line, size_t n) {
  clear();
  line_ = line;
  lineLength_ = n;
  bool inQuotes = false;
  wordStart_ = 0;
  // A blank inside quotes does not start a new word: for type "my fi the word starts at 5, at the
  // quote.
  for (size_t i = 0; i < n; ++i) {
    if (line[i] == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && isBlank(line[i])) {
      wordStart_ = i + 1;
    }
  }
  firstWord_ = true;
  for (size_t i = 0; i < wordStart_; ++i) firstWord_ = firstWord_ && isBlank(line[i]);

  // The word without its quotes, split into folder and name.
  char word[sizeof folder_];
  size_t length = 0;
  quoted_ = false;
  // Stops at 127 characters, so the folder and the prefix each fit their 128-byte fields with the
  // zero.
  for (size_t i = wordStart_; i < n && length + 1 < sizeof word; ++i) {
    if (line[i] == '"') {
      quoted_ = true;
    } else {
      word[length++] = (char)line[i];
    }
  }
  word[length] = 0;
  // For c:ab the folder part is c: and the prefix ab; a later separator moves the split further
  // on.
  size_t folderEnd = length >= 2 && word[1] == ':' ? 2 : 0;
  for (size_t i = 0; i < length; ++i) {
    if (isPathSeparator(word[i])) folderEnd = i + 1;
  }
  std::memcpy(folder_, word, folderEnd);
  folder_[folderEnd] = 0;
  std::strcpy(prefix_, word + folderEnd);

  preferred_ = FindListing::create("");
  others_ = FindListing::create("");
  if (!preferred_ || !others_) {
    clear();
    return false;
  }
  char pattern[sizeof folder_ + 4];
  std::memcpy(pattern, folder_, folderEnd);
  std::memcpy(pattern + folderEnd, "*.*", 4);
  FindSearch* search = fileSystem().findFirst(pattern, FindEntries::FilesAndFolders);
  // A search that finds nothing for another reason than memory still succeeds, with no candidates.
  bool complete = search != nullptr || fileSystem().lastError() != kSystemErrorNoMemory;
  if (search) {
    do {
      const FoundFile& found = search->found();
      // In a do-while loop, continue goes to the condition, so the search still moves on to the
      // next entry.
      if (!beginsWith(found.name, prefix_)) continue;
      const bool folder = (found.attrib & kFolderAttribute) != 0;
      complete = add(found.name, folder, firstWord_ && !folder && isRunnable(found));
    } while (complete && search->next());
    complete = complete && !search->lackedMemory();
    delete search;
  }
  if (!complete) {
    clear();
    return false;
  }
  preferred_->sort();
  others_->sort();
  return true;
}

size_t NameCompletion::count() const {
  return preferred_ ? preferred_->count() + others_->count() : 0;
}

// Valid only after a successful find, with an index below count(); the listings are not checked
// for null here.
const char* NameCompletion::name(size_t index) const {
  size_t first = preferred_->count();
  return index < first ? preferred_->name((u32)index) : others_->name((u32)(index - first));
}

size_t NameCompletion::completed(u8* out, size_t limit) const {
  LineBuilder built{out, limit};
  const FindListing* from = preferred_ && preferred_->count() > 0 ? preferred_ : others_;
  if (!from || from->count() == 0) {
    built.add(line_, lineLength_);  // nothing fits: the line as it was
    return built.length;
  }
  const char* first = from->name(0);
  size_t common = std::strlen(first);
  for (u32 i = 1; i < from->count(); ++i) {
    size_t c = commonLength(first, from->name(i));
    if (c < common) common = c;
  }
  const bool only = from->count() == 1;
  // Names containing a backslash were refused on adding, so one at the end of the common part
  // means a whole folder name.
  const bool folder = common > 0 && first[common - 1] == '\\';
  // Only the agreed part counts: "my file" and "my folder" share "my f", which already needs the
  // quote.
  bool blank = std::strchr(folder_, ' ') != nullptr || std::memchr(first, ' ', common) != nullptr;
  const bool quote = quoted_ || blank;

  built.add(line_, wordStart_);
  if (quote) built.add("\"");
  built.add(folder_);
  built.add(first, common);
  // After a folder the quote stays open, so that a name typed next still belongs to the same
  // quoted word.
  if (quote && only && !folder) built.add("\"");
  return built.length;
}

}  // namespace zarn
