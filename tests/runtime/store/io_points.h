#pragma once
// Test only: the points at which SQLite changes files (an open, a write, a sync, a truncation, a
// deletion), counted by a VFS laid over the default one, with an action run just before the
// n-th of them. Install it in a child process (spawn, stations.h): it becomes that process's
// default VFS, so every connection the store makes there goes through it.

#include <sqlite3.h>

#include <cstring>
#include <functional>

namespace trv::store::testing {

class IoPoints {
 public:
  // Lays the counting VFS over the process's default one (once).
  static void install() {
    State& s = state();
    if (s.real != nullptr) return;
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = *s.real;
    s.vfs.zName = "trv-io-points";
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.pNext = nullptr;
    s.vfs.xOpen = &open;
    s.vfs.xDelete = &remove;
    sqlite3_vfs_register(&s.vfs, 1);
  }
  // Counts from zero, and runs `action` before point `at` (1 the first; 0 never).
  static void arm(int at, std::function<void()> action) {
    State& s = state();
    s.count = 0;
    s.at = at;
    s.action = std::move(action);
    s.armed = true;
  }
  static void disarm() { state().armed = false; }
  // The points passed since arm.
  static int count() { return state().count; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    bool armed = false;
    int count = 0;
    int at = 0;
    std::function<void()> action;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void point() {
    State& s = state();
    if (!s.armed) return;
    if (++s.count == s.at && s.action) s.action();
  }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* opened, int openFlags,
                  int* out) {
    point();
    State& s = state();
    File* file = reinterpret_cast<File*>(opened);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(opened) + sizeof(File));
    std::memset(file->real, 0, static_cast<std::size_t>(s.real->szOsFile));
    const int rc = s.real->xOpen(s.real, name, file->real, openFlags, out);
    if (file->real->pMethods == nullptr) {
      file->base.pMethods = nullptr;
      return rc;
    }
    s.methods = *file->real->pMethods;
    s.methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    s.methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
      return real(f)->pMethods->xRead(real(f), p, n, at);
    };
    s.methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
      point();
      return real(f)->pMethods->xWrite(real(f), p, n, at);
    };
    s.methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      point();
      return real(f)->pMethods->xTruncate(real(f), size);
    };
    s.methods.xSync = [](sqlite3_file* f, int flags) {
      point();
      return real(f)->pMethods->xSync(real(f), flags);
    };
    s.methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return real(f)->pMethods->xFileSize(real(f), size);
    };
    s.methods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    s.methods.xUnlock = [](sqlite3_file* f, int l) {
      return real(f)->pMethods->xUnlock(real(f), l);
    };
    s.methods.xCheckReservedLock = [](sqlite3_file* f, int* reserved) {
      return real(f)->pMethods->xCheckReservedLock(real(f), reserved);
    };
    s.methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    s.methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    s.methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    // Rollback journals only: no shared memory, no memory-mapped reads.
    s.methods.iVersion = 1;
    file->base.pMethods = &s.methods;
    return rc;
  }
  static int remove(sqlite3_vfs*, const char* name, int syncDir) {
    point();
    return state().real->xDelete(state().real, name, syncDir);
  }
};

}  // namespace trv::store::testing
