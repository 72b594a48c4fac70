#pragma once
// Emptying a large file without holding its caller: freeing a file's blocks in one call (a
// truncating open, the unlink or rename that drops its last name) takes the file system a tenth
// of a second or more for a few hundred megabytes, all of it inside that call.
//
// A name in a folder that someone else can write may have been swapped for a link to another
// file: a name is never followed, and only a regular file with no other name is cut.

#include <cstdint>
#include <functional>
#include <string>

namespace trv::store {

// Shrinks the file at `path` to `toSize` bytes (nothing by default) sixteen megabytes at a time,
// calling `between` after each step; its false has the rest freed at once. True when the file is
// that short (or was never there); false when it cannot be shrunk, and then it is left as it was
// found or shorter.
// A file with other names (hard links) is left as it is: it is theirs too. A symbolic link, or
// anything but a regular file, is never cut and never followed (false).
bool shrinkInSteps(const std::string& path, const std::function<bool()>& between,
                   std::uint64_t toSize = 0);

// As above, for a file open for writing at `fd`, which the caller keeps. A file whose last name
// is gone (link count 0: it is the caller's alone) is emptied too; one that still has a name is
// left as it is.
bool shrinkUnnamedInSteps(int fd, const std::function<bool()>& between);

}  // namespace trv::store
