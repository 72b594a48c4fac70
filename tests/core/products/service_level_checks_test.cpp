// The product form's service-level checks: a table of levels that pass and one of levels that
// are refused, with the message and the field that gets the focus.

#include "core/products/service_level_checks.h"

#include <gtest/gtest.h>

namespace trv::core {
namespace {

// A time number from hours and minutes (0:00 is 1; -1 gives an empty time).
constexpr std::int32_t t(int hours, int minutes = 0) {
  // Each minute is 6000, so t(4) is 240 * 6000 + 1 = 1440001 and t(0) is 1, which keeps 0:00 apart
  // from an empty time.
  return hours < 0 ? 0 : (hours * 60 + minutes) * 6000 + 1;
}
constexpr std::int32_t kEmpty = 0;

// Time and day count of the first, second and third escalation, in that order.
struct Spans {
  std::int32_t t1, d1, t2, d2, t3, d3;
};

ServiceLevel level(Spans s) {
  ServiceLevel l;
  l.FirstEsc = s.t1;
  l.FirstEscDays = s.d1;
  l.SecEsc = s.t2;
  l.SecEscDays = s.d2;
  l.ThdEsc = s.t3;
  l.ThirdEscDays = s.d3;
  return l;
}

// Marks office hours, under which the cases below accept at most 3 days and a span from start to
// end of 7 to 9 hours.
ServiceLevel office(Spans s, std::int32_t start, std::int32_t end) {
  ServiceLevel l = level(s);
  l.officeHours = true;
  l.ServiceStart = start;
  // For instance t(17) - t(8) is 540 * 6000, exactly 9 hours, which passes, while t(17, 1) one
  // minute later is refused.
  l.ServiceEnd = end;
  return l;
}

TEST(ServiceLevelChecks, LevelsThatPass) {
  struct Case {
    const char* what;
    ServiceLevel level;
  } cases[] = {
      {"three ascending times", level({t(4), 0, t(8), 0, t(12), 0})},
      {"first only", level({t(2), 0, kEmpty, 0, kEmpty, 0})},
      {"a later escalation with more days and a shorter time",
       level({t(4), 0, t(1), 3, kEmpty, 0})},
      {"equal spans", level({t(4), 1, t(4), 1, t(4), 1})},
      {"days only, times empty", level({kEmpty, 1, kEmpty, 2, kEmpty, 3})},
      {"a day count after an unset escalation is not compared",
       level({kEmpty, 1, kEmpty, 0, kEmpty, 0})},
      {"0:00 and 0:00 before a time", level({t(0), 0, t(0), 0, t(2), 0})},
      {"office hours of exactly 7 hours", office({t(4), 0, kEmpty, 0, kEmpty, 0}, t(8), t(15))},
      {"office hours of exactly 9 hours", office({t(4), 0, kEmpty, 0, kEmpty, 0}, t(8), t(17))},
      {"office hours with 3 days", office({t(4), 3, kEmpty, 0, kEmpty, 0}, t(9), t(17))},
      {"24 hours ignores start and end",
       [] {
         // Start after end would be refused under office hours; officeHours is left unset here, so
         // start and end are not checked.
         ServiceLevel l = level({t(4), 0, kEmpty, 0, kEmpty, 0});
         l.ServiceStart = t(17);
         l.ServiceEnd = t(8);
         return l;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // nullopt means the level is accepted.
    EXPECT_EQ(checkServiceLevel(c.level), std::nullopt);
  }
}

TEST(ServiceLevelChecks, LevelsThatAreRefused) {
  using F = SlaField;
  struct Case {
    const char* what;
    ServiceLevel level;
    // The expected message and the field that gets the focus; cases with more than one fault, such
    // as fewer days with a shorter time, show which one is reported.
    SlaRefusal refusal;
  } cases[] = {
      {"second time below the first, no days",
       level({t(2), 0, t(1), 0, kEmpty, 0}),
       {kNotAscending, F::FirstEsc}},
      {"third below the first with the second unset",
       level({t(5), 0, kEmpty, 0, t(2), 0}),
       {kNotAscending, F::FirstEsc}},
      {"a third escalation by days without a second",
       level({t(1), 0, kEmpty, 0, kEmpty, 2}),
       {kNotAscending, F::SecEscDays}},
      {"a third escalation by days and time without a second",
       level({kEmpty, 1, kEmpty, 0, t(3), 2}),
       {kNotAscending, F::SecEscDays}},
      {"a third escalation by time without a second",
       level({t(1), 0, kEmpty, 0, t(5), 0}),
       {kNotAscending, F::SecEsc}},
      {"same days, shorter times", level({t(5), 1, t(2), 1, t(6), 1}), {kNotAscending, F::SecEsc}},
      {"fewer days", level({t(1), 2, t(1), 1, kEmpty, 0}), {kNotAscending, F::SecEscDays}},
      {"third before the second by days",
       level({t(1), 1, t(1), 3, t(23), 2}),
       {kNotAscending, F::ThirdEscDays}},
      {"a time below a day count before it",
       level({kEmpty, 1, t(2), 0, kEmpty, 0}),
       {kNotAscending, F::SecEscDays}},
      {"all times empty",
       level({kEmpty, 0, kEmpty, 0, kEmpty, 0}),
       {kEscalationEmpty, F::FirstEsc}},
      {"all times 0:00", level({t(0), 0, t(0), 0, t(0), 0}), {kEscalationZero, F::FirstEsc}},
      {"first and second 0:00",
       level({t(0), 0, t(0), 0, kEmpty, 0}),
       {kEscalationZero, F::FirstEsc}},
      {"office hours with 4 days",
       office({t(1), 0, kEmpty, 4, kEmpty, 0}, t(8), t(16)),
       {kMaxThreeDays, F::SecEscDays}},
      {"start after end",
       office({t(4), 0, kEmpty, 0, kEmpty, 0}, t(17), t(8)),
       {kStartAfterEnd, F::ServiceStart}},
      {"a minute short of 7 hours",
       office({t(4), 0, kEmpty, 0, kEmpty, 0}, t(8), t(14, 59)),
       {kOfficeSpan, F::ServiceStart}},
      {"a minute past 9 hours",
       office({t(4), 0, kEmpty, 0, kEmpty, 0}, t(8), t(17, 1)),
       {kOfficeSpan, F::ServiceStart}},
      {"a priority flag without a priority",
       [] {
         // A flag set with no priority is refused with an empty message and the focus on Priority.
         ServiceLevel l = level({t(4), 0, kEmpty, 0, kEmpty, 0});
         l.priorityFix = true;
         return l;
       }(),
       {"", F::Priority}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both the message and the focus field must match.
    EXPECT_EQ(checkServiceLevel(c.level), std::optional<SlaRefusal>(c.refusal));
  }
}

}  // namespace
}  // namespace trv::core
