#include "gui/desktop/report_printing.h"

#include <sched.h>

#include <QCoreApplication>
#include <QDialog>
#include <QIODevice>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "gui/desktop/qt_values.h"
#include "gui/pdf/pdf_renderer.h"
#include "runtime/platform/replacement_file.h"

namespace trv::gui {
namespace {

// Where the pages went, or would have gone: a PDF file or a printer.
std::string destination(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return us(printer.outputFileName());
  return us(printer.printerName());
}

ui::PrintResult resultOf(PrintEnd end, const QPrinter& printer, const std::string& why) {
  using Outcome = ui::PrintResult::Outcome;
  const std::string where = destination(printer);
  if (end == PrintEnd::Printed) return {Outcome::Printed, where};
  if (end == PrintEnd::Cancelled) return {};
  if (!why.empty()) return {Outcome::Failed, why};
  if (printer.outputFormat() == QPrinter::PdfFormat)
    return {Outcome::Failed, "cannot write " + where};
  return {Outcome::Failed, where.empty() ? std::string("there is no printer")
                                         : "the printer " + where + " did not take the pages"};
}

std::mutex hookLock;
std::function<void(int)>& pageDrawnHook() {
  static std::function<void(int)> hook;
  return hook;
}

void pageDrawn(int drawn) {
  std::function<void(int)> hook;
  {
    std::lock_guard lock(hookLock);
    hook = pageDrawnHook();
  }
  if (hook) hook(drawn);
}

}  // namespace

bool PrintProgress::cancel() {
  int was = kDrawing;
  return state_.compare_exchange_strong(was, kCancelled) || was == kCancelled;
}

bool PrintProgress::keep() {
  int was = kDrawing;
  return state_.compare_exchange_strong(was, kKept) || was == kKept;
}

void setPageDrawnHookForTests(std::function<void(int drawn)> hook) {
  std::lock_guard lock(hookLock);
  pageDrawnHook() = std::move(hook);
}

void preparePrinter(QPrinter& printer, const report::Document& document) {
  const auto& s = document.setup;
  QSizeF inches(s.width / 1000.0, s.height / 1000.0);
  if (s.landscape) inches.transpose();
  printer.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
  printer.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
  printer.setDocName(qs(document.title));
}

std::pair<int, int> pagesToPrint(const report::Document& document, const QPrinter& printer) {
  const int count = static_cast<int>(document.pages.size());
  int first = 1;
  int last = count;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(printer.fromPage(), 1);
    last = std::min(printer.toPage() > 0 ? printer.toPage() : count, count);
  }
  return {first, last};
}

namespace {

// The pages [first, last] on `device`, counted in `progress`; none once it is cancelled. A
// printer's job is aborted while it is still open (once ended, it has gone to the printer).
PrintEnd paintPages(const report::Document& document, QPagedPaintDevice& device,
                    std::pair<int, int> range, double dotsPerInch, PrintProgress* progress,
                    QPrinter* printer = nullptr) {
  const auto [first, last] = range;
  if (first > last) return PrintEnd::Failed;
  auto stopped = [progress] { return progress && progress->cancelled(); };
  if (stopped()) return PrintEnd::Cancelled;
  QPainter painter;
  if (!painter.begin(&device)) return PrintEnd::Failed;
  const auto giveUp = [&](PrintEnd end) {
    if (printer) (void)printer->abort();  // where the printer allows it
    painter.end();
    return end;
  };
  for (int n = first; n <= last; ++n) {
    if (stopped()) return giveUp(PrintEnd::Cancelled);
    if (n > first && !device.newPage()) return giveUp(PrintEnd::Failed);
    drawPage(painter, document.pages[static_cast<std::size_t>(n - 1)], dotsPerInch);
    const int drawn = n - first + 1;
    if (progress) progress->drawn = drawn;
    pageDrawn(drawn);
  }
  if (progress && !progress->keep()) return giveUp(PrintEnd::Cancelled);
  return painter.end() ? PrintEnd::Printed : PrintEnd::Failed;
}

// What a PDF writer writes, appended to the replacement file.
class ReplacementDevice final : public QIODevice {
 public:
  explicit ReplacementDevice(platform::ReplacementFile& file) : file_(file) {
    open(QIODevice::WriteOnly);
  }
  bool isSequential() const override { return true; }
  const platform::FileResult& result() const { return result_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (result_.ok())
      result_ = file_.append(std::string_view(data, static_cast<std::size_t>(size)));
    return result_.ok() ? size : -1;
  }

 private:
  platform::ReplacementFile& file_;
  platform::FileResult result_;
};

// A PDF file goes where the user named it, maybe a folder others write: written beside the file
// it replaces and renamed into place when complete, never through a link there. A cancelled or
// failed print leaves the earlier file as it was.
PrintEnd printToFile(const report::Document& document, const QPrinter& printer,
                     PrintProgress* progress, std::string* why) {
  const std::string where = us(printer.outputFileName());
  std::optional<platform::ReplacementFile> file;
  platform::FileResult r =
      platform::ReplacementFile::create(std::filesystem::path(where), &file, {.sync = false});
  PrintEnd end = PrintEnd::Failed;
  if (r.ok()) {
    ReplacementDevice device(*file);
    {
      QPdfWriter writer(&device);
      writer.setResolution(printer.resolution());
      writer.setPageLayout(printer.pageLayout());
      writer.setTitle(printer.docName());
      writer.setCreator(printer.creator());
      end = paintPages(document, writer, pagesToPrint(document, printer), writer.resolution(),
                       progress);
    }
    r = device.result();
    if (end == PrintEnd::Printed && r.ok()) r = file->commit();
    if (!r.ok()) end = PrintEnd::Failed;
  }
  if (end == PrintEnd::Failed && why) {
    *why = r.status == platform::FileStatus::kTargetIsLink
               ? "cannot write " + where + ": it is a link, which is never written through"
               : "cannot write " + where;
  }
  return end;
}

}  // namespace

PrintEnd printReport(const report::Document& document, QPrinter& printer, PrintProgress* progress,
                     std::string* why) {
  if (printer.outputFormat() == QPrinter::PdfFormat)
    return printToFile(document, printer, progress, why);
  return paintPages(document, printer, pagesToPrint(document, printer), printer.resolution(),
                    progress, &printer);
}

namespace {

constexpr int kProgressLookMs = 100;

// The drawing thread runs only on what the other threads leave of a CPU: a thread of the
// desktop waking for its turn is put on the CPU the drawing holds and runs at once. At the same
// priority, on a machine with every CPU busy, the desktop's thread woke on time and then waited
// for a CPU behind the drawing and other programs' work, up to a few hundred ms. A print on an
// otherwise idle CPU is no slower. This thread alone; where refused it runs as it was.
void giveWayToOtherThreads() {
  sched_param none{};
  (void)::sched_setscheduler(0, SCHED_IDLE, &none);
}

QString pageText(int page, int pages) {
  return QStringLiteral("Printing page %1 of %2").arg(page).arg(pages);
}

class PrintRun;

// The prints whose drawing thread has not been joined; the desktop's thread only.
std::vector<QPointer<PrintRun>>& runs() {
  static std::vector<QPointer<PrintRun>> all;
  return all;
}

// One print on its thread, shown by its progress window. Cancel (or the window closing) answers
// and lets the window go at once; the run lives on until its thread has ended, which it says
// with a queued call, and is joined then. Owned by the application: the program's end deletes
// the runs left (endPrints), which waits for their threads.
class PrintRun final : public QObject {
 public:
  PrintRun(QDialog* window, std::shared_ptr<const report::Document> document,
           std::shared_ptr<QPrinter> printer, AnswerFn done)
      : QObject(QCoreApplication::instance()),
        window_(window),
        document_(std::move(document)),
        printer_(std::move(printer)),
        done_(std::move(done)) {
    runs().emplace_back(this);
    const auto [first, last] = pagesToPrint(*document_, *printer_);
    pages_ = std::max(last - first + 1, 0);
    auto* layout = new QVBoxLayout(window);
    bar_ = new QProgressBar(window);
    bar_->setRange(0, std::max(pages_, 1));
    bar_->setValue(0);
    text_ = new QLabel(window);
    // As wide as its longest text from the start: a window growing mid-print is laid out and
    // drawn again, a stall of the desktop's thread.
    text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(pageText(pages_, pages_)));
    auto* button = new QPushButton(QStringLiteral("Cancel"), window);
    layout->addWidget(bar_);
    layout->addWidget(text_);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    QObject::connect(button, &QPushButton::clicked, window, &QDialog::reject);
    // Cancel, Esc and the close box reject and the window closes; its deletion cancels too.
    QObject::connect(window, &QDialog::rejected, this, [this] { cancel(); });
    QObject::connect(window, &QObject::destroyed, this, [this] { cancel(); });
    show(0);
    auto* look = new QTimer(window);
    QObject::connect(look, &QTimer::timeout, this, [this] { show(progress_.drawn.load()); });
    look->start(kProgressLookMs);
    worker_ = std::thread([this] {
      giveWayToOtherThreads();
      end_ = printReport(*document_, *printer_, &progress_, &why_);
      QMetaObject::invokeMethod(
          this, [this] { ended(); }, Qt::QueuedConnection);
    });
  }
  // Only at the program's end does a run go with its thread still drawing: it waits for it.
  ~PrintRun() override {
    (void)progress_.cancel();
    if (worker_.joinable()) worker_.join();
    answer(resultOf(end_, *printer_, why_));
    forget();
  }
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

 private:
  void show(int drawn) {
    if (!window_) return;
    bar_->setValue(drawn);
    text_->setText(pageText(std::min(drawn + 1, pages_), pages_));
  }
  // The window is closing already. The printer is the drawing thread's until it has ended.
  void cancel() {
    if (progress_.cancel()) answer({});  // else complete: kept in a moment, and answered then
  }
  // The thread has ended (its last act was to queue this call): joining it takes no time.
  void ended() {
    worker_.join();
    forget();
    answer(resultOf(end_, *printer_, why_));
    if (window_) window_->accept();
    deleteLater();
  }
  void answer(const ui::PrintResult& result) {
    if (answered_) return;
    answered_ = true;
    AnswerFn done = std::move(done_);
    if (done) done(ui::printAnswer(result));
  }
  void forget() {
    auto& all = runs();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }

  QPointer<QDialog> window_;
  std::shared_ptr<const report::Document> document_;
  std::shared_ptr<QPrinter> printer_;
  AnswerFn done_;
  PrintProgress progress_;
  PrintEnd end_ = PrintEnd::Cancelled;  // the worker's, read once it has been joined
  std::string why_;                     // the same
  int pages_ = 0;
  bool answered_ = false;
  QProgressBar* bar_ = nullptr;  // the window's
  QLabel* text_ = nullptr;       // the same
  std::thread worker_;
};

}  // namespace

QPointer<QWidget> startPrint(std::shared_ptr<const report::Document> document,
                             std::shared_ptr<QPrinter> printer, QWidget* owner, AnswerFn done) {
  auto* window = new QDialog(owner);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Progress..."));
  new PrintRun(window, std::move(document), std::move(printer), std::move(done));
  window->open();
  return window;
}

int printsRunning() {
  return static_cast<int>(runs().size());
}

void endPrints() {
  const std::vector<QPointer<PrintRun>> left = std::move(runs());
  runs().clear();
  for (const QPointer<PrintRun>& run : left) delete run.data();  // waits for its thread
}

namespace {

// What the printer set-up chose; Qt main thread only.
struct PrinterChoice {
  bool made = false;
  QString printerName;
  QString outputFile;
  int copies = 1;
  QPrinter::ColorMode colour = QPrinter::Color;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
};

PrinterChoice& choice() {
  static PrinterChoice c;
  return c;
}

void rememberChoice(const QPrinter& printer) {
  PrinterChoice& c = choice();
  c.made = true;
  c.printerName = printer.printerName();
  c.outputFile = printer.outputFileName();
  c.copies = printer.copyCount();
  c.colour = printer.colorMode();
  c.duplex = printer.duplex();
}

}  // namespace

void applyPrinterChoice(QPrinter& printer) {
  const PrinterChoice& c = choice();
  if (!c.made) return;
  if (!c.outputFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(c.outputFile);
  } else {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(c.printerName);
  }
  printer.setCopyCount(c.copies);
  printer.setColorMode(c.colour);
  printer.setDuplex(c.duplex);
}

QPointer<QWidget> showPrinterSetup(QWidget* owner) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  applyPrinterChoice(*printer);
  auto* dialog = new QPrintDialog(printer.get(), owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Print Setup"));
  dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  QObject::connect(dialog, &QDialog::finished, dialog, [printer](int result) {
    if (result == QDialog::Accepted) rememberChoice(*printer);
  });
  dialog->open();
  return dialog;
}

QPointer<QWidget> showPrintDialog(std::shared_ptr<const report::Document> document,
                                  const ui::PrintRequest& request, QWidget* owner, AnswerFn done,
                                  std::function<void(QWidget*)> shown) {
  if (!document || document->pages.empty()) {
    done(ui::printAnswer({ui::PrintResult::Outcome::Failed, "the report has no pages"}));
    return nullptr;
  }
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  applyPrinterChoice(*printer);
  preparePrinter(*printer, *document);
  if (!request.title.empty()) printer->setDocName(qs(request.title));
  auto* dialog = new QPrintDialog(printer.get(), owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setMinMax(1, static_cast<int>(document->pages.size()));
  dialog->setOption(QAbstractPrintDialog::PrintPageRange);
  // The dialog works on the printer it was given: the connection keeps it as long as the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [printer, document, done, shown, owner = QPointer<QWidget>(owner)](int result) {
                     if (result != QDialog::Accepted) {
                       done(ui::printAnswer({}));
                       return;
                     }
                     QPointer<QWidget> progress = startPrint(document, printer, owner, done);
                     if (shown && progress) shown(progress);
                   });
  dialog->open();
  return dialog;
}

}  // namespace trv::gui
