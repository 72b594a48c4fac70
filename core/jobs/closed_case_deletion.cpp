/*
 * Runs deleteCases() for the scheduled deletion: it sets stillDue and entryOf to this deletion's
 * own steps, and wraps the caller's done so each Deleted outcome is counted before the caller's
 * callback, if any, sees it.
 */
#include "core/jobs/closed_case_deletion.h"

#include <utility>

namespace trv::core::jobs {

std::size_t deleteDueClosedCases(data::FileAccess& sercase, data::FileAccess& log,
                                 const SystemCopies& sys, const std::vector<CaseToDelete>& due,
                                 const text::Clock& clock, CaseDeletionSteps steps) {
  steps.stillDue = [&sys, &clock](const SercaseRecord& kase) {
    return kase.Status == "Closed" && closedCaseDue(sys, kase.Cdate, {clock.today(), clock.now()});
  };
  steps.entryOf = [&clock](std::uint32_t caseNr) {
    return std::optional<LogEntry>(LogEntry{.userId = 0,
                                            .name = "Server",
                                            .caseNr = caseNr,
                                            .action = "Deleted",
                                            .date = clock.today(),
                                            .time = clock.now()});
  };
  std::size_t deleted = 0;
  // Moved out before steps.done is replaced. The wrapper captures it and `deleted` by reference,
  // so both are valid only during this call.
  auto told = std::move(steps.done);
  steps.done = [&](const CaseToDelete& k, DeletionOutcome outcome, bool entryRefused) {
    if (outcome == DeletionOutcome::Deleted) ++deleted;
    if (told) told(k, outcome, entryRefused);
  };
  (void)deleteCases(sercase, log, due, steps);
  return deleted;
}

}  // namespace trv::core::jobs
