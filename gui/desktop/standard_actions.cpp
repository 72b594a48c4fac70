/*
 * Carries out the menu's standard actions at the desktop: clipboard commands on an entry, tiling,
 * cascading and lining up an MDI work area's child windows, the printer set-up, and opening help
 * pages with the desktop's own viewer. From its construction, StandardActions follows the
 * application's focus changes and remembers the last editable text widget, so Cut, Copy and Paste
 * still reach that entry after a menu has taken the focus. Each call to listWindows rebuilds the
 * window entries at a menu's end and leaves the menu's other actions alone.
 */
#include "gui/desktop/standard_actions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QUrl>

#include "gui/desktop/help_pages.h"
#include "gui/desktop/qt_values.h"
#include "gui/desktop/report_printing.h"

namespace trv::gui {
namespace {

// Property set on each window-list action and its separator, so the next listWindows removes only
// those.
constexpr const char* kWindowListMark = "trv-window-list";

// The text widget of an editable control, or null.
QWidget* editorOf(QWidget* w) {
  if (!w) return nullptr;
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) return w;
  // A combo box that is not editable has no line edit, so it gives null here too.
  if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->lineEdit();
  return nullptr;
}

void clipboard(QWidget* editor, ui::StandardAction action) {
  if (auto* e = qobject_cast<QLineEdit*>(editor)) {
    if (action == ui::StandardAction::Cut && !e->isReadOnly()) e->cut();
    if (action == ui::StandardAction::Copy) e->copy();
    if (action == ui::StandardAction::Paste && !e->isReadOnly()) e->paste();
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(editor)) {
    if (action == ui::StandardAction::Cut && !t->isReadOnly()) t->cut();
    if (action == ui::StandardAction::Copy) t->copy();
    if (action == ui::StandardAction::Paste && !t->isReadOnly()) t->paste();
  } else {
    // Also reached when no entry has had the focus yet and editor_ is still null.
    QApplication::beep();  // no entry to act on
  }
}

// Iconized child windows in a row along the bottom of the work area.
void arrangeIcons(QMdiArea* area) {
  const QRect room = area->viewport()->rect();
  int x = room.left();
  // Rows begin at the viewport's last pixel row. Each icon's bottom is placed on y, which is why
  // the move adds 1.
  int y = room.bottom();
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    const QSize size = w->size();
    // A window that would reach past the right edge starts a new row above the current one. The
    // first window in a row is always placed, even when it is wider than the room.
    if (x > room.left() && x + size.width() > room.right()) {
      x = room.left();
      y -= size.height();
    }
    w->move(x, y - size.height() + 1);
    x += size.width();
  }
}

}  // namespace

void openHelp(const std::string& helpFile, std::string_view topic,
              const std::vector<std::filesystem::path>& folders, QWidget* owner) {
  std::string why;
  if (auto page = helpPage(helpFile, topic, folders)) {
    // The page's path goes to the desktop as a local file URL. When that fails, the box below says
    // why.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(qs(page->string())))) return;
    why = "The help page " + page->string() +
          " could not be opened: the desktop has no program set up to show web pages.";
  } else {
    why = "The help pages are not installed: no folder \"" +
          std::filesystem::path(helpFile).stem().string() +
          "\" with a contents page beside the program.";
  }
  // The box is opened without waiting and deletes itself on close, so openHelp returns at once.
  auto* box = new QMessageBox(QMessageBox::Information, titleText({}), {}, QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);
  box->setText(qs(why));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

StandardActions::StandardActions() : watch_(std::make_unique<QObject>()) {
  // watch_ is the connection's context object, so the lambda is disconnected when StandardActions
  // and its watch_ are destroyed. Focus that moves to a non-editor keeps the last entry.
  QObject::connect(qApp, &QApplication::focusChanged, watch_.get(), [this](QWidget*, QWidget* now) {
    if (QWidget* e = editorOf(now)) editor_ = e;
  });
}

StandardActions::~StandardActions() = default;

void StandardActions::run(ui::StandardAction action, const Context& c) {
  using A = ui::StandardAction;
  switch (action) {
    case A::None:
      return;
    case A::PrintSetup:
      showPrinterSetup(c.owner);
      return;
    case A::Cut:
    case A::Copy:
    case A::Paste:
      clipboard(editor_, action);
      return;
    case A::Tile:
      if (c.area) c.area->tileSubWindows();
      return;
    case A::Cascade:
      if (c.area) c.area->cascadeSubWindows();
      return;
    case A::ArrangeIcons:
      if (c.area) arrangeIcons(c.area);
      return;
    case A::HelpIndex:
      openHelp(c.helpFile, kHelpIndex, c.folders, c.owner);
      return;
    case A::HelpOnHelp:
      openHelp(c.helpFile, kHelpOnHelp, c.folders, c.owner);
      return;
  }
}

void StandardActions::listWindows(QMenu* menu, QMdiArea* area) {
  // Actions from the previous listing are removed from the menu and deleted later, not at once.
  for (QAction* a : menu->actions())
    if (a->property(kWindowListMark).toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  if (!area) return;
  const auto windows = area->subWindowList(QMdiArea::CreationOrder);
  if (windows.isEmpty()) return;
  QAction* line = menu->addSeparator();
  line->setProperty(kWindowListMark, true);
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    // Hidden windows that are not minimized are left out, and n counts only the windows listed. So
    // the first nine listed get the mnemonics &1 to &9.
    if (!w->isVisible() && !w->isMinimized()) continue;
    ++n;
    const QString title = w->windowTitle().isEmpty() ? titleText({}) : w->windowTitle();
    QAction* a = menu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
    a->setProperty(kWindowListMark, true);
    a->setCheckable(true);
    a->setChecked(w == area->activeSubWindow());
    // Guarded so that triggering the entry of a window closed since the menu was built does
    // nothing.
    QPointer<QMdiSubWindow> target = w;
    QObject::connect(a, &QAction::triggered, menu, [target, area] {
      if (!target) return;
      if (target->isMinimized()) target->showNormal();
      area->setActiveSubWindow(target);
    });
  }
}

}  // namespace trv::gui
