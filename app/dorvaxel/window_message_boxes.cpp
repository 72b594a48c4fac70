#include "app/dorvaxel/window_message_boxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace trv::app {
namespace {

using uninstall::MessageAnswer;
using uninstall::MessageButtons;
using uninstall::MessageIcon;

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kInformation:
      break;
  }
  return QMessageBox::Information;
}

QMessageBox::StandardButton qtButton(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::kYes:
      return QMessageBox::Yes;
    case MessageAnswer::kNo:
      return QMessageBox::No;
    case MessageAnswer::kRetry:
      return QMessageBox::Retry;
    case MessageAnswer::kCancel:
      return QMessageBox::Cancel;
    case MessageAnswer::kOk:
      break;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::kRetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::kOk:
      break;
  }
  return QMessageBox::Ok;
}

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

MessageAnswer WindowMessageBoxes::show(const uninstall::MessageBoxRequest& request) {
  QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), qtButtons(request.buttons));
  // Paths and product names come from a file anyone may have written: never rich text.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(qtButton(request.defaultAnswer));
  // Closing the box (Esc, the title bar's button) takes the default answer, as a terminal's
  // empty answer does.
  box.setEscapeButton(qtButton(request.defaultAnswer));
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MessageAnswer::kYes;
    case QMessageBox::No:
      return MessageAnswer::kNo;
    case QMessageBox::Retry:
      return MessageAnswer::kRetry;
    case QMessageBox::Cancel:
      return MessageAnswer::kCancel;
    case QMessageBox::Ok:
      return MessageAnswer::kOk;
    default:
      return request.defaultAnswer;
  }
}

bool hasDisplay() {
  if (set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return true;
  if (!set("DISPLAY")) return false;
  // A local X display that is gone (a stale DISPLAY in a terminal) would end the program before
  // its first question: the terminal answers then.
  const std::string display = std::getenv("DISPLAY");
  const auto colon = display.rfind(':');
  const std::string host = display.substr(0, colon);
  if (colon == std::string::npos || !(host.empty() || host == "unix")) return true;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  std::error_code ec;
  return std::filesystem::exists("/tmp/.X11-unix/X" + number, ec);
}

}  // namespace trv::app
