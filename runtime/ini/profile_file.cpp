#include "runtime/ini/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "runtime/platform/replacement_file.h"

namespace trv::ini {
namespace {

// Holds an flock on a lock file beside the configuration file for its lifetime.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    // One made by an earlier version under a looser umask is the owner's alone from now on.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
      (void)::fchmod(fd_, st.st_mode & 0700);
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

ProfileFile::ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

ProfileFile::Stamp ProfileFile::stamp() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return {};
  return {static_cast<std::uintmax_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino), true};
}

void ProfileFile::loadIfChanged() {
  const Stamp now = stamp();
  if (cachedStamp_ && *cachedStamp_ == now) return;
  const auto text = now.exists ? readWholeFile(path_) : std::nullopt;
  cached_ = ProfileText(text.value_or(""));
  cachedStamp_ = now;
}

std::optional<std::string> ProfileFile::read(std::string_view section, std::string_view key) {
  std::lock_guard lock(mutex_);
  loadIfChanged();
  return cached_.read(section, key);
}

bool ProfileFile::write(std::string_view section, std::string_view key, std::string_view value) {
  if (!ProfileText::canHold(section, key, value)) return false;
  return update([&](ProfileText& t) { return t.write(section, key, value); });
}

bool ProfileFile::update(const std::function<bool(ProfileText&)>& edit) {
  std::lock_guard lock(mutex_);
  std::filesystem::path lockPath = path_;
  lockPath += ".lock";
  FileLock fileLock(lockPath);
  if (!fileLock.held()) return false;
  cachedStamp_.reset();  // another process may have written since our last look
  loadIfChanged();
  ProfileText edited = cached_;
  if (!edit(edited)) return false;
  if (!replaceFile(edited.text())) return false;
  cached_ = std::move(edited);
  cachedStamp_ = stamp();
  return true;
}

bool ProfileFile::replaceFile(const std::string& text) {
  // The file holds passwords: the owner's alone whatever the umask, also when it replaces one
  // made under a looser one. A link put there by the user (a file kept elsewhere) is replaced,
  // as before, by the file itself.
  std::optional<platform::ReplacementFile> file;
  if (!platform::ReplacementFile::create(path_, &file, {.mode = 0600, .replaceLink = true}).ok())
    return false;
  return file->append(text).ok() && file->commit().ok();
}

}  // namespace trv::ini
