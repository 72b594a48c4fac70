// The case list as a window: what a full disk does to "Delete Clo&sed", and a minimised list
// brought back by a second start.

#include <gtest/gtest.h>

#include "cases/caselist/case_list.h"
#include "core/data/records.h"
#include "runtime/store/connection.h"
#include "runtime/ui/window.h"
#include "runtime/view/view_reader.h"
#include "tests/support/window_fixture.h"

namespace trv::cases {
namespace {

// Three cases, two of them Closed and owned by Bob. The signed-on user is Admin with logging on,
// so Delete Closed would log each deletion. The case list is registered so that "BrowsCases" can
// be called.
class CaseListWindowTest : public testing::WindowFixture {
 protected:
  CaseListWindowTest() {
    insert({{"SER:CaseNr", "1"}, {"SER:Status", "Active"}, {"SER:Owner", "Admin"}});
    insert({{"SER:CaseNr", "2"}, {"SER:Status", "Closed"}, {"SER:Owner", "Bob"}});
    insert({{"SER:CaseNr", "70000"}, {"SER:Status", "Closed"}, {"SER:Owner", "Bob"}});
    state.user.Name = "Admin";
    state.user.Level = 2;
    state.user.Id = 1;
    state.sys.DoLog = 1;
    registerCaseList(state);
  }
  // Clears injected store faults so that a disk-full setting cannot outlast its test.
  ~CaseListWindowTest() override { store::TEST_setFaults({}); }

  // Counts f's records on a thread run through start(); it returns 0 when the file does not open.
  std::uint64_t count(data::FileAccess& f) {
    std::uint64_t n = 0;
    start([&] {
      if (f.open() != data::LevelOk) return;
      (void)f.count(&n);
      f.close();
    });
    return n;
  }
};

TEST_F(CaseListWindowTest, DeleteClosedOnAFullDiskNamesEveryCaseItCouldNotDelete) {
  call("BrowsCases", 0);
  ASSERT_EQ(title(), "Browse Cases 3 records available");
  // A full disk in the database folder makes every deletion fail after the list is open.
  store::TEST_setFaults({.diskFullIn = database()});
  press(CasesDeleteClosed);
  answer("&Yes");
  const auto m = message();
  ASSERT_TRUE(m.has_value()) << driver.describe();
  // One line per case that stayed, in case-number order and joined by CRLF: both closed cases, 2
  // and 70000.
  EXPECT_EQ(m->text,
            "Error : Case Nr. : 2 is not deleted...\r\nError : Case Nr. : 70000 is not deleted...");
  EXPECT_EQ(m->caption, "Vorn Trovanel 1.2");
  answer("&OK");
  EXPECT_FALSE(message().has_value());
  store::TEST_setFaults({});
  EXPECT_EQ(title(), "Browse Cases 3 records available");
  // All three cases remain, and the log has no entry for a deletion that did not happen.
  EXPECT_EQ(count(*state.dictionary.SercaseAccess), 3u);
  EXPECT_EQ(count(*state.dictionary.LogAccess), 0u);
}

TEST_F(CaseListWindowTest, OpensSortedOnTheCaseNumberThroughItsKeyWithoutASnapshot) {
  // The counter is read first, so only a snapshot taken while opening the list would change it.
  const int taken = view::ViewReader::TEST_snapshotsTaken();
  call("BrowsCases", 0);
  ASSERT_EQ(title(), "Browse Cases 3 records available");
  EXPECT_EQ(view::ViewReader::TEST_snapshotsTaken(), taken);
}

TEST_F(CaseListWindowTest, ASecondStartBringsTheMinimisedListBack) {
  call("BrowsCases", 0);
  // The window's current placement is read on the UI thread through inspect, marked iconized, and
  // posted back to minimise the list.
  ui::Input in = to(ui::Input::Kind::Place);
  ASSERT_TRUE(driver.inspect([&] { in.placement = rt.front()->placement(); }));
  in.placement.iconized = true;
  post(in);
  ASSERT_TRUE(driver.inspect([&] { EXPECT_TRUE(rt.front()->placement().iconized); }));
  // A fourth case is added before the second start, so the title shows whether that start
  // refreshes the list.
  insert({{"SER:CaseNr", "4"}, {"SER:Status", "Active"}, {"SER:Owner", "Admin"}});
  call("BrowsCases", 0);
  // Still one thread: the second start reuses the open list instead of opening another.
  EXPECT_EQ(rt.threads().size(), 1u);
  ASSERT_TRUE(driver.inspect([&] { EXPECT_FALSE(rt.front()->placement().iconized); }));
  EXPECT_EQ(title(), "Browse Cases 4 records available");
}

// The desktop tells the list how many rows it has room for: the page is that long, through the
// list's enhancement, and the highlighted case stays highlighted as the window is sized.
TEST_F(CaseListWindowTest, TheListShowsAsManyCasesAsItHasRoomFor) {
  // Cases 3 to 40 join 1, 2 and 70000, giving 41 cases.
  for (int nr = 3; nr <= 40; ++nr)
    insert({{"SER:CaseNr", std::to_string(nr)}, {"SER:Status", "Active"}, {"SER:Owner", "Admin"}});
  call("BrowsCases", 0);
  ASSERT_EQ(title(), "Browse Cases 41 records available");
  EXPECT_EQ(column(CasesList, 0).size(), 20u);  // before the desktop has measured it
  auto room = [&](int rows) {
    // A Room input carries in row the number of rows the desktop can show.
    ui::Input in = to(ui::Input::Kind::Room, CasesList);
    in.row = rows;
    post(in);
  };
  auto highlighted = [&] {
    const ui::ControlState list = control(CasesList);
    // selected is 1-based within the shown rows, and 0 means nothing is highlighted, which gives
    // an empty string.
    return list.selected >= 1
               ? list.rows.at(static_cast<std::size_t>(list.selected - 1)).cells.at(0)
               : std::string();
  };
  room(26);
  std::vector<std::string> cases = column(CasesList, 0);
  ASSERT_EQ(cases.size(), 26u);
  // Case numbers are shown zero-padded to six digits.
  EXPECT_EQ(cases.front(), "000001");
  EXPECT_EQ(cases.back(), "000026");
  select(CasesList, 24);
  // Shrinking to 12 rows keeps case 24 highlighted as the last row, so the page shows 000013 to
  // 000024.
  room(12);
  cases = column(CasesList, 0);
  ASSERT_EQ(cases.size(), 12u);
  EXPECT_EQ(cases.back(), "000024");
  EXPECT_EQ(highlighted(), "000024");
  key(ui::KeyEnd, CasesList);
  // After End the page is the last 30 cases: 000012 through 000040, then 070000.
  room(30);  // the file's last case stays last: the rows come above it
  cases = column(CasesList, 0);
  ASSERT_EQ(cases.size(), 30u);
  EXPECT_EQ(cases.back(), "070000");
  EXPECT_EQ(highlighted(), "070000");
}

}  // namespace
}  // namespace trv::cases
