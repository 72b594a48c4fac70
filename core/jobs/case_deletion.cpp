#include "core/jobs/case_deletion.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/jobs/file_use.h"
#include "runtime/store/error.h"

namespace trv::core::jobs {
namespace {

using Clock = std::chrono::steady_clock;

struct Handled {
  DeletionOutcome outcome = DeletionOutcome::Failed;
  bool entryRefused = false;
};

class Deletion {
 public:
  Deletion(data::FileAccess& sercase, data::FileAccess& log, const CaseDeletionSteps& steps,
           bool logUsable)
      : conn_(data::FileAccess::threadConnection()),
        file_(sercase.fileId()),
        buf_(sercase.decl()),
        log_(log),
        steps_(steps),
        logUsable_(logUsable) {}

  // Deletes one case inside the open transaction, its entry with it when `withEntry`. False when
  // the store failed (the transaction is then to be rolled back).
  bool deleteOne(const CaseToDelete& k, bool withEntry, Handled& out) {
    store::Code c = conn_.remove(file_, k.read);
    if (c == store::RecordChanged) {
      // Changed since the scan: deleted only if it is still to be, as it stands now.
      c = conn_.get(file_, store::Position{k.read.row, 0}, buf_);
      if (c == store::Ok) {
        SercaseRecord now;
        if (buf_.record.size() != sizeof now) return false;
        std::memcpy(static_cast<void*>(&now), buf_.record.data(), sizeof now);
        if (steps_.stillDue && !steps_.stillDue(now)) {
          out = {DeletionOutcome::Changed, false};
          return true;
        }
        c = conn_.remove(file_, buf_.position);
      }
    }
    if (c == store::RecordNotFound) {
      out = {DeletionOutcome::Gone, false};
      return true;
    }
    if (c != store::Ok) return false;
    out = {DeletionOutcome::Deleted, false};
    if (withEntry) {
      if (const std::optional<LogEntry> entry = entryOf(k.caseNr)) {
        if (!logUsable_)
          out.entryRefused = true;
        else if (addLogEntry(log_, *entry) != store::Ok)
          return false;
      }
    }
    return true;
  }

  std::optional<LogEntry> entryOf(std::uint32_t caseNr) const {
    return steps_.entryOf ? steps_.entryOf(caseNr) : std::nullopt;
  }

  void aside(const std::function<void()>& work) const {
    if (steps_.aside)
      steps_.aside(work);
    else
      work();
  }

  // Lets a write of another station that waits for the files have them.
  void pause() {
    aside([] { std::this_thread::sleep_for(kDeletionPause); });
  }

  // One transaction of cases from `from` on, as many as a step holds, into `handled`. False
  // when it failed (rolled back): `handled` then holds the cases done before the one that failed.
  bool step(const std::vector<CaseToDelete>& cases, std::size_t from,
            std::vector<Handled>& handled) {
    handled.clear();
    bool ok = false;
    aside([&] {
      if (conn_.begin() != store::Ok) return;
      const Clock::time_point start = Clock::now();
      // The commit writes what the step changed: the work leaves it the time commits have been
      // taking, so that the files are held no longer than a step in all.
      const Clock::duration work =
          std::max<Clock::duration>(kDeletionStep - commitTime_, kDeletionStep / 4);
      for (std::size_t i = from;
           i < cases.size() && handled.size() < kMostCasesInAStep && Clock::now() - start < work;
           ++i) {
        Handled h;
        if (!deleteOne(cases[i], true, h)) {
          conn_.rollback();
          return;
        }
        handled.push_back(h);
      }
      const Clock::time_point commit = Clock::now();
      ok = conn_.commit() == store::Ok;
      const Clock::duration took = Clock::now() - commit;
      // A slow commit (the disk busy with others) counts at once, a quick one little by little.
      commitTime_ = std::max(took, commitTime_ * 3 / 4 + took / 4);
    });
    return ok;
  }

  // One case in a transaction of its own, its entry written after the commit: a refused entry
  // does not keep the case.
  Handled alone(const CaseToDelete& k) {
    Handled h;
    aside([&] {
      if (conn_.begin() != store::Ok) {
        lockedOut_ = store::lastError().code == store::RecordNotAvailable;
        return;
      }
      if (!deleteOne(k, false, h)) {
        lockedOut_ = store::lastError().code == store::RecordNotAvailable;
        conn_.rollback();
        h = {DeletionOutcome::Failed, false};
        return;
      }
      if (conn_.commit() != store::Ok) {
        lockedOut_ = store::lastError().code == store::RecordNotAvailable;
        h = {DeletionOutcome::Failed, false};
        return;
      }
      if (h.outcome == DeletionOutcome::Deleted)
        if (const std::optional<LogEntry> entry = entryOf(k.caseNr))
          h.entryRefused = !logUsable_ || addLogEntry(log_, *entry) != store::Ok;
    });
    return h;
  }

  void tell(const CaseToDelete& k, const Handled& h) const {
    if (steps_.done) steps_.done(k, h.outcome, h.entryRefused);
  }
  // Another station kept the files locked past the lock-recovery time, even for one case.
  bool lockedOut() const { return lockedOut_; }

 private:
  store::Connection& conn_;
  store::FileId file_;
  store::RecordBuffer buf_;
  data::FileAccess& log_;
  const CaseDeletionSteps& steps_;
  bool logUsable_;
  bool lockedOut_ = false;
  // What a commit is expected to take; until one is known, half a step.
  Clock::duration commitTime_ = kDeletionStep / 2;
};

// The case file's pages kept in memory while its cases go: each step comes back to the pages of
// its keys that the last one changed (a case's keys are spread over the whole file), and without
// them at hand would read them again and write them out before its commit.
class PageCacheForDeletion {
 public:
  explicit PageCacheForDeletion(data::FileAccess& sercase)
      : conn_(data::FileAccess::threadConnection()), file_(sercase.fileId()) {
    conn_.setPageCache(file_, kDeletionPageCacheKib);
  }
  ~PageCacheForDeletion() { conn_.setPageCache(file_, 0); }
  PageCacheForDeletion(const PageCacheForDeletion&) = delete;
  PageCacheForDeletion& operator=(const PageCacheForDeletion&) = delete;

 private:
  store::Connection& conn_;
  store::FileId file_;
};

}  // namespace

bool deleteCases(data::FileAccess& sercase, data::FileAccess& log,
                 const std::vector<CaseToDelete>& cases, const CaseDeletionSteps& steps) {
  if (cases.empty()) return true;
  FileUse caseUse(sercase);
  if (!caseUse.ok()) {
    for (const CaseToDelete& k : cases)
      if (steps.done) steps.done(k, DeletionOutcome::Failed, false);
    return true;
  }
  FileUse logUse(log);
  const PageCacheForDeletion cache(sercase);
  Deletion d(sercase, log, steps, logUse.ok());
  std::vector<Handled> handled;
  std::size_t next = 0;
  while (next < cases.size()) {
    if (next > 0 && steps.betweenSteps && !steps.betweenSteps()) return false;
    if (next > 0) d.pause();
    const std::size_t from = next;
    if (d.step(cases, from, handled)) {
      for (std::size_t i = 0; i < handled.size(); ++i) d.tell(cases[from + i], handled[i]);
      next = from + handled.size();
      continue;
    }
    // Nothing of the step stands: its cases one at a time, the one that failed included.
    const std::size_t end = std::min(cases.size(), from + handled.size() + 1);
    for (next = from; next < end; ++next) {
      if (next > from && steps.betweenSteps && !steps.betweenSteps()) return false;
      d.tell(cases[next], d.alone(cases[next]));
      if (d.lockedOut()) {
        // Each case would wait as long again: the rest are not deleted, and said so.
        for (++next; next < cases.size(); ++next) d.tell(cases[next], {});
        return true;
      }
    }
  }
  return true;
}

}  // namespace trv::core::jobs
