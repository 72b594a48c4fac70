/*
 * Tests the assign window's helpers. assignableAgents lists who a case may go to,
 * withAssignmentEntry appends an assignment entry to a case history, and cutToHistoryLimit trims a
 * history to kHistoryLimit. With the fixed date and time below, every entry's stamp reads "
 * 5/03/02 -  9:07".
 */
#include "cases/caselist/assign_window.h"

#include <gtest/gtest.h>

#include "cases/history/case_trace.h"
#include "runtime/text/date_time.h"

namespace trv::cases {
namespace {

// dateNumber and timeNumber return optionals, which are dereferenced because these values are
// valid.
const std::int32_t kDate = *text::dateNumber(2002, 3, 5);
const std::int32_t kTime = *text::timeNumber(9, 7);

TEST(AssignableAgentsTest, EveryoneButTheSignedOnUserSorted) {
  // Trailing blanks are ignored on both sides, but the match is case-sensitive: "Admin" is dropped
  // and "admin" stays. The sort is by byte value, so "Zoe" comes before "admin".
  EXPECT_EQ(assignableAgents({"Zoe                 ", "Admin", "Boss", "admin", "Bob"},
                             "Admin               "),
            (std::vector<std::string>{"Bob", "Boss", "Zoe", "admin"}));
  EXPECT_TRUE(assignableAgents({"Admin"}, "Admin").empty());
}

TEST(AssignmentEntryTest, AppendsLineAndRemarkAfterAnEmptyLine) {
  // The history's trailing blanks go first, then come two CRLFs, the header with trimmed names, a
  // CRLF and the trimmed remark.
  EXPECT_EQ(withAssignmentEntry("Case CREATED   ", kDate, kTime, "Admin               ", "Bob ",
                                "Please call back   "),
            "Case CREATED\r\n\r\nCase ASSIGNMENT:  5/03/02 -  9:07 by Agent Admin to Agent "
            "Bob\r\nPlease call back");
  // An empty remark still ends the entry with its line break.
  EXPECT_EQ(withAssignmentEntry("", kDate, kTime, "Admin", "Bob", ""),
            "\r\n\r\nCase ASSIGNMENT:  5/03/02 -  9:07 by Agent Admin to Agent Bob\r\n");
}

TEST(AssignmentEntryTest, AnEntryPastTheHistorysRoomIsCutThere) {
  // An empty history still gets the leading "\r\n\r\n", so this entry has the same length as one
  // appended to any history.
  const std::string entry = withAssignmentEntry("", kDate, kTime, "Admin", "Bob", "r");
  // fits plus one entry is exactly kHistoryLimit characters, so nothing is cut and false is
  // returned.
  const std::string fits(kHistoryLimit - entry.size(), 'x');
  std::string history = withAssignmentEntry(fits, kDate, kTime, "Admin", "Bob", "r");
  EXPECT_FALSE(cutToHistoryLimit(history));
  EXPECT_EQ(history, fits + entry);
  // One more 'x' puts the history one character over the limit, so the cut drops only the entry's
  // last character and returns true.
  history = withAssignmentEntry(fits + "x", kDate, kTime, "Admin", "Bob", "r");
  EXPECT_TRUE(cutToHistoryLimit(history));
  EXPECT_EQ(history, fits + "x" + entry.substr(0, entry.size() - 1));
}

}  // namespace
}  // namespace trv::cases
