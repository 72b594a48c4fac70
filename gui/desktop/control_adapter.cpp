/*
 * Sets the properties every control kind shares (visibility, enabling, tip, pointer, font,
 * colours) and then hands over to the kind's own show(). It also decides which keys a control
 * sends to the model, and maps a control to its one adapter, where an entry that edits a list's
 * cell gets the cell editor's whatever its kind.
 */
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "gui/desktop/control_kinds.h"
#include "gui/desktop/control_view.h"
#include "gui/desktop/qt_values.h"

namespace trv::gui {

using ui::ControlKind;

int charWidth(const QWidget* w) {
  // Digits are often wider than the average letter: a width in characters must hold digits too.
  const QFontMetrics& m = w->fontMetrics();
  // For example, an average of 6 pixels and a '0' of 7 gives 7; the floor of 1 keeps a width in
  // characters from ever being zero.
  return std::max({1, m.averageCharWidth(), m.horizontalAdvance(QLatin1Char('0'))});
}

void ControlAdapter::update(ControlView& view, const ui::ControlState& c, ControlHost& host) const {
  QWidget* w = view.widget;
  w->setVisible(!c.hidden);
  w->setEnabled(!c.disabled);
  w->setToolTip(plainTip(c.tip));
  if (c.cursor.empty()) {
    w->unsetCursor();
  } else if (const QImage pointer = host.image(c.cursor); pointer.isNull()) {
    // A named pointer the host cannot load still shows a pointing hand rather than the plain
    // arrow.
    w->setCursor(Qt::PointingHandCursor);
  } else {
    // The program's pointers point with the middle of their top edge (the hand's finger tip).
    const QPixmap p = QPixmap::fromImage(pointer.scaled(32, 32, Qt::KeepAspectRatio));
    // Scaling keeps the aspect ratio, so the hot spot uses the scaled width: an image 32 pixels
    // wide points at (16, 2).
    w->setCursor(QCursor(p, p.width() / 2, 2));
  }
  w->setFont(toQFont(c.font, QApplication::font(w)));
  QPalette pal = QApplication::palette(w);
  // A negative control colour means none of its own, so the font's colour is used; when toQColor
  // gives nothing, the text colours stay the application's.
  int fg = c.colour >= 0 ? c.colour : c.font.colour;
  if (auto colour = toQColor(fg)) {
    pal.setColor(QPalette::WindowText, *colour);
    pal.setColor(QPalette::Text, *colour);
    pal.setColor(QPalette::ButtonText, *colour);
  }
  // Only a real background colour turns on filling, so an unset one leaves the widget showing
  // through.
  bool filled = false;
  if (auto colour = toQColor(c.background)) {
    pal.setColor(QPalette::Base, *colour);
    pal.setColor(QPalette::Window, *colour);
    pal.setColor(QPalette::Button, *colour);
    filled = true;
  }
  w->setPalette(pal);
  // Entries, texts and lists fill their own base; for the rest the window colour shows.
  if (c.kind != ControlKind::List && c.kind != ControlKind::Text && c.kind != ControlKind::Entry)
    w->setAutoFillBackground(filled);
  // Runs last, so a kind's own settings win over the common ones.
  show(view, c, host);
}

bool ControlAdapter::sendsKey(const ControlView&, int key) const {
  // Modifiers are masked off, so Shift+F5 counts as F5.
  int plain = key & ~ui::kModifierMask;
  return plain == ui::KeyEnter || plain == ui::KeyEsc ||
         (plain >= ui::KeyF1 && plain <= ui::KeyF12);
}

const ControlAdapter& adapterFor(const ui::ControlState& c) {
  // A cell editor takes precedence over the control's own kind.
  return c.cellOf != 0 ? cellEditorAdapter() : adapterFor(c.kind);
}

const ControlAdapter& adapterFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button:
      return buttonAdapter();
    case ControlKind::Entry:
      return entryAdapter();
    case ControlKind::Text:
      return textAdapter();
    case ControlKind::String:
    case ControlKind::Prompt:
      return labelAdapter();
    case ControlKind::Check:
      return checkAdapter();
    case ControlKind::Option:
      return optionAdapter();
    case ControlKind::Radio:
      return radioAdapter();
    case ControlKind::DropList:
    case ControlKind::Combo:
      return choiceAdapter();
    case ControlKind::Spin:
      return spinAdapter();
    case ControlKind::List:
      return listAdapter();
    case ControlKind::Sheet:
      return sheetAdapter();
    case ControlKind::Tab:
      return tabAdapter();
    case ControlKind::Progress:
      return progressAdapter();
    case ControlKind::Image:
      return imageAdapter();
    case ControlKind::Group:
      return groupAdapter();
    case ControlKind::Box:
    case ControlKind::Line:
      return frameLineAdapter();
  }
  // Reached only for a value outside the listed kinds, which then shows as a label.
  return labelAdapter();
}

}  // namespace trv::gui
