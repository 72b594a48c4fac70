/*
 * Writes a file's new content to a temporary beside it and puts it over the target by rename only
 * on commit. create() checks what stands at the target, opens a new temporary under a random name
 * with O_EXCL and O_NOFOLLOW, and sets its mode. append() gathers bytes in buffer_ and hands them
 * to writeRaw() when the buffer would overflow, writeAt() overwrites bytes already on disk, and
 * commit() flushes, syncs, closes, checks the target again and renames. Every failure goes through
 * failed(), which removes the temporary and records the result, so each later call returns that
 * first failure.
 */
#include "runtime/platform/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace trv::platform {
namespace fs = std::filesystem;
namespace {

// gFaults is read and replaced only under this mutex, so one test switch is shared by all objects
// and threads.
std::mutex gFaultsMutex;
TEST_FileFaults gFaults;

// How many bytes may still be written at `offset` of a temporary in `folder` before the test's
// full disk; -1 without a fault there.
std::int64_t faultRoom(const fs::path& folder, std::uint64_t offset, std::size_t n) {
  std::lock_guard lock(gFaultsMutex);
  if (gFaults.diskFullIn.empty() || folder != fs::path(gFaults.diskFullIn)) return -1;
  // A write that ends at or before afterBytes is not limited. Example: afterBytes 100, offset 90,
  // n 20 ends at 110, so 10 bytes of room are returned; at offset 100 or beyond the room is 0.
  if (offset + n <= gFaults.afterBytes) return -1;
  return offset >= gFaults.afterBytes ? 0 : static_cast<std::int64_t>(gFaults.afterBytes - offset);
}

std::string randomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the names are still tried with O_EXCL, only guessable.
    static std::atomic<std::uint64_t> counter{0};
    // The counter keeps one process's fallback names apart, and the shifted pid mixed in keeps
    // those of different processes apart.
    const std::uint64_t v = ++counter ^ (static_cast<std::uint64_t>(::getpid()) << 20);
    std::memcpy(bytes, &v, sizeof bytes);
  }
  std::string s;
  // sizeof kChars counts the closing NUL, hence the minus one: each byte picks one of 36 letters
  // and digits by its remainder.
  for (unsigned char b : bytes) s += kChars[b % (sizeof kChars - 1)];
  return s;
}

std::string reason(int error) {
  return std::strerror(error);
}

}  // namespace

EntryKind entryKind(const fs::path& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a link is reported as kLink and never as what it points
  // to; any lstat failure counts as kMissing.
  if (::lstat(path.c_str(), &st) != 0) return EntryKind::kMissing;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

FileResult ReplacementFile::create(const fs::path& target, std::optional<ReplacementFile>* out,
                                   const ReplacementOptions& options) {
  // Cleared first, so that a failed call never leaves an earlier object in *out.
  out->reset();
  ReplacementFile f;
  f.target_ = target;
  f.options_ = options;
  switch (entryKind(target)) {
    case EntryKind::kLink:
      if (!options.replaceLink)
        return f.failed(FileStatus::kTargetIsLink, 0, target.string() + " is a link");
      break;
    case EntryKind::kOther:
      return f.failed(FileStatus::kTargetNotAFile, 0, target.string() + " is not a file");
    default:
      break;
  }
  // A bare file name has no parent path, and its temporary then goes in the current folder, beside
  // the target, as rename needs.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Example: the target /x/report.csv gives temporaries named /x/.report.csv. followed by 8 random
  // characters.
  const std::string base = "." + target.filename().string() + ".";
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int err = 0;
  // At most 16 names are tried. Only EEXIST, a name already taken, leads to another try; any other
  // error ends the loop at once.
  for (int attempt = 0; attempt < 16 && f.fd_ < 0; ++attempt) {
    f.temp_ = folder / (base + randomSuffix());
    f.fd_ = ::open(f.temp_.c_str(), kFlags, options.mode.value_or(0666));
    err = errno;
    if (f.fd_ < 0 && err != EEXIST) break;
  }
  if (f.fd_ < 0) {
    // Cleared so that abandon() in failed() never unlinks a name this object did not create.
    f.temp_.clear();
    return f.failed(FileStatus::kCannotCreate, err,
                    "cannot create a file in " + folder.string() + ": " + reason(err));
  }
  // A file it replaces keeps its permissions: a user who made an export private keeps it so.
  std::optional<mode_t> mode = options.mode;
  struct stat old {};
  // Only a regular file lends its mode. For a replaced link (lstat sees the link itself) or a
  // missing target, the mode given to open, less the umask, stays.
  if (!mode && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    mode = old.st_mode & 0777;
  if (mode && ::fchmod(f.fd_, *mode) != 0) {
    err = errno;
    return f.failed(FileStatus::kCannotCreate, err,
                    "cannot set the mode of " + f.temp_.string() + ": " + reason(err));
  }
  f.buffer_.reserve(options.bufferBytes);
  // The moved-from f keeps no descriptor and no temporary name, so its destructor removes nothing.
  out->emplace(std::move(f));
  return {};
}

ReplacementFile::ReplacementFile(ReplacementFile&& o) noexcept
    : target_(std::move(o.target_)),
      temp_(std::move(o.temp_)),
      options_(o.options_),
      fd_(o.fd_),
      buffer_(std::move(o.buffer_)),
      size_(o.size_),
      onDisk_(o.onDisk_),
      failure_(std::move(o.failure_)) {
  // The source gives up the descriptor and the temporary's name, so only one object ever closes or
  // unlinks them.
  o.fd_ = -1;
  o.temp_.clear();
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& o) noexcept {
  if (this != &o) {
    // This object's own uncommitted temporary is removed before it takes over the other's.
    abandon();
    target_ = std::move(o.target_);
    temp_ = std::move(o.temp_);
    options_ = o.options_;
    fd_ = o.fd_;
    buffer_ = std::move(o.buffer_);
    size_ = o.size_;
    onDisk_ = o.onDisk_;
    failure_ = std::move(o.failure_);
    o.fd_ = -1;
    o.temp_.clear();
  }
  return *this;
}

ReplacementFile::~ReplacementFile() {
  abandon();
}

void ReplacementFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // After a successful commit temp_ is empty, so nothing at the target is unlinked here.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

FileResult ReplacementFile::failed(FileStatus status, int error, const std::string& what) {
  abandon();
  failure_ = {status, error, what};
  return failure_;
}

FileResult ReplacementFile::writeRaw(const char* data, std::size_t n, std::int64_t offset) {
  // A negative offset means appending at onDisk_, which then advances by n; writeAt passes its
  // offset and leaves onDisk_ as it is.
  const std::uint64_t at = offset < 0 ? onDisk_ : static_cast<std::uint64_t>(offset);
  std::size_t done = 0;
  const std::int64_t room = faultRoom(temp_.parent_path(), at, n);
  // Example with the test fault: room 10 of n 30 lets 10 bytes be written, and the next round of
  // the loop fails with ENOSPC.
  const std::size_t allowed = room < 0 ? n : static_cast<std::size_t>(room);
  while (done < n) {
    if (done >= allowed)
      return failed(FileStatus::kCannotWrite, ENOSPC,
                    "cannot write " + temp_.string() + ": " + reason(ENOSPC));
    const std::size_t chunk = std::min(n, allowed) - done;
    // pwrite may write fewer bytes than asked; the loop goes on from done.
    const ssize_t w = ::pwrite(fd_, data + done, chunk, static_cast<off_t>(at + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A zero return sets no errno, so EIO stands for it.
      const int err = w < 0 ? errno : EIO;
      return failed(FileStatus::kCannotWrite, err,
                    "cannot write " + temp_.string() + ": " + reason(err));
    }
    done += static_cast<std::size_t>(w);
  }
  if (offset < 0) onDisk_ += n;
  return {};
}

FileResult ReplacementFile::flushBuffer() {
  if (buffer_.empty()) return {};
  FileResult r = writeRaw(buffer_.data(), buffer_.size(), -1);
  buffer_.clear();
  return r;
}

FileResult ReplacementFile::append(std::string_view bytes) {
  if (!failure_.ok()) return failure_;
  size_ += bytes.size();
  // Example with a 64 KiB buffer: 60 KiB buffered plus 10 KiB flushes the 60 KiB first. A piece of
  // 64 KiB or more then goes straight to the file; a smaller one starts the emptied buffer.
  if (buffer_.size() + bytes.size() > options_.bufferBytes) {
    if (FileResult r = flushBuffer(); !r.ok()) return r;
    if (bytes.size() >= options_.bufferBytes) return writeRaw(bytes.data(), bytes.size(), -1);
  }
  buffer_.append(bytes);
  return {};
}

FileResult ReplacementFile::writeAt(std::uint64_t offset, std::string_view bytes) {
  if (!failure_.ok()) return failure_;
  if (FileResult r = flushBuffer(); !r.ok()) return r;
  // Only bytes already on disk may be overwritten, which is why the buffer was flushed first; a
  // range reaching past onDisk_ fails with EINVAL.
  if (offset + bytes.size() > onDisk_)
    return failed(FileStatus::kCannotWrite, EINVAL,
                  "cannot write " + temp_.string() + " past what it holds");
  return writeRaw(bytes.data(), bytes.size(), static_cast<std::int64_t>(offset));
}

FileResult ReplacementFile::commit() {
  if (!failure_.ok()) return failure_;
  if (FileResult r = flushBuffer(); !r.ok()) return r;
  if (options_.sync && ::fsync(fd_) != 0) {
    const int err = errno;
    return failed(FileStatus::kCannotWrite, err,
                  "cannot write " + temp_.string() + ": " + reason(err));
  }
  const int fd = fd_;
  // fd_ is set to -1 before close, so that a failed close is never followed by a second close in
  // abandon().
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    return failed(FileStatus::kCannotWrite, err,
                  "cannot write " + temp_.string() + ": " + reason(err));
  }
  // A link planted while the file was written is refused as one found at the start would be.
  // The rename itself would only replace the link, never write through it.
  const EntryKind now = entryKind(target_);
  if (now == EntryKind::kLink && !options_.replaceLink)
    return failed(FileStatus::kTargetIsLink, 0, target_.string() + " is a link");
  if (now == EntryKind::kOther)
    return failed(FileStatus::kTargetNotAFile, 0, target_.string() + " is not a file");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    return failed(FileStatus::kCannotReplace, err,
                  "cannot replace " + target_.string() + ": " + reason(err));
  }
  // Cleared so that the destructor does not unlink that name again once rename has moved the file
  // away.
  temp_.clear();
  return {};
}

// Replaces the whole switch; an empty diskFullIn turns the fault off.
void TEST_setFileFaults(TEST_FileFaults faults) {
  std::lock_guard lock(gFaultsMutex);
  gFaults = std::move(faults);
}

}  // namespace trv::platform
