#include "runtime/list/row_pager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/headless.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::list {
namespace {

using ::testing::ElementsAre;

using Entries = std::vector<int>;

Entries numbered(int from, int to) {
  Entries e(static_cast<std::size_t>(to - from + 1));
  std::iota(e.begin(), e.end(), from);
  return e;
}

RowPager::Source sourceOf(std::shared_ptr<const Entries> entries) {
  return {entries->size(),
          [entries](std::size_t i) {
            return ui::ListRow{{std::to_string((*entries)[i])}, ui::kColorNone, ui::kColorNone};
          },
          [entries](std::size_t i) { return static_cast<std::uint64_t>((*entries)[i]); }};
}

// A window with a list of five rows' page over a list in memory; pressing "&Refresh" shows
// `next_` in its place, "&Clear" takes the selection away.
class RowPagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(rt_.start([this] {
      ui::WindowDecl d;
      d.title = "Queue";
      d.controls = {ui::list("?List", {{"Case", 10, "@s10"}}), ui::button("?Refresh", "&Refresh"),
                    ui::button("?Clear", "&Clear")};
      std::unique_ptr<ui::Window> w = rt_.open(std::move(d));
      RowPager pager(*w, 1, 5);
      pager.SetSource(sourceOf(std::make_shared<Entries>(numbered(1, 1000))));
      pager.Select(0);
      ui::Event e;
      while (w->accept(e)) {
        if (pager.HandleEvent(e)) {
          if (e.number == ui::EventAlertKey) ++moves_;
        } else if (e.number == ui::EventAccepted && e.control == 2) {
          pager.SetSource(sourceOf(next_));
        } else if (e.number == ui::EventAccepted && e.control == 3) {
          pager.Unselect();
        }
        selected_ = pager.selected() ? static_cast<int>(*pager.selected()) : -1;
        if (e.number == ui::EventCloseWindow) w->close();
      }
    }),
              0);
    ASSERT_TRUE(driver_.waitIdle());
  }
  void TearDown() override {
    rt_.endProgram();
    rt_.waitFinished(std::chrono::seconds(10));
  }
  void send(ui::Input in) {
    ASSERT_TRUE(driver_.inspect([&] {
      in.window = rt_.front()->id();
      rt_.post(in);
    }));
    ASSERT_TRUE(driver_.waitIdle());
  }
  void key(int k) {
    ui::Input in;
    in.kind = ui::Input::Kind::Key;
    in.key = k;
    send(in);
  }
  void press(int control) {
    ui::Input in;
    in.kind = ui::Input::Kind::Press;
    in.control = control;
    send(in);
  }
  // Input on the list carrying a row: a click, the room the front end measured, a move of the
  // scroll bar to show the page from that row (from 1).
  void onList(ui::Input::Kind kind, int row) {
    ui::Input in;
    in.kind = kind;
    in.control = 1;
    in.row = row;
    send(in);
  }
  void click(int row) { onList(ui::Input::Kind::Select, row); }
  void room(int rows) { onList(ui::Input::Kind::Room, rows); }
  void scroll(int row) { onList(ui::Input::Kind::ScrollRows, row); }
  // What the list's scroll bar stands for.
  ui::ListPage bar() {
    ui::ListPage p;
    EXPECT_TRUE(
        driver_.inspect([&] { p = rt_.front()->control(1)->page.value_or(ui::ListPage{}); }));
    return p;
  }
  void refresh(Entries entries) {
    next_ = std::make_shared<Entries>(std::move(entries));
    press(2);
  }
  // The rows on show and the selected place on the page (from 1; 0 none).
  std::vector<std::string> page() {
    std::vector<std::string> out;
    EXPECT_TRUE(driver_.inspect([&] {
      for (const ui::ListRow& r : rt_.front()->control(1)->rows) out.push_back(r.cells.at(0));
    }));
    return out;
  }
  int place() {
    int s = 0;
    EXPECT_TRUE(driver_.inspect([&] { s = rt_.front()->control(1)->selected; }));
    return s;
  }

  text::ManualClock clock_{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  ui::HeadlessFrontEnd fe_;
  ui::UiRuntime rt_{clock_, fe_};
  ui::HeadlessDriver driver_{rt_, fe_, &clock_};
  std::shared_ptr<const Entries> next_;
  std::atomic<int> moves_{0};
  std::atomic<int> selected_{-1};
};

TEST_F(RowPagerTest, TheListHoldsOnePageAndTheKeysMoveItThroughTheWholeList) {
  EXPECT_THAT(page(), ElementsAre("1", "2", "3", "4", "5"));
  EXPECT_EQ(place(), 1);
  key(ui::KeyUp);
  EXPECT_EQ(place(), 1);
  click(5);
  key(ui::KeyDown);  // past the page's last row: the page moves by one
  EXPECT_THAT(page(), ElementsAre("2", "3", "4", "5", "6"));
  EXPECT_EQ(place(), 5);
  key(ui::KeyPgDn);  // the next page, the selection at the same place
  EXPECT_THAT(page(), ElementsAre("7", "8", "9", "10", "11"));
  EXPECT_EQ(place(), 5);
  key(ui::KeyPgUp);
  key(ui::KeyPgUp);
  EXPECT_THAT(page(), ElementsAre("1", "2", "3", "4", "5"));
  EXPECT_EQ(place(), 1);
  key(ui::KeyEnd);
  EXPECT_THAT(page(), ElementsAre("996", "997", "998", "999", "1000"));
  EXPECT_EQ(place(), 5);
  key(ui::KeyDown);
  EXPECT_EQ(place(), 5);
  key(ui::KeyHome);
  EXPECT_THAT(page(), ElementsAre("1", "2", "3", "4", "5"));
  EXPECT_EQ(moves_, 8);

  // Checks reach every row: row 500 comes on show at the edge it was moved past.
  ASSERT_TRUE(driver_.inspect([&] {
    const ui::ListReach* reach = rt_.front()->listReach(1);
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(reach->rowsInAll(), 1000);
    EXPECT_EQ(reach->scrollTo(500), 5);
    EXPECT_EQ(reach->scrollTo(1001), 0);
  }));
  EXPECT_THAT(page(), ElementsAre("496", "497", "498", "499", "500"));
}

TEST_F(RowPagerTest, ARefreshKeepsTheSelectedEntryAtItsPlaceOnThePage) {
  key(ui::KeyPgDn);
  key(ui::KeyPgDn);
  click(3);  // entry 13, third on the page 11 to 15
  ASSERT_THAT(page(), ElementsAre("11", "12", "13", "14", "15"));
  ASSERT_EQ(selected_, 12);

  // Three new entries ahead of it and one gone after it: it stays selected, third on the page.
  Entries e = numbered(1, 1000);
  e.insert(e.begin(), {-3, -2, -1});
  std::erase(e, 14);
  refresh(e);
  EXPECT_THAT(page(), ElementsAre("11", "12", "13", "15", "16"));
  EXPECT_EQ(place(), 3);
  EXPECT_EQ(selected_, 15);

  // Its entry gone: the entry that took its index is selected, at the same place.
  std::erase(e, 13);
  refresh(e);
  EXPECT_THAT(page(), ElementsAre("11", "12", "15", "16", "17"));
  EXPECT_EQ(place(), 3);

  // Near the end of a shorter list the page stays full, the entry where the list puts it.
  refresh(numbered(14, 17));
  EXPECT_THAT(page(), ElementsAre("14", "15", "16", "17"));
  EXPECT_EQ(place(), 2);
  refresh({});
  EXPECT_THAT(page(), ElementsAre());
  EXPECT_EQ(place(), 0);
  EXPECT_EQ(selected_, -1);
}

TEST_F(RowPagerTest, WithoutASelectionARefreshKeepsThePage) {
  key(ui::KeyPgDn);
  press(3);
  EXPECT_EQ(place(), 0);
  refresh(numbered(1, 1000));
  EXPECT_THAT(page(), ElementsAre("6", "7", "8", "9", "10"));
  EXPECT_EQ(place(), 0);
  EXPECT_EQ(selected_, -1);
}

TEST_F(RowPagerTest, ThePageHoldsAsManyRowsAsTheListHasRoomForTheSelectionOnItsEntry) {
  EXPECT_EQ(bar(), (ui::ListPage{1000, 0}));
  key(ui::KeyPgDn);
  key(ui::KeyPgDn);
  click(3);  // entry 13, third on the page 11 to 15
  ASSERT_EQ(selected_, 12);

  // Taller: more rows, the entry at its place.
  room(8);
  EXPECT_THAT(page(), ElementsAre("11", "12", "13", "14", "15", "16", "17", "18"));
  EXPECT_EQ(place(), 3);
  // Shorter than its place: it stays on show, at the foot of the page.
  room(2);
  EXPECT_THAT(page(), ElementsAre("12", "13"));
  EXPECT_EQ(place(), 2);
  EXPECT_EQ(selected_, 12);
  EXPECT_EQ(bar(), (ui::ListPage{1000, 11}));
  // The page keys go by the page as it is now.
  key(ui::KeyPgDn);
  EXPECT_THAT(page(), ElementsAre("14", "15"));

  // At the end of the list a taller page shows the rows before: no blank rows below.
  key(ui::KeyEnd);
  room(6);
  EXPECT_THAT(page(), ElementsAre("995", "996", "997", "998", "999", "1000"));
  EXPECT_EQ(place(), 6);

  // Without a selection the page keeps its first row.
  key(ui::KeyHome);
  press(3);
  room(3);
  EXPECT_THAT(page(), ElementsAre("1", "2", "3"));
  EXPECT_EQ(place(), 0);
  EXPECT_EQ(selected_, -1);
}

TEST_F(RowPagerTest, TheScrollBarMovesThePageAndTheSelectionKeepsItsPlaceOnIt) {
  click(2);
  scroll(501);  // as a page key: the page from there, the selection second on it
  EXPECT_THAT(page(), ElementsAre("501", "502", "503", "504", "505"));
  EXPECT_EQ(place(), 2);
  EXPECT_EQ(selected_, 501);
  EXPECT_EQ(bar(), (ui::ListPage{1000, 500}));
  scroll(999);  // past the last full page
  EXPECT_THAT(page(), ElementsAre("996", "997", "998", "999", "1000"));
  EXPECT_EQ(place(), 2);
  EXPECT_EQ(bar(), (ui::ListPage{1000, 995}));

  // A refresh keeps the entry the scroll bar left selected.
  Entries e = numbered(1, 1000);
  e.insert(e.begin(), {-2, -1});
  refresh(e);
  EXPECT_EQ(selected_, 998);
  EXPECT_EQ(place(), 2);

  // Without a selection only the page moves.
  press(3);
  scroll(11);
  EXPECT_THAT(page(), ElementsAre("9", "10", "11", "12", "13"));
  EXPECT_EQ(place(), 0);
  EXPECT_EQ(selected_, -1);
}

}  // namespace
}  // namespace trv::list
