/*
 * Makes a chain of private folders. It walks up from the target to the first folder that exists,
 * then creates the missing ones from the top down with mode 0700. makeOrTightenPrivateFolder
 * builds on this, then strips the group and other bits from a target that the effective user owns.
 */
#include "runtime/platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace trv::platform {
namespace fs = std::filesystem;
namespace {

bool fail(std::string* problem, const fs::path& folder, int error) {
  if (problem) *problem = folder.string() + ": " + std::strerror(error);
  return false;
}

bool isFolder(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool makePrivateFolders(const fs::path& folder, std::string* problem) {
  if (folder.empty()) return fail(problem, folder, ENOENT);
  std::vector<fs::path> missing;
  // For /a/b/c where only /a exists, missing holds c then b, and the reverse loop makes b before
  // c.
  for (fs::path p = folder; !p.empty() && !isFolder(p); p = p.parent_path()) {
    missing.push_back(p);
    // The root is its own parent, so the walk stops there even when nothing along the path is a
    // folder.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0) {
      if (errno == EEXIST && isFolder(*it)) continue;  // made meanwhile by another program
      return fail(problem, *it, errno);
    }
    // A umask that takes the owner's own bits would leave a folder we cannot use.
    (void)::chmod(it->c_str(), 0700);
  }
  return isFolder(folder) || fail(problem, folder, ENOTDIR);
}

bool makeOrTightenPrivateFolder(const fs::path& folder, std::string* problem) {
  if (!makePrivateFolders(folder, problem)) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
    (void)::chmod(folder.c_str(), st.st_mode & 07700);
  return true;
}

}  // namespace trv::platform
