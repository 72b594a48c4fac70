// Every window of the program opened on a screen of an ordinary size, checked as a person would
// look at it: the window lies inside the screen (a child window inside the frame's work area)
// and, where it can be resized, can be made small enough for it; every control lies inside its
// window; no two input controls overlap; every text fits its control by the font's metrics; and
// Tab visits the controls in the order they are declared. Each window checked is printed.

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTreeWidget>
#include <iostream>
#include <set>
#include <sstream>

#include "cases/overview/action_queues.h"
#include "core/calendar/calendar.h"
#include "core/signon/logon.h"
#include "gui/desktop/desktop_report_output.h"
#include "runtime/forms/form_globals.h"
#include "runtime/forms/procedures.h"
#include "runtime/ui/events.h"
#include "tests/gui/layout_screen.h"
#include "tests/gui/program_fixture.h"

namespace trv::gui::testing {
namespace {

using ui::ControlKind;

// Formats a rectangle as "WxH at X,Y" for the printed log and for failure messages; a 640 by 480
// rectangle at 10,20 gives "640x480 at 10,20".
std::string str(const QRect& r) {
  std::ostringstream o;
  o << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
  return o.str();
}

// Input controls are the kinds that take the focus, except Tab, which is left out of the overlap
// check even though it takes the focus.
bool inputKind(ControlKind k) {
  return ui::takesFocus(k) && k != ControlKind::Tab;
}

// What a control shows as its text, without mnemonic markers.
QString plain(QString text) {
  // "&&" stands for a literal ampersand, so it is parked as \x01 while the single '&' mnemonic
  // markers are removed, then restored; "Save && &Exit" becomes "Save & Exit".
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace("\x01", "&");
  return text;
}

// Multi-line text is as wide as its widest line, so each '\n'-separated line is measured on its
// own; empty text gives 0.
int textWidth(const QFontMetrics& m, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, m.horizontalAdvance(line));
  return widest;
}

// A procedure opened with a request and an argument, then controls pressed in the windows it
// opens ("title start|?Equate"), each followed by a look at every window open.
struct Opening {
  // A procedure is opened with request 0, an empty argument and no presses unless given; each
  // press is "window title start|control equate".
  Opening(const char* p, int r = 0, std::string a = {}, std::vector<std::string> then = {})
      : procedure(p), request(r), arg(std::move(a)), presses(std::move(then)) {}
  // Kept as a raw pointer and later copied into procedure_, so it must outlive the test; the
  // string literals of the instantiation below do.
  const char* procedure;
  // Written to NextRequest just before the procedure starts, so the procedure reads it as its
  // insert or change request.
  int request;
  std::string arg;
  std::vector<std::string> presses;
};

// Runs the program's procedures on the desktop, then measures each window and message box they
// open against the screen, each control against its window, the input controls against each other,
// texts against font metrics, and Tab order against declaration order.
class Layout : public ProgramDesktopTest {
 protected:
  // The report output is made on first request and kept until TearDown, bound to this runtime and
  // desktop.
  report::ReportOutput* reportOutput() override {
    if (!reports_) reports_ = std::make_unique<DesktopReportOutput>(*rt, desktop);
    return reports_.get();
  }
  // The report output is reset only after the base fixture's own teardown has run.
  void TearDown() override {
    ProgramDesktopTest::TearDown();
    reports_.reset();
  }

  // Checks the screen size, fills a small database, registers the date picker, and opens a frame
  // that stays open for the whole test, holding the child windows.
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    const QSize screen = layoutScreenSize();
    // Every fit check below measures against this screen, so a platform that ignored the size
    // would make all of them meaningless.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), screen)
        << "the offscreen platform did not take the screen size";
    // A small database: a client, a product, users of each level, open and closed cases.
    for (const core::FieldValues& r : std::vector<core::FieldValues>{
             {{"CLI:SName", "ACME"}, {"CLI:LName", "Acme Ltd"}, {"CLI:Phone", "555-1234"}},
             {{"SLA:IDProduct", "WID"}, {"SLA:Product", "Widget"}},
             {{"IDE:Name", "Bob"},
              {"IDE:PassWord", "pw"},
              {"IDE:Level", "0"},
              {"IDE:Qualification", "User"}},
             {{"SER:CaseNr", "1"},
              {"SER:SName", "ACME"},
              {"SER:LName", "Acme Ltd"},
              {"SER:SProblem", "Printer jams"},
              {"SER:Status", "Active"},
              {"SER:Owner", "Admin"},
              {"SER:Priority", "Medium"},
              {"SER:IDProduct", "WID"},
              {"SER:Product", "Widget"}},
             {{"SER:CaseNr", "2"},
              {"SER:SName", "ACME"},
              {"SER:Status", "Closed"},
              {"SER:Owner", "Bob"}},
             {{"ARC:CASENR", "1"},
              {"ARC:SNAME", "ACME"},
              {"ARC:SProblem", "Smudges"},
              {"ARC:STATUS", "Closed"},
              {"ARC:OWNER", "Admin"}},
         }) {
      // A failed insert stops SetUp with the database tool's message.
      const core::ToolResult done = core::insertRecord(database(), r);
      ASSERT_TRUE(done.ok) << done.message;
    }
    // The date picker, as the case form's "Pick Other Date" opens it.
    state_->procedures.add("Calendar", forms::onCallersThread([this](std::string_view) {
                             (void)core::Calendar(*rt, *text::dateNumber(2015, 2, 1));
                           }));
    // The frame whose work area holds the child windows, as the program's own.
    run([this] {
      // The frame is resizable, has one status zone and a File menu with Exit, as the program's
      // own frame.
      ui::WindowDecl d;
      d.title = "Layout Frame";
      d.kind = ui::WindowKind::Frame;
      d.resizable = true;
      d.statusZones = 1;
      d.menu = {ui::submenu(900, "&File", {ui::menuItem(901, "E&xit")})};
      // The loop keeps accepting the frame's events for as long as it is open; only a close event
      // ends it, by closing the window.
      std::unique_ptr<ui::Window> w = rt->open(d);
      ui::Event e;
      while (w && w->accept(e))
        if (e.number == ui::EventCloseWindow) w->close();
    });
    // The frame is the first view; SetUp fails if it is missing, and waits until it is actually
    // visible before any test opens windows into it.
    frame_ = view(0);
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(waitFor([&] { return frame_->window()->isVisible(); }));
  }

  // Opens, looks at every window on the way, and closes everything again.
  void open(const Opening& o) {
    // Every failure inside this call is tagged with the procedure's name.
    SCOPED_TRACE(o.procedure);
    // procedure_ names the pictures that lookAt saves.
    procedure_ = o.procedure;
    const forms::ProcedureEntry* entry = state_->procedures.find(o.procedure);
    ASSERT_NE(entry, nullptr) << o.procedure << " is not registered";
    // The entry and the opening are copied into the lambda, so nothing refers to this frame's
    // locals once run hands the work on.
    run([this, e = *entry, o] {
      state_->globals.NextRequest = o.request;
      forms::startProcedure(state_->forms, e, o.arg);
    });
    // Opening counts as done once anything beyond the frame is open, or a request box is visible.
    ASSERT_TRUE(waitFor([&] { return desktop.windows().size() > 1 || boxShown(); }))
        << "no window opened";
    lookAtAll();
    for (const std::string& press : o.presses) {
      // For "Printing Cases|?OK" the title is "Printing Cases" and the equate "?OK"; without a
      // '|', find gives npos and npos + 1 wraps to 0, so both parts are the whole string.
      const auto bar = press.find('|');
      pressIn(QString::fromStdString(press.substr(0, bar)), press.substr(bar + 1));
      lookAtAll();
    }
    // Prints the number of distinct window titles checked so far in this test.
    closeAll();
    std::cout << "[layout] " << checked_.size() << " windows checked\n";
  }

  // True if any request widget, a message box or otherwise, is visible.
  bool boxShown() {
    for (QWidget* w : desktop.requestWidgets())
      if (w->isVisible()) return true;
    return false;
  }

  // Three rounds of an empty model call, a desktop flush and a 60 ms wait let updates posted in
  // answer to one round arrive in the next.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      (void)inModel([] {});
      desktop.flush();
      QTest::qWait(60);
    }
  }

  // Waits until some window's title starts with `start`; when several match, the last in
  // desktop.windows() order wins, and nullptr is returned on timeout.
  WindowView* titled(const QString& start) {
    WindowView* found = nullptr;
    (void)waitFor([&] {
      for (ui::WindowId id : desktop.windows())
        if (WindowView* v = desktop.view(id); v && v->window()->windowTitle().startsWith(start))
          found = v;
      return found != nullptr;
    });
    return found;
  }

  // The control number is looked up by equate in the model's control list; it stays 0 when no
  // control has that equate, and the assertion then fails unless that widget is a button.
  void pressIn(const QString& title, const std::string& equate) {
    WindowView* v = titled(title);
    ASSERT_NE(v, nullptr) << "no window " << title.toStdString();
    int number = 0;
    ASSERT_TRUE(inModel([&] {
      if (ui::Window* w = rt->find(v->id()))
        for (const ui::ControlState& c : w->controls())
          if (c.equate == equate) number = c.number;
    }));
    auto* button = qobject_cast<QAbstractButton*>(v->controlWidget(number));
    ASSERT_NE(button, nullptr) << "no button " << equate << " in " << title.toStdString();
    // The windows open before the click are remembered, so a window whose id is not among them, or
    // a visible box, proves the press opened something.
    const std::vector<ui::WindowId> before = desktop.windows();
    button->click();
    ASSERT_TRUE(waitFor([&] {
      for (ui::WindowId id : desktop.windows())
        if (std::find(before.begin(), before.end(), id) == before.end()) return true;
      return boxShown();
    })) << equate
        << " in " << title.toStdString() << " opened no window";
  }

  // Settles first so that geometry is final, then checks every visible view except the frame, then
  // every visible message box among the request widgets.
  void lookAtAll() {
    settle();
    for (ui::WindowId id : desktop.windows()) {
      WindowView* v = desktop.view(id);
      if (!v || v == frame_ || !v->window()->isVisible()) continue;
      lookAt(*v);
    }
    for (QWidget* w : desktop.requestWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) lookAt(*box);
  }

  // The available geometry leaves out what the platform reserves on the screen, such as panels.
  QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // The control list and the resizable flag are read on the model's side; if the window is already
  // gone, there are no controls and it counts as not resizable.
  void lookAt(WindowView& v) {
    std::vector<ui::ControlState> controls;
    bool resizable = false;
    ASSERT_TRUE(inModel([&] {
      if (ui::Window* w = rt->find(v.id())) {
        controls = w->controls();
        resizable = w->state().resizable;
      }
    }));
    QWidget* window = v.window();
    const std::string name = window->windowTitle().toStdString();
    std::cout << "[layout] " << name << ": " << str(window->frameGeometry()) << "\n";
    checked_.insert(name);
    // Pictures are numbered by the count of distinct titles checked so far, e.g.
    // "layout_About_1.png".
    const std::string picture =
        "layout_" + std::string(procedure_) + "_" + std::to_string(checked_.size()) + ".png";
    saveArtefact(window, picture);
    // At a real display, the whole screen as well: the window manager's frames show there.
    if (QGuiApplication::platformName() == "xcb") {
      QApplication::processEvents();
      QTest::qWait(150);
      EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
          QString::fromStdString(std::string(TRV_ARTEFACT_DIR) + "/screen_" + picture)));
    }

    // The window inside the screen, or inside the frame's work area.
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    // A child window's geometry is relative to the work area's viewport, so it is compared with
    // the viewport's own rect; a top-level window's frame geometry, decorations included, is
    // compared with the screen's available area.
    const QRect area = sub ? frame_->mdiArea()->viewport()->rect() : screenArea();
    std::cout << "[layout]   in " << str(area) << "\n";
    const QRect outer = sub ? window->geometry() : window->frameGeometry();
    EXPECT_TRUE(area.contains(outer))
        << name << ": the window (" << str(outer) << ") lies outside the "
        << (sub ? "work area" : "screen") << " (" << str(area) << ")";
    if (resizable) {
      // The least size is the larger of the size hint and the explicit minimum in each dimension,
      // e.g. a hint of 300x200 with a minimum of 400x100 gives 400x200.
      const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
      EXPECT_TRUE(least.width() <= area.width() && least.height() <= area.height())
          << name << ": cannot be made smaller than " << least.width() << "x" << least.height()
          << ", the " << (sub ? "work area" : "screen") << " is " << area.width() << "x"
          << area.height();
    }

    std::vector<std::pair<const ui::ControlState*, QRect>> inputs;
    for (const ui::ControlState& c : controls) {
      QWidget* w = v.controlWidget(c.number);
      // Skipped are controls with no widget, the window itself, hidden widgets, widgets collapsed
      // to zero maximum width, controls placed in another control's cells (cellOf not 0) and
      // images.
      if (!w || w == window || !w->isVisibleTo(window) || w->maximumWidth() == 0 || c.cellOf != 0 ||
          c.kind == ControlKind::Image)
        continue;
      const std::string control =
          name + ", control " + (c.equate.empty() ? std::to_string(c.number) : c.equate);
      // The control's rectangle in window coordinates, used for the overlap check.
      const QRect in(w->mapTo(window, QPoint(0, 0)), w->size());
      // Inside its window and inside each container on the way.
      for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        const QRect r(w->mapTo(a, QPoint(0, 0)), w->size());
        if (!a->rect().contains(r)) {
          ADD_FAILURE() << control << " (" << str(r) << ") lies outside "
                        << (a == window ? std::string("its window") : "its container") << " ("
                        << str(a->rect()) << ")";
          break;
        }
        if (a == window) break;
      }
      if (inputKind(c.kind)) inputs.push_back({&c, in});
      checkText(control, c, *w);
    }
    // Every pair of input controls is compared; an overlap is excused when one control's widget is
    // an ancestor of the other's, as a sheet holding its tabs' controls.
    for (std::size_t i = 0; i < inputs.size(); ++i)
      for (std::size_t j = i + 1; j < inputs.size(); ++j)
        if (inputs[i].second.intersects(inputs[j].second) &&
            !contains(v, *inputs[i].first, *inputs[j].first) &&
            !contains(v, *inputs[j].first, *inputs[i].first))
          ADD_FAILURE() << name << ": " << inputs[i].first->equate << " (" << str(inputs[i].second)
                        << ") and " << inputs[j].first->equate << " (" << str(inputs[j].second)
                        << ") overlap";
    checkFocusOrder(v, name, controls);
  }

  // Whether control `outer` holds `inner` (a sheet its tabs' controls).
  static bool contains(WindowView& v, const ui::ControlState& outer,
                       const ui::ControlState& inner) {
    // False when either control has no widget.
    QWidget* o = v.controlWidget(outer.number);
    QWidget* i = v.controlWidget(inner.number);
    return o && i && o->isAncestorOf(i);
  }

  // Texts are measured according to the widget's type; other widget types are not measured.
  void checkText(const std::string& control, const ui::ControlState& c, QWidget& w) {
    const QFontMetrics m(w.font());
    if (auto* label = qobject_cast<QLabel*>(&w); label && label->pixmap().isNull()) {
      // Labels that wrap words, show nothing or are drawn at an angle are not measured, and labels
      // showing a picture never reach here.
      if (label->wordWrap() || label->text().isEmpty() || c.angle != 0) return;
      const QString text = plain(label->text());
      const int need = textWidth(m, text);
      const int lines = static_cast<int>(text.count('\n')) + 1;
      EXPECT_LE(need, label->contentsRect().width())
          << control << ": the text \"" << text.toStdString() << "\" needs " << need
          << " px, the control is " << label->contentsRect().width() << " px wide";
      // Two pixels of slack on the height: two lines at a font height of 15 need 30 px and still
      // pass in a contents rect 28 px high.
      EXPECT_LE(lines * m.height(), label->contentsRect().height() + 2)
          << control << ": " << lines << " lines need " << lines * m.height()
          << " px, the control is " << label->contentsRect().height() << " px high";
    } else if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
      if (button->text().isEmpty()) return;
      // A button is measured by its own size hint, which includes its frame and margins as well as
      // the text.
      EXPECT_LE(button->sizeHint().width(), button->width())
          << control << ": the text \"" << plain(button->text()).toStdString() << "\" needs "
          << button->sizeHint().width() << " px, the control is " << button->width() << " px wide";
    } else if (auto* group = qobject_cast<QGroupBox*>(&w); group && !group->title().isEmpty()) {
      // A caption needs its text width plus two average character widths for the frame around it;
      // a 100 px caption at 7 px per character needs 114 px.
      const int need = m.horizontalAdvance(plain(group->title())) + 2 * m.averageCharWidth();
      EXPECT_LE(need, group->width())
          << control << ": the caption \"" << plain(group->title()).toStdString() << "\" needs "
          << need << " px, the group is " << group->width() << " px";
    } else if (auto* entry = qobject_cast<QLineEdit*>(&w); entry && entry->isReadOnly()) {
      // Only read-only entries are measured, by text width plus 6 px of margin.
      const int need = m.horizontalAdvance(entry->text()) + 6;
      EXPECT_LE(need, entry->width())
          << control << ": the text \"" << entry->text().toStdString() << "\" needs " << need
          << " px, the control is " << entry->width() << " px wide";
    }
  }

  // A message box must lie inside the screen's available area and be wide enough for its caption.
  void lookAt(QMessageBox& box) {
    const std::string name = "message box " + box.windowTitle().toStdString();
    std::cout << "[layout] " << name << ": " << str(box.frameGeometry()) << "\n";
    checked_.insert(name);
    EXPECT_TRUE(screenArea().contains(box.frameGeometry()))
        << name << " (" << str(box.frameGeometry()) << ") lies outside the screen";
    // The caption shows whole in the title bar, beside its close button.
    const QFontMetrics m(QApplication::font("QMdiSubWindowTitleBar"));
    // The caption is measured in the MDI title bar font, with three line heights and 16 px added:
    // a 200 px title at a 16 px line height needs 200 + 48 + 16 = 264 px.
    const int need = m.horizontalAdvance(box.windowTitle()) + 3 * m.height() + 16;
    EXPECT_LE(need, box.width()) << name << ": the caption needs " << need << " px, the box is "
                                 << box.width() << " px wide";
  }

  // The control of a widget or of the part of it that takes the focus; 0 for none.
  int controlOf(WindowView& v, const std::vector<ui::ControlState>& controls, QWidget* w) {
    // Walks up from the widget towards the window and returns the first ancestor that is some
    // control's widget, so an inner part of a control maps to the control itself; reaching the
    // window or null gives 0.
    for (; w && w != v.window(); w = w->parentWidget())
      for (const ui::ControlState& c : controls)
        if (v.controlWidget(c.number) == w) return c.number;
    return 0;
  }

  void checkFocusOrder(WindowView& v, const std::string& name,
                       const std::vector<ui::ControlState>& controls) {
    QWidget* window = v.window();
    std::vector<int> visited;
    QWidget* w = window;
    // The focus chain is followed from the window until it comes back round or ends; the 2000-step
    // guard ends a chain that never returns to the window.
    for (int guard = 0; guard < 2000; ++guard) {
      w = w->nextInFocusChain();
      if (!w || w == window) break;
      // Only widgets inside this window that are visible in it, enabled and reachable by Tab
      // count.
      if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled() ||
          !(w->focusPolicy() & Qt::TabFocus))
        continue;
      const int n = controlOf(v, controls, w);
      // Consecutive stops on the same control are counted once, so a control with two focusable
      // parts appears once in the order.
      if (n != 0 && (visited.empty() || visited.back() != n)) visited.push_back(n);
    }
    // The visited controls are put into declaration order; controls Tab never reaches are ignored,
    // so only the order is compared, e.g. a visit of 3,1,2 against a declared 1,2,3 fails.
    std::vector<int> declared;
    for (const ui::ControlState& c : controls)
      if (std::find(visited.begin(), visited.end(), c.number) != visited.end())
        declared.push_back(c.number);
    // Turns control numbers into their equates, or their numbers when they have none, for the
    // printed order and the failure message.
    auto equates = [&](const std::vector<int>& numbers) {
      std::string s;
      for (int n : numbers)
        for (const ui::ControlState& c : controls)
          if (c.number == n) s += (c.equate.empty() ? std::to_string(n) : c.equate) + " ";
      return s;
    };
    std::cout << "[layout]   Tab: " << equates(visited) << "\n";
    EXPECT_EQ(visited, declared) << name << ": Tab goes " << equates(visited)
                                 << "\n  declared order " << equates(declared);
  }

  void closeAll() {
    // Each round first answers every visible request, and loops again if it answered any;
    // otherwise it closes the newest window other than the frame, and returns once only the frame
    // is left. After 40 rounds the count still open is reported as a failure.
    for (int round = 0; round < 40; ++round) {
      settle();
      bool answered = false;
      for (QWidget* w : desktop.requestWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
          // Nothing is saved on the way out.
          QAbstractButton* b = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
          for (QAbstractButton* no : box->buttons())
            if (plain(no->text()) == "No") b = no;
          if (b) b->click();
        } else {
          w->close();
        }
        answered = true;
      }
      if (answered) continue;
      auto ids = desktop.windows();
      if (ids.size() <= 1) return;
      // Windows are walked newest first, so a child closes before the window that opened it.
      for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (WindowView* v = desktop.view(*it); v && v != frame_) {
          v->window()->close();
          break;
        }
    }
    ADD_FAILURE() << "windows stay open: " << desktop.windows().size() - 1;
  }

  // Made on first use by reportOutput and reset after the base teardown.
  std::unique_ptr<DesktopReportOutput> reports_;
  WindowView* frame_ = nullptr;
  const char* procedure_ = "";
  // Distinct titles checked in this test; its size numbers the pictures and is printed after each
  // opening.
  std::set<std::string> checked_;
};

using forms::RequestChange;
using forms::RequestInsert;

// The sign-on window refuses a third wrong password with a box whose caption shows whole.
TEST_F(Layout, TheSignOnsRefusalShowsItsCaptionWhole) {
  // The sign-on runs with its own level and user id, which this test never reads.
  run([this] {
    int level = 0;
    std::uint16_t id = 0;
    (void)core::Logon(*state_, level, id);
  });
  WindowView* logon = titled("Vorn Trovanel 1.2 - Logon");
  ASSERT_NE(logon, nullptr);
  settle();
  procedure_ = "Logon";
  lookAt(*logon);
  // Each attempt types a wrong password and presses OK; after the third the program is expected to
  // answer with a box.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto* password = qobject_cast<QLineEdit*>(logon->controlWidget(core::logon::kPassword));
    ASSERT_NE(password, nullptr);
    password->setText("wrong");
    // setText does not emit textEdited, so the signal is sent by hand for the program to see the
    // typing.
    Q_EMIT password->textEdited(password->text());
    qobject_cast<QAbstractButton*>(logon->controlWidget(core::logon::kOk))->click();
    settle();
  }
  ASSERT_TRUE(waitFor([&] { return boxShown(); }));
  lookAtAll();
  closeAll();
}

// The About window closes on Enter.
TEST_F(Layout, TheAboutWindowClosesOnEnter) {
  // About is started directly with an empty argument.
  run([this] { state_->procedures.find("About")->body(""); });
  WindowView* about = titled("Vorn Trovanel 1.2");
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(waitFor([&] { return about->window()->isVisible(); }));
  settle();
  procedure_ = "About";
  lookAt(*about);
  // Return goes to whatever holds the focus; the window counts as closed when only the frame
  // remains.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return desktop.windows().size() == 1; }));
}

// The product form's priority box shows its drop list right beside it, and the window keeps its
// size.
TEST_F(Layout, AControlShownKeepsTheWindowsSizeAndItsPlace) {
  run([this] {
    // The product form opens to add a product.
    state_->globals.NextRequest = RequestInsert;
    state_->procedures.find("UpdateSLA")->body("");
  });
  WindowView* form = titled("Adding a Product");
  ASSERT_NE(form, nullptr);
  settle();
  int box = 0;
  int choice = 0;
  // The priority check box and its drop list are found by their equates on the model's side.
  ASSERT_TRUE(inModel([&] {
    for (const ui::ControlState& c : rt->find(form->id())->controls()) {
      if (c.equate == "?SLA:PriorityFix") box = c.number;
      if (c.equate == "?SLA:Priority") choice = c.number;
    }
  }));
  auto* check = qobject_cast<QAbstractButton*>(form->controlWidget(box));
  QWidget* list = form->controlWidget(choice);
  ASSERT_TRUE(check && list);
  // The drop list starts hidden and only shows once the box is checked.
  ASSERT_FALSE(list->isVisible());
  const QSize before = form->window()->size();
  check->click();
  ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
  settle();
  EXPECT_EQ(form->window()->size(), before);
  const QRect boxAt(check->mapTo(form->window(), QPoint(0, 0)), check->size());
  const QRect listAt(list->mapTo(form->window(), QPoint(0, 0)), list->size());
  // The gap from the box's right edge to the list's left edge may be at most three average
  // character widths; QRect::right() is left + width - 1.
  EXPECT_LE(listAt.left() - boxAt.right(), 3 * check->fontMetrics().averageCharWidth())
      << "the drop list (" << str(listAt) << ") stands away from its box (" << str(boxAt) << ")";
  closeAll();
}

// The action overview opens with each list's last column, the date, shown whole.
TEST_F(Layout, TheOverviewOpensWithItsDatesWhole) {
  run([this] { state_->procedures.find("ActionQueues")->body(""); });
  WindowView* overview = titled("All Open Case");
  ASSERT_NE(overview, nullptr);
  settle();
  // Both overview lists are waited on until they show their seven columns; the date is the last of
  // them.
  for (int number : {cases::OverviewListToProcess, cases::OverviewListLate}) {
    auto* list = qobject_cast<QTreeWidget*>(overview->controlWidget(number));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && list->columnCount() == 7; }));
    const int date = list->columnCount() - 1;
    EXPECT_EQ(list->headerItem()->text(date), "Date");
    // The date column must hold a sample date such as "06/05/02" plus 4 px.
    EXPECT_GE(list->header()->sectionSize(date),
              list->fontMetrics().horizontalAdvance("06/05/02") + 4)
        << "list " << number;
    // All columns together must fit the list's viewport, with no horizontal scrolling.
    EXPECT_LE(list->header()->length(), list->viewport()->width()) << "list " << number;
  }
  closeAll();
}

// The Layout fixture run once for each Opening below.
class EveryWindow : public Layout, public ::testing::WithParamInterface<Opening> {};

TEST_P(EveryWindow, FitsTheScreenAndItsControlsFitIt) {
  open(GetParam());
}

// Each procedure of the program is opened with the request and argument it needs; Printing Cases
// also presses its OK button to open the window that follows.
INSTANTIATE_TEST_SUITE_P(
    Program, EveryWindow,
    ::testing::Values(Opening("About"), Opening("ActionQueues"), Opening("BrowsCases"),
                      Opening("BrowsClients"), Opening("BrowsLog"), Opening("BrowsProblem"),
                      Opening("BrowsSLA"), Opening("BrowseArchive"), Opening("BrowseUsers"),
                      Opening("ChangeCases", RequestInsert),
                      Opening("ChangeCases", RequestChange, "1"), Opening("Calendar"),
                      Opening("AddNotes", 0, "1"), Opening("EmailIn"), Opening("ImportClientData"),
                      Opening("PrintAllCases", 0, "", {"Printing Cases|?OK"}),
                      Opening("PrintCase", 0, "1"), Opening("PrintAllArchive"),
                      Opening("PrintArchiveCase", 0, "1"), Opening("PrintClient"),
                      Opening("PrintLog"), Opening("PrintProducts"), Opening("Search"),
                      Opening("SelectProd"), Opening("SendOutLook"), Opening("UpdatePass"),
                      Opening("UpdateSLA", RequestInsert), Opening("UpdateSysOptions"),
                      Opening("UpdateUsers", RequestInsert), Opening("Updateclient", RequestInsert),
                      Opening("ViewArchive", 0, "1"), Opening("WindowExportFile")),
    [](const ::testing::TestParamInfo<Opening>& param) {
      // The request is added to the test name so that ChangeCases, opened both to insert and to
      // change, gets two distinct names.
      std::string name = param.param.procedure;
      if (param.param.request == RequestInsert) name += "_insert";
      if (param.param.request == RequestChange) name += "_change";
      return name;
    });

}  // namespace
}  // namespace trv::gui::testing
