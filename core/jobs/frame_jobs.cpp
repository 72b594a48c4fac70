/*
 * Carries out the frame's unattended jobs over the Sercase, Log and Sys files of its
 * JobEnvironment. timedBackup() and closingJobs() both end in backUp(), which copies the data
 * files and then calls record(). record() writes a log entry and, when asked, stamps the system
 * record and refreshes the frame's copy of it. previousRescan_ and lastBackupMinute_ persist from
 * one timedBackup() call to the next.
 */
#include "core/jobs/frame_jobs.h"

#include <string>
#include <utility>

#include "core/jobs/activity_log.h"
#include "core/jobs/file_use.h"
#include "core/jobs/system_record.h"

namespace trv::core::jobs {

FrameJobs::FrameJobs(JobEnvironment env) : env_(std::move(env)) {}

BackupReport FrameJobs::timedBackup(FrameState& frame) {
  const Moment at = now();
  // This rescan becomes the previous one for the next call, whatever follows; the first call
  // passes no previous moment.
  const std::optional<Moment> previous = std::exchange(previousRescan_, at);
  const std::optional<std::int32_t> minuteDate =
      timedBackupMinute(frame.copies, frame.sys.LastBackUpDate, previous, at);
  if (!minuteDate) return {};
  const Moment minute{*minuteDate, frame.copies.SysBackUpTime};
  // A later call that names the same date and set time returns an empty report, so one set minute
  // backs up once.
  if (lastBackupMinute_ == minute) return {};
  lastBackupMinute_ = minute;
  return backUp(frame, "Server");
}

bool FrameJobs::closedCaseDue(const FrameState& frame, const SercaseRecord& kase) const {
  return kase.Status == "Closed" && jobs::closedCaseDue(frame.copies, kase.Cdate, now());
}

std::size_t FrameJobs::deleteClosedCases(const FrameState& frame,
                                         const std::vector<CaseToDelete>& due,
                                         CaseDeletionSteps steps) {
  return deleteDueClosedCases(env_.sercase, env_.log, frame.copies, due, env_.clock,
                              std::move(steps));
}

DeletionOutcome FrameJobs::closedCase(const FrameState& frame, const SercaseRecord& kase,
                                      store::Position read) {
  if (!closedCaseDue(frame, kase)) return DeletionOutcome::NotDue;
  // Without a version the delete could not tell a re-opened case from the one that was read.
  if (!read.valid() || read.version == 0) return DeletionOutcome::Failed;
  DeletionOutcome outcome = DeletionOutcome::Failed;
  CaseDeletionSteps steps;
  // Catches the single case's outcome; deleteClosedCases() wraps this done and still calls it.
  steps.done = [&outcome](const CaseToDelete&, DeletionOutcome o, bool) { outcome = o; };
  (void)deleteClosedCases(frame, {{read, kase.CaseNr}}, std::move(steps));
  return outcome;
}

bool FrameJobs::writeLogOut(const FrameState& frame) {
  // Only exactly 1 counts here, while closingJobs() and record() accept any nonzero SysDoLog.
  if (!frame.signedOnMark || frame.copies.SysDoLog != 1) return false;
  FileUse logUse(env_.log);
  if (!logUse.ok() || !logHoldsEntries(env_.log)) return false;
  const Moment at = now();
  if (addLogEntry(env_.log, {.userId = frame.userNumber,
                             .name = frame.userName,
                             .caseNr = 0,
                             .action = "LogOut",
                             .date = at.date,
                             .time = at.time}) != store::Ok) {
    // Shown even on a backup server workstation, unlike record()'s failure message.
    env_.messages.show(kLogUpdateFailureText, kAppTitle);
    return false;
  }
  return true;
}

ClosingReport FrameJobs::closingJobs(FrameState& frame) {
  ClosingReport report;
  if (!frame.signedOn()) return report;
  FileUse logUse(env_.log);
  FileUse sysUse(env_.sys);

  // Levels 1 and up clean; keepDays is the frame's buffer as read at sign-on, not a fresh read.
  if (frame.copies.SysDoLog && frame.userLevel >= 1 && logUse.ok()) {
    const std::int32_t keepDays = frame.sys.HowLong;
    const std::int32_t today = env_.clock.today();
    report.cleaning = cleanLog(env_.log, keepDays, today);
    // With 30 days to keep and nothing older than the limit deleted, no ClnLog is recorded; with 0
    // days, a file that held entries is enough.
    if ((keepDays == 0 && report.cleaning.heldEntries) || report.cleaning.deleted > 0) {
      report.cleaned = true;
      record(frame, frame.userName, "ClnLog",
             {.log = true, .logLimit = logLimitDate(keepDays, today)});
    }
  }

  report.loggedOut = writeLogOut(frame);

  if (frame.copies.SysDoBackup && !frame.copies.SysServer) {
    // Refreshes frame.sys so closingBackupDue() sees the stored LastBackUpDate; a failed open
    // keeps the copy the frame already had.
    if (sysUse.ok()) readSystemRecord(env_.sys, frame, env_.messages);
    if (closingBackupDue(frame.copies, frame.sys.LastBackUpDate, env_.clock.today()))
      report.backup = backUp(frame, frame.userName);
  }
  return report;
}

BackupReport FrameJobs::backUp(FrameState& frame, std::string_view logName) {
  BackupReport report;
  report.attempted = true;
  // Cleared before copying; it is set to 1 only after all copies succeed, and record() may clear
  // it again.
  frame.sys.BackUpFlag = 0;
  const std::filesystem::path folder =
      backupFolderOf(frame.sys.PathBackupFiles.view(), env_.databaseFolder, env_.programFolder);
  // Only the default folder is made: a named one that is missing may be a share not mounted.
  report.copy = backUpDataFiles(
      env_.databaseFolder, folder, env_.betweenSteps,
      frame.sys.PathBackupFiles.view().empty() ? MissingFolder::Create : MissingFolder::Fail);
  if (!report.copy.ok && !frame.copies.SysServer) env_.messages.show(kBackupFailedText, kAppTitle);
  if (report.copy.ok) frame.sys.BackUpFlag = 1;
  // The backup date is stamped only for a successful copy with SysDoBackup on; a failed copy is
  // still logged as BUError.
  report.stamped = record(frame, logName, report.copy.ok ? "BackUp" : "BUError",
                          {.backup = report.copy.ok && frame.copies.SysDoBackup != 0});
  return report;
}

bool FrameJobs::record(FrameState& frame, std::string_view logName, std::string_view action,
                       const SystemStamps& stamps) {
  const bool server = frame.copies.SysServer != 0;
  if (frame.signedOn() && frame.copies.SysDoLog) {
    FileUse logUse(env_.log);
    const Moment at = now();
    const bool written = logUse.ok() && addLogEntry(env_.log, {.userId = frame.userNumber,
                                                               .name = logName,
                                                               .caseNr = 0,
                                                               .action = action,
                                                               .date = at.date,
                                                               .time = at.time}) == store::Ok;
    if (!written && !server) env_.messages.show(kLogUpdateFailureText, kAppTitle);
  }
  if (!stamps.backup && !stamps.log) return false;  // nothing to stamp

  SystemStamps s = stamps;
  const Moment at = now();
  s.today = at.date;
  s.now = at.time;
  FileUse sysUse(env_.sys);
  SysRecord written;
  const StampResult r =
      sysUse.ok() ? stampSystemRecord(env_.sys, s, &written) : StampResult::ReadFailed;
  if (r == StampResult::ReadFailed) {
    if (!server) env_.messages.show(kCannotRetrieveSystemText, kAppTitle);
    return false;
  }
  if (r == StampResult::WriteFailed) {
    if (!server) env_.messages.show(kCannotUpdateSystemText, kAppTitle);
    // A failed write leaves the frame's record as it was but drops its backup flag.
    frame.sys.BackUpFlag = 0;
    return false;
  }
  // The stored record replaces the frame's copy but not its BackUpFlag: 1 for a backup stamp,
  // otherwise the frame's own value, so a ClnLog stamp keeps whatever flag the frame held.
  const std::uint8_t flag = stamps.backup ? 1 : frame.sys.BackUpFlag;
  frame.sys = written;
  frame.sys.BackUpFlag = flag;
  return true;
}

}  // namespace trv::core::jobs
