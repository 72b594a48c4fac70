// The desktop shows the window model and sends what the user does back as model input.

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <filesystem>
#include <mutex>

#include "gui/desktop/run_desktop.h"
#include "runtime/ui/use_var.h"
#include "tests/gui/desktop_fixture.h"

namespace trv::gui {
namespace {

using namespace trv::ui;
using testing::DesktopTest;

// Builds the string form of an event that the tests compare, for example "1:6" for event 1 on
// control 6, or "15 Alt+1" for an alert key off the lists.
std::string describe(const Event& e) {
  // An alert key off the lists is told by its name, wherever the focus stood.
  if (e.number == EventAlertKey && e.zone == ListZone::None)
    return std::to_string(e.number) + " " + keyName(e.key);
  std::string s = std::to_string(e.number) + ":" + std::to_string(e.control);
  // A list hit adds its row, column and zone; any zone other than header, cell or divider is
  // written as "below".
  if (e.zone != ListZone::None)
    s += " row " + std::to_string(e.row) + " col " + std::to_string(e.column) +
         (e.zone == ListZone::Header    ? " header"
          : e.zone == ListZone::Cell    ? " cell"
          : e.zone == ListZone::Divider ? " divider"
                                        : " below");
  return s;
}

// A small form: the procedure keeps its data and records the events its loop sees.
struct Form {
  // name, active and colour are bound to the use variables below; nameAtOk keeps name's value at
  // the moment OK is accepted.
  std::string name = "Ann";
  std::int64_t active = 0;
  std::string colour = "Red";
  std::string nameAtOk;
  std::vector<std::string> events;
  int timers = 0;
  Window* window = nullptr;  // read with the baton held

  // Control numbers follow the order of the declared controls from 1: the prompt is 1, the entry
  // 2, and so on to Cancel at 7.
  enum : int { kPrompt = 1, kName, kActive, kColour, kList, kOk, kCancel };

  // Opens the window and runs its accept loop until the window is closed; timer is the window's
  // timer in hundredths, 0 when not given.
  void run(UiRuntime& rt, int timer = 0) {
    WindowDecl d;
    d.title = "Client";
    d.resizable = true;
    d.timerHundredths = timer;
    d.controls = {
        prompt("?Prompt:Name", "&Name:"),
        entry("?Name", "@s20", useText("LOC:Name", name)),
        check("?Active", "&Active", useNumber("LOC:Active", active)),
        dropList("?Colour", {"Red", "Green", "Blue"}, useText("LOC:Colour", colour)),
        list("?Browse:1", {{"Name", 20, "@s20", false}, {"Cases", 6, "@n6", true}}).size(0, 5),
        button("?OK", "&OK").asDefault(),
        button("?Cancel", "&Cancel"),
    };
    // The handle from open owns the window; the raw pointer is kept so the tests can change the
    // window under the baton.
    auto w = rt.open(std::move(d));
    window = w.get();
    // The rows arrive at the desktop as a separate change after the window has opened.
    w->setRows(kList, {{{"Ann", "3"}}, {{"Bob", "12"}}, {{"Cyd", "0"}}});
    // Alerting the right mouse button makes right clicks reach the loop; this key also appears in
    // the view's passed keys.
    w->alert(KeyMouseRight);
    Event e;
    while (w->accept(e)) {
      // Timer events are only counted and never enter events, so the string checks are not
      // affected by timers.
      if (e.number == EventTimer) {
        ++timers;
        continue;
      }
      events.push_back(describe(e));
      // The name is copied when OK is accepted, which shows whether the use variable already held
      // the typed text at that point.
      if (e.number == EventAccepted && e.control == kOk) {
        nameAtOk = name;
        w->close();
      }
      if (e.number == EventCloseWindow || (e.number == EventAccepted && e.control == kCancel))
        w->close();
    }
    // Cleared after the loop, so code holding the baton sees null once the window has closed.
    window = nullptr;
  }
};

class DesktopForm : public DesktopTest {
 protected:
  Form form;
  WindowView* v = nullptr;
  // Starts the form on a program thread; view(0) is its window on the desktop.
  void SetUp() override {
    DesktopTest::SetUp();
    run([this] { form.run(*rt); });
    v = view(0);
    ASSERT_NE(v, nullptr);
  }
  // events is written by the program thread, so it is searched with the baton held.
  bool seen(const std::string& event) {
    bool found = false;
    EXPECT_TRUE(inModel([&] {
      found = std::find(form.events.begin(), form.events.end(), event) != form.events.end();
    }));
    return found;
  }
};

TEST_F(DesktopForm, ShowsTheDeclaredControlsWithTheirValues) {
  auto* name = widget<QLineEdit>(v, Form::kName);
  auto* colour = widget<QComboBox>(v, Form::kColour);
  auto* rows = widget<QTreeWidget>(v, Form::kList);
  ASSERT_TRUE(name && colour && rows);
  EXPECT_EQ(v->window()->windowTitle(), "Client");
  EXPECT_EQ(name->text(), "Ann");
  // The picture @s20 gives the entry a limit of 20 characters.
  EXPECT_EQ(name->maxLength(), 20);
  EXPECT_EQ(colour->currentText(), "Red");
  // The rows come as a later change, so the test waits for all 3 before reading them.
  ASSERT_TRUE(waitFor([&] { return rows->topLevelItemCount() == 3; }));
  EXPECT_EQ(rows->headerItem()->text(1), "Cases");
  EXPECT_EQ(rows->topLevelItem(1)->text(1), "12");
  // The prompt's & mnemonic is tied to the control declared after it, the name entry.
  EXPECT_EQ(widget<QLabel>(v, Form::kPrompt)->buddy(), name);
  saveArtefact(v->window(), "form.png");
}

TEST_F(DesktopForm, TypedTextReachesTheUseVariableOnAcceptAndEnterPressesTheDefault) {
  auto* name = widget<QLineEdit>(v, Form::kName);
  ASSERT_NE(name, nullptr);
  // Selecting all makes the typed text replace the current name.
  name->selectAll();
  QTest::keyClicks(name, "Bob");
  // Return presses the default button, OK, and the loop then closes the window and ends its
  // thread.
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  EXPECT_EQ(form.nameAtOk, "Bob");
  EXPECT_EQ(form.events.back(), "1:6");  // accepted OK after the name
  // The name entry's own "1:2" event is also recorded, before the OK at the end.
  EXPECT_NE(std::find(form.events.begin(), form.events.end(), "1:2"), form.events.end());
}

TEST_F(DesktopForm, TextTheRecordsCannotHoldStaysAsTypedAndNeverReachesTheVariable) {
  auto* name = widget<QLineEdit>(v, Form::kName);
  ASSERT_NE(name, nullptr);
  name->selectAll();
  // A letter that record fields cannot hold, typed as the keyboard would deliver it.
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                   QString::fromUtf8("\u0100da"));
  // sendEvent hands the key with its text straight to the entry, as a keyboard would deliver it.
  QApplication::sendEvent(name, &letter);
  ASSERT_EQ(name->text(), QString::fromUtf8("\u0100da"));
  // Leaving the field makes the desktop pass its text on to the model.
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(name, &leave);
  std::string shown;
  // The model's window keeps the text as typed, while the use variable below keeps its old value.
  EXPECT_TRUE(waitFor([&] {
    return inModel([&] { shown = rt->find(v->id())->text(Form::kName); }) && shown == "\u0100da";
  })) << shown;
  EXPECT_EQ(name->text(), QString::fromUtf8("\u0100da"));
  std::string kept;
  ASSERT_TRUE(inModel([&] { kept = form.name; }));
  EXPECT_EQ(kept, "Ann");
}

TEST_F(DesktopForm, ChecksAndDropListsChangeThroughTheModel) {
  auto* active = widget<QCheckBox>(v, Form::kActive);
  auto* colour = widget<QComboBox>(v, Form::kColour);
  ASSERT_TRUE(active && colour);
  QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(6, active->height() / 2));  // the box
  ASSERT_TRUE(waitFor([&] { return active->isChecked(); }));
  // Emitting activated directly chooses item 2, "Blue".
  colour->activated(2);  // what choosing "Blue" from the drop-down emits
  // "2:4" is the event the drop list's change produces, seen by the loop.
  ASSERT_TRUE(waitFor([&] { return seen("2:4"); }));
  std::int64_t flag = 0;
  std::string chosen;
  ASSERT_TRUE(inModel([&] {
    flag = form.active;
    chosen = form.colour;
  }));
  // A checked box puts 1 in its number variable.
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(chosen, "Blue");
}

TEST_F(DesktopForm, ModelChangesReachTheWidgets) {
  ASSERT_TRUE(inModel([&] {
    form.window->setTitle("Client - Change");
    form.window->setHidden(Form::kActive, true);
    form.window->setDisabled(Form::kCancel, true);
    form.window->setText(Form::kPrompt, "&Surname:");
    form.window->setValue(Form::kName, std::string("Zoe"));
    // The low byte is red here, so 0x0000FF shows as QColor(255, 0, 0) and 0xFFFF00 as cyan.
    form.window->setColours(Form::kName, 0x0000FF, 0xFFFF00);  // red on cyan
    form.window->setTip(Form::kName, "The client's name");
    // The row colours use the same byte order: 0xFF0000 shows as blue and 0x00FFFF as yellow.
    form.window->setRows(Form::kList, {{{"Dan", "1"}, 0xFF0000, 0x00FFFF}});  // blue on yellow
  }));
  auto* name = widget<QLineEdit>(v, Form::kName);
  auto* rows = widget<QTreeWidget>(v, Form::kList);
  // The test waits on the row change before checking the others.
  ASSERT_TRUE(waitFor([&] { return rows->topLevelItemCount() == 1; }));
  EXPECT_EQ(v->window()->windowTitle(), "Client - Change");
  EXPECT_TRUE(v->controlWidget(Form::kActive)->isHidden());
  EXPECT_FALSE(v->controlWidget(Form::kCancel)->isEnabled());
  EXPECT_EQ(widget<QLabel>(v, Form::kPrompt)->text(), "&Surname:");
  EXPECT_EQ(name->text(), "Zoe");
  EXPECT_EQ(name->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(name->palette().color(QPalette::Base), QColor(0, 255, 255));
  EXPECT_EQ(testing::shownTip(name->toolTip()), "The client's name");
  EXPECT_EQ(rows->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
  EXPECT_EQ(rows->topLevelItem(0)->background(1).color(), QColor(255, 255, 0));
}

// Texts another station wrote reach tips and labels: markup in them is shown as its characters,
// never loaded or drawn.
TEST_F(DesktopForm, MarkupInTipsAndLabelsShowsAsItsCharacters) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Each case pairs the text set with what the tip must show; in the third, the tip shows "\r\n"
  // as "\n".
  const Case cases[] = {
      {"<img src=/trv-absent/zero.png>", "<img src=/trv-absent/zero.png>"},
      {"<b>bold</b> &amp; <a href=x>link</a>", "<b>bold</b> &amp; <a href=x>link</a>"},
      {"Problem : <i>x</i>\r\nOwner  : y", "Problem : <i>x</i>\nOwner  : y"},
      {"Smith & Sons", "Smith & Sons"}};
  auto* name = widget<QLineEdit>(v, Form::kName);
  auto* prompt = widget<QLabel>(v, Form::kPrompt);
  ASSERT_TRUE(name && prompt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(inModel([&] {
      form.window->setTip(Form::kName, c.text);
      form.window->setText(Form::kPrompt, c.text);
    }));
    // The label must show the raw text, "\r\n" included.
    ASSERT_TRUE(waitFor([&] { return prompt->text() == QString::fromUtf8(c.text); }));
    EXPECT_EQ(testing::shownTip(name->toolTip()), QString::fromUtf8(c.shown));
    // Plain-text format keeps the tags from being drawn as rich text.
    EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
  }
  // An empty tip removes the tooltip.
  ASSERT_TRUE(inModel([&] { form.window->setTip(Form::kName, ""); }));
  EXPECT_TRUE(waitFor([&] { return name->toolTip().isEmpty(); }));
  // Every label in the window must be plain text, not only the prompt.
  for (const QLabel* label : v->window()->findChildren<QLabel*>())
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(DesktopForm, ListMouseHitsCarryRowColumnAndZone) {
  auto* rows = widget<QTreeWidget>(v, Form::kList);
  ASSERT_TRUE(rows);
  ASSERT_TRUE(waitFor([&] { return rows->topLevelItemCount() == 3; }));
  // A point 10 pixels in, on the second row, lies in the first column.
  QPoint second(10, rows->visualItemRect(rows->topLevelItem(1)).center().y());
  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, second);
  // Rows and columns are counted from 1 in events, so the item at index 1 is row 2, column 1.
  ASSERT_TRUE(waitFor([&] { return seen("1:5 row 2 col 1 cell"); }));
  EXPECT_TRUE(seen("2:5 row 2 col 1 cell"));  // the new selection came first

  QHeaderView* header = rows->header();
  // Five pixels into the second section lands in column 2.
  QPoint cases(header->sectionViewportPosition(1) + 5, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::RightButton, {}, cases);
  // A right press on the header is reported with row 0 and the header zone.
  EXPECT_TRUE(waitFor([&] { return seen("15:5 row 0 col 2 header"); }));
  EXPECT_TRUE(seen("16:5 row 0 col 2 header"));
}

TEST_F(DesktopForm, HeaderDividerHitsAndDraggedWidthsReachTheModel) {
  auto* rows = widget<QTreeWidget>(v, Form::kList);
  ASSERT_TRUE(rows);
  QHeaderView* header = rows->header();
  // The last pixel of the first section, where the divider is.
  auto edgeOfFirst = [&] {
    return QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) - 1,
                  header->height() / 2);
  };
  // The double click reaches the loop only while KeyMouseLeft2 is alerted.
  ASSERT_TRUE(inModel([&] { form.window->alert(KeyMouseLeft2); }));
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edgeOfFirst());
  ASSERT_TRUE(waitFor([&] { return seen("15:5 row 0 col 1 divider"); }));
  // A double click on a divider fits the column; it accepts nothing.
  EXPECT_FALSE(seen("1:5 row 0 col 1 divider"));  // fitting a column opens nothing

  // The user drags the first column from 20 to 30 characters and lets go on its new edge.
  ASSERT_TRUE(inModel([&] {
    form.window->unalert(KeyMouseLeft2);
    form.window->alert(KeyMouseLeftUp);
    form.events.clear();
  }));
  // The section is taken as 12 pixels plus 20 characters, so a 172-pixel section gives (172 - 12)
  // / 20 = 8 pixels a character, and the drag to 30 characters makes it 12 + 30 * 8 = 252.
  const int charPixels = (header->sectionSize(0) - 12) / 20;
  header->resizeSection(0, 12 + 30 * charPixels);
  // Releasing on the moved edge is reported as a divider release.
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edgeOfFirst());
  ASSERT_TRUE(waitFor([&] { return seen("15:5 row 0 col 1 divider"); }));
  int width = 0;
  ASSERT_TRUE(inModel([&] { width = form.window->control(Form::kList)->columns[0].width; }));
  EXPECT_EQ(width, 30);  // already kept when the release reached the procedure
  EXPECT_EQ(header->sectionSize(0), 12 + 30 * charPixels);

  // A release after a press in a column is a header release, not a divider one.
  QPoint inSecond(header->sectionViewportPosition(1) + 5, header->height() / 2);
  // A release away from the divider is reported as a header release.
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, inSecond);
  EXPECT_TRUE(waitFor([&] { return seen("15:5 row 0 col 2 header"); }));
}

TEST_F(DesktopForm, KeysHeldWithAltAndPrintScreenReachTheModelWhenTheWindowAsks) {
  auto* name = widget<QLineEdit>(v, Form::kName);
  auto* rows = widget<QTreeWidget>(v, Form::kList);
  ASSERT_TRUE(name && rows);
  ASSERT_TRUE(inModel([&] {
    // Modifier flags are ORed into the key code; the four keys asked for here are added to the
    // right mouse key alerted in Form::run.
    for (int k : {'1' | kAlt, KeyDown | kAlt, int{KeyPrintScreen}, '\'' | kCtrl})
      form.window->alert(k);
  }));
  // The alerts reach the desktop as a change of their own, so the test waits until all four are
  // passed before typing.
  ASSERT_TRUE(waitFor([&] {
    const auto& passed = v->state().passedKeys;
    return std::count_if(passed.begin(), passed.end(), [](int k) { return k != KeyMouseRight; }) ==
           4;
  }));
  QTest::keyClick(name, Qt::Key_2, Qt::AltModifier);  // not asked for
  QTest::keyClick(name, Qt::Key_1, Qt::AltModifier);
  // Alt+Down is sent to the list, so keys asked for reach the model from the list as well as from
  // a field.
  QTest::keyClick(rows, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(name, Qt::Key_Apostrophe, Qt::ControlModifier);  // the forms' ditto key
  QTest::keyClick(name, Qt::Key_Print);
  // Print is sent last; the other keys are checked once it has been seen.
  ASSERT_TRUE(waitFor([&] { return seen("15 PrintScreen"); }));
  EXPECT_TRUE(seen("15 Ctrl+'"));
  EXPECT_TRUE(seen("15 Alt+1"));
  EXPECT_TRUE(seen("15 Alt+Down"));
  EXPECT_FALSE(seen("15 Alt+2"));
}

TEST_F(DesktopForm, TheCloseBoxClosesThroughTheModel) {
  // The close box becomes close event 513, and the loop then closes the window.
  v->window()->close();
  EXPECT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  EXPECT_EQ(form.events.back(), "513:0");
  EXPECT_TRUE(waitFor([&] { return desktop.windows().empty(); }));
}

TEST_F(DesktopForm, EscInAFieldClosesThroughTheModel) {
  auto* name = widget<QLineEdit>(v, Form::kName);
  ASSERT_NE(name, nullptr);
  QTest::keyClick(name, Qt::Key_End);  // the field's text stands selected when the form opens
  QTest::keyClicks(name, "x");
  QTest::keyClick(name, Qt::Key_Escape);
  // Escape is reported as the same close event as the close box.
  EXPECT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  EXPECT_EQ(form.events.back(), "513:0");
  EXPECT_EQ(form.name, "Annx");  // what was typed is accepted before the window goes
}

TEST_F(DesktopForm, PlacementsComeFromAndGoBackToTheModel) {
  // The placement's last four values are the x, y, width and height that the window geometry must
  // match.
  ASSERT_TRUE(inModel([&] { form.window->setPlacement({false, false, 60, 40, 420, 380}); }));
  QWidget* win = v->window();
  ASSERT_TRUE(waitFor([&] { return win->geometry() == QRect(60, 40, 420, 380); }));
  // A resize made at the desktop goes back into the model's placement, while x stays 60.
  win->resize(500, 400);
  ASSERT_TRUE(waitFor([&] {
    Placement p;
    EXPECT_TRUE(inModel([&] { p = form.window->placement(); }));
    return p.width == 500 && p.height == 400 && p.x == 60;
  }));
  // The resize is also reported to the loop as event 561.
  EXPECT_TRUE(seen("561:0"));
}

TEST_F(DesktopForm, TimersFireFromTheModelsClock) {
  // Advancing the test clock by the timer's 100 must fire exactly one timer event.
  ASSERT_TRUE(inModel([&] { form.window->setTimer(100); }));
  clock.advance(100);
  ASSERT_TRUE(waitFor([&] {
    int n = 0;
    EXPECT_TRUE(inModel([&] { n = form.timers; }));
    return n == 1;
  }));
}

// A frame with a menu and a status bar, and a child list on a thread of its own.
TEST_F(DesktopTest, FrameShowsMenusStatusAndChildWindowsInside) {
  // The numbers of the menu items accepted on the frame.
  std::vector<int> accepted;
  Window* frame = nullptr;
  run([&] {
    WindowDecl d;
    d.title = "Vorn Trovanel 1.2";
    d.kind = WindowKind::Frame;
    d.statusZones = 2;
    d.resizable = true;
    // Menu items are numbered in order without the separator, so disabling 2 greys out Browse
    // Cases, items[0] below.
    MenuItemDecl file{0, "?File", "&File", {}};
    file.items = {{0, "?Browse", "&Browse Cases", {}}, {0, "", "-", {}}, {0, "?Exit", "E&xit", {}}};
    d.menu = {file};
    auto w = rt->open(std::move(d));
    frame = w.get();
    w->setStatus(1, "Ready");
    w->setMenuDisabled(2, true);
    (void)rt->start([&] {
      WindowDecl c;
      c.title = "Browse Cases";
      c.kind = WindowKind::Child;
      c.controls = {list("?Browse:1", {{"Case", 8, "@n08", true}, {"Client", 20, "@s20", false}}),
                    button("?Close", "&Close")};
      auto child = rt->open(std::move(c));
      child->setRows(1, {{{"00000001", "Ann"}}});
      Event e;
      while (child->accept(e))
        if (e.number == EventCloseWindow || e.number == EventAccepted) child->close();
    });
    Event e;
    while (w->accept(e)) {
      if (e.number == EventAccepted) accepted.push_back(e.control);
      if (e.number == EventAccepted && e.control == 3) w->close();
    }
    frame = nullptr;
  });
  // The frame opens as view 0 and the child window as view 1.
  WindowView* f = view(0);
  WindowView* child = view(1);
  ASSERT_TRUE(f && child);
  auto* main = qobject_cast<QMainWindow*>(f->window());
  ASSERT_NE(main, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(child->window());
  ASSERT_NE(sub, nullptr);
  // The child's sub-window sits in the frame's MDI area.
  EXPECT_EQ(sub->mdiArea(), f->mdiArea());

  auto menus = main->menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), "&File");
  auto items = menus[0]->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  ASSERT_TRUE(waitFor([&] { return !items[0]->isEnabled(); }));
  auto* zone = main->statusBar()->findChild<QLabel*>();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->text(), "Ready");
  saveArtefact(main, "frame.png");

  // Exit is accepted as control 3, and the frame's loop closes on it.
  items[2]->trigger();
  ASSERT_TRUE(waitFor([&] {
    bool gone = false;
    EXPECT_TRUE(inModel([&] { gone = frame == nullptr; }));
    return gone;
  }));
  EXPECT_EQ(accepted, std::vector<int>{3});  // File=1, Browse=2, Exit=3
  // The child window's thread is still running here; endProgram must report success.
  EXPECT_TRUE(endProgram());
}

TEST_F(DesktopTest, RadiosAndTabsGoThroughTheModel) {
  std::string level = "1";
  Window* w = nullptr;
  std::vector<std::string> events;
  run([&] {
    WindowDecl d;
    d.title = "Options";
    d.controls = {
        option("?Level", "Level", useText("LOC:Level", level)),  // 1
        radio("?User", "&User", "1").in(1),                      // 2
        radio("?Admin", "&Administrator", "2").in(1),            // 3
        sheet("?Sheet"),                                         // 4
        tab("?General", "General").in(4),                        // 5
        tab("?Mail", "Mail").in(4),                              // 6
        entry("?Server", "@s30").in(6),                          // 7
    };
    auto win = rt->open(std::move(d));
    w = win.get();
    Event e;
    while (win->accept(e)) {
      events.push_back(describe(e));
      if (e.number == EventCloseWindow) win->close();
    }
    w = nullptr;
  });
  WindowView* v = view(0);
  ASSERT_NE(v, nullptr);
  auto* user = widget<QRadioButton>(v, 2);
  auto* admin = widget<QRadioButton>(v, 3);
  auto* tabs = widget<QTabWidget>(v, 4);
  ASSERT_TRUE(user && admin && tabs);
  // The option's value "1" matches the User radio, so User starts checked.
  EXPECT_TRUE(user->isChecked());
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Mail");
  // The entry declared in tab 6 is placed on that tab's page.
  EXPECT_EQ(v->controlWidget(7)->parentWidget(), tabs->widget(1));

  admin->click();
  ASSERT_TRUE(waitFor([&] { return admin->isChecked() && !user->isChecked(); }));
  tabs->setCurrentIndex(1);
  std::string chosen;
  // Once the tab change on sheet 4 has been seen, the radio's value must already be in level.
  ASSERT_TRUE(waitFor([&] {
    bool seen = false;
    EXPECT_TRUE(inModel([&] {
      seen = std::find(events.begin(), events.end(), "2:4") != events.end();
      chosen = level;
    }));
    return seen;
  }));
  EXPECT_EQ(chosen, "2");
  // Selecting 1 on the sheet picks its first tab, at index 0.
  ASSERT_TRUE(inModel([&] { w->setSelected(4, 1); }));
  EXPECT_TRUE(waitFor([&] { return tabs->currentIndex() == 0; }));
  EXPECT_TRUE(endProgram());
}

TEST_F(DesktopTest, OnlyTheInnermostWindowOfAThreadTakesInput) {
  run([&] {
    WindowDecl d;
    d.title = "Browse Clients";
    d.kind = WindowKind::Child;
    d.controls = {button("?Insert", "&Insert")};
    auto list = rt->open(std::move(d));
    Event e;
    while (list->accept(e)) {
      if (e.number == EventCloseWindow) list->close();
      if (e.number != EventAccepted) continue;
      WindowDecl f;
      f.title = "Update Client";
      f.controls = {button("?OK", "&OK")};
      auto form = rt->open(std::move(f));
      Event fe;
      while (form->accept(fe))
        if (fe.number == EventAccepted || fe.number == EventCloseWindow) form->close();
    }
  });
  WindowView* list = view(0);
  ASSERT_NE(list, nullptr);
  // Insert opens the form on the same thread, nested inside the list's loop.
  widget<QPushButton>(list, 1)->click();
  WindowView* form = view(1);
  ASSERT_NE(form, nullptr);
  QWidget* insert = list->controlWidget(1);
  // While the inner form is open, the outer window's controls are disabled.
  EXPECT_FALSE(insert->isEnabled());
  EXPECT_TRUE(form->controlWidget(1)->isEnabled());
  widget<QPushButton>(form, 1)->click();
  // When the form closes, its window goes and the list's controls are enabled again.
  EXPECT_TRUE(waitFor([&] { return desktop.windows().size() == 1 && insert->isEnabled(); }));
}

TEST_F(DesktopTest, ImagesShowOnControlsAndAsTheFramesWallpaper) {
  namespace fs = std::filesystem;
  fs::path dir = testing::scratchPath("trv_desktop_images");
  fs::create_directories(dir);
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(QColor(10, 120, 200));
  ASSERT_TRUE(logo.save(QString::fromStdString((dir / "Logo.jpg").string()), "JPEG"));
  desktop.setImageFolder(dir);  // relative image names resolve here
  // Never in the current folder, which a file dialog may have moved into a shared one.
  const fs::path shared = dir / "shared";
  fs::create_directories(shared);
  QImage planted(60, 60, QImage::Format_RGB32);
  planted.fill(Qt::red);
  // The planted images are 60x60, so a logo read from the current folder would show a different
  // size, and a Nothing.jpg read from there would not be missing.
  ASSERT_TRUE(planted.save(QString::fromStdString((shared / "Logo.jpg").string()), "JPEG"));
  ASSERT_TRUE(planted.save(QString::fromStdString((shared / "Nothing.jpg").string()), "JPEG"));
  // The current folder points at the planted copies.
  rt->setCurrentFolder(shared);
  run([&] {
    WindowDecl f;
    f.title = "Vorn Trovanel 1.2";
    f.kind = WindowKind::Frame;
    f.controls = {image("?Wallpaper", "Logo.jpg")};
    auto frame = rt->open(std::move(f));
    WindowDecl d;
    d.title = "Splash";
    d.controls = {image("?Logo", "Logo.jpg"), image("?Missing", "Nothing.jpg")};
    auto splash = rt->open(std::move(d));
    Event e;
    while (splash->accept(e))
      if (e.number == EventCloseWindow) splash->close();
  });
  WindowView* frame = view(0);
  WindowView* splash = view(1);
  ASSERT_TRUE(frame && splash);
  // The frame's image control becomes the MDI area's background texture.
  EXPECT_FALSE(frame->mdiArea()->background().textureImage().isNull());
  auto* shown = widget<QLabel>(splash, 1);
  ASSERT_NE(shown, nullptr);
  // The 40x20 size shows the logo came from the image folder.
  EXPECT_EQ(shown->pixmap().size(), QSize(40, 20));
  EXPECT_TRUE(widget<QLabel>(splash, 2)->pixmap().isNull());  // a missing file shows nothing
  saveArtefact(splash->window(), "splash.png");
  EXPECT_TRUE(endProgram());
  fs::remove_all(dir);
}

// The rectangle of the dark pixels of an image (text drawn on a light background).
QRect ink(const QImage& image) {
  // Pixels with a grey value below 96 count as ink; the result is empty when there are none.
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 96) r |= QRect(x, y, 1, 1);
  return r;
}

TEST_F(DesktopTest, TurnedStringsStandUpAndAWindowsImageGoesToTheClipboard) {
  // A user event number that the loop answers by copying and opening.
  constexpr int kCopy = 2000;
  ServiceResult copied;
  // ok starts true, so the checks below show that shellOpen itself reported failure.
  ServiceResult opened{true, 0, {}};
  ServiceResult openedBare{true, 0, {}};
  int copies = 0;
  run([&] {
    WindowDecl d;
    d.title = "Graph";
    d.controls = {string("?Flat", "January February").withNumber(1).at(1, 1),
                  string("?Turned", "January February").withNumber(2).turned(900).at(2, 1)};
    auto w = rt->open(std::move(d));
    Event e;
    while (w->accept(e)) {
      if (e.number == kCopy) {
        copied = rt->copyWindowImage(w->id());
        // A file that is not there is not handed to the desktop's opener.
        opened = rt->shellOpen("/nonexistent/trv/XPort.CSV");
        // Nor is a bare name, which is a file of the current folder, not a web address.
        openedBare = rt->shellOpen("trv-missing-XPort.CSV");
        ++copies;
      }
      if (e.number == EventCloseWindow) w->close();
    }
  });
  WindowView* v = view(0);
  ASSERT_NE(v, nullptr);
  auto* flat = widget<QLabel>(v, 1);
  auto* turned = widget<QLabel>(v, 2);
  ASSERT_TRUE(flat && turned);
  EXPECT_GT(flat->sizeHint().width(), flat->sizeHint().height());
  // The turned string's size hint is the flat one with width and height swapped.
  EXPECT_EQ(turned->sizeHint(), flat->sizeHint().transposed());
  // The text reads upwards: its ink is taller than wide.
  turned->resize(turned->sizeHint());
  const QRect drawn = ink(turned->grab().toImage());
  ASSERT_FALSE(drawn.isEmpty());
  // Ink more than 3 times taller than wide means the text runs up the label.
  EXPECT_GT(drawn.height(), 3 * drawn.width());
  saveArtefact(v->window(), "turned_legend.png");

  // Cleared first, so the image read afterwards can only come from the copy.
  QGuiApplication::clipboard()->clear();
  Window* model = nullptr;
  ASSERT_TRUE(inModel([&] { model = rt->front(); }));
  // Posting the event on the model side makes the loop run the copy.
  ASSERT_TRUE(inModel([&] { model->post(kCopy); }));
  ASSERT_TRUE(waitFor([&] {
    int n = 0;
    EXPECT_TRUE(inModel([&] { n = copies; }));
    return n == 1;
  }));
  EXPECT_TRUE(copied.ok) << copied.detail;
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.error, 2);
  EXPECT_FALSE(openedBare.ok);
  EXPECT_EQ(openedBare.error, 2);
  const QImage image = QGuiApplication::clipboard()->image();
  // The clipboard holds an image the size of the window's grab.
  EXPECT_EQ(image.size(), v->window()->grab().size());
  EXPECT_TRUE(endProgram());
}

// Runs the desktop with one window of this title and kind until it closes; `act` is called on
// every visible top-level widget, every 20 ms, with a timer to stop once it has acted. True when
// the window saw its close and runDesktop returned 0.
bool runOneWindow(const std::string& title, WindowKind kind,
                  const std::function<void(QWidget*, QTimer&)>& act) {
  // Makes sure the Qt application exists before the timer and desktop are used.
  testing::qtApp();
  // A manual clock fixes the time the desktop and program body see.
  text::ManualClock clock{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  bool closed = false;
  QTimer actor;
  // On each tick act gets every visible top-level widget with the title; act may stop the timer
  // itself.
  QObject::connect(&actor, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QString::fromStdString(title)) act(w, actor);
  });
  actor.start(20);
  int argc = 1;
  // argv needs writable char arrays, so the program name is copied into one.
  char name[] = "trvnel01";
  char* argv[] = {name, nullptr};
  // The program body opens the one window and loops until a close event, which it records.
  int code = runDesktop(argc, argv, clock, [&](UiRuntime& rt, report::ReportOutput&) {
    WindowDecl d;
    d.title = title;
    d.kind = kind;
    auto w = rt.open(std::move(d));
    Event e;
    while (w->accept(e))
      if (e.number == EventCloseWindow) {
        closed = true;
        w->close();
      }
  });
  EXPECT_EQ(code, 0);
  // True only when the close was seen and runDesktop returned 0.
  return closed && code == 0;
}

TEST(RunDesktop, RunsTheProgramBodyAndReturnsWhenItEnds) {
  // The sign-on window is closed through its close box once it shows.
  EXPECT_TRUE(runOneWindow("Vorn Trovanel 1.2 - Logon", WindowKind::Modal,
                           [](QWidget* w, QTimer&) { w->close(); }));
}

TEST(RunDesktop, AStopSignalClosesTheFrameAsItsCloseBoxDoes) {
  // The desktop session ends once the frame shows.
  EXPECT_TRUE(runOneWindow("Frame", WindowKind::Frame, [](QWidget*, QTimer& actor) {
    // The timer is stopped first so the signal is raised once; the frame must then see a close
    // event as with its close box.
    actor.stop();
    std::raise(SIGTERM);
  }));
}

}  // namespace
}  // namespace trv::gui
