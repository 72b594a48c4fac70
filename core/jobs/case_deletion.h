#pragma once
// Deleting many cases at once, each with its "Deleted" entry in the activity log: "Delete
// Clo&sed" and the scheduled deletion of closed cases.
//
// The cases go in transactions of many, each case with its entry: a transaction for every case
// would journal and flush the same pages of the file's keys again and again, many times the
// work of the deletions. A step (one transaction) is bounded by kDeletionStep and
// kMostCasesInAStep. The caller runs each step without the baton (`aside`: it touches only the
// thread's own store connection and files), so no other thread waits for it, and lets them run
// between two steps, with no transaction or read statement open; another station's write waits
// at most one step for the files, which must stay well within a write's wait for a lock (two
// seconds), and between two steps the deletion pauses a moment so that a write waiting for the
// files gets them. (The longer the steps, the fewer times the same pages of the case file's keys
// are journalled: at 10^6 cases steps of half a second took 2.5 times one transaction, steps of
// two seconds 1.7 times; but a step of two seconds made every other write give up.) A case is
// deleted only while it is still the one the scan read, or, when another station changed it since,
// still to be deleted as it stands now; a case that has gone meanwhile is left to whoever removed
// it. When a transaction fails (a full disk, another station's lock), it is rolled back and its
// cases are deleted one at a time, each committed alone and its entry written after it, so that
// every case that cannot be deleted is known and the others go. When even one case alone cannot
// have the files within the lock-recovery time, the cases left are failed without a try (each would
// wait as long).
//
// Runs on a program thread; the Sercase and Log files are used on it (opened for the call when
// they are not open), and must not be in a transaction when it is called.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/records.h"
#include "core/jobs/activity_log.h"
#include "runtime/data/file_access.h"
#include "runtime/store/connection.h"

namespace trv::core::jobs {

enum class DeletionOutcome {
  NotDue,   // not closed, or its time has not come
  Deleted,  // deleted
  Changed,  // another station changed the case since the scan read it (it may be open again)
  Gone,     // another station deleted it first
  Failed,   // the store refused (the store's last error tells why)
};

// One transaction, its commit included.
inline constexpr std::chrono::milliseconds kDeletionStep{500};
// The pause between two steps, without the baton.
inline constexpr std::chrono::milliseconds kDeletionPause{10};
// And at most this many cases in one.
inline constexpr std::size_t kMostCasesInAStep = 100000;
// The case file's pages kept in memory during the deletion (KiB): the pages of its keys that the
// steps change, at 10^6 cases.
inline constexpr int kDeletionPageCacheKib = 128 * 1024;

// A case as the scan read it: where (a watched position) and its number.
struct CaseToDelete {
  store::Position read;
  std::uint32_t caseNr = 0;
};

struct CaseDeletionSteps {
  // Whether a case that changed since the scan is still to be deleted as it stands now. Called
  // inside a step: it may read only what no other thread changes.
  std::function<bool(const SercaseRecord&)> stillDue;
  // The entry to write for a deleted case; none writes no entry. Called inside a step, as
  // stillDue; the texts it refers to must last until the step ends.
  std::function<std::optional<LogEntry>(std::uint32_t caseNr)> entryOf;
  // Called between two steps with nothing open; false (the program ends) stops the deletion.
  std::function<bool()> betweenSteps;
  // Handed each step to run (UiRuntime::withoutBaton); empty: the step runs at once.
  std::function<void(const std::function<void()>&)> aside;
  // Told of every case handled, once its deletion is committed or has failed: its outcome
  // (Deleted, Changed, Gone or Failed) and, for a deleted case, whether its entry was refused.
  std::function<void(const CaseToDelete&, DeletionOutcome, bool entryRefused)> done;
};

// Deletes `cases` as above. False when betweenSteps stopped it (the cases after that step are
// left as they are, and not told to `done`).
bool deleteCases(data::FileAccess& sercase, data::FileAccess& log,
                 const std::vector<CaseToDelete>& cases, const CaseDeletionSteps& steps);

}  // namespace trv::core::jobs
