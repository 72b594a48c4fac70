#include "core/queues/shared_queues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace trv::core {
namespace {

QueueEntry entry(std::uint32_t caseNr, std::int32_t date) {
  QueueEntry e;
  e.CASENR = caseNr;
  e.NR = caseNr;
  e.Date = date;
  return e;
}

TEST(SharedQueuesTest, AHeldSnapshotNeverChanges) {
  SharedQueues q;
  q.replace({{entry(1, 20), entry(2, 10)}, {entry(3, 5)}});
  const auto held = q.snapshot();
  const auto g = q.generation();

  EXPECT_EQ(q.updateMarks(1, 1), 1u);
  q.sort(QueueOrder::Date);
  q.replace({});

  EXPECT_EQ(held->AFT.size(), 2u);
  EXPECT_EQ(held->AFT[0].CASENR, 1u);
  EXPECT_EQ(held->AFT[0].NEWUPDATE, 0);
  EXPECT_EQ(held->BEF.size(), 1u);
  EXPECT_TRUE(q.snapshot()->AFT.empty());
  EXPECT_EQ(q.generation(), g + 3);
}

// An entry as the mark tests tell them apart: which one, and its mark.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> marksOf(
    const std::vector<QueueEntry>& q) {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> out;
  for (const QueueEntry& e : q) out.emplace_back(e.NR, e.CASENR, e.NEWUPDATE);
  return out;
}

QueueEntry keyed(std::uint32_t nr, std::uint32_t caseNr, std::int32_t date, std::int32_t time,
                 const char* priority, const char* phase, const char* client,
                 std::uint16_t mark = 0) {
  QueueEntry e;
  e.NR = nr;
  e.CASENR = caseNr;
  e.Date = date;
  e.Time = time;
  e.PRIORITY = priority;
  e.FASE = phase;
  e.CLIENT = client;
  e.NEWUPDATE = mark;
  return e;
}

// Whatever order the queues are in, a mark update leaves them as the marks changed and then a
// full sort in the order after marks would: equal keys keep their order, the priority is no key.
TEST(SharedQueuesTest, AMarkUpdateGivesWhatAFullSortAfterMarksGives) {
  // Case 7 in both queues, twice in AFT; ties on every key after marks (cases 3, 7, 5 at one
  // moment, phase and client; 8 and 9 differ only in priority).
  const QueueContents start{
      {keyed(1, 3, 10, 100, "Medium", "Esc1", "C1"), keyed(2, 7, 10, 100, "High", "Esc1", "C1", 1),
       keyed(3, 4, 9, 500, "Minimal", "Esc2", "C2"), keyed(4, 5, 10, 100, "Minimal", "Esc1", "C1"),
       keyed(5, 7, 8, 100, "High", "Esc3", "C1", 1), keyed(6, 8, 12, 0, "High", "Esc1", "C9"),
       keyed(7, 9, 12, 0, "Medium", "Esc1", "C9", 2)},
      {keyed(8, 7, 5, 100, "Medium", "Esc2", "C3", 1), keyed(9, 6, 6, 100, "High", "Esc1", "C3"),
       keyed(10, 2, 5, 100, "High", "Esc2", "C3"), keyed(11, 1, 6, 200, "Low", "Esc1", "C1")}};
  struct Case {
    std::uint32_t caseNr;
    std::uint16_t flag;
    std::size_t found;
  };
  const Case marks[] = {{7, 0, 3}, {7, 2, 3}, {3, 1, 1}, {6, 1, 1}, {9, 0, 1}, {99, 1, 0}};
  const std::optional<QueueOrder> orders[] = {std::nullopt, QueueOrder::Date, QueueOrder::Priority,
                                              QueueOrder::AfterMarks};
  for (const std::optional<QueueOrder>& order : orders)
    for (const Case& m : marks) {
      QueueContents given = start;
      if (order) {
        sortAft(given.AFT, *order);
        sortBef(given.BEF, *order);
      }
      QueueContents expected = given;
      for (auto* q : {&expected.AFT, &expected.BEF})
        for (QueueEntry& e : *q)
          if (e.CASENR == m.caseNr) e.NEWUPDATE = m.flag;
      sortAft(expected.AFT, QueueOrder::AfterMarks);
      sortBef(expected.BEF, QueueOrder::AfterMarks);

      SharedQueues q;
      q.replace(given, order);
      EXPECT_EQ(q.updateMarks(m.caseNr, m.flag), m.found);
      const auto got = q.snapshot();
      const std::string where = "order " + std::to_string(order ? static_cast<int>(*order) : -1) +
                                ", case " + std::to_string(m.caseNr);
      EXPECT_EQ(marksOf(got->AFT), marksOf(expected.AFT)) << where;
      EXPECT_EQ(marksOf(got->BEF), marksOf(expected.BEF)) << where;
      // Left in the order after marks: not sorted again.
      const auto g = q.generation();
      EXPECT_TRUE(q.sort(QueueOrder::AfterMarks, [] { return false; })) << where;
      EXPECT_EQ(q.generation(), g) << where;
    }
}

TEST(SharedQueuesTest, AMarkUpdatePublishesOnlyAChange) {
  SharedQueues q;
  q.replace({{entry(1, 20), entry(2, 10)}, {entry(3, 5)}});
  // Out of the order after marks: sorted into it even when the case has no entry.
  auto g = q.generation();
  EXPECT_EQ(q.updateMarks(9, 1), 0u);
  EXPECT_EQ(q.generation(), g + 1);
  EXPECT_EQ(q.snapshot()->AFT[0].CASENR, 2u);
  // In that order: a case without entries changes nothing, one with entries is published anew
  // and a held snapshot keeps its marks.
  g = q.generation();
  const auto held = q.snapshot();
  EXPECT_EQ(q.updateMarks(9, 1), 0u);
  EXPECT_EQ(q.generation(), g);
  EXPECT_EQ(q.snapshot(), held);
  EXPECT_EQ(q.updateMarks(3, 2), 1u);
  EXPECT_EQ(q.generation(), g + 1);
  EXPECT_EQ(held->BEF[0].NEWUPDATE, 0);
  EXPECT_EQ(q.snapshot()->BEF[0].NEWUPDATE, 2);
}

// Saves on several threads at once: each one's marks stand, none is lost to another's copy.
TEST(SharedQueuesTest, MarkUpdatesOnSeveralThreadsAllStand) {
  constexpr std::uint32_t kThreads = 4, kRounds = 200;
  QueueContents c;
  for (std::uint32_t k = 0; k < 400; ++k) c.AFT.push_back(entry(k % kThreads, 400 - k));
  SharedQueues q;
  q.replace(c);
  std::vector<std::thread> savers;
  for (std::uint32_t t = 0; t < kThreads; ++t)
    savers.emplace_back([&q, t] {
      for (std::uint32_t r = 1; r <= kRounds; ++r)
        (void)q.updateMarks(t, static_cast<std::uint16_t>(r % 3));
    });
  for (auto& s : savers) s.join();
  for (const QueueEntry& e : q.snapshot()->AFT) EXPECT_EQ(e.NEWUPDATE, kRounds % 3) << e.CASENR;
}

// Readers on other threads always see both queues of one and the same publication.
TEST(SharedQueuesTest, ReadersSeeWholePublicationsWhileOthersWrite) {
  SharedQueues q;
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i)
    readers.emplace_back([&] {
      while (!stop.load()) {
        const auto s = q.snapshot();
        if (s->AFT.size() != s->BEF.size()) ++torn;
        for (const QueueEntry& e : s->AFT)
          if (e.Date != static_cast<std::int32_t>(s->AFT.size())) ++torn;
      }
    });
  for (std::uint32_t n = 1; n <= 300; ++n) {
    QueueContents c;
    for (std::uint32_t k = 0; k < n % 40; ++k) {
      c.AFT.push_back(entry(k, static_cast<std::int32_t>(n % 40)));
      c.BEF.push_back(entry(k, 0));
    }
    q.replace(std::move(c));
    (void)q.updateMarks(n % 7, 1);
    q.sort(QueueOrder::Priority);
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
}

// A sort in steps gives way while it sorts: queues published meanwhile are the ones it sorts,
// and a sort stopped part-way changes nothing.
TEST(SharedQueuesTest, ASortInStepsSortsWhatWasPublishedMeanwhile) {
  SharedQueues q;
  std::vector<QueueEntry> many;
  for (std::uint32_t k = 1; k <= kSortStepEntries + 10; ++k)
    many.push_back(entry(k, static_cast<std::int32_t>(k % 7)));
  q.replace({many, {}});
  int steps = 0;
  EXPECT_TRUE(q.sort(QueueOrder::Date, [&] {
    // A rescan publishes new queues while the first sort gives way.
    if (++steps == 1) q.replace({{entry(1, 30), entry(2, 20), entry(3, 10)}, {}});
    return true;
  }));
  const auto sorted = q.snapshot();
  ASSERT_EQ(sorted->AFT.size(), 3u);
  EXPECT_EQ(sorted->AFT[0].CASENR, 3u);
  EXPECT_EQ(sorted->AFT[2].CASENR, 1u);
  // Queues already in that order are not sorted again.
  const auto before = q.generation();
  EXPECT_TRUE(q.sort(QueueOrder::Date, [] {
    ADD_FAILURE() << "sorted again";
    return true;
  }));
  EXPECT_EQ(q.generation(), before);

  q.replace({many, {}});
  const auto g = q.generation();
  EXPECT_FALSE(q.sort(QueueOrder::Date, [] { return false; }));
  EXPECT_EQ(q.generation(), g);
  EXPECT_EQ(q.snapshot()->AFT[0].CASENR, 1u);
}

}  // namespace
}  // namespace trv::core
