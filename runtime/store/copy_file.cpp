#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/store/connection.h"
#include "runtime/store/file_probes.h"
#include "runtime/store/file_shrink.h"
#include "runtime/store/sqlite_util.h"

namespace trv::store {
namespace {

// Bytes copied per step, and at most under one lock: a step of a megabyte or two is a
// millisecond or two of work on a local disk and well under a station's wait for the lock on a
// slow share, whatever the file's size. No lock on a source is held between steps. A copy's first
// steps are smaller: the buffer's memory can be slow to come by on a busy machine. Steps are
// whole pages of the source.
constexpr std::int64_t kStepBytes = 1536 * 1024;
constexpr std::int64_t kFirstStepBytes = 96 * 1024;
// The page cache of the sources' connection, in KiB: it reads only their schemas and headers.
constexpr const char* kCacheSize = "cache_size=-256";
// How long files that keep changing are copied again, from the first change seen, before the
// copy fails: a file is never held still longer than a step, so a copy of one state of all the
// files needs a moment in which no one saves to the files being copied.
constexpr auto kSettleWait = std::chrono::seconds(60);
// How long the copy waits in a row for writers to let go of a source before it fails. It holds
// no lock while it waits, so no station waits for it meanwhile.
constexpr auto kBusyWait = std::chrono::seconds(60);
// How long a read waits for a writer's lock while it may hold other files' read locks: a
// station's commit that waits for one of those meanwhile waits no longer than this.
constexpr int kHoldingWaitMs = 15;

std::mutex gHooksMutex;
TEST_CopyHooks gHooks;

TEST_CopyHooks hooks() {
  std::lock_guard lock(gHooksMutex);
  return gHooks;
}

// Waiting for a turn at the sources' read locks. A lock that cannot be had within a moment is
// never waited for while another is held: a station committing to several files takes their
// write locks one after another, and a backup that held one of them while it waited for another
// could keep that station waiting past its own wait (its save refused) or wait out the station.
class Turns {
 public:
  explicit Turns(const std::function<bool()>* between) : between_(between) {}
  // After a lock could not be had, with none held: gives other threads their turn, pauses a
  // moment and says whether to try again (false once the wait in a row is too long).
  bool wait() {
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_) start_ = now, waiting_ = true;
    if (now - start_ > kBusyWait) return false;
    between();
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(500, 3000)(rng_)));
    return true;
  }
  // A lock was had: the next wait starts afresh.
  void had() { waiting_ = false; }
  // Between two steps, with no lock held: other threads get their turn (never again once the
  // program ends; the copy goes on in steps). Whether they still do.
  bool between() {
    if (between_ != nullptr && *between_ && !(*between_)()) between_ = nullptr;
    return between_ != nullptr;
  }

 private:
  const std::function<bool()>* between_;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point start_{};
  std::minstd_rand rng_{std::random_device{}()};
};

// The wait for a moment in which the files being copied stay as they are: it starts at the first
// change seen, and a change seen once it is over fails the copy.
class Settling {
 public:
  explicit Settling(std::chrono::milliseconds wait)
      : wait_(wait.count() > 0 ? wait : std::chrono::milliseconds(kSettleWait)) {}
  // A file changed since its copy began: whether to copy it again.
  bool again() {
    const auto now = std::chrono::steady_clock::now();
    if (!changed_) start_ = now, changed_ = true;
    return now - start_ <= wait_;
  }

 private:
  std::chrono::milliseconds wait_;
  bool changed_ = false;
  std::chrono::steady_clock::time_point start_{};
};

// The source files attached read-only to one connection.
class Sources {
 public:
  explicit Sources(std::function<void(std::int64_t, std::int64_t)> underLock)
      : underLock_(std::move(underLock)) {}
  Sources(const Sources&) = delete;
  Sources& operator=(const Sources&) = delete;
  ~Sources() {
    if (db_ != nullptr) {
      endRead();
      sqlite3_close_v2(db_);
    }
  }
  Code open(const std::vector<std::pair<std::string, std::string>>& files, Turns& turns) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string uri = detail::fileUri(files[i].first, "ro");
      if (i == 0) {
        const int rc =
            sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) return detail::fromSqliteOpening(db_, rc, files[i].first, uri);
        sqlite3_busy_timeout(db_, kHoldingWaitMs);
        smallCache(0);
        continue;
      }
      // Attaching reads the file's schema under its read lock; a writer's lock is waited out
      // in turns, as SQLite's own waits grow so long that writers saving all the time starve it.
      for (;;) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, ("ATTACH DATABASE ?1 AS s" + std::to_string(i)).c_str(), -1, &s,
                           nullptr);
        sqlite3_bind_text(s, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc == SQLITE_DONE) break;
        if ((rc & 0xff) != SQLITE_BUSY || !turns.wait())
          return detail::fromSqliteOpening(db_, rc, files[i].first, uri);
      }
      turns.had();
      smallCache(i);
    }
    count_ = files.size();
    for (const auto& f : files) paths_.push_back(f.first);
    return Ok;
  }
  // The file read inside a transaction: it holds the file's read lock, so no one changes the
  // file until endRead().
  Code beginRead(std::size_t i) {
    if (Code c = begin(); c != Ok) return c;
    return read(i);
  }
  // Every file read once inside one transaction, so all read locks are held together: nothing
  // changes any file until endRead(). A file a writer holds has every lock given back and the
  // whole read tried again after a turn.
  Code beginRead(Turns& turns) {
    for (;;) {
      Code c = begin();
      for (std::size_t i = 0; c == Ok && i < count_; ++i) c = read(i);
      if (c == Ok) {
        turns.had();
        return c;
      }
      endRead();
      if (c != RecordNotAvailable || !turns.wait()) return c;
    }
  }
  void endRead() {
    if (reading_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reading_ = false;
  }
  // Changes whenever another connection has committed to the file since the last look.
  std::int64_t version(std::size_t i) const { return pragma(i, "data_version"); }
  // The file's page size and its pages' bytes, as read under its read lock (-1 when unknown).
  std::int64_t pageSize(std::size_t i) const { return pragma(i, "page_size"); }
  std::int64_t bytes(std::size_t i) const {
    const std::int64_t pages = pragma(i, "page_count"), size = pageSize(i);
    return pages < 0 || size <= 0 ? -1 : pages * size;
  }
  // SQLite's own handle of the file: reads through it take no lock and drop none.
  sqlite3_file* file(std::size_t i) const {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db_, schema(i).c_str(), SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK)
      return nullptr;
    return f != nullptr && f->pMethods != nullptr ? f : nullptr;
  }
  const std::string& path(std::size_t i) const { return paths_[i]; }
  // Bytes were copied under the read locks taken last.
  void copied(std::int64_t n) {
    held_ += n;
    if (underLock_) underLock_(n, held_);
  }
  static std::string schema(std::size_t i) { return i == 0 ? "main" : "s" + std::to_string(i); }
  void smallCache(std::size_t i) {
    const std::string sql = "PRAGMA " + schema(i) + "." + kCacheSize;
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  Code begin() {
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
      return detail::fromSqlite(db_, sqlite3_errcode(db_));
    reading_ = true;
    held_ = 0;
    return Ok;
  }
  // Reads the file's schema, which takes its read lock. SQLite's message is given with the
  // file's name ("database disk image is malformed" alone does not say which).
  Code read(std::size_t i) {
    const std::string sql = "SELECT count(*) FROM " + schema(i) + ".sqlite_master";
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return Ok;
    const Code c = detail::fromSqlite(db_, sqlite3_errcode(db_));
    const Error e = lastError();
    if (e.driverText.find(paths_[i]) != std::string::npos) return c;
    return setError(c, e.driverCode, paths_[i] + ": " + e.driverText);
  }
  std::int64_t pragma(std::size_t i, const char* name) const {
    sqlite3_stmt* s = nullptr;
    std::int64_t v = -1;
    const std::string sql = "PRAGMA " + schema(i) + "." + name;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
  }

  sqlite3* db_ = nullptr;
  std::size_t count_ = 0;
  std::vector<std::string> paths_;
  bool reading_ = false;
  std::int64_t held_ = 0;  // bytes copied since the read locks were taken
  std::function<void(std::int64_t, std::int64_t)> underLock_;
};

// The copy being written: a new file of the data files' mode under a name no one else had
// (made with O_EXCL, never from the process id, so nothing planted under it is written through),
// open for writing. No one else has it open, so closing it drops no lock.
class Target {
 public:
  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Makes the file beside `target`. Its path stays empty when it could not be made: the
  // path is what a failed copy removes.
  Code create(const std::string& target) {
    std::string name = target + ".XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      const int e = errno;
      return setError(FileSystemError, e, target + ": " + std::strerror(e));
    }
    path_ = std::move(name);
    (void)::fchmod(fd_, detail::kDataFileMode);
    return Ok;
  }
  const std::string& path() const { return path_; }
  Code write(const char* data, std::size_t size, std::int64_t at) {
    while (size > 0) {
      const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed();
      if (n == 0) return failed(EIO);
      data += n, size -= static_cast<std::size_t>(n), at += n;
    }
    return Ok;
  }
  // The copy ends where the source's pages do (an earlier pass may have written more).
  Code end(std::int64_t size) {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? Ok : failed();
  }
  // Starts writing back what is written so far, without waiting for it.
  void startFlush() { (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE); }
  // Everything written is on the disk.
  Code flush() { return ::fdatasync(fd_) == 0 ? Ok : failed(); }

 private:
  Code failed(int e = errno) {
    return setError(FileSystemError, e, path_ + ": " + std::strerror(e));
  }
  std::string path_;
  int fd_ = -1;
};

// The backup a copy replaces, held open so that renaming over it frees nothing; its blocks are
// freed in steps afterwards, once it has no name left. Only a regular file is held: a link under
// the target's name is replaced, never followed.
class Replaced {
 public:
  explicit Replaced(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;
  Replaced(Replaced&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  ~Replaced() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A file still named elsewhere (a snapshot's hard link) keeps its bytes.
  void free(const std::function<bool()>& between) {
    if (fd_ >= 0) (void)shrinkUnnamedInSteps(fd_, between);
  }

 private:
  int fd_;
};

Code unreadable(const Sources& sources, std::size_t i) {
  return setError(FileSystemError, 0, sources.path(i) + ": cannot be read");
}

// Copies bytes [from, to) of source `i` to the target, under the source's read lock held by the
// caller, through SQLite's own handle of the file: a read and a write for many pages, where
// SQLite's online backup takes one of each for every page.
Code copyRange(Sources& sources, std::size_t i, Target& target, std::int64_t from, std::int64_t to,
               std::vector<char>& buffer) {
  sqlite3_file* file = sources.file(i);
  if (file == nullptr) return unreadable(sources, i);
  while (from < to) {
    const int n = static_cast<int>(std::min(kStepBytes, to - from));
    if (buffer.size() < static_cast<std::size_t>(n)) buffer.resize(static_cast<std::size_t>(n));
    const int rc = file->pMethods->xRead(file, buffer.data(), n, from);
    if (rc == SQLITE_IOERR_SHORT_READ)
      return setError(FileSystemError, 0, sources.path(i) + ": shorter than its pages");
    if (rc != SQLITE_OK)
      return setError(FileSystemError, rc, sources.path(i) + ": " + sqlite3_errstr(rc));
    // A file in write-ahead-log mode keeps its latest pages beside it: its own bytes are not a
    // copy of it. The store's files never are.
    if (from == 0 && n > 18 && buffer[18] == 2)
      return setError(FileSystemError, 0, sources.path(i) + ": in write-ahead-log mode");
    if (Code c = target.write(buffer.data(), static_cast<std::size_t>(n), from); c != Ok) return c;
    sources.copied(n);
    from += n;
  }
  return Ok;
}

Code keptChanging(const Sources& sources, std::size_t i) {
  return setError(RecordNotAvailable, 0,
                  sources.path(i) +
                      ": changed again and again while it was copied; no quiet moment came to "
                      "copy the files in one state");
}

// What the copies of one copyFiles share.
struct Copying {
  Turns& turns;
  Settling settling;
  std::vector<char> buffer = {};
};

// Copies source `i` into `target` in steps, each under the source's read lock and none held
// between them: a source changed meanwhile has the copy start over, so the copy is always of one
// state of the file; `version` gets the source's version that names it.
Code copyOne(Sources& sources, std::size_t i, Target& target, Copying& copying,
             std::int64_t* version) {
  std::int64_t size = 0, copied = 0;
  std::int64_t state = -1;  // the version being copied
  std::int64_t step = std::max(kFirstStepBytes, static_cast<std::int64_t>(copying.buffer.size()));
  for (;;) {
    Code c = sources.beginRead(i);
    if (c == RecordNotAvailable) {
      sources.endRead();  // a writer holds the file: it is given the time of a turn
      if (copying.turns.wait()) continue;
      return c;
    }
    if (c == Ok) {
      copying.turns.had();
      const std::int64_t now = sources.version(i);
      if (now != state) {
        if (state != -1 && !copying.settling.again()) c = keptChanging(sources, i);
        state = now;
        copied = 0;
      }
      size = sources.bytes(i);
      const std::int64_t page = sources.pageSize(i);
      // An unknown version would pass for the one being copied and hide a change.
      if (c == Ok && (now < 0 || size < 0 || page <= 0)) c = unreadable(sources, i);
      if (c == Ok) {
        const std::int64_t end = std::min(size, copied + std::max(page, step / page * page));
        c = copyRange(sources, i, target, copied, end, copying.buffer);
        copied = end;
      }
    }
    sources.endRead();
    if (c != Ok) return c;
    if (copied >= size) break;
    step = std::min(kStepBytes, step * 2);
    target.startFlush();
    copying.turns.between();
  }
  *version = state;
  return target.end(size);
}

}  // namespace

Code copyFiles(const std::vector<std::pair<std::string, std::string>>& files,
               const std::function<bool()>& betweenSteps) {
  clearError();
  for (const auto& [source, target] : files) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return setError(FileNotFound, errno, source);
    // A copy renamed over a folder fails after the copies before it took their targets'
    // places: the copy fails before any target changes.
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return setError(FileSystemError, EISDIR, target + ": " + std::strerror(EISDIR));
  }
  if (files.empty()) return Ok;
  const TEST_CopyHooks test = hooks();
  Turns turns(betweenSteps ? &betweenSteps : nullptr);
  Sources sources(test.underLock);
  if (Code c = sources.open(files, turns); c != Ok) return c;
  std::vector<Target> targets(files.size());
  auto removeTemps = [&] {
    for (const Target& t : targets)
      if (t.path() != "") ::unlink(t.path().c_str());
  };
  auto failed = [&](Code c) {
    const Error e = lastError();
    sources.endRead();
    removeTemps();
    return setError(c, e.driverCode, e.driverText);
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (Code c = targets[i].create(files[i].second); c != Ok) return failed(c);
  // Stepwise, each file is a copy of one state of itself; the copies agree with each other once
  // no file has changed since its copy, as seen under one read of them all. That read looks at
  // the versions, and copies again there the files that changed as long as they come to no more
  // than a step together (small files saved to all the time); the others are copied again
  // stepwise, and looked at again, until a look finds none changed.
  Copying copying{turns, Settling(test.settleWait)};
  std::vector<std::size_t> pending(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) pending[i] = i;
  std::vector<std::int64_t> versions(files.size(), -1);
  for (;;) {
    for (std::size_t i : pending)
      if (Code c = copyOne(sources, i, targets[i], copying, &versions[i]); c != Ok)
        return failed(c);
    if (Code c = sources.beginRead(turns); c != Ok) return failed(c);
    pending.clear();
    std::int64_t room = kStepBytes;  // what may still be copied under this read
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::int64_t now = sources.version(i), size = sources.bytes(i);
      if (now < 0) return failed(unreadable(sources, i));
      if (now == versions[i]) continue;
      if (size < 0 || size > room) {
        pending.push_back(i);
        continue;
      }
      Code c = copyRange(sources, i, targets[i], 0, size, copying.buffer);
      if (c == Ok) c = targets[i].end(size);
      if (c != Ok) return failed(c);
      versions[i] = now;
      room -= size;
    }
    sources.endRead();
    if (pending.empty()) break;
    if (!copying.settling.again()) return failed(keptChanging(sources, pending.front()));
    turns.between();
  }
  for (Target& t : targets)
    if (Code c = t.flush(); c != Ok) return failed(c);
  std::vector<Replaced> replaced;
  for (const auto& file : files) replaced.emplace_back(file.second);
  // Only when every copy is complete does any target change.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (::rename(targets[i].path().c_str(), files[i].second.c_str()) != 0) {
      const int e = errno;
      removeTemps();
      return setError(FileSystemError, e, files[i].second + ": " + std::strerror(e));
    }
  }
  if (betweenSteps) {
    const std::function<bool()> between = [&turns] { return turns.between(); };
    for (Replaced& old : replaced) old.free(between);
  }
  return Ok;
}

void TEST_setCopyHooks(TEST_CopyHooks hooks) {
  std::lock_guard lock(gHooksMutex);
  gHooks = std::move(hooks);
}

Code copyFile(const std::string& source, const std::string& target) {
  return copyFiles({{source, target}});
}

}  // namespace trv::store
