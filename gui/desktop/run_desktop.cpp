#include "gui/desktop/run_desktop.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <memory>
#include <vector>

#include "gui/desktop/desktop_front_end.h"
#include "gui/desktop/desktop_report_output.h"
#include "gui/desktop/image_loader.h"
#include "gui/desktop/report_printing.h"
#include "runtime/ui/ui_runtime.h"

namespace trv::gui {
namespace {

// The end of the desktop session (or a `kill`) closes the program in order: every window closes
// as at its close box, no box waits for an answer, and the frame runs its closing jobs. What has
// not ended after kEndWithinMs, or at a second signal, ends at once: every program thread
// unwinds from where it gives way, which is never inside a transaction. A third signal is the
// signal's own default.
constexpr int kEndWithinMs = 4000;
int stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopsAsked = 0;

extern "C" void askToStop(int sig) {
  if (stopsAsked >= 2) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  stopsAsked = stopsAsked + 1;
  const char one = 1;
  [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &one, 1);
}

// While it lives, the stop signals and a quit of the application (the session manager's end of
// the session) end the program, on the Qt main thread.
class StopSignals final : public QObject {
 public:
  explicit StopSignals(ui::UiRuntime& runtime) : runtime_(runtime) {
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    stopsAsked = 0;
    notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
      char drained[16];
      while (::read(stopPipe[0], drained, sizeof drained) > 0) {
      }
      if (stopsAsked >= 2)
        runtime_.endProgram();
      else
        endSession();
    });
    for (int sig : kSignals) {
      // A signal the program was started ignoring (nohup, a background job) stays ignored.
      struct sigaction current {};
      if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        before_.push_back(SIG_IGN);
        continue;
      }
      before_.push_back(std::signal(sig, askToStop));
    }
    bound_.setSingleShot(true);
    QObject::connect(&bound_, &QTimer::timeout, this, [this] { runtime_.endProgram(); });
    qApp->installEventFilter(this);
  }
  ~StopSignals() override {
    for (std::size_t i = 0; i < before_.size(); ++i) std::signal(kSignals[i], before_[i]);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Quit || watched != qApp) return false;
    endSession();
    return true;  // the program ends when its body returns
  }

 private:
  void endSession() {
    runtime_.endSession();
    if (!bound_.isActive()) bound_.start(kEndWithinMs);
  }

  static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
  ui::UiRuntime& runtime_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<void (*)(int)> before_;
  QTimer bound_;
};

}  // namespace

int runDesktop(int& argc, char** argv, const text::Clock& clock,
               std::function<void(ui::UiRuntime&, report::ReportOutput&)> programBody,
               const DesktopOptions& options) {
  std::unique_ptr<QApplication> own;
  if (!QCoreApplication::instance()) own = std::make_unique<QApplication>(argc, argv);
  QImage icon;
  if (!options.applicationIcon.empty()) {
    std::vector<std::filesystem::path> places{options.imageFolder};
    places.insert(places.end(), options.dataFolders.begin(), options.dataFolders.end());
    icon = loadImage(resolveImage(options.applicationIcon, places), nullptr);
  }
  QApplication::setWindowIcon(icon.isNull() ? QIcon(":/trv/images/trvnel.png")
                                            : QIcon(QPixmap::fromImage(icon)));
  QApplication::setQuitOnLastWindowClosed(false);  // the program decides when it ends
  if (!options.applicationTitle.empty())
    QApplication::setApplicationName(QString::fromStdString(options.applicationTitle));
  if (!options.desktopFileName.empty())
    QGuiApplication::setDesktopFileName(QString::fromStdString(options.desktopFileName));

  DesktopFrontEnd desktop;
  desktop.setImageFolder(options.imageFolder);
  desktop.setDataFolders(options.dataFolders);
  int code = 1;
  {
    ui::UiRuntime runtime(clock, desktop);
    DesktopReportOutput reports(runtime, desktop);
    desktop.attach(runtime);
    desktop.onProgramEnded([] { QCoreApplication::exit(0); });
    const StopSignals stopSignals(runtime);
    int thread = runtime.start([&runtime, &reports, body = std::move(programBody)] {
      body(runtime, reports);
      runtime.endProgram();
    });
    if (thread != 0) code = QApplication::exec();
    runtime.endProgram();
    // The program threads unwind now; their last notifications are no longer shown.
    desktop.detach();
    // A print cancelled by the closing finishes the page it is on before the program ends.
    endPrints();
  }  // joins every program thread
  return code;
}

void showStartFailure(int& argc, char** argv, const std::string& title, const std::string& text) {
  std::unique_ptr<QApplication> app;
  if (QApplication::instance() == nullptr) app = std::make_unique<QApplication>(argc, argv);
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace trv::gui
