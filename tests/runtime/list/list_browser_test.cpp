/*
 * Tests ListBrowser, which shows an item file one page at a time in a window's list control and
 * turns keys, clicks, wheel turns and buttons into moves or requests. SetUp seeds 30 records N001
 * to N030, grouped "odd" or "even" by number. startList runs a program thread that opens the file,
 * builds the window and sets up the browser. The browser gets five rows a page, a name order and a
 * group order bound to the sheet's tabs, and an ask procedure that records each request and
 * cancels it. Helpers post input through the headless driver, wait for idle, and read the list
 * control through inspect.
 */
#include "runtime/list/list_browser.h"

#include <gtest/gtest.h>

#include <atomic>

#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/headless.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"
#include "tests/runtime/store/test_files.h"
#include "tests/support/recording_sink.h"

namespace trv::list {
namespace {

using store::testing::Item;

using trv::testing::RecordingSink;

// Control numbers follow the order of d.controls from 1, so kList is the list, kSelect the
// "?Select" button and kClose the last control; reordering either side breaks the match.
enum : int { kList = 1, kSelect, kInsert, kChange, kDelete, kSheet, kTabName, kTabGroup, kClose };

// A list window over the item file, as a list procedure declares it, run on a program thread.
class ListBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    item_.setName(dir_.file("Item.kvx"));
    store::Connection seed;
    store::FileId id = -1;
    ASSERT_EQ(seed.open(decl_, dir_.file("Item.kvx"), store::OpenMode::Shared, &id), store::Ok);
    for (int i = 1; i <= 30; ++i) {
      char name[8];
      // "N%03d" zero-pads to three digits, so name order matches number order: N009 sorts before
      // N010.
      std::snprintf(name, sizeof name, "N%03d", i);
      store::RecordBuffer b =
          store::testing::itemBuffer(decl_, Item{0, name, i % 2 ? "odd" : "even", i});
      ASSERT_EQ(seed.add(id, b), store::Ok);
    }
  }
  void TearDown() override {
    // Ending the program and waiting lets the program thread finish with item_ and the window
    // before the fixture's members are destroyed.
    rt_.endProgram();
    rt_.waitFinished(std::chrono::seconds(10));
  }

  void startList(bool selecting) {
    ASSERT_NE(rt_.start([this, selecting] {
      if (item_.open() != data::LevelOk) return;
      ui::WindowDecl d;
      d.title = "Items";
      d.controls = {ui::list("?Browse:1", {{"Name", 10, "@s10"}, {"Nr", 6, "@N06"}}),
                    ui::button("?Select", "&Select"),
                    ui::button("?Insert", "&Insert"),
                    ui::button("?Change", "&Change"),
                    ui::button("?Delete", "&Delete"),
                    ui::sheet("?Sheet"),
                    ui::tab("?TabName", "By name").in(kSheet),
                    ui::tab("?TabGroup", "By group").in(kSheet),
                    ui::button("?Close", "Close")};
      std::unique_ptr<ui::Window> w = rt_.open(std::move(d));
      // The last argument is the page length in rows: five until the front end reports other room.
      ListBrowser b(*w, kList, item_, 5);
      b.AddField("ITM:Name", "@s10");
      b.AddField("ITM:Nr", "@N06");
      const int byName = b.AddKeyOrder("ITM:NameKey", "ITM:Name");
      const int byGroup = b.AddKeyOrder("ITM:GroupKey", "ITM:Group");
      // The tabs map onto the two orders in that sequence; byName is the order shown first.
      b.SetSheet(kSheet, {byName, byGroup}, byName);
      // Eight button slots; zero fills a slot with no control.
      b.SetButtons({kSelect, kInsert, kChange, kDelete, 0, 0, kClose, 0});
      b.SetSelecting(selecting);
      // The colour is read at the time of use, through an atomic, because the test thread changes
      // colour_ while the program thread runs.
      b.SetListColourSource([this] { return colour_.load(); });
      // The record's name is taken from the buffer when asked, showing which record the browser
      // loaded for the form; returning ResponseCancelled makes each request end without a form.
      b.SetAskProcedure([&](ListRequest r) {
        asked_.push_back(r);
        askedName_ = store::testing::field(decl_, item_.buffer(), 1);
        return static_cast<int>(ResponseCancelled);
      });
      if (b.Open() != data::LevelOk) return;
      ui::Event e;
      // The loop ends when the browser reports close (as in select mode), on a close-window event,
      // or when Close is pressed.
      while (w->accept(e)) {
        bool close = false;
        b.HandleEvent(e, &close);
        if (close || e.number == ui::EventCloseWindow ||
            (e.number == ui::EventAccepted && e.control == kClose))
          w->close();
      }
      // The response and the buffer's name are stored before the file is closed so tests can read
      // them after waitFinished.
      response_ = b.response();
      selectedName_ = store::testing::field(decl_, item_.buffer(), 1);
      item_.close();
    }),
              0);
    // Waiting for idle means the window is open and the first page shown before any test input.
    ASSERT_TRUE(driver_.waitIdle());
  }

  ui::Window* front() {
    ui::Window* w = nullptr;
    EXPECT_TRUE(driver_.inspect([&] { w = rt_.front(); }));
    return w;
  }
  std::vector<std::string> firstCells() {
    std::vector<std::string> out;
    EXPECT_TRUE(driver_.inspect([&] {
      for (const auto& r : rt_.front()->control(kList)->rows) out.push_back(r.cells.at(0));
    }));
    return out;
  }
  std::string selectedCell() {
    std::string s;
    EXPECT_TRUE(driver_.inspect([&] {
      const ui::ControlState* c = rt_.front()->control(kList);
      // selected counts rows on the page from 1; below 1 means no selection and leaves the string
      // empty.
      if (c->selected >= 1) s = c->rows.at(static_cast<std::size_t>(c->selected - 1)).cells.at(0);
    }));
    return s;
  }
  void send(ui::Input in) {
    // Idle before posting so front() is the current window, and idle after so the input's effects
    // are complete when the test reads.
    ASSERT_TRUE(driver_.waitIdle());
    in.window = front()->id();
    rt_.post(in);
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
  void listInput(ui::Input::Kind kind, int rows) {
    ui::Input in;
    in.kind = kind;
    in.control = kList;
    in.row = rows;
    send(in);
  }
  // The whole rows the front end measured the list has room for.
  void room(int n) { listInput(ui::Input::Kind::Room, n); }
  // The rows the wheel over the list turned (down, or up when negative).
  void wheel(int n) { listInput(ui::Input::Kind::WheelRows, n); }
  // Expected first cells, e.g. names(2, 4) is N002, N003, N004.
  std::vector<std::string> names(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "N%03d", i);
      out.emplace_back(name);
    }
    return out;
  }

  store::testing::TempFolder dir_;
  store::FileDecl decl_ = store::testing::itemDecl();
  RecordingSink sink_;
  data::FileAccess item_{decl_, sink_};
  // A manual clock fixed at one moment, so no time-driven event changes what is shown.
  text::ManualClock clock_{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  ui::HeadlessFrontEnd fe_;
  ui::UiRuntime rt_{clock_, fe_};
  ui::HeadlessDriver driver_{rt_, fe_, &clock_};
  std::atomic<int> colour_{kDefaultListColour};
  std::vector<ListRequest> asked_;
  std::string askedName_;
  std::atomic<int> response_{0};
  std::string selectedName_;
};

TEST_F(ListBrowserTest, ShowsAPageAndMovesWithTheListKeys) {
  startList(false);
  EXPECT_EQ(firstCells(), (std::vector<std::string>{"N001", "N002", "N003", "N004", "N005"}));
  std::string nr;
  ASSERT_TRUE(driver_.inspect([&] { nr = rt_.front()->control(kList)->rows[1].cells[1]; }));
  EXPECT_EQ(nr, "000002");
  // PgDn moves the five-row page by five, so it starts at N006.
  key(ui::KeyPgDn);
  EXPECT_EQ(firstCells().front(), "N006");
  key(ui::KeyEnd);
  EXPECT_EQ(selectedCell(), "N030");
  key(ui::KeyHome);
  EXPECT_EQ(selectedCell(), "N001");
  // 'n' is taken as "N", whose first match in name order is N001.
  key('n');  // the step locator ignores letter case
  EXPECT_EQ(selectedCell(), "N001");
  ui::Window* w = front();
  bool selectHidden = false;
  int background = 0;
  ASSERT_TRUE(driver_.inspect([&] {
    selectHidden = w->control(kSelect)->hidden;
    background = w->control(kList)->background;
  }));
  // With selecting off the Select button is hidden, and the list keeps the default colour.
  EXPECT_TRUE(selectHidden);
  EXPECT_EQ(background, kDefaultListColour);
}

TEST_F(ListBrowserTest, ChoosingATabSwitchesTheOrderAroundTheCurrentRecord) {
  startList(false);
  ui::Input in;
  in.kind = ui::Input::Kind::Press;
  in.control = kTabGroup;
  send(in);
  // By group: even ones first (N002, N004, ...), the current record N001 stays selected.
  EXPECT_EQ(selectedCell(), "N001");
  key(ui::KeyHome);
  EXPECT_EQ(selectedCell(), "N002");
}

TEST_F(ListBrowserTest, UpdateButtonsHandTheCurrentRecordToTheForm) {
  startList(false);
  key(ui::KeyDown);
  key(ui::KeyDown);
  press(kChange);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], RequestChange);
  // Two downs from N001 reach N003, which is in the buffer when Change asks.
  EXPECT_EQ(askedName_, "N003");
  key(ui::KeyInsert);
  key(ui::KeyDelete);
  // Insert, Delete and Ctrl+Enter act as the Insert, Delete and Change buttons.
  key(ui::KeyEnter | ui::kCtrl);
  EXPECT_EQ(asked_,
            (std::vector<ListRequest>{RequestChange, RequestInsert, RequestDelete, RequestChange}));
}

TEST_F(ListBrowserTest, SelectModeLeavesTheRecordInTheBufferAndCloses) {
  startList(true);
  key(ui::KeyDown);
  ui::Input dbl;
  dbl.kind = ui::Input::Kind::Mouse;
  dbl.control = kList;
  dbl.key = ui::KeyMouseLeft2;
  // The double-click lands on page row 4, N004, not on the N002 the Down key selected; in select
  // mode that completes the browse and closes the window.
  dbl.row = 4;
  dbl.zone = ui::ListZone::Cell;
  send(dbl);
  ASSERT_TRUE(rt_.waitFinished(std::chrono::seconds(10)));
  EXPECT_EQ(response_, ResponseCompleted);
  EXPECT_EQ(selectedName_, "N004");
}

TEST_F(ListBrowserTest, PopupOffersTheListsButtonsAndActsAsThem) {
  startList(true);
  ui::Input right;
  right.kind = ui::Input::Kind::Mouse;
  right.control = kList;
  right.key = ui::KeyMouseRightUp;  // the popup opens on release
  right.row = 2;
  right.zone = ui::ListZone::Cell;
  send(right);
  const auto p = driver_.popup();
  ASSERT_TRUE(p);
  // The popup lists the buttons set through SetButtons in a fixed order, then a separator, Close
  // and Help.
  EXPECT_EQ(p->second.menuText, "&Insert|&Change|&Delete|&Select|-|&Close|&Help");
  ASSERT_TRUE(driver_.answerPopup("&Change"));
  ASSERT_TRUE(driver_.waitIdle());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(askedName_, "N002");
}

TEST_F(ListBrowserTest, RegainingTheFocusAppliesANewColourAndSeesOtherStations) {
  startList(false);
  // The colour changes and another connection adds "A000" while the list is shown; neither shows
  // until the window is activated.
  colour_ = 255;
  {
    store::Connection other;
    store::FileId id = -1;
    ASSERT_EQ(other.open(decl_, dir_.file("Item.kvx"), store::OpenMode::Shared, &id), store::Ok);
    store::RecordBuffer b = store::testing::itemBuffer(decl_, Item{0, "A000", "odd", 0});
    ASSERT_EQ(other.add(id, b), store::Ok);
  }
  ui::Input in;
  in.kind = ui::Input::Kind::Activate;
  send(in);
  int background = 0;
  ASSERT_TRUE(driver_.inspect([&] { background = rt_.front()->control(kList)->background; }));
  EXPECT_EQ(background, 255);
  key(ui::KeyHome);
  // "A000" sorts before "N001", so Home reaching it shows the activation re-read the file.
  EXPECT_EQ(selectedCell(), "A000");
}

TEST_F(ListBrowserTest, ThePageHoldsTheRowsItsListHasRoomForAndKeepsItsRecordSelected) {
  startList(false);
  ui::ListPage page;
  ASSERT_TRUE(driver_.inspect([&] { page = rt_.front()->control(kList)->page.value(); }));
  EXPECT_FALSE(page.counted());  // no bar stands for the whole file
  key(ui::KeyDown);
  key(ui::KeyDown);
  key(ui::KeyDown);
  // After three downs N004 is fourth on the page. Room for 8 keeps the first row, giving N001 to
  // N008.
  room(8);
  EXPECT_EQ(firstCells(), names(1, 8));
  EXPECT_EQ(selectedCell(), "N004");
  // At three rows N004 cannot stay fourth, so the page starts at N002.
  room(3);  // the selected row stays on show, at the foot of the shorter page
  EXPECT_EQ(firstCells(), names(2, 4));
  EXPECT_EQ(selectedCell(), "N004");
  // Six rows keep the first row N002, giving N002 to N007 with N004 third.
  room(6);
  EXPECT_EQ(firstCells(), names(2, 7));
  EXPECT_EQ(selectedCell(), "N004");
  // The keys move by the page as it is now; the next tab's order and a refresh keep its length.
  key(ui::KeyPgDn);
  EXPECT_EQ(firstCells(), names(8, 13));
  EXPECT_EQ(selectedCell(), "N010");
  press(kTabGroup);
  EXPECT_EQ(firstCells().size(), 6u);
  EXPECT_EQ(selectedCell(), "N010");
  press(kTabName);
  ui::Input focus;
  focus.kind = ui::Input::Kind::Activate;
  send(focus);
  EXPECT_EQ(firstCells(), names(8, 13));
  EXPECT_EQ(selectedCell(), "N010");
  key(ui::KeyHome);
  EXPECT_EQ(firstCells(), names(1, 6));
}

TEST_F(ListBrowserTest, TheWheelMovesThroughTheFileAsTheListKeysDo) {
  startList(false);
  struct Step {
    int rows;
    int first, last;  // the page
    int selected;
  };
  // Traced from N001 on page 1–5: +3 reaches N004 on the page; +3 reaches N007, past the foot, so
  // the page becomes 3–7; +6 reaches N013 on 9–13; -3 reaches N010; -9 reaches N001 and the page
  // follows to 1–5; -3 stays; +60 stops at N030 on 26–30; +3 stays.
  const Step steps[] = {
      {3, 1, 5, 4},      // on the page
      {3, 3, 7, 7},      // past its foot the page follows
      {6, 9, 13, 13},    //
      {-3, 9, 13, 10},   //
      {-9, 1, 5, 1},     // past its head
      {-3, 1, 5, 1},     // at the file's start it stays
      {60, 26, 30, 30},  // at the file's end it stops
      {3, 26, 30, 30},   //
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.rows);
    wheel(s.rows);
    EXPECT_EQ(firstCells(), names(s.first, s.last));
    EXPECT_EQ(selectedCell(), names(s.selected, s.selected).front());
  }
  // As many Up keys take it to the same place.
  for (int i = 0; i < 8; ++i) key(ui::KeyUp);
  const std::vector<std::string> byKeys = firstCells();
  const std::string selectedByKeys = selectedCell();
  wheel(8);
  wheel(-8);
  EXPECT_EQ(firstCells(), byKeys);
  EXPECT_EQ(selectedCell(), selectedByKeys);
  // No error was raised to the sink throughout.
  EXPECT_TRUE(sink_.raised.empty());
}

TEST_F(ListBrowserTest, AtTheEndOfTheFileATallerListShowsMoreRowsAbove) {
  startList(false);
  // End shows the last full page, N026 to N030.
  key(ui::KeyEnd);
  EXPECT_EQ(firstCells(), names(26, 30));
  key(ui::KeyUp);
  // Nine rows from N026 would leave blank rows, so the page starts four earlier at N022 and still
  // ends at N030.
  room(9);  // no blank room under the last record
  EXPECT_EQ(firstCells(), names(22, 30));
  EXPECT_EQ(selectedCell(), "N029");
  room(40);  // more room than the file has rows: all of them
  EXPECT_EQ(firstCells(), names(1, 30));
  EXPECT_EQ(selectedCell(), "N029");
  // Four rows end at the selected N029, giving N026 to N029.
  room(4);
  EXPECT_EQ(firstCells(), names(26, 29));
  EXPECT_EQ(selectedCell(), "N029");
  key('n');  // the locator finds its record on a page of the room's rows
  // The locator's page keeps the four rows of the room, N001 to N004.
  EXPECT_EQ(firstCells(), names(1, 4));
  EXPECT_EQ(selectedCell(), "N001");
}

}  // namespace
}  // namespace trv::list
