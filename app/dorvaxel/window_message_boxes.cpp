/*
 * Shows one uninstaller message-box request as a modal Qt box and turns the clicked button back
 * into an answer. Three helpers map the request's icon, button set and default answer to Qt
 * values, and show maps the result of exec back to a MessageAnswer. The default answer serves as
 * the default button, as the escape button, and as the fallback for any result it does not
 * recognise.
 */
#include "app/dorvaxel/window_message_boxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace trv::app {
namespace {

using uninstall::MessageAnswer;
using uninstall::MessageButtons;
using uninstall::MessageIcon;

// kInformation and any value outside the enum both give the Information icon.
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

// Used for both the default and the escape button; kOk and any value outside the enum give Ok.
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

// kOk and any value outside the enum give a box with Ok alone.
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
  // exec returns the standard button that closed the box; any other value gives the request's
  // default answer.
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

}  // namespace trv::app
