/*
 * Deletes the closed cases of the case file in two passes. findClosed reads the file in record
 * order with bulk reads and collects the position and number of each closed case.
 * deleteClosedCases hands that list to the shared case-deletion job, with isClosed as the test of
 * whether a case is still due. The job's done callback tallies each outcome into the pass. The
 * caller's steps supply the log entry for each case and what runs between batches;
 * closedCasesFailureText turns the failed numbers into one message.
 */
#include "cases/caselist/closed_cases.h"

#include <algorithm>
#include <cstring>

#include "core/data/records.h"
#include "core/data/words.h"
#include "core/jobs/case_deletion.h"
#include "runtime/data/file_access.h"
#include "runtime/store/error.h"

namespace trv::cases {
namespace {

constexpr int kScanBatchRows = 500;
constexpr std::size_t kFailuresListed = 10;

bool isClosed(const core::SercaseRecord& c) {
  return c.Status == core::kStatusClosed;
}

// The closed cases, in record order; the store's failure when the file could not be read to
// its end; `stopped` when betweenBatches stopped the reading.
store::Code findClosed(data::FileAccess& sercase, std::vector<core::jobs::CaseToDelete>& out,
                       const std::function<bool()>& betweenBatches, bool& stopped) {
  store::Connection& conn = data::FileAccess::threadConnection();
  const store::FileId file = sercase.fileId();
  store::RecordBuffer buf(sercase.decl());
  conn.setBulkRows(file, kScanBatchRows);
  store::Code code = conn.setFileOrder(file);
  conn.setSequenceMemos(file, false);
  core::SercaseRecord c;
  int inBatch = 0;
  while (code == store::Ok) {
    // The batch read ahead is used up, so no statement is open here.
    if (++inBatch > kScanBatchRows) {
      inBatch = 1;
      if (betweenBatches && !betweenBatches()) {
        stopped = true;
        // The stop is reported as end of file so that the loop ends normally; the caller sees
        // `stopped` and deletes nothing.
        code = store::RecordNotFound;
        break;
      }
    }
    code = conn.next(file, buf);
    if (code != store::Ok || buf.record.size() != sizeof c) break;
    std::memcpy(static_cast<void*>(&c), buf.record.data(), sizeof c);
    if (isClosed(c)) out.push_back({buf.position, c.CaseNr});
  }
  // Bulk rows go back to one and memos are read again, whatever ended the scan.
  conn.setBulkRows(file, 1);
  conn.setSequenceMemos(file, true);
  return code == store::RecordNotFound ? store::Ok : code;
}

}  // namespace

ClosedCasesPass deleteClosedCases(data::FileAccess& sercase, data::FileAccess& log,
                                  const ClosedCasesSteps& steps) {
  ClosedCasesPass pass;
  if (sercase.useFile() != data::LevelOk) {
    pass.readFailure = store::FileNotOpen;
    return pass;
  }
  std::vector<core::jobs::CaseToDelete> closed;
  bool stopped = false;
  pass.readFailure = findClosed(sercase, closed, steps.betweenBatches, stopped);
  // A stopped scan returns with found and deleted at zero and no failure.
  if (stopped) return pass;
  core::jobs::CaseDeletionSteps deletion;
  deletion.stillDue = isClosed;
  deletion.entryOf = steps.entryOf;
  deletion.betweenSteps = steps.betweenBatches;
  deletion.aside = steps.aside;
  deletion.done = [&pass](const core::jobs::CaseToDelete& k, core::jobs::DeletionOutcome outcome,
                          bool entryRefused) {
    switch (outcome) {
      case core::jobs::DeletionOutcome::Deleted:
        ++pass.found;
        ++pass.deleted;
        if (entryRefused) ++pass.unlogged;
        break;
      case core::jobs::DeletionOutcome::Failed:
        ++pass.found;
        pass.failed.push_back(k.caseNr);
        break;
      // Cases skipped here count neither as found nor as failed.
      default:  // re-opened or deleted by another station meanwhile
        break;
    }
  };
  (void)core::jobs::deleteCases(sercase, log, closed, deletion);
  return pass;
}

std::string closedCasesFailureText(const std::vector<std::uint32_t>& failed) {
  std::string text;
  // With 12 failures, ten lines name their cases and one more line reads "2 more Cases are not
  // deleted...".
  const std::size_t listed = std::min(failed.size(), kFailuresListed);
  for (std::size_t i = 0; i < listed; ++i) {
    if (!text.empty()) text += "\r\n";
    text += "Error : Case Nr. : " + std::to_string(failed[i]) + " is not deleted...";
  }
  if (failed.size() > listed)
    text +=
        "\r\nError : " + std::to_string(failed.size() - listed) + " more Cases are not deleted...";
  return text;
}

}  // namespace trv::cases
