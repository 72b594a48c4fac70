// A commit over two files stopped at each point where it changes a file, while another station
// opens the folder with the commit's super-journal made to look old: the super-journal stays
// while the commit lives, and the commit, finished or killed there, is all or nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "io_points.h"
#include "runtime/store/connection.h"
#include "stations.h"
#include "test_files.h"

namespace trv::store {
namespace {

using testing::IoPoints;
using testing::itemBuffer;
using testing::TempFolder;
namespace fs = std::filesystem;

std::vector<std::string> superJournals(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find("-mj") != std::string::npos)
      found.push_back(e.path().string());
  return found;
}

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    result.clear();
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW)
        result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

class CommitPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    Connection c;
    FileId a = -1, b = -1;
    ASSERT_EQ(c.open(decl_, fileA(), OpenMode::Shared, &a), Ok);
    ASSERT_EQ(c.open(decl_, fileB(), OpenMode::Shared, &b), Ok);
  }
  std::string fileA() const { return dir_.file("A.kvx"); }
  std::string fileB() const { return dir_.file("B.kvx"); }

  // A station that adds a record to each file in one transaction, its commit stopped (SIGSTOP)
  // before point `at`. Exits 0 when the commit succeeded; with `at` 0, the number of points.
  pid_t committer(int at) {
    return testing::spawn([this, at] {
      IoPoints::install();
      Connection c;
      FileId a = -1, b = -1;
      if (c.open(decl_, fileA(), OpenMode::Shared, &a) != Ok ||
          c.open(decl_, fileB(), OpenMode::Shared, &b) != Ok || c.begin() != Ok)
        return 201;
      RecordBuffer r = itemBuffer(decl_, {0, "", "g", 0});
      if (c.add(a, r) != Ok || c.add(b, r) != Ok) return 202;
      IoPoints::arm(at, [] { ::raise(SIGSTOP); });
      const Code committed = c.commit();
      IoPoints::disarm();
      if (at == 0) return IoPoints::count();
      return committed == Ok ? 0 : 203;
    });
  }

  // Another station opening a file of the folder, which clears away what no commit needs.
  void openElsewhere() {
    Connection c;
    FileId id = -1;
    ASSERT_EQ(c.open(decl_, dir_.file("C.kvx"), OpenMode::Shared, &id), Ok);
  }

  // The records of A and B, after the files have been opened (and recovered) by a station.
  std::pair<std::uint64_t, std::uint64_t> counts() {
    Connection c;
    FileId a = -1, b = -1;
    std::uint64_t na = 0, nb = 0;
    EXPECT_EQ(c.open(decl_, fileA(), OpenMode::Shared, &a), Ok);
    EXPECT_EQ(c.open(decl_, fileB(), OpenMode::Shared, &b), Ok);
    EXPECT_EQ(c.count(a, &na), Ok);
    EXPECT_EQ(c.count(b, &nb), Ok);
    return {na, nb};
  }

  TempFolder dir_;
  const FileDecl decl_ = testing::itemDecl();
};

TEST_F(CommitPoints, ASuperJournalStaysWhileItsCommitLivesAndEachCommitIsAllOrNothing) {
  const int points = testing::exitCode(committer(0));
  ASSERT_GT(points, 5);
  ASSERT_LT(points, 100);
  auto before = counts();
  ASSERT_EQ(before.first, 1u);
  int seenLive = 0;
  for (int at = 1; at <= points; ++at) {
    for (bool kill : {false, true}) {
      SCOPED_TRACE(std::to_string(at) + (kill ? " killed" : " finished"));
      const pid_t pid = committer(at);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
      ASSERT_TRUE(WIFSTOPPED(status));
      // The station's clock ahead of the server's, or the commit paused for long.
      const auto live = superJournals(dir_.path());
      for (const auto& path : live) {
        const utimbuf old{std::time(nullptr) - 86400, std::time(nullptr) - 86400};
        ASSERT_EQ(::utime(path.c_str(), &old), 0);
      }
      openElsewhere();
      for (const auto& path : live) EXPECT_TRUE(fs::exists(path)) << path;
      seenLive += static_cast<int>(live.size());

      ::kill(pid, kill ? SIGKILL : SIGCONT);
      const int code = testing::exitCode(pid);
      if (kill) {
        EXPECT_EQ(code, 100 + SIGKILL);
      } else {
        EXPECT_EQ(code, 0) << "the commit goes through";
      }

      const auto after = counts();
      EXPECT_EQ(integrity(fileA()), "ok");
      EXPECT_EQ(integrity(fileB()), "ok");
      EXPECT_EQ(after.first, after.second) << "a commit over both files is all or nothing";
      if (!kill) {
        EXPECT_EQ(after.first, before.first + 1);
      }
      EXPECT_TRUE(superJournals(dir_.path()).empty()) << "no commit lives: none is needed";
      before = after;
    }
  }
  EXPECT_GT(seenLive, 0) << "some points come while the super-journal exists";
  RecordProperty("commit_points", points);
}

}  // namespace
}  // namespace trv::store
