#pragma once
// "Delete Clo&sed": every case whose status is "Closed" removed from the case file at once,
// without the case form, its relations or a question per case.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/activity_log.h"
#include "runtime/store/error.h"

namespace trv::data {
class FileAccess;
}

namespace trv::cases {

struct ClosedCasesPass {
  std::uint64_t found = 0;            // closed cases found by the pass, still closed when deleted
  std::uint64_t deleted = 0;          // of them deleted
  std::uint64_t unlogged = 0;         // of those, the ones whose log entry was refused
  std::vector<std::uint32_t> failed;  // case numbers of those that could not be deleted
  // The store's failure when the case file could not be read to its end (the closed cases
  // found up to there are deleted); Ok when it was.
  store::Code readFailure = store::Ok;
};

struct ClosedCasesSteps {
  // The activity-log entry of a deleted case (none: no entry), written with the deletion.
  std::function<std::optional<core::jobs::LogEntry>(std::uint32_t caseNr)> entryOf;
  // Called between batches of the reading and of the deletions, with nothing open (long work
  // lets other threads in there); its false (the program ends) stops the pass where it is.
  std::function<bool()> betweenBatches;
  // Handed each batch of deletions to run without the baton (core::jobs::deleteCases); entryOf
  // is called there.
  std::function<void(const std::function<void()>&)> aside;
};

// Reads the case file in record order, then deletes the cases found closed, many in one
// transaction with their log entries (core::jobs::deleteCases): a case that another station has
// re-opened meanwhile is left alone, one it has deleted is not reported, and one that cannot be
// deleted is reported while the others go. Requires `sercase` open on the calling thread; `log`
// is the Log file's access (used on this thread; a Log file that cannot be opened leaves the
// entries unwritten).
ClosedCasesPass deleteClosedCases(data::FileAccess& sercase, data::FileAccess& log,
                                  const ClosedCasesSteps& steps = {});

// The message for the cases that could not be deleted: one line "Error : Case Nr. : N is not
// deleted..." per case (CR LF between lines), the first ten of them and then how many more.
// Empty when none failed.
std::string closedCasesFailureText(const std::vector<std::uint32_t>& failed);

}  // namespace trv::cases
