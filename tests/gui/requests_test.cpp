// Message boxes, dialogs and popup menus that a program thread asks for, answered on the desktop.

#include "gui/desktop/requests.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "tests/gui/desktop_fixture.h"

namespace trv::gui {
namespace {

using testing::DesktopTest;

// Requests are asked from a program thread started with run(), so the widget they open appears on
// the desktop later; the helper below waits for it instead of reading the widget list once.
class DesktopRequests : public DesktopTest {
 protected:
  // Polls desktop.requestWidgets() until a visible widget of type W turns up and returns the last
  // such match, or null once waitFor gives up; the wait's own result is dropped because the null
  // return carries it, so callers ASSERT_NE before using the widget.
  template <class W>
  W* shown() {
    W* found = nullptr;
    (void)waitFor([&] {
      for (QWidget* w : desktop.requestWidgets())
        if (auto* t = qobject_cast<W*>(w); t && t->isVisible()) found = t;
      return found != nullptr;
    });
    return found;
  }
};

// Boxes and windows without a caption of their own carry the program's name, never the name of
// the executable; a path in a message is not broken at its "/".
TEST_F(DesktopRequests, WithoutACaptionTheProgramsNameShows) {
  // The application name is process-wide state, so it is saved here and set back at the end of the
  // test.
  const QString executable = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("Vorn Trovanel 1.2");
  std::atomic<int> answer{-1};
  run([&] {
    // Opening this untitled window lets the test check, further down, that a window without a
    // title also falls back to the application name.
    ui::WindowDecl d;  // a form opened to delete has no title
    auto w = rt->open(d);
    answer = rt->message({"Cannot read /srv/trv/DataBase/Client.kvx", "", ui::Icon::None});
  });
  auto* box = shown<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Vorn Trovanel 1.2");
  EXPECT_EQ(box->text(), "Cannot read /srv/trv/DataBase/Client.kvx");
  auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  // A label at least as wide as the path drawn on one line shows the path was not wrapped at one
  // of its slashes.
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance("/srv/trv/DataBase/Client.kvx"));
  WindowView* v = desktop.view(desktop.windows().front());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->window()->windowTitle(), "Vorn Trovanel 1.2");
  box->buttons().front()->click();
  // The box's only button answers 1: answers count the buttons from 1.
  EXPECT_TRUE(waitFor([&] { return answer == 1; }));
  QCoreApplication::setApplicationName(executable);
}

// A message often quotes what another station wrote: markup in it is text.
TEST_F(DesktopRequests, AMessageOfMarkupShowsAsItsCharacters) {
  const std::string text = "Case 7 <img src=/trv-absent/zero.png> <b>is locked</b>";
  std::atomic<int> answer{-1};
  run([&] { answer = rt->message({text, "Vorn Trovanel 1.2", ui::Icon::Exclamation}); });
  auto* box = shown<QMessageBox>();
  ASSERT_NE(box, nullptr);
  // Plain text on both the box and its label keeps the img and b tags as characters; the label's
  // text must equal the input exactly.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text().toStdString(), text);
  box->buttons().front()->click();
  EXPECT_TRUE(waitFor([&] { return answer == 1; }));
}

// defaultButton and answer are 1-based positions in buttons; press "Esc" sends the Escape key
// instead of clicking.
struct BoxCase {
  std::vector<std::string> buttons;
  int defaultButton;
  std::string press;  // a button's text, or "Esc"
  int answer;
};

// A short caption never makes the box narrower than its text: every message shows whole.
TEST_F(DesktopRequests, AShortMessageShowsWholeBesideItsCaption) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"There are no records to print for this report.", "No Records"},
      {"MS-Mail Unspecified error(s) occurred while signing in.", ""},
  };
  for (const auto& [text, caption] : cases) {
    std::atomic<int> answer{-1};
    run([&] { answer = rt->message({text, caption, ui::Icon::Information}); });
    auto* box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr) << text;
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // A wrapping label may be narrower than its one-line text, so only a non-wrapping one is held
    // to that width; either way it must end inside the box.
    if (!label->wordWrap()) {
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << text;
    }
    EXPECT_LE(label->geometry().right(), box->width()) << text;
    // The QPointer turns null when the box deletes itself, so the wait below neither reads a freed
    // box nor lets the next case find this one still shown.
    const QPointer<QMessageBox> closing(box);  // the box deletes itself once answered
    box->buttons().front()->click();
    EXPECT_TRUE(waitFor([&] { return answer == 1; }));
    (void)waitFor([&] { return !closing || !closing->isVisible(); });
  }
}

TEST_F(DesktopRequests, MessageBoxesShowTheirButtonsAndAnswerTheOnePressed) {
  // Traced: with Yes/No/Cancel, Escape answers 3, Cancel's position; with OK alone, Escape answers
  // 1; clicking Ignore, the second button, answers 2.
  const std::vector<BoxCase> cases = {
      {{"&Yes", "&No"}, 2, "&Yes", 1},
      {{"&Yes", "&No", "&Cancel"}, 3, "Esc", 3},  // Esc is Cancel
      {{"&OK"}, 1, "Esc", 1},                     // the only button
      {{"&Retry", "&Ignore"}, 1, "&Ignore", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    std::atomic<int> answer{-1};
    run([&] {
      answer = rt->message({"Delete the record?", "Vorn Trovanel 1.2", ui::Icon::Question,
                            c.buttons, c.defaultButton});
    });
    auto* box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Vorn Trovanel 1.2");
    EXPECT_EQ(box->text(), "Delete the record?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size()));
    // defaultButton is 1-based, so the first case's default 2 names "&No" at index 1.
    EXPECT_EQ(box->defaultButton()->text().toStdString(),
              c.buttons[static_cast<std::size_t>(c.defaultButton - 1)]);
    if (c.press == "Esc") {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      for (auto* b : box->buttons())
        if (b->text().toStdString() == c.press) b->click();
    }
    ASSERT_TRUE(waitFor([&] { return answer != -1; }));
    EXPECT_EQ(answer, c.answer);
    // Each case reuses run(), so the program thread must have finished before the next request is
    // asked.
    ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  }
}

TEST_F(DesktopRequests, PopupMenusAnswerTheChosenItemOrNothing) {
  std::atomic<int> answer{-1};
  // In this spec '|' separates items, a lone '-' makes a separator, '~' disables an item and
  // braces hold a submenu, as the checks on items 1, 3 and 4 confirm.
  run([&] { answer = rt->popup("&Insert|-|&Change|~&Delete|&Sort{By &Name|By &Date}"); });
  auto* menu = shown<QMenu>();
  ASSERT_NE(menu, nullptr);
  auto items = menu->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_FALSE(items[3]->isEnabled());
  ASSERT_NE(items[4]->menu(), nullptr);
  items[4]->menu()->actions()[1]->trigger();  // By Date
  // Hiding after the trigger closes the menu the way a real choice does; the answer comes from the
  // triggered item.
  menu->hide();
  ASSERT_TRUE(waitFor([&] { return answer != -1; }));
  EXPECT_EQ(answer, 5);

  answer = -1;
  run([&] { answer = rt->popup("&Insert|&Change"); });
  menu = shown<QMenu>();
  ASSERT_NE(menu, nullptr);
  // Closing the menu with nothing chosen answers 0.
  menu->hide();
  ASSERT_TRUE(waitFor([&] { return answer != -1; }));
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(endProgram());
}

TEST_F(DesktopRequests, APopupAskedBelowAListsColumnOpensThereWithItsCheckMarks) {
  std::atomic<int> answer{-1};
  run([&] {
    ui::WindowDecl d;
    d.title = "Items";
    d.controls = {ui::list("?List", {{"Name", 20, "@s20"}, {"Group", 12, "@s12"}, {"Nr", 6, "@n6"}})
                      .withNumber(1)
                      .size(40, 6)};
    auto w = rt->open(d);
    // The list was given number 1, and the 2 places the menu under its second column (header
    // section 1); a leading '-' or '+' makes an item checkable, unchecked or checked, and is not
    // shown in its text.
    answer = rt->popup("-Fixed|+Border|Sort", 1, 2);
  });
  auto* menu = shown<QMenu>();
  ASSERT_NE(menu, nullptr);
  auto* tree = qobject_cast<QTreeView*>(desktop.view(desktop.windows().front())->controlWidget(1));
  ASSERT_NE(tree, nullptr);
  // Its top left corner on the list's lower edge, within the second column.
  const QHeaderView* h = tree->header();
  // Section positions are relative to the header's viewport, so they are mapped to screen
  // coordinates before comparing with the menu's position.
  const int left = h->mapToGlobal(QPoint(h->sectionViewportPosition(1), 0)).x();
  EXPECT_EQ(menu->y(), tree->mapToGlobal(QPoint(0, tree->height())).y());
  EXPECT_GT(menu->x(), left);
  EXPECT_LT(menu->x(), left + h->sectionSize(1));
  const auto items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "Fixed");
  EXPECT_TRUE(items[0]->isCheckable());
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isCheckable() && items[1]->isChecked());
  EXPECT_FALSE(items[2]->isCheckable());
  menu->hide();
  ASSERT_TRUE(waitFor([&] { return answer != -1; }));
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(endProgram());
}

TEST_F(DesktopRequests, AnOpenBoxIsAnsweredAsCancelledWhenTheProgramEnds) {
  std::atomic<int> answer{-1};
  // A box asked with no buttons listed still shows; ending the program while it is open answers 0,
  // and the desktop drops the widget afterwards.
  run([&] { answer = rt->message({"Still there?", "Vorn Trovanel 1.2"}); });
  ASSERT_NE(shown<QMessageBox>(), nullptr);
  ASSERT_TRUE(endProgram());
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(waitFor([&] { return desktop.requestWidgets().empty(); }));
}

TEST_F(DesktopRequests, DialogsAnswerTheirChoiceAndFileDialogsMoveTheCurrentFolder) {
  namespace fs = std::filesystem;
  fs::path dir = testing::scratchPath("trv_dialogs");
  fs::create_directories(dir);
  // The file must exist for the open dialog to accept it.
  std::ofstream(dir / "VKT.csv") << "heading\n";
  rt->setCurrentFolder(dir);
  std::atomic<bool> done{false};
  ui::Answer file;
  run([&] {
    // The mask list holds name and pattern pairs; only the first becomes Qt's first filter,
    // checked below.
    file = rt->dialog({ui::DialogKind::FileOpen,
                       "Import Clients",
                       "Comma separated|*.csv|All files|*.*",
                       "VKT.csv",
                       0,
                       {}});
    done = true;
  });
  auto* d = shown<QFileDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Import Clients");
  EXPECT_EQ(d->nameFilters().front(), "Comma separated (*.csv)");
  d->selectFile(QString::fromStdString((dir / "VKT.csv").string()));
  static_cast<QDialog*>(d)->accept();  // as the Open button does
  ASSERT_TRUE(waitFor([&] { return done.load(); }));
  EXPECT_TRUE(file.ok);
  EXPECT_EQ(fs::path(file.path), dir / "VKT.csv");
  // Accepting a file leaves the runtime's current folder at that file's folder.
  EXPECT_EQ(rt->currentFolder(), dir);

  done = false;
  ui::Answer colour;
  run([&] {
    // The initial colour keeps red in its low byte: 0xC5FEF4 gives red F4, green FE, blue C5.
    colour = rt->dialog({ui::DialogKind::Colour, "", "", "", 12975860, {}});
    done = true;
  });
  auto* c = shown<QColorDialog>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->currentColor(), QColor(0xF4, 0xFE, 0xC5));  // 12975860 is 0xC5FEF4
  c->setCurrentColor(QColor(255, 0, 0));
  c->accept();
  ASSERT_TRUE(waitFor([&] { return done.load(); }));
  EXPECT_TRUE(colour.ok);
  // Pure red comes back in that same order, 255 in the low byte.
  EXPECT_EQ(colour.colour, 0x0000FF);
  EXPECT_TRUE(endProgram());
  fs::remove_all(dir);
}

TEST(NameFilters, TurnsMaskListsIntoQtFilters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Text files|*.txt|All files|*.*", "Text files (*.txt);;All files (*)"},
      {"Comma separated|*.csv;*.txt", "Comma separated (*.csv *.txt)"},
      {"Dangling", ""},
      {"", ""},
  };
  // Traced: pairs are joined by ";;", ';' between masks becomes a space and "*.*" becomes "*"; a
  // name without a mask, or an empty list, gives an empty filter.
  for (const auto& [masks, qt] : cases) EXPECT_EQ(nameFilters(masks).toStdString(), qt) << masks;
}

}  // namespace
}  // namespace trv::gui
