#pragma once
// The scheduled deletion of closed cases, run after each queue rebuild for the closed cases it
// read.

#include <cstddef>
#include <vector>

#include "core/data/records.h"
#include "core/jobs/case_deletion.h"
#include "core/jobs/frame_state.h"
#include "core/jobs/schedule.h"
#include "runtime/data/file_access.h"
#include "runtime/store/connection.h"
#include "runtime/text/clock.h"

namespace trv::core::jobs {

// The scheduled deletion of the closed cases a scan found due (closedCaseDue() as the scan read
// them), through deleteCases(): a case changed since the scan goes only when it is still closed
// and due at `now` as it stands; each deleted case gets the entry "Deleted" by "Server",
// stamped by `clock`, whether logging is on or not (a refused entry is not reported). Its memos
// go with it; its log entries stay. `steps` gives betweenSteps, aside and done (stillDue
// and entryOf are this deletion's own). Runs on the scanning thread after the scan, outside any
// transaction; the caller posts gain focus to the case list when a case was deleted. Returns
// how many cases were deleted.
std::size_t deleteDueClosedCases(data::FileAccess& sercase, data::FileAccess& log,
                                 const SystemCopies& sys, const std::vector<CaseToDelete>& due,
                                 const text::Clock& clock, CaseDeletionSteps steps);

}  // namespace trv::core::jobs
