// What the store does to the files of a shared database folder besides the records: the modes it
// makes them with, scratch files that never follow a planted link, and a folder that goes away.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "runtime/store/connection.h"
#include "stations.h"
#include "test_files.h"

namespace trv::store {
namespace {

using testing::itemBuffer;
using testing::TempFolder;
namespace fs = std::filesystem;

// Returns the permission and special bits, masked with 07777. A failed stat returns 01000000,
// which lies outside that mask, so a missing file never equals an expected mode such as 0660.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000000;
}

// Sets the process's umask for the life of the object.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  // The destructor restores the mask that was in force when the object was made.
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Under each umask, including 0, which lets any bit through, the data file, its journal and backup
// copies all come out 0660. Group members can read and write; others get nothing.
TEST(StoreFileModes, DataFilesJournalsAndBackupsGiveOthersNoAccess) {
  for (const mode_t mask : {mode_t(0022), mode_t(0002), mode_t(0)}) {
    SCOPED_TRACE(mask);
    const ScopedUmask umask(mask);
    TempFolder dir;
    const FileDecl decl = testing::itemDecl();
    Connection conn;
    FileId id = -1;
    ASSERT_EQ(conn.open(decl, dir.file("Ide.kvx"), OpenMode::Shared, &id), Ok);
    EXPECT_EQ(modeOf(dir.file("Ide.kvx")), 0660u);
    ASSERT_EQ(conn.begin(), Ok);
    RecordBuffer b = itemBuffer(decl, {0, "secret", "", 0});
    ASSERT_EQ(conn.add(id, b), Ok);
    // The journal is checked between add and commit, while the open transaction keeps it in
    // existence.
    EXPECT_EQ(modeOf(dir.file("Ide.kvx-journal")), 0660u);
    ASSERT_EQ(conn.commit(), Ok);

    ASSERT_EQ(copyFile(dir.file("Ide.kvx"), dir.file("Backup.kvx")), Ok);
    EXPECT_EQ(modeOf(dir.file("Backup.kvx")), 0660u);
    // A second copy onto the same name checks that copying over an existing backup still sets
    // 0660.
    ASSERT_EQ(copyFile(dir.file("Ide.kvx"), dir.file("Backup.kvx")), Ok);
    EXPECT_EQ(modeOf(dir.file("Backup.kvx")), 0660u) << "a backup made over an older one";
  }
}

TEST(StoreFileModes, AnExistingFileKeepsItsMode) {
  TempFolder dir;
  const FileDecl decl = testing::itemDecl();
  {
    Connection conn;
    FileId id = -1;
    ASSERT_EQ(conn.open(decl, dir.file("Item.kvx"), OpenMode::Shared, &id), Ok);
  }
  ASSERT_EQ(::chmod(dir.file("Item.kvx").c_str(), 0640), 0);
  Connection conn;
  FileId id = -1;
  ASSERT_EQ(conn.open(decl, dir.file("Item.kvx"), OpenMode::Shared, &id), Ok);
  EXPECT_EQ(modeOf(dir.file("Item.kvx")), 0640u);
}

// A dangling symlink is planted at the probe name for this process's pid. The open must not create
// the file the link points to, must remove the link, and must leave the unrelated victim file as
// it was.
TEST(StoreLockProbe, ALinkPlantedAtTheProbesNameIsNeverFollowed) {
  TempFolder dir;
  const std::string victim = dir.file("victim"), absent = dir.file("absent");
  std::ofstream(victim) << "keep";
  const std::string probe = dir.file(".trvnel-lockcheck-" + std::to_string(::getpid()));
  fs::create_symlink(absent, probe);
  const FileDecl decl = testing::itemDecl();
  Connection conn;
  FileId id = -1;
  ASSERT_EQ(conn.open(decl, dir.file("Item.kvx"), OpenMode::Shared, &id), Ok);
  EXPECT_FALSE(fs::exists(absent)) << "no file made where the link points";
  // symlink_status is used because exists on the link itself would follow it to the absent target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(probe))) << "the probe is cleared away";
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

// After one successful add, either the whole folder or only the data file is removed. The next add
// must report PathNotFound or FileNotFound with matching code and text.
TEST(StoreVanishedFolder, ASaveIntoARemovedFolderIsPathNotFound) {
  const FileDecl decl = testing::itemDecl();
  for (const bool wholeFolder : {true, false}) {
    SCOPED_TRACE(wholeFolder ? "folder removed" : "file removed");
    TempFolder dir;
    Connection conn;
    FileId id = -1;
    ASSERT_EQ(conn.open(decl, dir.file("Client.kvx"), OpenMode::Shared, &id), Ok);
    RecordBuffer b = itemBuffer(decl, {0, "first", "", 0});
    ASSERT_EQ(conn.add(id, b), Ok);
    if (wholeFolder)
      fs::remove_all(dir.path());
    else
      fs::remove(dir.file("Client.kvx"));
    b = itemBuffer(decl, {0, "second", "", 0});
    const Code expected = wholeFolder ? PathNotFound : FileNotFound;
    EXPECT_EQ(conn.add(id, b), expected);
    EXPECT_EQ(lastError().code, expected);
    EXPECT_EQ(lastError().text, wholeFolder ? "Path Not Found" : "File Not Found");
    ASSERT_EQ(conn.begin(), Ok);
    b = itemBuffer(decl, {0, "third", "", 0});
    // Inside a transaction the error may surface at the add or only at commit; either is accepted,
    // as long as it is the expected code.
    const Code inTxn = conn.add(id, b);
    if (inTxn == Ok)
      EXPECT_EQ(conn.commit(), expected);
    else
      EXPECT_EQ(inTxn, expected);
    // Ends the transaction whichever way it went, before the folder goes out of scope.
    conn.rollback();
  }
}

// Lists the folder's entries whose names contain "-mj"; the next test counts these.
std::vector<std::string> superJournals(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find("-mj") != std::string::npos)
      found.push_back(e.path().string());
  return found;
}

// Over 16 rounds, a child process runs two-file transactions in a loop and is killed at a random
// moment. A new connection must then see equal counts in A and B. Any super-journal left behind
// must be empty.
TEST(StoreSuperJournal, KilledMultiFileCommitsLeaveNoneBehindAndNothingHalfDone) {
  TempFolder dir;
  const FileDecl decl = testing::itemDecl();
  // A fixed seed gives the same kill delays on every run.
  std::mt19937 random(42);
  int left = 0;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    // The pipe lets the parent wait until the child has opened both files, so the kill never falls
    // before the opens.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Adds one record to each of two files in one transaction, again and again.
      ::close(ready[0]);
      Connection conn;
      FileId a = -1, b = -1;
      if (conn.open(decl, dir.file("A.kvx"), OpenMode::Shared, &a) != Ok ||
          conn.open(decl, dir.file("B.kvx"), OpenMode::Shared, &b) != Ok)
        ::_exit(1);
      (void)!::write(ready[1], "r", 1);
      for (;;) {
        // A failed begin is simply retried; the loop ends only when the parent kills the child.
        if (conn.begin() != Ok) continue;
        RecordBuffer r = itemBuffer(decl, {0, "", "g", 0});
        if (conn.add(a, r) != Ok || conn.add(b, r) != Ok) {
          conn.rollback();
          continue;
        }
        (void)conn.commit();
      }
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Delays range from 5 to 44 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // The total is only recorded as a test property at the end, not asserted.
    left += static_cast<int>(superJournals(dir.path()).size());

    // The new connection's opens of A and B go through whatever the killed commit left behind.
    Connection conn;
    FileId a = -1, b = -1;
    ASSERT_EQ(conn.open(decl, dir.file("A.kvx"), OpenMode::Shared, &a), Ok);
    ASSERT_EQ(conn.open(decl, dir.file("B.kvx"), OpenMode::Shared, &b), Ok);
    std::uint64_t na = 0, nb = 0;
    ASSERT_EQ(conn.count(a, &na), Ok);
    ASSERT_EQ(conn.count(b, &nb), Ok);
    EXPECT_EQ(na, nb) << "a transaction over both files is all or nothing";
    // Only an empty one made an instant before the kill may stay (a live commit's first step).
    for (const auto& path : superJournals(dir.path())) EXPECT_EQ(fs::file_size(path), 0u) << path;
  }
  RecordProperty("super_journals_left_by_kills", left);
}

// A holder connection keeps A and B open throughout. Super-journals are written by hand as lists
// of NUL-terminated journal paths. Each reopen of a third file, C.kvx, must remove exactly those
// super-journals that the expectations below mark as removable.
TEST(StoreSuperJournal, OnlyWhatNoCommitCanNeedIsRemoved) {
  TempFolder dir;
  const FileDecl decl = testing::itemDecl();
  Connection holder;
  FileId a = -1, b = -1;
  ASSERT_EQ(holder.open(decl, dir.file("A.kvx"), OpenMode::Shared, &a), Ok);
  ASSERT_EQ(holder.open(decl, dir.file("B.kvx"), OpenMode::Shared, &b), Ok);
  const std::string ja = dir.file("A.kvx-journal"), jb = dir.file("B.kvx-journal");
  auto superJournal = [&](const char* name, const std::vector<std::string>& journals) {
    std::ofstream out(dir.file(name), std::ios::binary);
    for (const auto& j : journals) out << j << '\0';
    return dir.file(name);
  };
  auto age = [](const std::string& path) {
    // Both access and modification times are set one hour back.
    const utimbuf old{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
    ASSERT_EQ(::utime(path.c_str(), &old), 0);
  };
  auto reopen = [&] {
    Connection conn;
    FileId id = -1;
    ASSERT_EQ(conn.open(decl, dir.file("C.kvx"), OpenMode::Shared, &id), Ok);
  };

  // Lists journals of A and B, neither of which exists yet because the holder has not written.
  const std::string done = superJournal("A.kvx-mj0A1B2C9D3", {ja, jb});
  const std::string freshEmpty = superJournal("A.kvx-mj0A1B2C9D4", {});
  const std::string oldEmpty = superJournal("A.kvx-mj0A1B2C9D5", {});
  age(oldEmpty);
  // Lists a journal that exists on disk, so it is expected to stay.
  const std::string orphan = superJournal("Z.kvx-mj0A1B2C9D6", {dir.file("Z.kvx-journal")});
  std::ofstream(dir.file("Z.kvx-journal")) << "a journal whose file is gone";
  reopen();
  EXPECT_FALSE(fs::exists(done)) << "its journals are gone and no one holds its files";
  EXPECT_FALSE(fs::exists(freshEmpty)) << "no one holds a data file of the folder";
  EXPECT_FALSE(fs::exists(oldEmpty));
  EXPECT_TRUE(fs::exists(orphan));

  // While another station holds the write lock of any data file of the folder, an empty one
  // may be a live commit's, however old it looks.
  for (const char* held : {"A.kvx", "B.kvx"}) {
    const std::string empty = superJournal("A.kvx-mj0A1B2C9D8", {});
    age(empty);
    {
      testing::LockHolder other(dir.file(held), testing::LockHolder::Write);
      ASSERT_TRUE(other.held());
      reopen();
      EXPECT_TRUE(fs::exists(empty)) << held;
    }
    reopen();
    EXPECT_FALSE(fs::exists(empty)) << held;
  }

  // While another connection writes to B, a super-journal listing B may be a live commit's.
  ASSERT_EQ(holder.begin(), Ok);
  RecordBuffer r = itemBuffer(decl, {0, "held", "", 0});
  ASSERT_EQ(holder.add(b, r), Ok);
  ASSERT_TRUE(fs::exists(jb));
  const std::string live = superJournal("A.kvx-mj0A1B2C9D7", {ja, jb});
  age(live);
  reopen();
  EXPECT_TRUE(fs::exists(live));
  ASSERT_EQ(holder.commit(), Ok);
  reopen();
  EXPECT_FALSE(fs::exists(live)) << "once the writer is done";

  // Names that are not SQLite's super-journals are never touched.
  std::ofstream(dir.file("notes-mj.txt")) << "x";
  reopen();
  EXPECT_TRUE(fs::exists(dir.file("notes-mj.txt")));
}

}  // namespace
}  // namespace trv::store
