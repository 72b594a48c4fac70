/*
 * Mirrors a list control's model state onto a QTreeWidget header and reports the user's header
 * actions back. showHeader writes each shared column's title, alignment, underline, pressed look
 * and resize mode, then shows or hides a floating label standing for a dragged header.
 * headerPointer stores the pointer's x, and on a press over a section the grab offset and section
 * width, as dynamic properties on the tree. placeCopy reads those properties to position the
 * label. followSidewaysScroll posts a Scroll input whenever the number of columns scrolled wholly
 * off the left changes.
 */
#include "gui/desktop/list_header.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include "gui/desktop/control_view.h"
#include "gui/desktop/qt_values.h"

namespace trv::gui {
namespace {

constexpr const char* kDragCopy = "trvDragHeader";
constexpr const char* kGrabOffset = "trvGrabOffset";
constexpr const char* kPointerX = "trvPointerX";
constexpr const char* kScrolled = "trvScrolled";

// Finds the tree's one drag label by object name, or creates it on first use. It starts hidden and
// lets mouse events pass to the header beneath.
QLabel* dragCopy(QTreeWidget* tree) {
  auto* copy = tree->findChild<QLabel*>(kDragCopy, Qt::FindDirectChildrenOnly);
  if (copy) return copy;
  copy = new QLabel(tree);
  copy->setObjectName(kDragCopy);
  copy->setTextFormat(Qt::PlainText);
  copy->setAutoFillBackground(true);
  QPalette p = copy->palette();
  p.setColor(QPalette::Window, QColor(128, 128, 128));
  p.setColor(QPalette::WindowText, Qt::white);
  copy->setPalette(p);
  copy->setAttribute(Qt::WA_TransparentForMouseEvents);
  copy->hide();
  return copy;
}

// Puts the drag copy where the pointer is, the grabbed point under it.
void placeCopy(QTreeWidget* tree, QLabel* copy) {
  QHeaderView* header = tree->header();
  const int pointer = tree->property(kPointerX).toInt();
  const int offset = tree->property(kGrabOffset).toInt();
  // Pointer x minus grab offset is the grabbed section's would-be left edge. For example, pointer
  // 150 grabbed 30 pixels into its section gives 120, mapped from the header viewport into tree
  // coordinates.
  const QPoint at = header->viewport()->mapTo(tree, QPoint(pointer - offset, 0));
  copy->move(at.x(), at.y());
  copy->raise();
}

}  // namespace

// 'R' and 'D' right-align, 'C' centres, and any other value left-aligns; all are vertically
// centred.
Qt::Alignment alignmentOf(char justify) {
  switch (justify) {
    case 'R':
    case 'D':
      return Qt::AlignRight | Qt::AlignVCenter;
    case 'C':
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

void showHeader(QTreeWidget* tree, const ui::ControlState& c) {
  QHeaderView* header = tree->header();
  QTreeWidgetItem* item = tree->headerItem();
  // Only columns that both the widget and the model have are updated; extra columns on either side
  // are left untouched.
  const int count = std::min(tree->columnCount(), static_cast<int>(c.columns.size()));
  for (int i = 0; i < count; ++i) {
    const ui::ListColumn& col = c.columns[static_cast<std::size_t>(i)];
    if (item->text(i) != qs(col.header)) item->setText(i, qs(col.header));
    item->setTextAlignment(i, alignmentOf(ui::headerJustification(col)));
    QFont f = tree->font();
    f.setUnderline(col.underline);
    item->setFont(i, f);
    // The pressed header looks pressed until the release (or a drag) ends the click.
    if (c.pressedHeader == i + 1) {
      item->setBackground(i, tree->palette().mid());
    } else {
      // An empty variant clears the background role, restoring the header's default look after a
      // press.
      item->setData(i, Qt::BackgroundRole, QVariant());
    }
    // The last column's resize mode is never set here.
    if (i + 1 < count)
      header->setSectionResizeMode(i,
                                   col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
  }
  QLabel* copy = dragCopy(tree);
  if (c.dragHeader.empty()) {
    copy->hide();
    return;
  }
  copy->setText(" " + qs(c.dragHeader));
  const int grabbed = tree->property("trvGrabWidth").toInt();
  // The label is at least as wide as the section grabbed at press, and wider only if its text
  // needs it.
  copy->resize(std::max(grabbed, copy->sizeHint().width()), header->height());
  placeCopy(tree, copy);
  copy->show();
}

// Returns a 1-based column, 0 left of the first section or when there are none, and count + 1 past
// the last. With three sections, an x beyond them gives 4.
int headerColumnAt(const QHeaderView& header, int x) {
  const int logical = header.logicalIndexAt(x);
  if (logical >= 0) return logical + 1;
  if (header.count() == 0) return 0;
  return x < header.sectionViewportPosition(0) ? 0 : header.count() + 1;
}

void headerPointer(QTreeWidget* tree, QPoint pos, bool press) {
  QHeaderView* header = tree->header();
  tree->setProperty(kPointerX, pos.x());
  if (press) {
    const int logical = header->logicalIndexAt(pos);
    if (logical >= 0) {
      // Offset of the press within its section, kept so the drag label stays under the same point.
      tree->setProperty(kGrabOffset, pos.x() - header->sectionViewportPosition(logical));
      tree->setProperty("trvGrabWidth", header->sectionSize(logical));
    }
    return;
  }
  QLabel* copy = dragCopy(tree);
  // Plain motion only repositions the label while a drag is showing it.
  if (copy->isVisible()) placeCopy(tree, copy);
}

void followSidewaysScroll(QTreeWidget* tree, ControlHost& host, int number) {
  QObject::connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, host.receiver(),
                   [tree, &host, number](int offset) {
                     // Scrolling caused while the host applies model state is not echoed back as
                     // input.
                     if (host.applying()) return;
                     // Columns wholly out of view on the left.
                     QHeaderView* header = tree->header();
                     int out = 0;
                     for (int i = 0; i < header->count(); ++i)
                       if (header->sectionPosition(i) + header->sectionSize(i) <= offset) ++out;
                     // Compared with what was sent last: the model's answer may still be
                     // on its way.
                     if (out == tree->property(kScrolled).toInt()) return;
                     tree->setProperty(kScrolled, out);
                     ui::Input in;
                     in.kind = ui::Input::Kind::Scroll;
                     in.control = number;
                     in.column = out;
                     host.post(in);
                   });
}

}  // namespace trv::gui
