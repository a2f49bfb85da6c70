// Turning a file name into a full DOS path.
#pragma once

namespace zarn {

class FileSystem;

// Writes the full form of `path` into buf (size bytes, at least 4, else
// nothing is written): a path with drive, colon and separator is copied as
// it is; a path from the root gets the current drive; any other path is put
// after its drive's current directory. The last two are then normalised:
// '/' becomes '\', "\.\" goes, and "\..\" takes the component before it
// (a trailing "\." or "\.." stays). A path that does not fit in buf, or
// whose drive's current directory cannot be read, gives the empty text:
// never a cut path or the root, which could name another file.
void computeFullPath(FileSystem& fs, const char* path, char* buf, int size);

}  // namespace zarn
