#pragma once
// File modes as other accounts see them: the permission bits of an entry (read with lstat, so
// they show even when the tests run as root) and a umask set for one scope.

#include <sys/stat.h>

#include <filesystem>

namespace trv::testing {

// The permission bits of `path`, or -1 when nothing is there.
inline int modeOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : was_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(was_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t was_;
};

}  // namespace trv::testing
