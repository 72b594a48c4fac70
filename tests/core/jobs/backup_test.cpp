#include "core/jobs/backup.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "core/data/database_tool.h"
#include "core/data/records.h"
#include "runtime/store/connection.h"
#include "runtime/store/file_set.h"
#include "tests/runtime/store/test_files.h"

namespace trv::core::jobs {
namespace {

namespace fs = std::filesystem;
using store::testing::TempFolder;

std::uint64_t count(const fs::path& folder, const char* title) {
  std::uint64_t n = 0;
  const ToolResult r = countRecords(folder.string(), title, &n);
  EXPECT_TRUE(r.ok) << folder << " " << title << ": " << r.message;
  return n;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(createStarterDatabase(db_.string()).ok);
    ASSERT_TRUE(insertRecord(db_.string(), {{"SER:SName", "ACME"}, {"SER:Status", "Active"}}).ok);
  }
  void expectEightCopies(const fs::path& folder, std::uint64_t cases) {
    for (DataFile f : kBackupFiles) EXPECT_TRUE(fs::exists(folder / fileName(f))) << fileName(f);
    EXPECT_EQ(count(folder, "Sercase"), cases);
    EXPECT_EQ(count(folder, "Ide"), 1u);
    EXPECT_EQ(count(folder, "Sys"), 1u);
    // Nothing is left beside the copies, nor beside the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, kBackupFiles.size());
    EXPECT_EQ(besideFolder(folder), std::vector<std::string>{});
  }
  // What lies in the folder's parent besides the folder and the database.
  std::vector<std::string> besideFolder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.parent_path()))
      if (e.path() != folder && e.path() != db_ && e.path().filename().string()[0] == '.')
        names.push_back(e.path().filename().string());
    return names;
  }

  TempFolder dir_;
  fs::path db_ = fs::path(dir_.path()) / "DataBase";
};

TEST_F(BackupTest, BackupFolderIsTheSetPathOrTheDefault) {
  EXPECT_EQ(backupFolderOf("", db_, "/opt/prog"), fs::path("/opt/prog/DatabaseBU"));
  EXPECT_EQ(backupFolderOf("/srv/bu", db_, "/opt/prog"), fs::path("/srv/bu"));
  EXPECT_EQ(backupFolderOf("bu", db_, "/opt/prog"), db_ / "bu");
}

TEST_F(BackupTest, CopiesTheEightFilesIntoAFolderCreatedWithItsParents) {
  const fs::path folder = fs::path(dir_.path()) / "a" / "b" / "DatabaseBU";
  const BackupResult r = backUpDataFiles(db_, folder, {}, MissingFolder::Create);
  ASSERT_TRUE(r.ok) << r.detail;
  expectEightCopies(folder, 1);
  // A second backup replaces the first, in the folder's mode.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  ASSERT_TRUE(insertRecord(db_.string(), {{"SER:SName", "ACME"}}).ok);
  ASSERT_TRUE(backUpDataFiles(db_, folder).ok);
  expectEightCopies(folder, 2);
  EXPECT_EQ(fs::status(folder).permissions(),
            fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
}

// A named folder is never made: it may be a share that is not mounted.
TEST_F(BackupTest, AMissingFolderIsNotMadeUnlessAsked) {
  const fs::path folder = fs::path(dir_.path()) / "share" / "DatabaseBU";
  for (const fs::path& f : {folder, folder.parent_path()}) {
    const BackupResult r = backUpDataFiles(db_, f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, store::PathNotFound) << r.detail;
  }
  EXPECT_FALSE(fs::exists(folder.parent_path()));
}

TEST_F(BackupTest, FilesNotUsedYetAreCreatedEmptyAndCopied) {
  const fs::path empty = fs::path(dir_.path()) / "Empty";
  ASSERT_TRUE(createEmptyDatabase(empty.string()).ok);
  const fs::path folder = fs::path(dir_.path()) / "bu";
  fs::create_directory(folder);
  const BackupResult r = backUpDataFiles(empty, folder);
  ASSERT_TRUE(r.ok) << r.detail;
  expectEightCopies(folder, 0);
}

TEST_F(BackupTest, FailuresChangeNoCopy) {
  const fs::path folder = fs::path(dir_.path()) / "bu";
  ASSERT_TRUE(backUpDataFiles(db_, folder, {}, MissingFolder::Create).ok);
  ASSERT_TRUE(insertRecord(db_.string(), {{"SER:SName", "ACME"}}).ok);

  // A folder where a file stands cannot be made.
  std::ofstream(fs::path(dir_.path()) / "blocker") << "x";
  BackupResult r = backUpDataFiles(db_, fs::path(dir_.path()) / "blocker" / "bu");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, store::PathNotFound);

  // The database folder itself is never a backup folder.
  r = backUpDataFiles(db_, db_ / "." / "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(count(db_, "Sercase"), 2u);

  // A folder in place of one copy is found before any copy is replaced.
  fs::create_directory(folder / "Problem.kvx.new");
  fs::rename(folder / "Problem.kvx", folder / "Problem.kvx.old");
  fs::rename(folder / "Problem.kvx.new", folder / "Problem.kvx");
  r = backUpDataFiles(db_, folder);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(count(folder, "Sercase"), 1u);
  fs::remove(folder / "Problem.kvx");
  fs::rename(folder / "Problem.kvx.old", folder / "Problem.kvx");

  // A missing users file fails the whole backup: the last good one stays as it was.
  fs::remove(db_ / "Ide.kvx");
  r = backUpDataFiles(db_, folder);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, store::FileNotFound);
  EXPECT_NE(r.detail.find("Ide.kvx"), std::string::npos) << r.detail;
  expectEightCopies(folder, 1);
}

// Adds `n` cases in one transaction.
void addCases(const fs::path& db, int n) {
  store::Connection c;
  store::FileId sercase = 0;
  ASSERT_EQ(c.open(declaration(DataFile::Sercase), (db / "Sercase.kvx").string(),
                   store::OpenMode::Shared, &sercase),
            store::Ok);
  ASSERT_EQ(c.begin(), store::Ok);
  for (int i = 0; i < n; ++i) {
    store::RecordBuffer kase(declaration(DataFile::Sercase));
    SercaseRecord k;
    k.SName = "BULK";
    k.Status = "Active";
    std::memcpy(kase.record.data(), &k, sizeof k);
    ASSERT_EQ(c.add(sercase, kase), store::Ok);
  }
  ASSERT_EQ(c.commit(), store::Ok);
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of the eight files of `folder`, by name.
std::map<std::string, std::string> setOf(const fs::path& folder) {
  std::map<std::string, std::string> set;
  for (DataFile f : kBackupFiles) set[std::string(fileName(f))] = bytesOf(folder / fileName(f));
  return set;
}

// A backup killed at each of its steps (each step that changes a folder, each pause between
// copy steps), with the leftovers of the kills before it still there: the backup folder holds
// the last set or the new one, all eight files of one of them, and the next backup removes
// every leftover. Where the file system cannot exchange two folders, a kill between its two
// renames leaves the folder missing, and the next backup puts the last set back first.
TEST_F(BackupTest, AKilledBackupLeavesOneWholeSet) {
  addCases(db_, 3000);  // copied in a few steps, with pauses between them
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchanged" : "renamed aside");
    const fs::path folder = fs::path(dir_.path()) / (exchange ? "bu" : "bu2");
    ASSERT_TRUE(backUpDataFiles(db_, folder, {}, MissingFolder::Create).ok);
    const std::map<std::string, std::string> last = setOf(folder);
    // Two files change; the copies of a database no one writes are its very bytes.
    ASSERT_TRUE(insertRecord(db_.string(), {{"SER:SName", "KILL"}}).ok);
    ASSERT_TRUE(updateRecord(db_.string(), {"Sys:ID", "1"}, {{"Sys:DeleteDays", "7"}}).ok);
    const std::map<std::string, std::string> next = setOf(db_);
    ASSERT_NE(last, next);

    // Counts the steps from the new set's folder on (the leftovers of the kills before are
    // removed before it), or kills the process at step `at`.
    int steps = 0;
    int killAt = -1;
    bool begun = false;
    const auto point = [&] {
      if (begun && steps++ == killAt) ::kill(::getpid(), SIGKILL);
    };
    const auto backUp = [&] {
      begun = false;
      store::TEST_setFileSetHooks({.step =
                                       [&](std::string_view step) {
                                         begun = begun || step == "made";
                                         point();
                                       },
                                   .noExchange = !exchange});
      const BackupResult r = backUpDataFiles(db_, folder, [&] {
        point();
        return true;
      });
      store::TEST_setFileSetHooks({});
      return r;
    };
    // A dry run in a child, so that the folder keeps the last set.
    const pid_t counter = fork();
    ASSERT_GE(counter, 0);
    if (counter == 0) _exit(backUp().ok ? std::min(steps, 250) : 255);
    int status = 0;
    ASSERT_EQ(waitpid(counter, &status, 0), counter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 250) << status;
    const int total = WEXITSTATUS(status);
    ASSERT_GT(total, 12);  // twelve changes of the folders, and pauses between copy steps

    int sawLast = 0, sawNext = 0, sawMissing = 0, leftovers = 0;
    for (int at = 0; at < total; ++at) {
      SCOPED_TRACE("killed at step " + std::to_string(at));
      // Each kill starts from the last set.
      if (!fs::exists(folder)) fs::create_directory(folder);
      for (const auto& [name, bytes] : last)
        std::ofstream(folder / name, std::ios::binary) << bytes;
      const pid_t kid = fork();
      ASSERT_GE(kid, 0);
      if (kid == 0) {
        killAt = at;
        (void)backUp();
        _exit(0);
      }
      ASSERT_EQ(waitpid(kid, &status, 0), kid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      if (!fs::exists(folder)) {
        ASSERT_FALSE(exchange);
        ++sawMissing;
        // The next backup puts the last set back before anything else, even when a default
        // folder was made anew (empty) in its place first.
        fs::create_directory(folder);
        store::NewFileSet set;
        std::vector<std::string> names;
        for (const auto& [name, bytes] : last) names.push_back(name);
        ASSERT_EQ(set.begin(folder.string(), names), store::Ok);
      }
      leftovers += !besideFolder(folder).empty();
      const std::map<std::string, std::string> now = setOf(folder);
      EXPECT_TRUE(now == last || now == next);
      sawLast += now == last;
      sawNext += now == next;
    }
    EXPECT_GT(sawLast, 0);
    EXPECT_GT(sawNext, 0);
    EXPECT_EQ(sawMissing, exchange ? 0 : 1);
    EXPECT_GT(leftovers, 0);
    store::TEST_setFileSetHooks({.noExchange = !exchange});
    ASSERT_TRUE(backUpDataFiles(db_, folder).ok);
    store::TEST_setFileSetHooks({});
    EXPECT_EQ(setOf(folder), next);
    expectEightCopies(folder, count(db_, "Sercase"));
  }
}

// Links planted in the backup folder and its parent, where another station's user can write:
// none is followed, the files they name keep their bytes, and a folder or copy that is a
// symbolic link, or a path through "..", fails the backup.
TEST_F(BackupTest, PlantedLinksAreNeverFollowed) {
  const fs::path home = fs::path(dir_.path()) / "home";
  fs::create_directories(home);
  const std::string precious = "the user's thesis";
  const fs::path thesis = home / "thesis.tex";
  std::ofstream(thesis) << precious;
  const fs::path folder = fs::path(dir_.path()) / "bu";
  ASSERT_TRUE(backUpDataFiles(db_, folder, {}, MissingFolder::Create).ok);

  // Refused: the backup fails and changes nothing.
  struct Refused {
    const char* what;
    std::function<fs::path()> plant;  // the backup folder to use
  };
  const Refused refused[] = {
      {"a copy that is a symbolic link",
       [&] {
         fs::remove(folder / "Sercase.kvx");
         fs::create_symlink(thesis, folder / "Sercase.kvx");
         return folder;
       }},
      {"a folder that is a symbolic link",
       [&] {
         fs::create_directory_symlink(home, fs::path(dir_.path()) / "linked");
         return fs::path(dir_.path()) / "linked";
       }},
      {"a path through ..", [&] { return folder / ".." / "home"; }},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    const fs::path to = r.plant();
    const BackupResult result = backUpDataFiles(db_, to);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, store::FileSystemError) << result.detail;
    EXPECT_EQ(bytesOf(thesis), precious);
  }
  EXPECT_TRUE(fs::is_symlink(folder / "Sercase.kvx"));
  std::vector<std::string> inHome;
  for (const auto& e : fs::directory_iterator(home)) inHome.push_back(e.path().filename().string());
  EXPECT_EQ(inHome, std::vector<std::string>{"thesis.tex"});
  fs::remove(folder / "Sercase.kvx");

  // Left alone: hard links and links under the names of temporary copies and leftover folders.
  ASSERT_TRUE(backUpDataFiles(db_, folder).ok);
  const std::string pid = std::to_string(::getpid());
  fs::create_symlink(thesis, folder / ("Client.kvx.tmp" + pid));
  fs::create_hard_link(thesis, folder / ("Sercase.kvx.tmp" + pid));
  fs::create_directory_symlink(home, fs::path(dir_.path()) / ".bu.bu-new-AAAAAA");
  fs::create_directory(fs::path(dir_.path()) / ".bu.bu-old-BBBBBB");
  fs::create_symlink(thesis, fs::path(dir_.path()) / ".bu.bu-old-BBBBBB" / "Log.kvx");
  fs::create_hard_link(thesis, fs::path(dir_.path()) / ".bu.bu-old-BBBBBB" / "Sys.kvx");
  BackupResult r = backUpDataFiles(db_, folder, [] { return true; });
  ASSERT_TRUE(r.ok) << r.detail;
  EXPECT_EQ(bytesOf(thesis), precious);
  EXPECT_EQ(count(folder, "Sercase"), 1u);
  // A copy that also has another name (a snapshot tool's) is replaced, its other name kept whole.
  for (bool stepped : {false, true}) {
    fs::create_hard_link(folder / "Log.kvx", home / "Log.snapshot");
    const std::string snapshot = bytesOf(home / "Log.snapshot");
    ASSERT_TRUE(insertRecord(db_.string(), {{"SER:SName", "ACME"}}).ok);
    r = stepped ? backUpDataFiles(db_, folder, [] { return true; }) : backUpDataFiles(db_, folder);
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(bytesOf(home / "Log.snapshot"), snapshot);
    EXPECT_EQ(bytesOf(thesis), precious);
    fs::remove(home / "Log.snapshot");
  }
  EXPECT_EQ(count(folder, "Sercase"), 3u);
  EXPECT_TRUE(fs::is_symlink(fs::path(dir_.path()) / ".bu.bu-new-AAAAAA"));
  // A folder that holds other files is kept: the copies are replaced in it, the rest stays.
  std::vector<std::string> inFolder;
  for (const auto& e : fs::directory_iterator(folder))
    inFolder.push_back(e.path().filename().string());
  std::sort(inFolder.begin(), inFolder.end());
  std::vector<std::string> expected = {"Client.kvx.tmp" + pid, "Sercase.kvx.tmp" + pid};
  for (DataFile f : kBackupFiles) expected.emplace_back(fileName(f));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(inFolder, expected);
  EXPECT_TRUE(fs::is_symlink(folder / ("Client.kvx.tmp" + pid)));
}

// The folders that killed backups left, beside the backup folder and inside one that holds other
// files, go at the next backup; one that another station still builds (it holds its lock) stays.
TEST_F(BackupTest, LeftoversGoUnlessAnotherStationStillBuildsThem) {
  const fs::path folder = fs::path(dir_.path()) / "bu";
  ASSERT_TRUE(backUpDataFiles(db_, folder, {}, MissingFolder::Create).ok);
  const fs::path beside = fs::path(dir_.path()) / ".bu.bu-new-KILLED";
  const fs::path building = fs::path(dir_.path()) / ".bu.bu-new-STILL1";
  for (const fs::path& f : {beside, building}) {
    fs::create_directory(f);
    std::ofstream(f / "Sercase.kvx") << "half a copy";
    std::ofstream(f / "Log.kvx.Ab12Cd") << "a copy being written";
  }
  const int lock = ::open(building.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_SH), 0);
  ASSERT_TRUE(backUpDataFiles(db_, folder).ok);
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_TRUE(fs::exists(building / "Sercase.kvx"));
  ::close(lock);

  // Inside a folder that holds other files too.
  std::ofstream(folder / "README.txt") << "the administrator's note";
  fs::create_directory(folder / ".bu-new-KILLED");
  std::ofstream(folder / ".bu-new-KILLED" / "Client.kvx") << "half a copy";
  ASSERT_TRUE(backUpDataFiles(db_, folder).ok);
  EXPECT_FALSE(fs::exists(folder / ".bu-new-KILLED"));
  EXPECT_EQ(bytesOf(folder / "README.txt"), "the administrator's note");
  EXPECT_FALSE(fs::exists(building));
  EXPECT_EQ(count(folder, "Sercase"), 1u);
}

// Adds a case and a log entry naming it in one transaction, as a form's save with logging
// does, until told to stop.
[[noreturn]] void writeCasesUntil(const fs::path& db, const fs::path& stop) {
  store::Connection c;
  store::FileId sercase = 0, log = 0;
  if (c.open(declaration(DataFile::Sercase), (db / "Sercase.kvx").string(), store::OpenMode::Shared,
             &sercase) != store::Ok ||
      c.open(declaration(DataFile::Log), (db / "Log.kvx").string(), store::OpenMode::Shared,
             &log) != store::Ok)
    _exit(2);
  c.setLockRecoverySeconds(30);
  for (int i = 0; !fs::exists(stop); ++i) {
    store::RecordBuffer kase(declaration(DataFile::Sercase));
    SercaseRecord k;
    k.SName = "LOAD";
    k.Status = "Active";
    std::memcpy(kase.record.data(), &k, sizeof k);
    store::RecordBuffer entry(declaration(DataFile::Log));
    if (c.begin() != store::Ok || c.add(sercase, kase) != store::Ok) _exit(3);
    LogRecord l;
    std::memcpy(&k, kase.record.data(), sizeof k);
    l.CASENR = k.CaseNr;
    l.ACTION = "Created";
    std::memcpy(entry.record.data(), &l, sizeof l);
    if (c.add(log, entry) != store::Ok || c.commit() != store::Ok) _exit(4);
    // Saves come one after another, not in one unbroken lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  _exit(0);
}

TEST_F(BackupTest, CopiesAgreeWhileAnotherProcessWritesCases) {
  const fs::path stop = fs::path(dir_.path()) / "stop";
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) writeCasesUntil(db_, stop);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (count(db_, "Log") == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const fs::path folder = fs::path(dir_.path()) / "bu";
  fs::create_directory(folder);
  std::uint64_t previous = 0;
  for (int round = 0; round < 5; ++round) {
    const BackupResult r = backUpDataFiles(db_, folder);
    ASSERT_TRUE(r.ok) << r.detail;
    // Every copy opens; the cases and their log entries come from one moment of the database
    // (the starter's one case has no log entry).
    const std::uint64_t cases = count(folder, "Sercase"), entries = count(folder, "Log");
    EXPECT_EQ(cases, entries + 1) << "round " << round;
    EXPECT_GE(entries, previous);
    EXPECT_EQ(count(folder, "Ide"), 1u);
    previous = entries;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ofstream(stop) << "";
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(previous, 0u);
}

// A station saving all the time with the program's own lock wait, as a help desk's stations do
// while the timed backup runs: station 0 adds a case with its log entry, station 1 the same
// with its files opened the other way round, station 2 a client with a log entry. Ends when told
// to, with the number of saves refused (at most 100) as its exit code; pauses while `quiet` is
// there.
[[noreturn]] void saveUntil(const fs::path& db, const fs::path& stop, int station,
                            const fs::path& quiet) {
  store::Connection c;
  store::FileId sercase = 0, log = 0, client = 0;
  const auto open = [&](DataFile f, store::FileId* id) {
    if (c.open(declaration(f), (db / fileName(f)).string(), store::OpenMode::Shared, id) !=
        store::Ok)
      _exit(101);
  };
  if (station == 0) open(DataFile::Sercase, &sercase), open(DataFile::Log, &log);
  if (station == 1) open(DataFile::Log, &log), open(DataFile::Sercase, &sercase);
  if (station == 2) open(DataFile::Client, &client), open(DataFile::Log, &log);
  int refused = 0;
  for (int i = 0; !fs::exists(stop); ++i) {
    if (fs::exists(quiet)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    store::RecordBuffer entry(declaration(DataFile::Log));
    LogRecord l;
    l.ACTION = station == 2 ? "Client" : "Created";
    std::memcpy(entry.record.data(), &l, sizeof l);
    bool saved = c.begin() == store::Ok;
    if (saved && station == 2) {
      store::RecordBuffer rec(declaration(DataFile::Client));
      ClientRecord k;
      k.SName = "W" + std::to_string(i);
      k.LName = "LOAD" + std::to_string(i);
      std::memcpy(rec.record.data(), &k, sizeof k);
      saved = c.add(client, rec) == store::Ok;
    } else if (saved) {
      store::RecordBuffer kase(declaration(DataFile::Sercase));
      SercaseRecord k;
      k.SName = "LOAD";
      k.Status = "Active";
      std::memcpy(kase.record.data(), &k, sizeof k);
      saved = c.add(sercase, kase) == store::Ok;
    }
    saved = saved && c.add(log, entry) == store::Ok && c.commit() == store::Ok;
    if (!saved) {
      std::fprintf(stderr, "station %d: %s\n", station, store::lastError().driverText.c_str());
      c.rollback();
      ++refused;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  _exit(std::min(refused, 100));
}

// Three stations saving (saveUntil) in processes of their own until stopped, each to end with no
// save refused.
class SavingStations {
 public:
  SavingStations(const fs::path& db, const fs::path& dir)
      : stop_(dir / "stop"), quiet_(dir / "quiet") {
    for (int station = 0; station < 3; ++station) {
      const pid_t kid = fork();
      if (kid == 0) saveUntil(db, stop_, station, quiet_);
      if (kid > 0) kids_.push_back(kid);
    }
    EXPECT_EQ(kids_.size(), 3u);
  }
  ~SavingStations() { stop(); }
  // The stations pause while this file is there.
  const fs::path& quiet() const { return quiet_; }
  void stop() {
    std::ofstream(stop_) << "";
    for (pid_t kid : kids_) {
      int status = 0;
      EXPECT_EQ(waitpid(kid, &status, 0), kid);
      EXPECT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 0) << "saves refused at a station";
    }
    kids_.clear();
  }

 private:
  fs::path stop_, quiet_;
  std::vector<pid_t> kids_;
};

// Backups made over and over while three stations save all the time: every backup completes
// and is whole (the cases and clients it holds match its log entries: each save wrote both in
// one transaction), and no station's save is refused.
TEST_F(BackupTest, BackupsUnderThreeSavingStationsCompleteAndRefuseNoSave) {
  addCases(db_, 3000);  // copied in a few steps
  const std::uint64_t cases0 = count(db_, "Sercase"), clients0 = count(db_, "Client"),
                      entries0 = count(db_, "Log");
  SavingStations stations(db_, dir_.path());
  const fs::path folder = fs::path(dir_.path()) / "bu";
  fs::create_directory(folder);
  std::uint64_t lastEntries = 0;
  constexpr int kBackups = 10;
  for (int round = 0; round < kBackups; ++round) {
    SCOPED_TRACE("backup " + std::to_string(round));
    const BackupResult r = round % 2 == 0 ? backUpDataFiles(db_, folder, [] { return true; })
                                          : backUpDataFiles(db_, folder);
    ASSERT_TRUE(r.ok) << r.detail;
    const std::uint64_t cases = count(folder, "Sercase"), clients = count(folder, "Client"),
                        entries = count(folder, "Log");
    EXPECT_EQ(entries - entries0, (cases - cases0) + (clients - clients0));
    EXPECT_GE(entries, lastEntries);
    lastEntries = entries;
  }
  stations.stop();
  // The stations saved while the backups ran.
  EXPECT_GT(lastEntries, entries0);
  EXPECT_GT(count(db_, "Client"), clients0);
}

// SQLite's integrity check of a file ("ok" when it is sound).
std::string integrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  std::string result = "cannot be read";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return result;
}

// A large case file on a slow share (each piece copied under a lock takes a millisecond per
// 4 KiB, so a copy of the whole file under one lock would outlast a save's wait) while three
// stations save without pause: no save is refused. As long as they save, the case file never
// stays as it is for a whole copy, and the backup fails with its message, the last set kept
// whole; a backup during which they pause completes, whole.
TEST_F(BackupTest, BackupsOfALargeCaseFileOnASlowShareRefuseNoSave) {
  addCases(db_, 30000);
  ASSERT_GT(fs::file_size(db_ / "Sercase.kvx"), 8u << 20);
  const fs::path folder = fs::path(dir_.path()) / "bu";
  ASSERT_TRUE(backUpDataFiles(db_, folder, {}, MissingFolder::Create).ok);
  std::map<std::string, std::string> last = setOf(folder);
  const std::uint64_t cases0 = count(db_, "Sercase"), clients0 = count(db_, "Client"),
                      entries0 = count(db_, "Log");

  SavingStations stations(db_, dir_.path());
  const auto slowShare = [](std::int64_t piece, std::int64_t) {
    std::this_thread::sleep_for(std::chrono::microseconds(piece * 1000 / 4096));
  };
  int completed = 0, failed = 0;
  for (const bool pause : {false, true}) {
    // The second backup has the stations pause a second after it began.
    SCOPED_TRACE(pause ? "stations pause" : "stations save");
    store::TEST_setCopyHooks(
        {.underLock = slowShare, .settleWait = std::chrono::milliseconds(pause ? 20000 : 1000)});
    const auto began = std::chrono::steady_clock::now();
    const BackupResult r = backUpDataFiles(db_, folder, [&] {
      if (pause && std::chrono::steady_clock::now() - began > std::chrono::seconds(1))
        std::ofstream(stations.quiet()) << "";
      return true;
    });
    store::TEST_setCopyHooks({});
    fs::remove(stations.quiet());
    EXPECT_EQ(besideFolder(folder), std::vector<std::string>{});
    if (!r.ok) {
      ++failed;
      EXPECT_FALSE(pause);
      EXPECT_THAT(r.detail, ::testing::HasSubstr("Sercase.kvx: changed again and again"));
      EXPECT_TRUE(setOf(folder) == last);
      continue;
    }
    ++completed;
    for (DataFile f : kBackupFiles)
      EXPECT_EQ(integrityOf(folder / fileName(f)), "ok") << fileName(f);
    const std::uint64_t cases = count(folder, "Sercase"), clients = count(folder, "Client"),
                        entries = count(folder, "Log");
    EXPECT_EQ(entries - entries0, (cases - cases0) + (clients - clients0));
    EXPECT_GT(entries, entries0);
    last = setOf(folder);
  }
  stations.stop();
  std::printf("backups: %d completed, %d failed for want of a quiet moment\n", completed, failed);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(failed, 1);
}

}  // namespace
}  // namespace trv::core::jobs
