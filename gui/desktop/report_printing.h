#pragma once
// Printing the report page model through Qt's print support.
//
// A program thread asks for it with a print request (UiRuntime::print) and waits without the
// baton; the desktop shows its print dialog for the request, prints the pages the user chose
// there and answers the request with how it went. The pages are drawn on a thread of their own
// (the page model is shared and never changes), so no window of the program waits for a long
// print; the desktop shows how far it has come, with a Cancel.

#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "gui/desktop/requests.h"
#include "runtime/report/page_model.h"
#include "runtime/ui/front_end.h"

class QPrinter;
class QWidget;

namespace trv::gui {

// Sets the printer's page to the document's paper and orientation, full page (the page model
// places its own margins).
void preparePrinter(QPrinter& printer, const report::Document& document);
// How far a print has come, shared by the desktop's thread and the one drawing the pages.
class PrintProgress {
 public:
  std::atomic<int> drawn{0};  // pages drawn so far

  // Stops the print: no page is begun after it, and the pages are neither sent to the printer
  // nor kept in a file. False when it came too late: the print was complete and is being kept.
  bool cancel();
  bool cancelled() const { return state_.load() == kCancelled; }
  // The drawing thread's last step: true when the print is to be kept (sent, or the file put in
  // place), false when it was cancelled first. A cancel after it changes nothing.
  bool keep();

 private:
  enum State { kDrawing, kCancelled, kKept };
  std::atomic<int> state_{kDrawing};
};

enum class PrintEnd { Printed, Cancelled, Failed };

// Prints the pages of the printer's page range (every page when it has none) onto the prepared
// printer; any thread may call it. A PDF file is written beside the file it replaces and put in
// its place when complete, never through a link. With `progress`, counts the pages drawn, and
// once it is cancelled draws no further page and aborts the printer's job (Cancelled; a PDF file
// is then left as it was). Failed when the printer cannot be painted on or the file cannot be
// written, with why in `*why` when it can say more than that.
[[nodiscard]] PrintEnd printReport(const report::Document& document, QPrinter& printer,
                                   PrintProgress* progress = nullptr, std::string* why = nullptr);
// The pages printReport prints: [first, last] from 1, none when first > last.
std::pair<int, int> pagesToPrint(const report::Document& document, const QPrinter& printer);

// Prints `document` on the prepared printer on a thread of its own and shows its progress
// ("Progress...", the page being drawn, Cancel) above owner (may be null). Answers through
// `done` exactly once: printed (with the printer or file), failed (with why) or cancelled (by
// Cancel, by closing the progress, or when it is deleted). A cancel answers and closes the
// progress at once; the drawing stops at the end of the page it is on and its thread is joined
// once it has ended, never waited for on the desktop's thread. Returns the progress window.
QPointer<QWidget> startPrint(std::shared_ptr<const report::Document> document,
                             std::shared_ptr<QPrinter> printer, QWidget* owner, AnswerFn done);
// Prints whose drawing thread has not ended yet (cancelled ones finishing their page included).
int printsRunning();
// At the program's end, on the desktop's thread: cancels every print still running and waits
// for its thread to finish the page it is on.
void endPrints();

// Test only: called on the drawing thread after each page printed, with the pages drawn so far.
void setPageDrawnHookForTests(std::function<void(int drawn)> hook);

// The printer set-up: a print dialog on the printer chosen so far; what the user chooses there
// (the printer or a file, copies, colour, both sides) is kept for the run and used by every
// print dialog after it. Returns the dialog.
QPointer<QWidget> showPrinterSetup(QWidget* owner);
// Gives `printer` the choice of the printer set-up, when one was made.
void applyPrinterChoice(QPrinter& printer);

// Shows the print dialog for `document` above owner (may be null) without a nested event loop;
// once the user chose, prints as startPrint does and hands its progress window to `shown`.
// Answers through `done` exactly once: as startPrint, or cancelled when the dialog is closed
// without a choice. Returns the dialog; the dialog, then the progress, is what is dismissed when
// the program ends.
QPointer<QWidget> showPrintDialog(std::shared_ptr<const report::Document> document,
                                  const ui::PrintRequest& request, QWidget* owner, AnswerFn done,
                                  std::function<void(QWidget*)> shown = {});

}  // namespace trv::gui
