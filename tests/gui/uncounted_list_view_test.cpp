// A list holding a page of a list whose rows are not counted (a data file's list) at the
// desktop: it tells the rows it has room for as the window is sized, and has no scroll bar
// standing for the whole list.

#include <QScrollBar>
#include <QTreeWidget>
#include <string>

#include "tests/gui/desktop_fixture.h"

namespace trv::gui {
namespace {

using namespace trv::ui;

constexpr int kList = 1;

class UncountedList : public testing::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    run([this] {
      WindowDecl d;
      d.title = "Records";
      d.resizable = true;
      d.controls = {list("?Browse:1", {{"Nr", 8, "@n8"}, {"Name", 20, "@s20"}}).size(40, 20)};
      auto w = rt->open(std::move(d));
      w->setListPage(kList, ListPage{ListPage::kNotCounted, 0});
      // As a file's browser does: a page as long as the room, 20 rows until it is measured.
      auto fill = [&w](int rows) {
        std::vector<ListRow> page;
        for (int i = 1; i <= rows; ++i) page.push_back({{std::to_string(i), "Row"}});
        w->setRows(kList, std::move(page));
      };
      fill(20);
      Event e;
      while (w->accept(e)) {
        if (e.number == EventPageRoom) fill(w->control(kList)->roomRows);
        if (e.number == EventCloseWindow) w->close();
      }
    });
    tree = widget<QTreeWidget>(view(0), kList);
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() > 0; }));
  }
  // The whole rows the list's rows area has room for.
  int room() const {
    return tree->viewport()->height() / tree->visualItemRect(tree->topLevelItem(0)).height();
  }
  bool fits() const {
    return tree->topLevelItemCount() == room() &&
           tree->visualItemRect(tree->topLevelItem(tree->topLevelItemCount() - 1)).bottom() <
               tree->viewport()->height();
  }

  QTreeWidget* tree = nullptr;
};

TEST_F(UncountedList, ShowsTheRowsItHasRoomForWithNoBarForTheWholeList) {
  ASSERT_TRUE(waitFor([&] { return fits(); }));
  EXPECT_EQ(tree->findChild<QScrollBar*>("trvPageBar"), nullptr);
  EXPECT_FALSE(tree->verticalScrollBar()->isVisible());
  const int before = tree->topLevelItemCount();
  const int row = tree->visualItemRect(tree->topLevelItem(0)).height();
  QWidget* window = view(0)->window();
  window->resize(window->width(), window->height() + 8 * row);
  ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() > before && fits(); }));
  window->resize(window->width(), window->height() - 12 * row);
  ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() < before && fits(); }));
  EXPECT_FALSE(tree->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace trv::gui
