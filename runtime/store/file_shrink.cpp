#include "runtime/store/file_shrink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trv::store {
namespace {

// A step frees this much: a few milliseconds of the file system's work.
constexpr off_t kStepBytes = off_t{16} << 20;

bool shrinkOpen(int fd, off_t from, off_t end, const std::function<bool()>& between) {
  bool stepping = static_cast<bool>(between);
  for (off_t size = from; size > end;) {
    size = stepping && size - end > kStepBytes ? size - kStepBytes : end;
    if (::ftruncate(fd, size) != 0) return false;
    if (stepping && size > end) stepping = between();
  }
  return true;
}

}  // namespace

bool shrinkInSteps(const std::string& path, const std::function<bool()>& between,
                   std::uint64_t toSize) {
  // Non-blocking: a FIFO planted under the name must not hold the caller.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  const auto end = static_cast<off_t>(toSize);
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Cutting it would cut it under its other names too; dropping this one frees nothing.
  if (ok && st.st_size > end) ok = st.st_nlink == 1 && shrinkOpen(fd, st.st_size, end, between);
  ::close(fd);
  return ok;
}

bool shrinkUnnamedInSteps(int fd, const std::function<bool()>& between) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) return false;
  return shrinkOpen(fd, st.st_size, 0, between);
}

}  // namespace trv::store
