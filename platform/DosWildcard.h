// DOS file-name wildcards over long host names.
#pragma once

namespace zarn {

// Whether `name` matches the DOS wildcard `pattern`, ASCII letters compared
// without regard to case. '?' is exactly one character and '*' any run,
// dots included, so "*.ZSC" takes "a.b.zsc". As on DOS, a trailing ".*" may
// also match nothing ("*.*" and "A*.*" take names without a dot), and a
// trailing lone "." asks for a name without a dot ("*." or "README.").
bool dosWildcardMatch(const char* pattern, const char* name);

}  // namespace zarn
