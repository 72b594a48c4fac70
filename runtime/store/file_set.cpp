#include "runtime/store/file_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "runtime/store/file_shrink.h"

namespace trv::store {
namespace {

std::mutex gHooksMutex;
TEST_FileSetHooks gHooks;

void step(std::string_view what) {
  std::function<void(std::string_view)> hook;
  {
    std::lock_guard lock(gHooksMutex);
    hook = gHooks.step;
  }
  if (hook) hook(what);
}

bool noExchange() {
  std::lock_guard lock(gHooksMutex);
  return gHooks.noExchange;
}

// The names of the folders a set is built in, or set aside in: beside the set's folder "Name",
// ".Name.bu-new-XXXXXX" and ".Name.bu-old-XXXXXX"; inside it, ".bu-new-XXXXXX".
constexpr std::string_view kNewMark = "bu-new-";
constexpr std::string_view kOldMark = "bu-old-";

std::string besideName(std::string_view base, std::string_view mark) {
  return "." + std::string(base) + "." + std::string(mark);
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

Code failedAt(Code code, const std::string& path, int e = errno) {
  return setError(code, e, path + ": " + std::strerror(e));
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::vector<std::string> entriesOf(int dirFd) {
  std::vector<std::string> names;
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  return names;
}

// Whether `name` is one of the set's files, or a copy of one being written (copy_file.cpp
// writes "Name.XXXXXX" beside it).
bool isSetFile(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
    return name == n || (name.size() == n.size() + 7 && startsWith(name, n + "."));
  });
}

// Removes the file `name` of `dirFd` without following a link; a regular file with no other
// name is emptied in steps first.
void removeFile(int dirFd, const std::string& name, const std::function<bool()>& between) {
  const Fd fd(::openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (::unlinkat(dirFd, name.c_str(), 0) != 0) return;
  if (fd.get() >= 0 && between) (void)shrinkUnnamedInSteps(fd.get(), between);
}

// Removes the set's files from the folder `name` of `dirFd`, then the folder when nothing else
// is in it (what someone else put there stays).
void removeSetFolder(int dirFd, const std::string& name, const std::vector<std::string>& names,
                     const std::function<bool()>& between) {
  const Fd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return;
  for (const std::string& n : entriesOf(fd.get())) {
    if (!isSetFile(names, n)) continue;
    removeFile(fd.get(), n, between);
    step("removed " + n);
  }
  if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0) step("removed folder");
}

// Removes the folders of sets never completed, named `.../prefix...`, unless another process
// still builds one (it holds its lock): only a lock proves that, never a time.
void removeLeftovers(int dirFd, std::string_view prefix, const std::vector<std::string>& names,
                     const std::function<bool()>& between) {
  for (const std::string& n : entriesOf(dirFd)) {
    if (!startsWith(n, prefix)) continue;
    const Fd fd(::openat(dirFd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    removeSetFolder(dirFd, n, names, between);
  }
}

bool holdsTheSet(int dirFd, const std::string& name, const std::vector<std::string>& names) {
  const Fd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& n) {
    struct stat st {};
    return ::fstatat(fd.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  });
}

// A folder set aside by a set that was killed before the new one took its place: it goes back.
void putBackAside(int parentFd, const std::string& base, const std::vector<std::string>& names) {
  const std::string prefix = besideName(base, kOldMark);
  for (const std::string& n : entriesOf(parentFd)) {
    if (!startsWith(n, prefix) || !holdsTheSet(parentFd, n, names)) continue;
    if (::renameat(parentFd, n.c_str(), parentFd, base.c_str()) == 0) return;
  }
}

bool hasSetAside(int parentFd, const std::string& base, const std::vector<std::string>& names) {
  const std::string prefix = besideName(base, kOldMark);
  for (const std::string& n : entriesOf(parentFd))
    if (startsWith(n, prefix) && holdsTheSet(parentFd, n, names)) return true;
  return false;
}

bool emptyFolder(int parentFd, const std::string& name) {
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool empty = entriesOf(fd).empty();
  ::close(fd);
  return empty;
}

// Makes a folder "dir/prefixXXXXXX" with O_EXCL's guarantee (mkdtemp), open and locked
// (shared: removeLeftovers takes it exclusively) and checked to be still there under its name
// once locked; empty on failure (errno set).
int makeSetFolder(const std::string& dir, int dirFd, const std::string& prefix, std::string* name) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string path = dir + "/" + prefix + "XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) return -1;
    *name = path.substr(dir.size() + 1);
    Fd fd(::openat(dirFd, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) continue;
    (void)::flock(fd.get(), LOCK_SH);
    struct stat mine {};
    struct stat named {};
    if (::fstat(fd.get(), &mine) == 0 &&
        ::fstatat(dirFd, name->c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
      return fd.release();
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

void TEST_setFileSetHooks(TEST_FileSetHooks hooks) {
  std::lock_guard lock(gHooksMutex);
  gHooks = std::move(hooks);
}

NewFileSet::~NewFileSet() {
  if (newFd_ >= 0) {
    if (!placed_) removeSetFolder(newParentFd_, newName_, names_, {});
    ::close(newFd_);
  }
  if (folderFd_ >= 0) ::close(folderFd_);
  if (parentFd_ >= 0) ::close(parentFd_);
}

Code NewFileSet::begin(const std::string& folder, const std::vector<std::string>& names,
                       const std::function<bool()>& between) {
  clearError();
  names_ = names;
  folder_ = folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  const std::size_t slash = folder_.rfind('/');
  parent_ = slash == std::string::npos ? "." : slash == 0 ? "/" : folder_.substr(0, slash);
  base_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
  const std::string& parent = parent_;
  const std::string& base = base_;
  // ".." would name a folder other than the one the path seems to name.
  if (base.empty() || base == "." || ("/" + folder_ + "/").find("/../") != std::string::npos)
    return setError(FileSystemError, 0, folder + ": not a folder's own path");

  parentFd_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd_ < 0) return failedAt(PathNotFound, folder_);
  struct stat st {};
  if (::fstatat(parentFd_, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    putBackAside(parentFd_, base, names_);
  } else if (S_ISDIR(st.st_mode) && emptyFolder(parentFd_, base) &&
             hasSetAside(parentFd_, base, names_) &&
             ::unlinkat(parentFd_, base.c_str(), AT_REMOVEDIR) == 0) {
    // The default folder made anew while a killed backup's last set stands aside: the set goes
    // back, rather than being removed below as a leftover.
    putBackAside(parentFd_, base, names_);
  }
  if (::fstatat(parentFd_, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return failedAt(PathNotFound, folder_);
  if (S_ISLNK(st.st_mode)) return setError(FileSystemError, 0, folder_ + ": a link, not a folder");
  if (!S_ISDIR(st.st_mode)) return setError(FileSystemError, ENOTDIR, folder_ + ": not a folder");
  folderFd_ = ::openat(parentFd_, base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd_ < 0) return failedAt(FileSystemError, folder_);
  struct stat self {};
  struct stat above {};
  if (::fstat(folderFd_, &self) != 0 || ::fstat(parentFd_, &above) != 0)
    return failedAt(FileSystemError, folder_);

  // A planted link under a copy's name is refused before anything changes.
  for (const std::string& n : names_) {
    struct stat f {};
    if (::fstatat(folderFd_, n.c_str(), &f, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(f.st_mode))
      return setError(FileSystemError, 0, folder_ + "/" + n + ": a link, not a copy");
    if (!S_ISREG(f.st_mode))
      return setError(FileSystemError, 0, folder_ + "/" + n + ": not a file");
  }

  removeLeftovers(parentFd_, besideName(base, kNewMark), names_, between);
  removeLeftovers(parentFd_, besideName(base, kOldMark), names_, between);
  removeLeftovers(folderFd_, "." + std::string(kNewMark), names_, between);

  // Replaced as a whole only when the folder holds nothing but the set, and is no mount point.
  const std::vector<std::string> inside = entriesOf(folderFd_);
  const bool onlyTheSet = std::all_of(inside.begin(), inside.end(), [&](const std::string& n) {
    return std::find(names_.begin(), names_.end(), n) != names_.end();
  });
  exchange_ = onlyTheSet && self.st_dev == above.st_dev;
  if (exchange_) {
    newFd_ = makeSetFolder(parent, parentFd_, besideName(base, kNewMark), &newName_);
    newParentFd_ = parentFd_;
    if (newFd_ >= 0) {
      // The new folder serves as the old one did: its mode (a group's shared folder) and group.
      (void)::fchmod(newFd_, self.st_mode & 07777);
      (void)::fchown(newFd_, static_cast<uid_t>(-1), self.st_gid);
    }
  }
  if (newFd_ < 0) {  // not beside it (no right to write its parent): inside it
    exchange_ = false;
    newFd_ = makeSetFolder(folder_, folderFd_, "." + std::string(kNewMark), &newName_);
    newParentFd_ = folderFd_;
    if (newFd_ < 0) return failedAt(FileSystemError, folder_);
  }
  step("made");
  return Ok;
}

std::string NewFileSet::pathOf(std::string_view name) const {
  const std::string& where = exchange_ ? parent_ : folder_;
  return (where == "/" ? "" : where) + "/" + newName_ + "/" + std::string(name);
}

Code NewFileSet::replace(const std::function<bool()>& between) {
  clearError();
  if (newFd_ < 0 || placed_) return setError(FileSystemError, 0, folder_ + ": no new set");
  for (const std::string& n : names_) {
    struct stat st {};
    if (::fstatat(newFd_, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      return setError(FileSystemError, 0, pathOf(n) + ": missing from the new set");
  }
  // The new set's names are on the disk before it takes the old one's place.
  if (::fsync(newFd_) != 0) return failedAt(FileSystemError, pathOf(""));
  step("synced");
  if (!exchange_) return replaceOneByOne(between);
  return replaceByExchange(between);
}

Code NewFileSet::replaceByExchange(const std::function<bool()>& between) {
  const std::string& base = base_;
  const int rc = noExchange() ? (errno = EINVAL, -1)
                              : ::renameat2(parentFd_, newName_.c_str(), parentFd_, base.c_str(),
                                            RENAME_EXCHANGE);
  if (rc != 0) {
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return replaceAside(between);
    return replaceOneByOne(between);
  }
  placed_ = true;
  step("exchanged");
  (void)::fsync(parentFd_);
  // The old set now lies under the new set's former name.
  removeSetFolder(parentFd_, newName_, names_, between);
  return Ok;
}

Code NewFileSet::replaceAside(const std::function<bool()>& between) {
  const std::string& base = base_;
  std::string oldName;
  const Fd aside(makeSetFolder(parent_, parentFd_, besideName(base, kOldMark), &oldName));
  if (aside.get() < 0) return failedAt(FileSystemError, folder_);
  // A folder renamed over an empty one replaces it.
  if (::renameat(parentFd_, base.c_str(), parentFd_, oldName.c_str()) != 0) {
    const int e = errno;
    (void)::unlinkat(parentFd_, oldName.c_str(), AT_REMOVEDIR);
    return failedAt(FileSystemError, folder_, e);
  }
  step("aside");
  if (::renameat(parentFd_, newName_.c_str(), parentFd_, base.c_str()) != 0) {
    const int e = errno;
    (void)::renameat(parentFd_, oldName.c_str(), parentFd_, base.c_str());
    return failedAt(FileSystemError, folder_, e);
  }
  placed_ = true;
  step("exchanged");
  (void)::fsync(parentFd_);
  removeSetFolder(parentFd_, oldName, names_, between);
  return Ok;
}

Code NewFileSet::replaceOneByOne(const std::function<bool()>& between) {
  // The old copies stay open until all are replaced, so that renaming over them frees nothing.
  std::vector<Fd> old;
  for (const std::string& n : names_) {
    old.emplace_back(
        ::openat(folderFd_, n.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  }
  for (const std::string& n : names_) {
    if (::renameat(newFd_, n.c_str(), folderFd_, n.c_str()) != 0)
      return failedAt(FileSystemError, folder_ + "/" + n);
    step("moved " + n);
  }
  placed_ = true;
  (void)::fsync(folderFd_);
  for (const Fd& fd : old)
    if (fd.get() >= 0 && between) (void)shrinkUnnamedInSteps(fd.get(), between);
  removeSetFolder(newParentFd_, newName_, names_, between);
  return Ok;
}

}  // namespace trv::store
