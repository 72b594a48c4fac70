/*
 * Drives the frame's timed and closing jobs against a starter database in a temporary folder. The
 * fixture opens the log, system and case files on the frame's dictionary and builds a FrameJobs
 * over them, a manual clock and recorded messages. Helpers change and look up records through the
 * database tool by path, as another station would, so each test checks what the jobs actually
 * stored rather than the frame's copies. rescan mirrors a queue rebuild: one timed backup check,
 * then closedCase for each closed case in file order, with every backup report kept for counting.
 * Only readSystemRecord, through configure, refreshes frame_, so the frame sees an outside change
 * only after configure or a job that reads the record itself.
 */
#include "core/jobs/frame_jobs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/data/database_tool.h"
#include "core/data/dictionary.h"
#include "core/jobs/system_record.h"
#include "runtime/text/date_time.h"
#include "tests/packed.h"
#include "tests/runtime/store/test_files.h"
#include "tests/support/recording_sink.h"

namespace trv::core::jobs {
namespace {

namespace fs = std::filesystem;
using data::LevelOk;
using store::testing::TempFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixed day for the whole file; the clock starts on it at 10:00, and other dates are whole days
// off it, such as kToday - 2 or kToday + 1.
const std::int32_t kToday = *text::dateNumber(2002, 5, 6);
// Time number used by the clock and by stored fields; one second is 100 in these units, which is
// why an advance of 9100 is 91 seconds.
std::int32_t at(int h, int m, int s = 0) {
  return *text::timeNumber(h, m, s);
}
std::string num(std::int64_t n) {
  return std::to_string(n);
}

// The frame's side: the dictionary with the frame's three files open on the test's thread, a
// signed-on supervisor and a virtual clock.
class FrameJobsTest : public ::testing::Test {
 protected:
  // A fresh starter database for each test; the three files must be open before FrameJobs is
  // built, since its environment is handed those accesses.
  void SetUp() override {
    ASSERT_TRUE(createStarterDatabase(db_.string()).ok);
    dict_.setUp(sink_);
    dict_.setNames(db_.string());
    ASSERT_EQ(dict_.LogAccess->open(), LevelOk);
    ASSERT_EQ(dict_.SysAccess->open(), LevelOk);
    ASSERT_EQ(dict_.SercaseAccess->open(), LevelOk);
    jobs_ = std::make_unique<FrameJobs>(JobEnvironment{*dict_.SercaseAccess, *dict_.LogAccess,
                                                       *dict_.SysAccess, messages_, clock_, db_,
                                                       program_});
    // The frame starts signed on as user 1, Admin, level 1; entries made while the station is not
    // a server carry this name.
    frame_.signedOnMark = true;
    frame_.userNumber = 1;
    frame_.userName = "Admin";
    frame_.userLevel = 1;
  }
  void TearDown() override {
    // Faults are cleared first so closing the files is not hit by them, and the jobs go before the
    // files they were given are closed.
    store::TEST_setFaults({});
    jobs_.reset();
    dict_.LogAccess->close();
    dict_.SysAccess->close();
    dict_.SercaseAccess->close();
    dict_.release();
  }

  // Changes the system record as the options window of another station would, then lets the
  // frame read it as at sign-on.
  void configure(const FieldValues& fields) {
    // Writes through the tool, not the frame's open file, so the frame's copy is stale until
    // readSystemRecord below; configure({}) changes nothing and only makes the frame read again.
    const ToolResult r = updateRecord(db_.string(), {"Sys:ID", "1"}, fields);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_TRUE(readSystemRecord(*dict_.SysAccess, frame_, messages_));
  }
  bool stored(const FieldValues& fields) {
    bool found = false;
    // found stays false when no record matches every field given.
    const ToolResult r = findRecord(db_.string(), fields, &found);
    EXPECT_TRUE(r.ok) << r.message;
    return found;
  }
  std::uint32_t addCase(const char* status, std::int32_t closed = 0) {
    EXPECT_TRUE(
        insertRecord(db_.string(),
                     {{"SER:SName", "ACME"}, {"SER:Status", status}, {"SER:Cdate", num(closed)}})
            .ok);
    // The tests use this running count as the new case's CaseNr in later lookups.
    return ++cases_;
  }
  void addLog(const char* action, std::int32_t date) {
    ASSERT_TRUE(
        insertRecord(db_.string(),
                     {{"LOG:NAME", "Bob"}, {"LOG:ACTION", action}, {"Log:ActionDate", num(date)}})
            .ok);
  }
  // The log's entries as "ACTION by NAME", in file order.
  std::vector<std::string> log() {
    std::vector<std::string> out;
    // Walks the frame's open log file, so entries written by the jobs and by the tool both show.
    data::FileAccess& l = *dict_.LogAccess;
    EXPECT_EQ(l.setFileOrder(), store::Ok);
    while (l.next() == store::Ok)
      out.push_back(l.record<LogRecord>().ACTION.str() + " by " + l.record<LogRecord>().NAME.str());
    return out;
  }
  // One rescan as the queue rebuild makes it: the timed backup check first, then every closed
  // case to the deletion.
  std::vector<DeletionOutcome> rescan() {
    // Every rescan keeps its report, attempted or not, so backups_[i] belongs to the i-th rescan.
    backups_.push_back(jobs_->timedBackup(frame_));
    std::vector<DeletionOutcome> outcomes;
    data::FileAccess& s = *dict_.SercaseAccess;
    EXPECT_EQ(s.setFileOrder(), store::Ok);
    while (s.next() == store::Ok) {
      const SercaseRecord kase = s.record<SercaseRecord>();
      // Only closed cases are offered, each with the position it was read at, so outcomes has one
      // entry per closed case.
      if (kase.Status == "Closed")
        outcomes.push_back(jobs_->closedCase(frame_, kase, s.position()));
    }
    return outcomes;
  }
  int backupsMade() const {
    int n = 0;
    // attempted adds 1 when true, 0 otherwise.
    for (const BackupReport& b : backups_) n += b.attempted;
    return n;
  }

  TempFolder dir_;
  fs::path db_ = fs::path(dir_.path()) / "DataBase";
  fs::path program_ = fs::path(dir_.path()) / "Program";
  fs::path bu_ = fs::path(dir_.path()) / "Backups" / "Daily";
  trv::testing::RecordingSink sink_;
  Dictionary dict_;
  RecordingJobMessages messages_;
  text::ManualClock clock_{kToday, at(10, 0)};
  FrameState frame_;
  std::unique_ptr<FrameJobs> jobs_;
  std::vector<BackupReport> backups_;
  std::uint32_t cases_ = 0;
};

TEST_F(FrameJobsTest, ServerBacksUpOnceInTheSetMinuteEvenWhenRescansStepOverIt) {
  // Created beforehand, because a named backup folder is never made by the jobs.
  fs::create_directories(bu_);
  configure({{"Sys:DoBackup", "1"},
             {"Sys:Server", "1"},
             {"Sys:BackUpTime", num(at(14, 30))},
             {"Sys:PathBackupFiles", bu_.string()}});
  addCase("Active");
  // Rescans 91 seconds apart from 14:29:20 never fall inside 14:30 itself.
  clock_.set(kToday, at(14, 29, 20));
  // Rescans land at 14:29:20, 14:30:51, 14:32:22 and on: only the second is inside 14:30, hence
  // backups_[1] below and a stamped time of 14:30:51.
  for (int i = 0; i < 10; ++i, clock_.advance(9100)) rescan();
  EXPECT_EQ(backupsMade(), 1);
  EXPECT_TRUE(backups_[1].copy.ok) << backups_[1].copy.detail;
  EXPECT_TRUE(backups_[1].stamped);
  // The frame's mark is set once the stamp is written.
  EXPECT_EQ(frame_.sys.BackUpFlag, 1);
  std::uint64_t n = 0;
  // The backup folder holds a copy of the case file with its one case.
  ASSERT_TRUE(countRecords(bu_.string(), "Sercase", &n).ok);
  EXPECT_EQ(n, 1u);
  // Named Server, not the signed-on Admin, because Sys:Server is set.
  EXPECT_THAT(log(), ElementsAre("BackUp by Server"));
  EXPECT_TRUE(stored({{"Sys:LastBackUpDate", num(kToday)},
                      {"Sys:LastBackUpTime", num(at(14, 30, 51))},
                      {"Sys:PathBackupFiles", bu_.string()}}));
  EXPECT_THAT(messages_.shown, IsEmpty());

  // The next day's minute gives the next backup, although the frame has not read the record
  // again in between.
  clock_.set(kToday + 1, at(14, 29, 50));
  rescan();
  clock_.advance(3100);
  rescan();
  EXPECT_EQ(backupsMade(), 2);
  EXPECT_THAT(log(), ElementsAre("BackUp by Server", "BackUp by Server"));
}

TEST_F(FrameJobsTest, OneMinuteGivesOneBackupEvenWhenTheRecordIsReadAgainWithinIt) {
  configure({{"Sys:DoBackup", "1"}, {"Sys:Server", "1"}, {"Sys:BackUpTime", num(at(14, 30))}});
  clock_.set(kToday, at(14, 30, 5));
  rescan();
  configure({});  // a sign-on reads the record and clears the frame's mark
  EXPECT_EQ(frame_.sys.BackUpFlag, 0);
  // 14:30:36 is still inside the set minute and the mark is now 0, yet no second backup is made:
  // the once-a-minute rule does not rest on the frame's mark.
  clock_.advance(3100);
  rescan();
  EXPECT_EQ(backupsMade(), 1);
  EXPECT_THAT(log(), ElementsAre("BackUp by Server"));
}

TEST_F(FrameJobsTest, FailedTimedBackupIsLoggedAndDoesNotPostponeTheNext) {
  // A plain file where the folder's parent should be, so blocker/bu can be neither found nor made.
  std::ofstream(fs::path(dir_.path()) / "blocker") << "x";
  configure({{"Sys:DoBackup", "1"},
             {"Sys:Server", "1"},
             {"Sys:BackUpDays", "1"},
             {"Sys:BackUpTime", num(at(2, 0))},
             {"Sys:PathBackupFiles", dir_.file("blocker/bu")}});
  // Ten seconds into the set minute of 2:00.
  clock_.set(kToday, at(2, 0, 10));
  rescan();
  ASSERT_EQ(backupsMade(), 1);
  EXPECT_FALSE(backups_[0].copy.ok);
  EXPECT_FALSE(backups_[0].stamped);
  EXPECT_EQ(frame_.sys.BackUpFlag, 0);
  // The date keeps the starter's 0 because the failed copy was not stamped.
  EXPECT_TRUE(stored({{"Sys:LastBackUpDate", "0"}}));
  EXPECT_THAT(messages_.shown, IsEmpty());  // a server shows no message
  EXPECT_THAT(log(), ElementsAre("BUError by Server"));

  // Not stamped, so the next day tries again, and this time the folder is there.
  fs::remove(fs::path(dir_.path()) / "blocker");
  // The file is replaced by the real folder path, so the next attempt can succeed.
  fs::create_directories(fs::path(dir_.path()) / "blocker" / "bu");
  clock_.set(kToday + 1, at(2, 0, 30));
  rescan();
  EXPECT_EQ(backupsMade(), 2);
  EXPECT_TRUE(backups_[1].copy.ok) << backups_[1].copy.detail;
  EXPECT_THAT(log(), ElementsAre("BUError by Server", "BackUp by Server"));
  EXPECT_TRUE(stored({{"Sys:LastBackUpDate", num(kToday + 1)}}));
}

TEST_F(FrameJobsTest, TimedBackupWhileSignedOutWritesNoLogEntry) {
  configure({{"Sys:DoBackup", "1"}, {"Sys:Server", "1"}, {"Sys:BackUpTime", num(at(10, 0))}});
  frame_.loggedOut = true;
  // The clock still stands at its start of 10:00, the set minute itself.
  rescan();
  ASSERT_EQ(backupsMade(), 1);
  EXPECT_TRUE(backups_[0].copy.ok) << backups_[0].copy.detail;
  // With no backup path set, the copies land in DatabaseBU under the program folder.
  EXPECT_TRUE(fs::exists(program_ / "DatabaseBU" / "Problem.kvx"));
  EXPECT_THAT(log(), IsEmpty());
  EXPECT_TRUE(stored({{"Sys:LastBackUpDate", num(kToday)}}));
}

TEST_F(FrameJobsTest, ClosedCasesAreDeletedByServerAndLoggedWithLoggingOff) {
  // Logging is off, yet the deletion is still logged; with DeleteDays 2 a case closed two days ago
  // is due and one closed yesterday is not.
  configure({{"Sys:DoLog", "0"}, {"Sys:DeleteClosed", "1"}, {"Sys:DeleteDays", "2"}});
  const std::uint32_t old = addCase("Closed", kToday - 2);
  const std::uint32_t recent = addCase("Closed", kToday - 1);
  const std::uint32_t open = addCase("Active");
  // Two outcomes only, since the active case is never offered.
  EXPECT_THAT(rescan(), ElementsAre(DeletionOutcome::Deleted, DeletionOutcome::NotDue));
  EXPECT_FALSE(stored({{"SER:CaseNr", num(old)}}));
  EXPECT_TRUE(stored({{"SER:CaseNr", num(recent)}}));
  EXPECT_TRUE(stored({{"SER:CaseNr", num(open)}}));
  // The entry carries the deleted case's number and the clock's date and time.
  EXPECT_TRUE(stored({{"LOG:ACTION", "Deleted"},
                      {"LOG:NAME", "Server"},
                      {"LOG:CASENR", num(old)},
                      {"Log:ActionDate", num(kToday)},
                      {"Log:ActionTime", num(at(10, 0))}}));
  EXPECT_THAT(log(), ElementsAre("Deleted by Server"));
}

TEST_F(FrameJobsTest, ACaseChangedOrDeletedElsewhereAfterTheScanIsLeftAlone) {
  configure({{"Sys:DeleteClosed", "1"}});
  const std::uint32_t reopened = addCase("Closed", kToday);
  const std::uint32_t gone = addCase("Closed", kToday);
  data::FileAccess& s = *dict_.SercaseAccess;
  ASSERT_EQ(s.setFileOrder(), store::Ok);
  // Both closed cases are read and their positions kept, as a scan would, before anything changes
  // them.
  ASSERT_EQ(s.next(), store::Ok);
  const SercaseRecord first = s.record<SercaseRecord>();
  const store::Position firstAt = s.position();
  ASSERT_EQ(s.next(), store::Ok);
  const SercaseRecord second = s.record<SercaseRecord>();
  const store::Position secondAt = s.position();

  // Another station re-opens the first and deletes the second between the read and the delete.
  ASSERT_TRUE(
      updateRecord(db_.string(), {"SER:CaseNr", num(reopened)}, {{"SER:Status", "Active"}}).ok);
  ASSERT_TRUE(deleteRecord(db_.string(), {"SER:CaseNr", num(gone)}).ok);
  // Changed when the record at the position is no longer closed, Gone when it has been deleted;
  // neither writes a log entry.
  EXPECT_EQ(jobs_->closedCase(frame_, first, firstAt), DeletionOutcome::Changed);
  EXPECT_EQ(jobs_->closedCase(frame_, second, secondAt), DeletionOutcome::Gone);
  EXPECT_TRUE(stored({{"SER:CaseNr", num(reopened)}, {"SER:Status", "Active"}}));
  EXPECT_THAT(log(), IsEmpty());
}

// The cases a rescan found due go together after the scan; one changed elsewhere since goes
// when it is still closed, one re-opened stays.
TEST_F(FrameJobsTest, TheDueClosedCasesOfARescanAreDeletedTogether) {
  configure({{"Sys:DoLog", "0"}, {"Sys:DeleteClosed", "1"}});
  std::vector<std::uint32_t> numbers;
  for (int i = 0; i < 4; ++i) numbers.push_back(addCase("Closed", kToday));
  addCase("Active");
  std::vector<CaseToDelete> due;
  data::FileAccess& s = *dict_.SercaseAccess;
  ASSERT_EQ(s.setFileOrder(), store::Ok);
  // closedCaseDue judges the record as read; its position and case number are kept for the later
  // deletion.
  while (s.next() == store::Ok)
    if (jobs_->closedCaseDue(frame_, s.record<SercaseRecord>()))
      due.push_back({s.position(), s.record<SercaseRecord>().CaseNr});
  // All four closed cases are due and the active one is not.
  ASSERT_EQ(due.size(), 4u);
  // The second case is edited but stays closed; the third is re-opened.
  ASSERT_TRUE(
      updateRecord(db_.string(), {"SER:CaseNr", num(numbers[1])}, {{"SER:SName", "OTHER"}}).ok);
  ASSERT_TRUE(
      updateRecord(db_.string(), {"SER:CaseNr", num(numbers[2])}, {{"SER:Status", "Active"}}).ok);

  std::vector<DeletionOutcome> outcomes;
  CaseDeletionSteps steps;
  // Called once per case, in the order of due, with its outcome; no entry is refused here.
  steps.done = [&](const CaseToDelete&, DeletionOutcome o, bool entryRefused) {
    outcomes.push_back(o);
    EXPECT_FALSE(entryRefused);
  };
  // The return counts the cases deleted: four due less the re-opened one.
  EXPECT_EQ(jobs_->deleteClosedCases(frame_, due, steps), 3u);
  EXPECT_THAT(outcomes, ElementsAre(DeletionOutcome::Deleted, DeletionOutcome::Deleted,
                                    DeletionOutcome::Changed, DeletionOutcome::Deleted));
  EXPECT_TRUE(stored({{"SER:CaseNr", num(numbers[2])}, {"SER:Status", "Active"}}));
  EXPECT_FALSE(stored({{"SER:CaseNr", num(numbers[1])}}));
  // Three entries, one per deletion, although DoLog is 0.
  EXPECT_THAT(log(), ElementsAre("Deleted by Server", "Deleted by Server", "Deleted by Server"));
}

TEST_F(FrameJobsTest, ClosingJobsCleanTheLogByLevelAndDays) {
  struct Case {
    std::uint8_t level;
    std::int32_t keepDays;
    std::vector<std::string> log;
  };
  // Each row gives the user level, HowLong and the log expected after closing, from entries dated
  // 8 days ago, today and tomorrow: level 0 cleans nothing; level 1 with 7 days drops the oldest
  // and adds ClnLog; level 2 with 0 days drops today's as well; 30 days drops nothing and adds no
  // ClnLog.
  const Case cases[] = {
      {0, 7, {"Logon by Bob", "Logon by Bob", "Logon by Bob", "LogOut by Admin"}},
      {1, 7, {"Logon by Bob", "Logon by Bob", "ClnLog by Admin", "LogOut by Admin"}},
      {2, 0, {"Logon by Bob", "ClnLog by Admin", "LogOut by Admin"}},  // tomorrow's stays
      {1, 30, {"Logon by Bob", "Logon by Bob", "Logon by Bob", "LogOut by Admin"}},
  };
  for (const Case& c : cases) {
    // Each row starts from the same three entries and a LastLogDate of 0.
    ASSERT_EQ(dict_.LogAccess->emptyFile(), store::Ok);
    configure({{"Sys:HowLong", num(c.keepDays)}, {"Sys:LastLogDate", "0"}});
    addLog("Logon", kToday - 8);
    addLog("Logon", kToday);
    addLog("Logon", kToday + 1);
    frame_.userLevel = c.level;
    const ClosingReport r = jobs_->closingJobs(frame_);
    std::vector<std::string> expected = c.log;
    if (c.keepDays == 0) expected.front() = "Logon by Bob";
    EXPECT_EQ(log(), expected) << int{c.level} << " " << c.keepDays;
    EXPECT_TRUE(r.loggedOut);
    // cleaned must agree with whether LastLogDate was stamped as today minus HowLong, for instance
    // kToday - 7 in the second row; the level-0 row leaves it at 0.
    EXPECT_EQ(r.cleaned, stored({{"Sys:LastLogDate", num(kToday - c.keepDays)}}))
        << int{c.level} << " " << c.keepDays;
  }
  EXPECT_THAT(messages_.shown, IsEmpty());
}

TEST_F(FrameJobsTest, LogCleaningStampsOnlyTheLogFields) {
  // Backup fields are set to values the cleaning must leave as they are.
  configure({{"Sys:DoBackup", "1"},
             {"Sys:Server", "1"},
             {"Sys:LastBackUpDate", num(kToday - 5)},
             {"Sys:LastBackUpTime", "77"},
             {"Sys:HowLong", "1"}});
  // Three days old, so outside a HowLong of 1.
  addLog("Logon", kToday - 3);
  const ClosingReport r = jobs_->closingJobs(frame_);
  EXPECT_TRUE(r.cleaned);
  EXPECT_FALSE(r.backup.attempted);  // the server's backups are the timed ones
  // The log date is today minus HowLong and the log time is the clock's 10:00, while both backup
  // fields keep what was set.
  EXPECT_TRUE(stored({{"Sys:LastLogDate", num(kToday - 1)},
                      {"Sys:LastLogTime", num(at(10, 0))},
                      {"Sys:LastBackUpDate", num(kToday - 5)},
                      {"Sys:LastBackUpTime", "77"}}));
}

TEST_F(FrameJobsTest, BackupAtProgramEndOnceItsDaysHavePassed) {
  configure(
      {{"Sys:DoBackup", "1"}, {"Sys:BackUpDays", "3"}, {"Sys:LastBackUpDate", num(kToday - 3)}});
  // Three days since the last backup with BackUpDays 3 is not yet enough; four, below, is.
  EXPECT_FALSE(jobs_->closingJobs(frame_).backup.attempted);

  // The record is read again before the backup: another station's change counts, and the
  // stamp keeps the options that station set.
  ASSERT_TRUE(updateRecord(db_.string(), {"Sys:ID", "1"},
                           {{"Sys:LastBackUpDate", num(kToday - 4)}, {"Sys:DeleteDays", "9"}})
                  .ok);
  // No configure here: closingJobs reads the record itself and sees the tool's change.
  const ClosingReport r = jobs_->closingJobs(frame_);
  ASSERT_TRUE(r.backup.attempted);
  EXPECT_TRUE(r.backup.copy.ok) << r.backup.copy.detail;
  EXPECT_TRUE(fs::exists(program_ / "DatabaseBU" / "Sercase.kvx"));
  // DeleteDays 9 survives, so the stamp is written over the freshly read record.
  EXPECT_TRUE(stored({{"Sys:LastBackUpDate", num(kToday)}, {"Sys:DeleteDays", "9"}}));
  // No "LogOut" into an empty log.
  EXPECT_THAT(log(), ElementsAre("BackUp by Admin"));
  EXPECT_THAT(messages_.shown, IsEmpty());
}

TEST_F(FrameJobsTest, FailedBackupAtProgramEndIsShownLoggedAndNotStamped) {
  // The same blocking file as in the timed case, now for a non-server station.
  std::ofstream(fs::path(dir_.path()) / "blocker") << "x";
  configure({{"Sys:DoLog", "1"},
             {"Sys:DoBackup", "1"},
             {"Sys:PathBackupFiles", dir_.file("blocker/bu")}});
  const ClosingReport r = jobs_->closingJobs(frame_);
  ASSERT_TRUE(r.backup.attempted);
  EXPECT_FALSE(r.backup.copy.ok);
  // Not a server, so the failure is shown once, captioned with the application title.
  EXPECT_THAT(messages_.shown, ElementsAre(RecordingJobMessages::Shown{
                                   std::string(kBackupFailedText), std::string(kAppTitle)}));
  EXPECT_THAT(log(), ElementsAre("BUError by Admin"));
  // A failed copy leaves the last backup date at 0.
  EXPECT_TRUE(stored({{"Sys:LastBackUpDate", "0"}}));
}

// A folder the administrator named is never made (it may be a share that is not mounted), and
// one that is a link is refused: both are a failed copy, said as the system says it.
TEST_F(FrameJobsTest, ANamedFolderThatIsMissingOrALinkFailsTheBackup) {
  // A real folder holding a user file, and a link to it; the checks after the loop show the backup
  // neither writes through the link nor creates the missing share.
  const fs::path elsewhere = fs::path(dir_.path()) / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "Sercase.kvx") << "the user's own file";
  fs::create_directory_symlink(elsewhere, fs::path(dir_.path()) / "link");
  for (const std::string& folder :
       {dir_.file("share/DatabaseBU"), dir_.file("share"), dir_.file("link")}) {
    SCOPED_TRACE(folder);
    // Cleared per folder so each failure's single message is checked alone.
    messages_.shown.clear();
    configure({{"Sys:DoLog", "1"}, {"Sys:DoBackup", "1"}, {"Sys:PathBackupFiles", folder}});
    const ClosingReport r = jobs_->closingJobs(frame_);
    ASSERT_TRUE(r.backup.attempted);
    EXPECT_FALSE(r.backup.copy.ok);
    EXPECT_EQ(frame_.sys.BackUpFlag, 0);
    EXPECT_EQ(log().back(), "BUError by Admin");
    EXPECT_THAT(messages_.shown, ElementsAre(RecordingJobMessages::Shown{
                                     std::string(kBackupFailedText), std::string(kAppTitle)}));
  }
  // The missing share was never created, even in part.
  EXPECT_FALSE(fs::exists(fs::path(dir_.path()) / "share"));
  std::ifstream kept(elsewhere / "Sercase.kvx");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
  EXPECT_TRUE(fs::is_symlink(fs::path(dir_.path()) / "link"));
}

TEST_F(FrameJobsTest, AFullDiskIsReportedAndDeletesNothing) {
  configure({{"Sys:DoBackup", "1"}, {"Sys:DeleteClosed", "1"}});
  const std::uint32_t closed = addCase("Closed", kToday);
  // Faults only for files under the database folder, so copies to the program folder still work.
  store::TEST_setFaults({.diskFullIn = db_.string()});
  // The copies go elsewhere and succeed; the log entry and the stamp cannot be written.
  const ClosingReport r = jobs_->closingJobs(frame_);
  EXPECT_TRUE(r.backup.copy.ok) << r.backup.copy.detail;
  EXPECT_FALSE(r.backup.stamped);
  EXPECT_EQ(frame_.sys.BackUpFlag, 0);
  // The log entry fails first, then the stamp of the system record.
  EXPECT_THAT(messages_.texts(), ElementsAre(std::string(kLogUpdateFailureText),
                                             std::string(kCannotUpdateSystemText)));
  // With the fault still on, deleting the closed case reports Failed.
  EXPECT_THAT(rescan(), ElementsAre(DeletionOutcome::Failed));
  store::TEST_setFaults({});
  // Faults are cleared before checking through the tool, which also writes under the database
  // folder.
  EXPECT_TRUE(stored({{"SER:CaseNr", num(closed)}}));
  // Neither the backup's entry nor a deletion entry reached the log.
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(FrameJobsTest, NothingRunsAtClosingWhileSignedOut) {
  configure({{"Sys:DoBackup", "1"}});
  addLog("Logon", kToday - 30);
  frame_.loggedOut = true;
  // Signed out, closing neither backs up nor cleans, and writes no LogOut.
  const ClosingReport r = jobs_->closingJobs(frame_);
  EXPECT_FALSE(r.backup.attempted);
  EXPECT_FALSE(r.loggedOut);
  EXPECT_THAT(log(), ElementsAre("Logon by Bob"));
}

TEST_F(FrameJobsTest, ReadingTheSystemRecordTakesTheCopiesAndClearsTheBackupMark) {
  // Set beforehand to show that reading the record clears it.
  frame_.sys.BackUpFlag = 1;
  // 259 is 256 + 3: the frame's one-byte copy keeps 3 while the record's packed field still reads
  // 259.
  configure({{"Sys:DoBackup", "1"}, {"Sys:BackUpDays", "259"}, {"Sys:Server2", "1"}});
  EXPECT_EQ(frame_.copies.SysBackUpDays, 3);  // the low byte
  EXPECT_EQ(frame_.copies.SysServer2, 1);
  EXPECT_EQ(frame_.sys.BackUpFlag, 0);
  EXPECT_EQ(trv::testing::packed(frame_.sys.BackUpDays), 259);
}

TEST_F(FrameJobsTest, AMissingSystemRecordIsReported) {
  ASSERT_TRUE(deleteRecord(db_.string(), {"Sys:ID", "1"}).ok);
  // Set beforehand to show a failed read leaves the copies untouched.
  frame_.copies.SysDoLog = 1;
  EXPECT_FALSE(readSystemRecord(*dict_.SysAccess, frame_, messages_));
  EXPECT_EQ(frame_.copies.SysDoLog, 1);  // the copies it had
  EXPECT_THAT(messages_.texts(), ElementsAre("Record Not Found", std::string(kNoSystemRecordText)));
  // The first message, from the file layer, has an empty caption.
  EXPECT_EQ(messages_.shown[0].caption, "");

  // A cleaning cannot stamp a record that is not there, and says so.
  frame_.sys.HowLong = 0;
  addLog("Logon", kToday);
  messages_.shown.clear();
  EXPECT_TRUE(jobs_->closingJobs(frame_).cleaned);
  // The cleaning reports done, but the record to stamp cannot be fetched, and that is the only
  // message.
  EXPECT_THAT(messages_.texts(), ElementsAre(std::string(kCannotRetrieveSystemText)));
}

}  // namespace
}  // namespace trv::core::jobs
