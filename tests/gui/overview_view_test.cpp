// The action overview at the desktop over long queues: its lists hold a page of widget rows, as
// many as the list has room for, under a scroll bar standing for the whole queue, and a refresh
// after a rescan leaves the selected case where the user had it.

#include <QScrollBar>
#include <QTreeWidget>
#include <string>

#include "cases/overview/action_queues.h"
#include "core/queues/shared_queues.h"
#include "tests/gui/program_fixture.h"

namespace trv::gui::testing {
namespace {

// AFT entries for cases first, first+1, ... in the queue's order (by time, a minute apart).
core::QueueContents toProcess(std::uint32_t first, std::uint32_t count, std::int32_t fromTime) {
  core::QueueContents c;
  for (std::uint32_t i = 0; i < count; ++i) {
    core::QueueEntry e;
    e.NR = i + 1;
    e.CASENR = first + i;
    e.PRIORITY = "Medium";
    e.CLIENT = "ACME";
    e.FASE = "Esc1";
    e.Date = *text::dateNumber(2002, 5, 7);
    e.Time = fromTime + static_cast<std::int32_t>(i) * 6000;
    e.PROBLEM = "Problem " + std::to_string(first + i);
    e.OWNER = "Admin";
    e.STATUS = "Active";
    c.AFT.push_back(e);
  }
  return c;
}

class OverviewView : public ProgramDesktopTest {
 protected:
  QTreeWidget* openOverview() {
    run([this] {
      if (const forms::ProcedureEntry* e = state_->procedures.find("ActionQueues")) e->body({});
    });
    WindowView* found = nullptr;
    (void)waitFor([&] {
      for (ui::WindowId id : desktop.windows())
        if (WindowView* v = desktop.view(id);
            v && v->window()->windowTitle().startsWith("All Open Case"))
          found = v;
      return found != nullptr;
    });
    overview_ = found;
    return widget<QTreeWidget>(found, cases::OverviewListToProcess);
  }
  // The whole rows the list's rows area has room for.
  static int roomOf(QTreeWidget* t) {
    return t->viewport()->height() / t->visualItemRect(t->topLevelItem(0)).height();
  }
  static QScrollBar* pageBar(QTreeWidget* t) { return t->findChild<QScrollBar*>("trvPageBar"); }
  WindowView* overview_ = nullptr;
  static QString caseAt(QTreeWidget* t, int row) {
    QTreeWidgetItem* item = t->topLevelItem(row);
    return item ? item->text(1) : QString();
  }
  static int currentRow(QTreeWidget* t) {
    return t->currentIndex().isValid() ? t->currentIndex().row() : -1;
  }
};

TEST_F(OverviewView, AListHoldsAPageAndARefreshKeepsTheSelectedCaseInPlace) {
  state_->queues.replace(toProcess(1001, 5000, *text::timeNumber(0, 1)));
  QTreeWidget* tree = openOverview();
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(waitFor([&] { return caseAt(tree, 0) == "1001"; }));
  ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() == roomOf(tree); }));
  const int rows = tree->topLevelItemCount();
  ASSERT_GE(rows, 3);
  const auto caseNr = [](int n) { return QString::number(n); };

  // A page down moves the model's page; a click chooses the third row of it.
  tree->setFocus();
  ASSERT_TRUE(waitFor([&] { return tree->hasFocus(); }));
  QTest::keyClick(tree, Qt::Key_PageDown);
  ASSERT_TRUE(waitFor([&] { return caseAt(tree, 0) == caseNr(1001 + rows); }));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(2)).center());
  ASSERT_TRUE(waitFor([&] { return currentRow(tree) == 2; }));
  ASSERT_TRUE(inModel([&] {
    EXPECT_EQ(rt->front()->text(cases::OverviewProblemText),
              "Problem " + std::to_string(1003 + rows));
  }));

  // The frame's rescan finds 300 new cases ahead of it; the overview's timer shows them.
  core::QueueContents more = toProcess(9001, 300, *text::timeNumber(0, 0) + 1);
  core::QueueContents rest = toProcess(1001, 5000, *text::timeNumber(5, 1));
  for (core::QueueEntry& e : rest.AFT) e.FASE = "Esc2";  // to tell the new rows on show
  more.AFT.insert(more.AFT.end(), rest.AFT.begin(), rest.AFT.end());
  state_->queues.replace(std::move(more));
  int thread = 0;
  ASSERT_TRUE(inModel([&] { thread = rt->front()->thread(); }));
  ASSERT_TRUE(rt->postTask(thread, [this] { rt->front()->post(ui::EventTimer); }));
  ASSERT_TRUE(inModel(
      [&] { EXPECT_EQ(ui::valueNumber(rt->front()->value(cases::OverviewWaitingCount)), 5300); }));
  ASSERT_TRUE(waitFor([&] { return tree->topLevelItem(0)->text(4) == "Esc2"; }));
  EXPECT_EQ(caseAt(tree, 0), caseNr(1001 + rows));
  EXPECT_EQ(tree->topLevelItemCount(), rows);
  EXPECT_EQ(currentRow(tree), 2);
  EXPECT_EQ(caseAt(tree, 2), caseNr(1003 + rows));
}

TEST_F(OverviewView, ALongerWindowShowsMoreRowsAndTheScrollBarMovesThroughTheQueue) {
  state_->queues.replace(toProcess(1001, 5000, *text::timeNumber(0, 1)));
  QTreeWidget* tree = openOverview();
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() > 0; }));
  ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() == roomOf(tree); }));
  const int before = tree->topLevelItemCount();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(1)).center());
  ASSERT_TRUE(waitFor([&] { return currentRow(tree) == 1; }));

  // The scroll bar stands for all 5000 cases, a page at a time.
  QScrollBar* bar = pageBar(tree);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 5000 - before);
  EXPECT_EQ(bar->pageStep(), before);

  // Taller: the list fills with more rows, the selected case still second.
  QWidget* window = overview_->window();
  window->resize(window->width(),
                 window->height() + 12 * tree->visualItemRect(tree->topLevelItem(0)).height());
  ASSERT_TRUE(waitFor([&] {
    return tree->topLevelItemCount() > before && tree->topLevelItemCount() == roomOf(tree);
  }));
  EXPECT_EQ(caseAt(tree, 1), "1002");
  EXPECT_EQ(currentRow(tree), 1);
  const int taller = tree->topLevelItemCount();
  saveArtefact(window, "overview_taller.png");

  // Dragged down the bar: the page from there, the selection second on it.
  bar->setValue(2500);
  ASSERT_TRUE(waitFor([&] { return caseAt(tree, 0) == "3501"; }));
  EXPECT_EQ(currentRow(tree), 1);
  ASSERT_TRUE(
      inModel([&] { EXPECT_EQ(rt->front()->text(cases::OverviewProblemText), "Problem 3502"); }));

  // Shorter again: fewer rows, none cut off.
  window->resize(window->width(),
                 window->height() - 12 * tree->visualItemRect(tree->topLevelItem(0)).height());
  ASSERT_TRUE(waitFor([&] {
    return tree->topLevelItemCount() < taller && tree->topLevelItemCount() == roomOf(tree);
  }));
  EXPECT_EQ(caseAt(tree, 1), "3502");
  EXPECT_EQ(currentRow(tree), 1);
  EXPECT_EQ(bar->value(), 2500);
}

}  // namespace
}  // namespace trv::gui::testing
