// Delete Closed over a real case file, and the knowledge-base copy of a case.

#include "cases/caselist/closed_cases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "cases/caselist/case_archive.h"
#include "core/data/database_tool.h"
#include "core/data/dictionary.h"
#include "core/data/files.h"
#include "core/data/records.h"
#include "tests/packed.h"
#include "tests/runtime/store/test_files.h"
#include "tests/support/recording_sink.h"

namespace trv::cases {
namespace {

using trv::testing::packed;

class ClosedCasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::createStarterDatabase(db_.string()).ok);
    dict_.setUp(sink_);
    dict_.setNames(db_.string());
    ASSERT_EQ(cases().open(), data::LevelOk);
    ASSERT_EQ(log().open(), data::LevelOk);
  }
  void TearDown() override {
    store::TEST_setFaults({});
    log().close();
    cases().close();
    dict_.release();
  }
  data::FileAccess& cases() { return *dict_.SercaseAccess; }
  data::FileAccess& log() { return *dict_.LogAccess; }
  void add(std::uint32_t nr, const char* status) {
    cases().primeRecord();
    core::SercaseRecord& r = cases().record<core::SercaseRecord>();
    r.CaseNr = nr;
    r.Status = status;
    ASSERT_EQ(cases().add(), store::Ok);
  }
  std::vector<std::uint32_t> stored() {
    std::vector<std::uint32_t> out;
    EXPECT_EQ(cases().setFileOrder(), store::Ok);
    while (cases().next() == store::Ok)
      out.push_back(packed(cases().record<core::SercaseRecord>().CaseNr));
    return out;
  }
  // The case numbers of the log's "Deleted" entries by Anna, in file order.
  std::vector<std::uint32_t> logged() {
    std::vector<std::uint32_t> out;
    EXPECT_EQ(log().setFileOrder(), store::Ok);
    while (log().next() == store::Ok) {
      const core::LogRecord& r = log().record<core::LogRecord>();
      if (r.ACTION.str() == "Deleted" && r.NAME.str() == "Anna") out.push_back(packed(r.CASENR));
    }
    return out;
  }
  static ClosedCasesSteps logging(std::function<bool()> betweenBatches = {}) {
    ClosedCasesSteps steps;
    steps.entryOf = [](std::uint32_t nr) {
      return std::optional<core::jobs::LogEntry>(
          core::jobs::LogEntry{.userId = 3, .name = "Anna", .caseNr = nr, .action = "Deleted"});
    };
    steps.betweenBatches = std::move(betweenBatches);
    return steps;
  }

  store::testing::TempFolder dir_;
  std::filesystem::path db_ = std::filesystem::path(dir_.path()) / "DataBase";
  trv::testing::RecordingSink sink_;
  core::Dictionary dict_;
};

TEST_F(ClosedCasesTest, DeletesEveryClosedCaseWithItsLogEntryAndKeepsTheOthers) {
  add(1, "Active");
  add(2, "Closed");
  add(3, "On Hold");
  add(4, "Closed");
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), logging());
  EXPECT_EQ(pass.found, 2u);
  EXPECT_EQ(pass.deleted, 2u);
  EXPECT_EQ(pass.unlogged, 0u);
  EXPECT_TRUE(pass.failed.empty());
  EXPECT_EQ(pass.readFailure, store::Ok);
  EXPECT_EQ(stored(), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(logged(), (std::vector<std::uint32_t>{2, 4}));

  const ClosedCasesPass again = deleteClosedCases(cases(), log(), logging());
  EXPECT_EQ(again.found, 0u);
}

// The pass keeps many of the case file's pages in memory while it deletes, and gives them back.
TEST_F(ClosedCasesTest, ThePassGivesBackThePagesItKept) {
  auto cacheSize = [this] {
    return store::testing::pageCacheKib(data::FileAccess::threadConnection(), cases().fileId());
  };
  const std::int64_t before = cacheSize();
  add(1, "Closed");
  add(2, "Active");
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), logging());
  EXPECT_EQ(pass.deleted, 1u);
  EXPECT_EQ(cacheSize(), before);
}

// Many closed cases: the pass lets other threads in between batches, with no transaction open,
// and once the program ends it stops where it is.
TEST_F(ClosedCasesTest, ALongPassGivesWayBetweenBatchesAndStopsWhenTheProgramEnds) {
  ASSERT_EQ(data::FileAccess::threadConnection().begin(), store::Ok);
  for (std::uint32_t nr = 1; nr <= 1200; ++nr) add(nr, nr % 2 == 0 ? "Active" : "Closed");
  ASSERT_EQ(data::FileAccess::threadConnection().commit(), store::Ok);
  int calls = 0;
  const auto between = [&](int endAt) {
    return [&calls, endAt] {
      EXPECT_FALSE(data::FileAccess::threadConnection().inTransaction());
      return ++calls < endAt;
    };
  };
  // Reading 1200 cases gives way twice; the program ends at the second.
  const ClosedCasesPass stopped = deleteClosedCases(cases(), log(), logging(between(2)));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(stopped.deleted, 0u);
  EXPECT_EQ(stored().size(), 1200u);

  calls = 0;
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), logging(between(1000)));
  EXPECT_GE(calls, 2);
  EXPECT_EQ(pass.deleted, 600u);
  EXPECT_EQ(stored().size(), 600u);
  EXPECT_EQ(logged().size(), 600u);
}

// The disk fills up while a batch deletes: the batch is undone and its cases go one at a time;
// the case that cannot be deleted is reported, the others are deleted with their entries.
TEST_F(ClosedCasesTest, ACaseThatCannotBeDeletedIsReportedAndTheOthersGo) {
  add(1, "Closed");
  add(2, "Closed");
  add(3, "Active");
  add(4, "Closed");
  ClosedCasesSteps steps = logging();
  int entries = 0;
  const auto entryOf = steps.entryOf;
  steps.entryOf = [&](std::uint32_t nr) {
    // The disk fills up as the batch writes case 2's entry.
    if (++entries == 2) store::TEST_setFaults({.diskFullIn = db_.string()});
    return entryOf(nr);
  };
  // Case 1, tried alone first, finds the disk still full; there is room again for case 2.
  steps.betweenBatches = [] {
    store::TEST_setFaults({});
    return true;
  };
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), steps);
  EXPECT_EQ(pass.found, 3u);
  EXPECT_EQ(pass.deleted, 2u);
  EXPECT_EQ(pass.failed, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(stored(), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(logged(), (std::vector<std::uint32_t>{2, 4}));
}

// Another station keeps the case file locked: the batch and then its first case alone wait the
// lock-recovery time in vain, and every case left is reported without a wait of its own.
TEST_F(ClosedCasesTest, WhileAnotherStationKeepsTheFileLockedEveryCaseIsReported) {
  add(1, "Closed");
  add(2, "Active");
  add(3, "Closed");
  add(4, "Closed");
  store::Connection station;
  store::FileId id = -1;
  ASSERT_EQ(station.open(cases().decl(), cases().name(), store::OpenMode::Shared, &id), store::Ok);
  // Its write, not yet committed, lets the pass read but not write.
  ASSERT_EQ(station.begin(), store::Ok);
  store::RecordBuffer b(cases().decl());
  ASSERT_EQ(station.setFileOrder(id), store::Ok);
  ASSERT_EQ(station.next(id, b), store::Ok);
  b.position.version = 0;
  ASSERT_EQ(station.put(id, b), store::Ok);
  data::FileAccess::threadConnection().setLockRecoverySeconds(1);
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), logging());
  data::FileAccess::threadConnection().setLockRecoverySeconds(10);
  station.rollback();
  EXPECT_EQ(pass.failed, (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_EQ(pass.deleted, 0u);
  EXPECT_EQ(stored(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// A refused log entry does not keep the case: the case goes, and the pass says how many
// entries were not written.
TEST_F(ClosedCasesTest, ARefusedLogEntryLeavesTheCaseDeletedAndIsCounted) {
  add(1, "Closed");
  add(2, "Closed");
  log().close();
  std::filesystem::remove(core::filePath(db_.string(), core::DataFile::Log));
  std::filesystem::create_directory(core::filePath(db_.string(), core::DataFile::Log));
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), logging());
  EXPECT_EQ(pass.deleted, 2u);
  EXPECT_EQ(pass.unlogged, 2u);
  EXPECT_TRUE(pass.failed.empty());
  EXPECT_TRUE(stored().empty());
  std::filesystem::remove(core::filePath(db_.string(), core::DataFile::Log));
}

TEST_F(ClosedCasesTest, ACaseReopenedOrDeletedByAnotherStationMeanwhileIsNotReported) {
  add(1, "Closed");
  add(2, "Closed");
  add(3, "Closed");
  // Another station re-opens case 2 and deletes case 3 while the pass reads the file.
  ClosedCasesSteps steps = logging();
  bool changed = false;
  const auto other = [&] {
    if (changed) return;
    changed = true;
    store::Connection station;
    store::FileId id = -1;
    ASSERT_EQ(station.open(cases().decl(), cases().name(), store::OpenMode::Shared, &id),
              store::Ok);
    store::RecordBuffer b(cases().decl());
    ASSERT_EQ(station.setFileOrder(id), store::Ok);
    ASSERT_EQ(station.next(id, b), store::Ok);
    ASSERT_EQ(station.next(id, b), store::Ok);
    core::SercaseRecord r;
    std::memcpy(static_cast<void*>(&r), b.record.data(), sizeof r);
    ASSERT_EQ(packed(r.CaseNr), 2u);
    r.Status = "Active";
    std::memcpy(b.record.data(), &r, sizeof r);
    b.position.version = 0;
    ASSERT_EQ(station.put(id, b), store::Ok);
    ASSERT_EQ(station.next(id, b), store::Ok);
    b.position.version = 0;
    ASSERT_EQ(station.remove(id, b.position), store::Ok);
  };
  steps.betweenBatches = [&] {
    other();
    return true;
  };
  // Reading gives way only every 500 cases: the other station acts before the deletion begins.
  ASSERT_EQ(data::FileAccess::threadConnection().begin(), store::Ok);
  for (std::uint32_t nr = 10; nr < 510; ++nr) add(nr, "Active");
  ASSERT_EQ(data::FileAccess::threadConnection().commit(), store::Ok);
  const ClosedCasesPass pass = deleteClosedCases(cases(), log(), steps);
  ASSERT_TRUE(changed);
  EXPECT_EQ(pass.found, 1u);
  EXPECT_TRUE(pass.failed.empty());
  EXPECT_EQ(logged(), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(stored().front(), 2u);
  EXPECT_EQ(stored().size(), 501u);
}

TEST(ClosedCasesFailureText, OneLinePerCaseThenHowManyMore) {
  EXPECT_EQ(closedCasesFailureText({}), "");
  EXPECT_EQ(closedCasesFailureText({12}), "Error : Case Nr. : 12 is not deleted...");
  EXPECT_EQ(closedCasesFailureText({3, 70000}),
            "Error : Case Nr. : 3 is not deleted...\r\nError : Case Nr. : 70000 is not deleted...");
  std::vector<std::uint32_t> many;
  for (std::uint32_t i = 1; i <= 13; ++i) many.push_back(i);
  const std::string text = closedCasesFailureText(many);
  EXPECT_NE(text.find("Error : Case Nr. : 10 is not deleted...\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Case Nr. : 11 "), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\nError : 3 more Cases are not deleted..."));
}

TEST(CaseArchiveCopy, EveryFieldButTheClosingDate) {
  core::SercaseRecord c;
  c.IDkey = 9;
  c.UpdateFlag = 2;
  c.CaseNr = 70001;
  c.SName = "ACME";
  c.LName = "Acme Ltd";
  c.Phone = "555";
  c.Product = "Widget";
  c.IDProduct = "WID";
  c.SProblem = "Jams";
  c.ProblemFix = 2;
  c.Priority = "High";
  c.PriorityFix = 1;
  c.Owner = "Bob";
  c.SDate = 1;
  c.STime = 2;
  c.FirstEscDate = 3;
  c.FirstEscTime = 4;
  c.FirstAction = "D";
  c.SecEscDate = 5;
  c.SecEscTime = 6;
  c.SecAction = "N";
  c.ThirdEscDate = 7;
  c.ThirdEscTime = 8;
  c.ThirdAction = "N";
  c.Status = "Closed";
  c.Cdate = 99;
  core::ArchiveRecord a;
  copyCaseToArchive(c, a);
  EXPECT_EQ(packed(a.IDKEY), 9);
  EXPECT_EQ(packed(a.UPDATEFLAG), 2);
  EXPECT_EQ(packed(a.CASENR), 70001u);
  EXPECT_EQ(a.SNAME.str(), "ACME");
  EXPECT_EQ(a.LNAME.str(), "Acme Ltd");
  EXPECT_EQ(a.PHONE.str(), "555");
  EXPECT_EQ(a.Product.str(), "Widget");
  EXPECT_EQ(a.IDPRODUCT.str(), "WID");
  EXPECT_EQ(a.SProblem.str(), "Jams");
  EXPECT_EQ(a.PROBLEMFIX, 2);
  EXPECT_EQ(a.PRIORITY.str(), "High");
  EXPECT_EQ(a.PRIORITYFIX, 1);
  EXPECT_EQ(a.OWNER.str(), "Bob");
  EXPECT_EQ(packed(a.SDATE), 1);
  EXPECT_EQ(packed(a.STIME), 2);
  EXPECT_EQ(packed(a.FIRSTESCDATE), 3);
  EXPECT_EQ(packed(a.FIRSTESCTIME), 4);
  EXPECT_EQ(a.FIRSTACTION.str(), "D");
  EXPECT_EQ(packed(a.SECESCDATE), 5);
  EXPECT_EQ(packed(a.SECESCTIME), 6);
  EXPECT_EQ(packed(a.THIRDESCDATE), 7);
  EXPECT_EQ(packed(a.THIRDESCTIME), 8);
  EXPECT_EQ(a.STATUS.str(), "Closed");
}

}  // namespace
}  // namespace trv::cases
