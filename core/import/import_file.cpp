/*
 * Opens files so that a symbolic link, a file that is not regular, or (for writing) a file with
 * other hard links is refused, and renames without replacing an existing name. openAsItself checks
 * the descriptor it opened rather than the path. FdInput wraps a read descriptor in an istream,
 * and its FdBuffer closes that descriptor when destroyed.
 */
#include "core/import/import_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <streambuf>
#include <vector>

namespace trv::core {
namespace {

std::error_code errnoCode(int err) {
  return {err, std::generic_category()};
}

// O_NOFOLLOW reports a link as ELOOP; a pipe opened without O_NONBLOCK would wait for a writer.
std::error_code openAsItself(const std::filesystem::path& path, int flags, int* fd) {
  *fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (*fd < 0) return errnoCode(errno);
  struct stat st {};
  std::error_code ec;
  // fstat describes the file that was opened. F_SETFL then leaves only O_APPEND, when it was asked
  // for, which clears the O_NONBLOCK the open needed so that later reads and writes wait as usual.
  if (::fstat(*fd, &st) != 0)
    ec = errnoCode(errno);
  else if (!S_ISREG(st.st_mode))
    ec = std::make_error_code(std::errc::invalid_argument);
  else if (::fcntl(*fd, F_SETFL, flags & O_APPEND) != 0)
    ec = errnoCode(errno);
  // Only a writable open checks the link count; a read-only open takes any regular file.
  if (!ec && (flags & O_WRONLY) != 0 && st.st_nlink != 1)
    ec = std::make_error_code(std::errc::too_many_links);
  // On any failure the descriptor is closed and *fd is -1, so the caller holds a descriptor only
  // on success.
  if (ec) {
    ::close(*fd);
    *fd = -1;
  }
  return ec;
}

class FdBuffer final : public std::streambuf {
 public:
  explicit FdBuffer(int fd) : fd_(fd), data_(std::size_t{64} << 10) {}
  ~FdBuffer() override { ::close(fd_); }
  FdBuffer(const FdBuffer&) = delete;
  FdBuffer& operator=(const FdBuffer&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n;
    // A read interrupted by a signal is retried; both end of file and a read error end the stream.
    do n = ::read(fd_, data_.data(), data_.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(data_.data(), data_.data(), data_.data() + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  std::vector<char> data_;
};

class FdInput final : public ImportInput {
 public:
  // buffer_ is declared before stream_, so the stream is given a buffer that is already built and
  // is destroyed before it.
  explicit FdInput(int fd) : buffer_(fd), stream_(&buffer_) {}
  std::istream& stream() override { return stream_; }

 private:
  FdBuffer buffer_;
  std::istream stream_;
};

}  // namespace

std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  struct stat a {
  }, b{};
  if (::lstat(to.c_str(), &b) == 0) {
    if (S_ISLNK(b.st_mode)) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if (::lstat(from.c_str(), &a) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) return {};
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Only a missing RENAME_NOREPLACE falls back to link and unlink; any other error, EEXIST
  // included, is returned.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errnoCode(errno);
  // link() never replaces either; the old name goes only once the new one is in place.
  if (::link(from.c_str(), to.c_str()) != 0) return errnoCode(errno);
  if (::unlink(from.c_str()) != 0) {
    // errno is saved because removing the new name again may overwrite it.
    const int err = errno;
    ::unlink(to.c_str());
    return errnoCode(err);
  }
  return {};
}

std::error_code ImportInput::open(const std::filesystem::path& path,
                                  std::unique_ptr<ImportInput>* out) {
  out->reset();
  int fd = -1;
  if (std::error_code ec = openAsItself(path, O_RDONLY, &fd)) return ec;
  *out = std::make_unique<FdInput>(fd);
  return {};
}

std::error_code openForAppending(const std::filesystem::path& path, int* fd) {
  return openAsItself(path, O_WRONLY | O_APPEND | O_CREAT, fd);
}

}  // namespace trv::core
