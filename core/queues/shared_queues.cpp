#include "core/queues/shared_queues.h"

#include <utility>
#include <vector>

namespace trv::core {

SharedQueues::SharedQueues() : contents_(std::make_shared<QueueContents>()) {}

SharedQueues::Snapshot SharedQueues::snapshot() const {
  std::lock_guard lock(mutex_);
  return contents_;
}

std::uint64_t SharedQueues::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

QueueContents& SharedQueues::writable() {
  // Always a fresh copy: a reader may have dropped its snapshot an instant ago, and a use count
  // of 1 read here would not order its last reads before our writes.
  contents_ = std::make_shared<QueueContents>(*contents_);
  return *contents_;
}

void SharedQueues::replace(QueueContents contents, std::optional<QueueOrder> sortedBy) {
  auto fresh = std::make_shared<QueueContents>(std::move(contents));
  std::lock_guard lock(mutex_);
  contents_ = std::move(fresh);
  order_ = sortedBy;
  ++generation_;
}

void SharedQueues::clear() {
  replace({});
}

bool SharedQueues::sort(QueueOrder order, const SortStep& step) {
  if (!step) {
    std::lock_guard lock(mutex_);
    if (order_ == order) return true;
    QueueContents& c = writable();
    sortAft(c.AFT, order);
    sortBef(c.BEF, order);
    order_ = order;
    ++generation_;
    return true;
  }
  for (;;) {
    Snapshot base;
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      if (order_ == order) return true;
      base = contents_;
      seen = generation_;
    }
    // Sorted straight from the current queues: no copy of them beside the sorted one.
    auto sorted = std::make_shared<QueueContents>();
    if (!sortedAft(base->AFT, sorted->AFT, order, step) ||
        !sortedBef(base->BEF, sorted->BEF, order, step))
      return false;
    base.reset();
    // A rescan or a mark update published while this one sorted: sort theirs, not these.
    if (publishIfUnchanged(std::move(sorted), seen, order)) return true;
  }
}

namespace {

// The places of case `caseNr`'s entries in `queue`.
std::vector<std::size_t> entriesOf(const std::vector<QueueEntry>& queue, std::uint32_t caseNr) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < queue.size(); ++i)
    if (queue[i].CASENR == caseNr) at.push_back(i);
  return at;
}

std::size_t mark(std::vector<QueueEntry>& queue, const std::vector<std::size_t>& at,
                 std::uint16_t updateFlag) {
  for (std::size_t i : at) queue[i].NEWUPDATE = updateFlag;
  return at.size();
}

}  // namespace

std::size_t SharedQueues::updateMarks(std::uint32_t caseNr, std::uint16_t updateFlag) {
  for (;;) {
    Snapshot base;
    std::uint64_t seen = 0;
    bool inOrder = false;
    {
      std::lock_guard lock(mutex_);
      base = contents_;
      seen = generation_;
      inOrder = order_ == QueueOrder::AfterMarks;
    }
    // Copied or sorted outside the lock: readers and a case form's save do not wait for a pass
    // over a few hundred thousand entries.
    auto fresh = std::make_shared<QueueContents>();
    if (inOrder) {
      // The mark is no key of the order after marks: in that order the case's entries already
      // stand where a sort would put them, and only their marks change.
      const std::vector<std::size_t> bef = entriesOf(base->BEF, caseNr);
      const std::vector<std::size_t> aft = entriesOf(base->AFT, caseNr);
      if (bef.empty() && aft.empty()) return 0;
      *fresh = *base;
      const std::size_t found =
          mark(fresh->BEF, bef, updateFlag) + mark(fresh->AFT, aft, updateFlag);
      base.reset();
      if (publishIfUnchanged(std::move(fresh), seen, QueueOrder::AfterMarks)) return found;
      continue;
    }
    (void)sortedBef(base->BEF, fresh->BEF, QueueOrder::AfterMarks);
    (void)sortedAft(base->AFT, fresh->AFT, QueueOrder::AfterMarks);
    base.reset();
    const std::size_t found = mark(fresh->BEF, entriesOf(fresh->BEF, caseNr), updateFlag) +
                              mark(fresh->AFT, entriesOf(fresh->AFT, caseNr), updateFlag);
    if (publishIfUnchanged(std::move(fresh), seen, QueueOrder::AfterMarks)) return found;
  }
}

bool SharedQueues::publishIfUnchanged(std::shared_ptr<QueueContents> fresh, std::uint64_t seen,
                                      QueueOrder order) {
  std::lock_guard lock(mutex_);
  // A rescan or another change published meanwhile: the work is done again on theirs.
  if (generation_ != seen) return false;
  contents_ = std::move(fresh);
  order_ = order;
  ++generation_;
  return true;
}

}  // namespace trv::core
