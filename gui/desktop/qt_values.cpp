/*
 * Converts between the model's UTF-8 strings, packed colour integers and fonts and Qt's
 * corresponding types.
 */
#include "gui/desktop/qt_values.h"

#include <QCoreApplication>
#include <QTextDocument>

namespace trv::gui {

QString titleText(std::string_view title) {
  return title.empty() ? QCoreApplication::applicationName() : qs(title);
}

QString plainTip(std::string_view utf8) {
  if (utf8.empty()) return {};
  QString text = qs(utf8);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

std::optional<QColor> toQColor(int colour) {
  if (colour < 0) return std::nullopt;
  // Red is the low byte, then green, then blue. For example, 0x0000FF gives pure red; fromQColor
  // packs in the same order and drops alpha.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int fromQColor(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QFont toQFont(const ui::Font& font, const QFont& base) {
  QFont f = base;
  if (!font.face.empty()) f.setFamily(qs(font.face));
  if (font.size > 0) f.setPointSize(font.size);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

ui::Font fromQFont(const QFont& font, int colour) {
  ui::Font f;
  f.face = us(font.family());
  // A pixel-sized font reports pointSize -1; it is stored as 0, which toQFont treats as keeping
  // the base size.
  f.size = font.pointSize() > 0 ? font.pointSize() : 0;
  f.bold = font.bold();
  f.italic = font.italic();
  f.colour = colour;
  return f;
}

}  // namespace trv::gui
