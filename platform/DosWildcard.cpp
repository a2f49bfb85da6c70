#include "platform/DosWildcard.h"

#include <cstring>

#include "core/Types.h"

namespace zarn {

namespace {

// '*' and '?' over [p, pEnd) against [n, nEnd): greedy star with one
// backtracking point, which is enough because a later star supersedes it.
bool globMatch(const char* p, const char* pEnd, const char* n, const char* nEnd) {
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (n < nEnd) {
    if (p < pEnd && *p == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pEnd && (*p == '?' || asciiUpper((u8)*p) == asciiUpper((u8)*n))) {
      ++p;
      ++n;
    } else if (starP) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pEnd && *p == '*') ++p;
  return p == pEnd;
}

}  // namespace

bool dosWildcardMatch(const char* pattern, const char* name) {
  const char* pEnd = pattern + std::strlen(pattern);
  const char* nEnd = name + std::strlen(name);
  size_t len = (size_t)(pEnd - pattern);
  if (len >= 2 && pEnd[-2] == '.' && pEnd[-1] == '*') {
    return globMatch(pattern, pEnd, name, nEnd) || globMatch(pattern, pEnd - 2, name, nEnd);
  }
  if (len >= 2 && pEnd[-1] == '.' && pEnd[-2] != '.') {
    return std::strchr(name, '.') == nullptr && globMatch(pattern, pEnd - 1, name, nEnd);
  }
  return globMatch(pattern, pEnd, name, nEnd);
}

}  // namespace zarn
