/*
 * Builds and writes the case list's activity-log entries: caseLogEntry fills one from the
 * signed-on user and the workstation clock, and writeCaseLogEntry adds it to the Log file, showing
 * a single message when the store refuses it.
 */
#include "cases/caselist/case_log.h"

#include "cases/history/case_trace.h"
#include "core/data/words.h"
#include "core/jobs/activity_log.h"
#include "core/program/program_state.h"
#include "runtime/forms/program_message.h"
#include "runtime/text/clock.h"

namespace trv::cases {

std::string_view caseLogWord(CaseLogKind kind) {
  switch (kind) {
    case CaseLogKind::Yanked:
      return core::kActionYanked;
    case CaseLogKind::Assign:
      return core::kActionAssign;
    case CaseLogKind::Deleted:
    // Both deletion kinds share one word: they leave the switch and reach the return below.
    case CaseLogKind::DeletedClosed:
      break;
  }
  return core::kActionDeleted;
}

std::optional<core::jobs::LogEntry> caseLogEntry(const core::ProgramState& s, CaseLogKind kind,
                                                 std::uint32_t caseNr) {
  // Any value other than 1 turns logging off, so writeCaseLogEntry then writes nothing.
  if (s.sys.DoLog != 1) return std::nullopt;
  core::jobs::LogEntry e;
  e.userId = s.user.Id;
  e.name = s.user.Name;
  e.caseNr = caseNr;
  e.action = caseLogWord(kind);
  e.date = s.env.clock.today();
  e.time = s.env.clock.now();
  return e;
}

void writeCaseLogEntry(core::ProgramState& s, CaseLogKind kind, std::uint32_t caseNr) {
  const std::optional<core::jobs::LogEntry> e = caseLogEntry(s, kind, caseNr);
  if (!e) return;
  if (core::jobs::addLogEntry(*s.dictionary.LogAccess, *e) != store::Ok)
    forms::tell(s.forms, std::string(kActivityLogFailure), ui::Icon::Exclamation);
}

}  // namespace trv::cases
