#include "core/queues/shared_queues.h"

#include <utility>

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
    std::lock_guard lock(mutex_);
    // A rescan or a mark update published while this one sorted: sort theirs, not these.
    if (generation_ != seen) continue;
    contents_ = std::move(sorted);
    order_ = order;
    ++generation_;
    return true;
  }
}

std::size_t SharedQueues::updateMarks(std::uint32_t caseNr, std::uint16_t updateFlag) {
  std::lock_guard lock(mutex_);
  QueueContents& c = writable();
  std::size_t found = 0;
  for (auto* queue : {&c.BEF, &c.AFT})
    for (QueueEntry& e : *queue)
      if (e.CASENR == caseNr) {
        e.NEWUPDATE = updateFlag;
        ++found;
      }
  sortBef(c.BEF, QueueOrder::AfterMarks);
  sortAft(c.AFT, QueueOrder::AfterMarks);
  order_ = QueueOrder::AfterMarks;
  ++generation_;
  return found;
}

}  // namespace trv::core
