// Completion of the last word of a command line as a file or folder name.
//
// The word runs from the last blank or tab outside double quotes to the end
// of the line; its quotes are left out of the name it stands for. Its
// folder part (up to the last "\" or "/", or a drive "X:") is kept as
// typed, and the names in that folder (the current one when there is no
// folder part) that begin with the rest, letters compared without regard to
// case, are the candidates; a folder's name ends in "\". In the first word
// of the line scripts (.ZSC) and programs (.COM, .EXE, and files the host
// marks as programs) come before the other names and are preferred: while
// any fits, the word is completed from them alone.
#pragma once
#include "core/Types.h"

namespace zarn {

class FindListing;

class NameCompletion {
 public:
  NameCompletion() = default;
  NameCompletion(const NameCompletion&) = delete;
  NameCompletion& operator=(const NameCompletion&) = delete;
  ~NameCompletion();

  // Looks up the candidates for the last word of `line` (n bytes, which
  // must stay as they are while the completion is used). False when memory
  // ran out: there are none then.
  bool find(const u8* line, size_t n);

  // The candidates in the order they are listed: the preferred ones, then
  // the others, each sorted by name without regard to case.
  size_t count() const;
  const char* name(size_t index) const;

  // The line with its last word completed as far as the preferred
  // candidates (or, without any, all of them) agree: the common beginning
  // of their names in the letter case of the first. The word is put in
  // double quotes when it was quoted or now holds a blank; the quote is
  // closed after a file name that is the only candidate. At most `limit`
  // bytes go into `out`; returns how many. With no candidate it is the line
  // as it was.
  size_t completed(u8* out, size_t limit) const;

 private:
  void clear();
  bool add(const char* name, bool folder, bool program);

  const u8* line_ = nullptr;  // the caller's, as find() was given it
  size_t lineLength_ = 0;
  size_t wordStart_ = 0;     // where the last word begins in the line
  bool quoted_ = false;      // the word holds a double quote
  bool firstWord_ = false;   // nothing but blanks before it
  char folder_[128] = "";    // the word's folder part as typed, without quotes
  char prefix_[128] = "";    // the rest: what the names begin with
  FindListing* preferred_ = nullptr;
  FindListing* others_ = nullptr;
};

}  // namespace zarn
