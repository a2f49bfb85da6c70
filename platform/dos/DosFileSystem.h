// Drives, folders and files through DOS (INT 21h): DOS's own names, its
// current drive and folders, its errors turned into the scripts' numbers.
#pragma once
#include "platform/FileSystem.h"

namespace zarn {
namespace dos {

FileSystem* createDosFileSystem();

}  // namespace dos
}  // namespace zarn
