// Printing the page model onto a printer, here Qt's PDF output.

#include "gui/desktop/report_printing.h"

#include <sched.h>

#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/desktop_fixture.h"

namespace trv::gui {
namespace {

namespace fs = std::filesystem;

report::Document sheets(int count, bool landscape = false) {
  report::Document doc;
  doc.title = "All cases";
  doc.setup.landscape = landscape;
  if (landscape) std::swap(doc.setup.width, doc.setup.height);
  for (int n = 1; n <= count; ++n) {
    report::Page page;
    page.number = n;
    page.items.push_back(
        report::TextItem{{500, 500, 4000, 250}, "Sheet " + std::to_string(n), {}, {}});
    doc.pages.push_back(page);
  }
  return doc;
}

std::string run(const std::string& cmd) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  std::string out;
  char buf[4096];
  while (pipe && std::fgets(buf, sizeof buf, pipe.get())) out += buf;
  return out;
}

struct PrintCase {
  bool landscape;
  int from, to;  // the printer's page range; 0: every page
  int pages;
  std::string firstText, lastText;
};

TEST(ReportPrint, PrintsThePagesOfTheRangeOnTheDocumentsPaper) {
  testing::qtApp();
  const fs::path pdf = testing::scratchPath("trv_report_print").replace_extension(".pdf");
  const std::vector<PrintCase> cases = {
      {false, 0, 0, 3, "Sheet 1", "Sheet 3"},
      {true, 0, 0, 3, "Sheet 1", "Sheet 3"},
      {false, 2, 3, 2, "Sheet 2", "Sheet 3"},
      {false, 2, 9, 2, "Sheet 2", "Sheet 3"},  // a range past the end stops at the last page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    if (c.from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(c.from, c.to);
    }
    auto doc = sheets(3, c.landscape);
    preparePrinter(printer, doc);
    ASSERT_EQ(printReport(doc, printer), PrintEnd::Printed);
    std::string info = run("pdfinfo '" + pdf.string() + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(c.pages) + "\n")))
        << info;
    // A4 is 595 x 842 points.
    EXPECT_NE(info.find(c.landscape ? "842 x 595" : "595 x 842"), std::string::npos) << info;
    const std::string first = run("pdftotext -l 1 '" + pdf.string() + "' -");
    const std::string all = run("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(first.find(c.firstText), std::string::npos) << first;
    EXPECT_NE(all.find(c.lastText), std::string::npos) << all;
    if (c.from > 1) {
      EXPECT_EQ(all.find("Sheet 1"), std::string::npos) << all;
    }
  }
  fs::remove(pdf);
}

std::unique_ptr<QPrinter> pdfPrinter(const fs::path& pdf, const report::Document& doc) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(pdf.string()));
  preparePrinter(*printer, doc);
  return printer;
}

int pdfPages(const fs::path& pdf) {
  std::smatch m;
  const std::string info = run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : 0;
}

// Stops a print from its own page hook once `stopAfter` pages are drawn (0: never).
TEST(ReportPrint, APrintStoppedHalfWayDrawsNoFurtherPageAndLeavesNoFile) {
  testing::qtApp();
  const fs::path pdf = testing::scratchPath("trv_report_stop").replace_extension(".pdf");
  struct Case {
    int stopAfter;
    PrintEnd end;
    int drawn;
    int pagesInFile;
  };
  // Cancelled after its last page, a print is not kept either.
  for (const Case c : {Case{0, PrintEnd::Printed, 5, 5}, Case{2, PrintEnd::Cancelled, 2, 0},
                       Case{5, PrintEnd::Cancelled, 5, 0}}) {
    SCOPED_TRACE(c.stopAfter);
    fs::remove(pdf);
    const report::Document doc = sheets(5);
    auto printer = pdfPrinter(pdf, doc);
    PrintProgress progress;
    setPageDrawnHookForTests([&](int drawn) {
      if (drawn == c.stopAfter) (void)progress.cancel();
    });
    EXPECT_EQ(printReport(doc, *printer, &progress), c.end);
    setPageDrawnHookForTests({});
    EXPECT_EQ(progress.drawn, c.drawn);
    EXPECT_EQ(fs::exists(pdf), c.pagesInFile > 0);
    EXPECT_EQ(pdfPages(pdf), c.pagesInFile);
  }
  fs::remove(pdf);
}

// The pages of a desktop print are drawn on a thread of their own: held at its third page, the
// desktop's thread goes on (its timer fires, the progress shows the page), and Cancel there
// stops the print before its fourth page. The page hook holding the drawing thread stands for a
// page that takes long to draw or a slow printer.
class DesktopPrint : public ::testing::Test {
 protected:
  static constexpr int kWaitMs = 10000;
  const fs::path folder = testing::scratchPath("trv_desktop_print_run");
  const fs::path pdf = folder / "report.pdf";
  std::mutex m;
  std::condition_variable cv;
  int lastDrawn = 0;
  bool holding = false;   // the drawing thread waits at the page held
  bool leftHold = false;  // and has gone on from there
  bool released = false;
  std::optional<ui::Answer> answer;

  void SetUp() override {
    testing::qtApp();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    release();
    setPageDrawnHookForTests({});
    EXPECT_TRUE(QTest::qWaitFor([] { return printsRunning() == 0; }, kWaitMs));
    fs::remove_all(folder);
  }
  void holdAt(int page) {
    setPageDrawnHookForTests([this, page](int drawn) {
      std::unique_lock lock(m);
      lastDrawn = drawn;
      if (drawn != page) return;
      holding = true;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return released; });
      leftHold = true;
    });
  }
  bool held() {
    return QTest::qWaitFor(
        [&] {
          std::lock_guard lock(m);
          return holding;
        },
        kWaitMs);
  }
  std::vector<std::string> filesInFolder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
  }
  void release() {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  }
  QPointer<QWidget> print(int pages) {
    auto doc = std::make_shared<const report::Document>(sheets(pages));
    std::shared_ptr<QPrinter> printer = pdfPrinter(pdf, *doc);
    return startPrint(doc, printer, nullptr, [this](ui::Answer a) { answer = a; });
  }
  bool answered() {
    return QTest::qWaitFor([this] { return answer.has_value(); }, kWaitMs);
  }
};

TEST_F(DesktopPrint, CancelHalfWayStopsTheDrawingWhileTheDesktopRuns) {
  holdAt(3);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  QPointer<QWidget> progress = print(6);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->windowTitle(), "Progress...");
  ASSERT_TRUE(held());
  const int ticksAtHold = ticks;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > ticksAtHold + 2; }, kWaitMs));
  auto* label = progress->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "Printing page 4 of 6"; }, kWaitMs))
      << label->text().toStdString();
  EXPECT_FALSE(answer.has_value());

  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  release();
  ASSERT_TRUE(answered());
  EXPECT_EQ(ui::printResult(*answer).outcome, ui::PrintResult::Outcome::Cancelled);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(lastDrawn, 3);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, kWaitMs));
  EXPECT_FALSE(fs::exists(pdf));
}

// The drawing thread gives way to every other thread: the desktop's never waits for a CPU
// behind it.
TEST_F(DesktopPrint, AWholePrintWritesEveryPageAndSaysWhere) {
  std::atomic<int> policy{-1};
  setPageDrawnHookForTests([&](int) { policy = ::sched_getscheduler(0); });
  QPointer<QWidget> progress = print(6);
  ASSERT_TRUE(answered());
  const ui::PrintResult r = ui::printResult(*answer);
  EXPECT_EQ(r.outcome, ui::PrintResult::Outcome::Printed);
  EXPECT_EQ(r.detail, pdf.string());
  EXPECT_EQ(pdfPages(pdf), 6);
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, kWaitMs));
  EXPECT_EQ(policy, SCHED_IDLE);
}

// Cancel while the drawing thread is held on a page answers and closes the progress at once,
// without waiting for that page; the thread ends after it, and the PDF file printed before is
// left whole with no part of the new one beside it.
TEST_F(DesktopPrint, CancelOnASlowPageAnswersAtOnceAndKeepsTheEarlierFile) {
  { std::ofstream(pdf) << "the earlier report"; }
  holdAt(3);
  QPointer<QWidget> progress = print(6);
  ASSERT_TRUE(held());
  EXPECT_EQ(printsRunning(), 1);
  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  ASSERT_TRUE(answered());
  EXPECT_EQ(ui::printResult(*answer).outcome, ui::PrintResult::Outcome::Cancelled);
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, kWaitMs));
  {
    std::lock_guard lock(m);
    EXPECT_FALSE(leftHold) << "Cancel waited for the page being drawn";
  }
  EXPECT_EQ(printsRunning(), 1);

  release();
  ASSERT_TRUE(QTest::qWaitFor([] { return printsRunning() == 0; }, kWaitMs));
  {
    std::lock_guard lock(m);
    EXPECT_EQ(lastDrawn, 3);
  }
  EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.pdf"});
  std::ifstream in(pdf);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "the earlier report");
}

// The program's end waits for a print's thread held on a page: it is cancelled, finishes that
// page and is joined, and the print is answered cancelled.
TEST_F(DesktopPrint, TheProgramsEndStopsAPrintAndWaitsForItsThread) {
  holdAt(2);
  QPointer<QWidget> progress = print(4);
  ASSERT_TRUE(held());
  std::thread releaser([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release();
  });
  endPrints();
  releaser.join();
  EXPECT_EQ(printsRunning(), 0);
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(leftHold);
    EXPECT_EQ(lastDrawn, 2);
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(ui::printResult(*answer).outcome, ui::PrintResult::Outcome::Cancelled);
  delete progress.data();
  EXPECT_TRUE(filesInFolder().empty());
}

// Closing the progress (the program's end dismisses it) cancels as Cancel does.
TEST_F(DesktopPrint, ClosingTheProgressCancels) {
  holdAt(1);
  QPointer<QWidget> progress = print(4);
  ASSERT_TRUE(held());
  progress->close();
  release();
  ASSERT_TRUE(answered());
  EXPECT_EQ(ui::printResult(*answer).outcome, ui::PrintResult::Outcome::Cancelled);
  EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace trv::gui
