// A report in the model's "Report Preview" window, drawn and printed at the desktop: finished,
// and shown at its first page while it goes on.

#include "gui/desktop/desktop_report_output.h"

#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui/desktop/page_view.h"
#include "runtime/report/print_previewer.h"
#include "runtime/report/report_runner.h"
#include "runtime/view/view_reader.h"
#include "tests/gui/desktop_fixture.h"
#include "tests/runtime/store/test_files.h"
#include "tests/support/recording_sink.h"

namespace trv::gui {
namespace {

namespace fs = std::filesystem;
using report::PrintPreviewer;
using testing::DesktopTest;

// Two pages; the second has a black block over its middle, so the two look different.
std::shared_ptr<const report::Document> twoPages() {
  // Each call builds a new two-page document titled "All cases", with one text line per page.
  auto doc = std::make_shared<report::Document>();
  doc->title = "All cases";
  // Only page 2 gets the box item, so the centre pixel read by middle() tells which page the
  // preview is showing.
  for (int n = 1; n <= 2; ++n) {
    report::Page page;
    page.number = n;
    page.items.push_back(report::TextItem{
        {500, 500, 5000, 300}, n == 1 ? "Case 1001 Printer jams" : "Case 1002 Lost mail", {}, {}});
    if (n == 2) page.items.push_back(report::BoxItem{{1000, 3000, 6000, 5500}, true, 0});
    doc->pages.push_back(page);
  }
  return doc;
}

// Returns what pdftotext prints for the file; it is empty when the command gives no output, so the
// find checks fail and print the empty text.
std::string pdfText(const fs::path& pdf) {
  const std::string cmd = "pdftotext '" + pdf.string() + "' -";
  // unique_ptr calls its deleter only on a non-null pointer, so pclose runs only when popen
  // returned a pipe; on failure the null pipe skips the read loop.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  std::string out;
  char buf[4096];
  while (pipe && std::fgets(buf, sizeof buf, pipe.get())) out += buf;
  return out;
}

// Each test starts with the two-page document already in the model's preview window, shown by a
// previewer on a program thread of its own.
class DesktopReport : public DesktopTest {
 protected:
  std::unique_ptr<DesktopReportOutput> output;
  // Holds -1 until Preview returns, then 1 for true and 0 for false; it is atomic because the
  // program thread writes it and the test thread polls it.
  std::atomic<int> printed{-1};  // the previewer's result once it returned
  WindowView* v = nullptr;
  PageView* pages = nullptr;

  // run starts the lambda on a program thread, so SetUp goes on while Preview is still blocked; it
  // then waits for window 0 and for its page view, and the ASSERTs end the test if either never
  // appears.
  void SetUp() override {
    DesktopTest::SetUp();
    output = std::make_unique<DesktopReportOutput>(*rt, desktop);
    run([this] {
      // The previewer lives on that thread's stack, so it exists only while Preview runs.
      PrintPreviewer previewer(*rt, *output);
      printed = previewer.Preview(twoPages()) ? 1 : 0;
    });
    v = view(0);
    ASSERT_NE(v, nullptr);
    // The assignment inside the predicate keeps the page view once it exists, so the tests can use
    // pages directly.
    ASSERT_TRUE(waitFor([&] { return (pages = v->pageView()) != nullptr; }));
  }
  // The output is released only after the base fixture's teardown, so it still exists while that
  // teardown runs.
  void TearDown() override {
    DesktopTest::TearDown();
    output.reset();
  }

  // Clicking a disabled QPushButton does nothing, and the model enables buttons through separate
  // changes, so press waits for the button to be enabled before clicking.
  void press(int control) {
    auto* b = widget<QPushButton>(v, control);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(waitFor([&] { return b->isEnabled(); }));
    b->click();
  }
  // Polls the desktop's request widgets for a visible print dialog and returns the last one found,
  // or null when waitFor times out; callers ASSERT on null.
  QPrintDialog* printDialog() {
    QPrintDialog* found = nullptr;
    (void)waitFor([&] {
      for (QWidget* w : desktop.requestWidgets())
        if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  // The print dialog's choice of a PDF file, as "Print to file" makes it.
  static void chooseFile(QPrintDialog& dialog, const fs::path& pdf) {
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(QString::fromStdString(pdf.string()));
    // done(Accepted) ends the dialog as its OK button would, so printing carries on with the
    // printer settings made just above.
    dialog.done(QDialog::Accepted);
  }
  // Reads the front window's title with the baton held; the title is empty when no window is in
  // front, and a failed inModel is recorded as a test failure.
  std::string frontTitle() {
    std::string title;
    EXPECT_TRUE(inModel([&] { title = rt->front() ? rt->front()->title() : ""; }));
    return title;
  }
  // Grabs the page view as it is drawn now and returns its centre pixel.
  QRgb middle() {
    QImage shot = pages->grab().toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2);
  }
};

// The preview opens inside the screen with the whole page; it fits the width, zooms in and out
// by steps and scrolls a page larger than its room.
TEST_F(DesktopReport, ThePreviewZoomsAndOpensInsideTheScreen) {
  // SetUp waits only for the page view, so the window may not be shown yet.
  ASSERT_TRUE(waitFor([&] { return v->window()->isVisible(); }));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // frameGeometry includes the window frame and title bar, so the whole window must fit the
  // screen's available area.
  EXPECT_TRUE(screen.contains(v->window()->frameGeometry()));
  // A QScrollArea puts its content widget inside its viewport, so the page view's grandparent is
  // the scroll area itself.
  auto* area = qobject_cast<QScrollArea*>(pages->parentWidget()->parentWidget());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(pages->zoom(), PageView::Zoom::FitPage);
  // At FitPage the whole page fits in the viewport's height.
  EXPECT_LE(pages->height(), area->viewport()->height());

  pages->fitWidth();
  // Lets the queued resize and layout run before the sizes are measured.
  QTest::qWait(20);
  EXPECT_EQ(pages->zoom(), PageView::Zoom::FitWidth);
  EXPECT_EQ(pages->width(), area->viewport()->width());
  EXPECT_GE(pages->height(), area->viewport()->height());

  // Back to the fitted scale, so the zoom steps below are measured from it.
  pages->fitPage();
  const double fitted = pages->scale();
  pages->zoomIn();
  EXPECT_EQ(pages->zoom(), PageView::Zoom::Scaled);
  EXPECT_GT(pages->scale(), fitted);
  const double larger = pages->scale();
  // Two steps out from one step in end below the enlarged scale.
  pages->zoomOut();
  pages->zoomOut();
  EXPECT_LT(pages->scale(), larger);
  // Twenty steps are more than enough to reach the largest scale; zooming in further leaves it at
  // about 4.0.
  for (int i = 0; i < 20; ++i) pages->zoomIn();
  EXPECT_NEAR(pages->scale(), 4.0, 0.05);  // the largest step
  // At that scale the page is wider than the viewport, so the scroll area must scroll sideways.
  EXPECT_GT(pages->width(), area->viewport()->width());
  press(PrintPreviewer::kExit);
  // Exit ends Preview, which stores 0 or 1 in printed.
  EXPECT_TRUE(waitFor([&] { return printed.load() >= 0; }));
}

TEST_F(DesktopReport, PreviewDrawsThePageTheModelShows) {
  EXPECT_EQ(v->window()->windowTitle(), "Report Preview");
  // The page view lies inside the model window's own top-level widget, not in a separate window.
  EXPECT_EQ(pages->window(), v->window());  // the body of the model's window
  EXPECT_EQ(pages->pageCount(), 2);
  EXPECT_EQ(pages->page(), 1);
  // Waits until the page is laid out at a real size before its pixels are sampled.
  ASSERT_TRUE(waitFor([&] { return pages->isVisible() && pages->height() > 200; }));
  // Page 1 has no box, so its centre shows white paper.
  EXPECT_EQ(middle(), qRgb(255, 255, 255));
  saveArtefact(v->window(), "report_preview_page1.png");

  // The page changes through the model, so the test waits for page 2 before it reads the label.
  press(PrintPreviewer::kNext);
  auto* text = widget<QLabel>(v, PrintPreviewer::kPageText);
  ASSERT_TRUE(waitFor([&] { return pages->page() == 2; }));
  EXPECT_EQ(text->text(), "Page 2 of 2");
  // Page 2's box covers the centre.
  EXPECT_EQ(middle(), qRgb(0, 0, 0));
  saveArtefact(v->window(), "report_preview_page2.png");

  press(PrintPreviewer::kPrevious);
  ASSERT_TRUE(waitFor([&] { return pages->page() == 1; }));
  // Leaving without printing makes Preview return false.
  press(PrintPreviewer::kExit);
  // Waits for the program thread to end, so printed holds its final value.
  ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  EXPECT_EQ(printed, 0);
}

TEST_F(DesktopReport, PrintingWaitsWithoutTheBatonAndWritesThePages) {
  // The scratch name gets a .pdf extension; an old file is removed first so that it cannot satisfy
  // the checks.
  const fs::path pdf = testing::scratchPath("trv_desktop_print").replace_extension(".pdf");
  fs::remove(pdf);
  press(PrintPreviewer::kPrint);
  QPrintDialog* dialog = printDialog();
  ASSERT_NE(dialog, nullptr);

  // While the dialog is open the report's thread waits without the baton: the program is idle,
  // and another program thread runs to its end meanwhile.
  EXPECT_EQ(frontTitle(), "Report Preview");
  // A second program thread can run to its end only while the report thread has released the
  // baton; if it kept it, this wait would time out.
  std::atomic<bool> otherRan{false};
  run([&] { otherRan = true; });
  ASSERT_TRUE(waitFor([&] { return otherRan.load(); }));
  // Preview has not returned while the print dialog is open.
  EXPECT_EQ(printed, -1);

  chooseFile(*dialog, pdf);
  // The pages are drawn off the desktop's thread, which answers once they are.
  ASSERT_TRUE(waitFor([&] { return rt->waitFinished(std::chrono::milliseconds(0)); }));
  // A successful print makes Preview return true.
  EXPECT_EQ(printed, 1);  // printing closes the preview
  // Both pages' text lines must be in the PDF, one from each page; the extracted text is printed
  // on failure.
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("Case 1001 Printer jams"), std::string::npos) << text;
  EXPECT_NE(text.find("Case 1002 Lost mail"), std::string::npos) << text;
  fs::remove(pdf);
}

TEST_F(DesktopReport, CancelledPrintStaysInThePreviewAndAFailedOneSaysWhy) {
  press(PrintPreviewer::kPrint);
  QPrintDialog* dialog = printDialog();
  ASSERT_NE(dialog, nullptr);
  // reject is the dialog's cancel: no print, no message, and the preview stays.
  dialog->reject();
  // Waits for the closed dialog to leave the request widgets.
  ASSERT_TRUE(waitFor([&] { return desktop.requestWidgets().empty(); }));
  EXPECT_EQ(frontTitle(), "Report Preview");
  EXPECT_TRUE(desktop.requestWidgets().empty());  // nothing to tell after a cancel

  // A PDF file inside a regular file cannot be written.
  const fs::path notAFolder = testing::scratchPath("trv_not_a_folder");
  // A regular file at this name means notAFolder/report.pdf has a non-folder parent, so the PDF
  // cannot be created.
  std::ofstream(notAFolder) << "x";
  press(PrintPreviewer::kPrint);
  dialog = printDialog();
  ASSERT_NE(dialog, nullptr);
  chooseFile(*dialog, notAFolder / "report.pdf");
  QMessageBox* box = nullptr;
  // Polls for the visible message box that reports the failed print.
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : desktop.requestWidgets())
      if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible()) box = m;
    return box != nullptr;
  }));
  EXPECT_EQ(box->text().toStdString(),
            "The report was not printed: cannot write " + (notAFolder / "report.pdf").string());
  // Clicking its first button dismisses the box; the preview must still be the front window.
  box->buttons().front()->click();
  EXPECT_EQ(frontTitle(), "Report Preview");
  press(PrintPreviewer::kExit);
  ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  // An Exit after a failed print still makes Preview return false.
  EXPECT_EQ(printed, 0);
  fs::remove(notAFolder);
}

// A PDF file may go to a folder others write: a link planted at its name, dangling or not, is
// refused and what it points at keeps its bytes.
TEST_F(DesktopReport, APdfFileIsNeverWrittenThroughALink) {
  // pdf is the name the link is planted at; thesis is an existing target with known bytes; made is
  // a target that does not exist, so its link dangles.
  const fs::path pdf = testing::scratchPath("trv_link_print").replace_extension(".pdf");
  const fs::path thesis = testing::scratchPath("trv_link_thesis");
  const fs::path made = testing::scratchPath("trv_link_made");
  std::ofstream(thesis, std::ios::binary) << "my thesis";
  // The first round plants a link to an existing file and the second a dangling one; each must be
  // refused with the same message.
  for (const fs::path& to : {thesis, made}) {
    SCOPED_TRACE(to);
    // fs::remove on a link removes the link, not its target, and clears the name so create_symlink
    // does not fail with "exists".
    fs::remove(pdf);
    fs::create_symlink(to, pdf);
    press(PrintPreviewer::kPrint);
    QPrintDialog* dialog = printDialog();
    ASSERT_NE(dialog, nullptr);
    chooseFile(*dialog, pdf);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (QWidget* w : desktop.requestWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible()) box = m;
      return box != nullptr;
    }));
    EXPECT_EQ(box->text().toStdString(), "The report was not printed: cannot write " +
                                             pdf.string() +
                                             ": it is a link, which is never written through");
    box->buttons().front()->click();
    EXPECT_EQ(frontTitle(), "Report Preview");
    // The link is still there, not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(pdf));
  }
  std::ifstream in(thesis, std::ios::binary);
  // The existing target keeps exactly the bytes written above.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my thesis");
  // Nothing was created through the dangling link.
  EXPECT_FALSE(fs::exists(made));
  press(PrintPreviewer::kExit);
  ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  EXPECT_EQ(printed, 0);
  fs::remove(pdf);
  fs::remove(thesis);
}

// One line per item of a generated item file; at item `pauseAt` the report asks a question, so
// its thread waits without the baton and the test looks at the desktop mid-way.
class ItemReport final : public report::RecordLoop {
 public:
  // Keeps references only, so the reader, layout, declaration and runtime must outlive the loop;
  // in SetUp they all share the lambda's stack frame.
  ItemReport(view::ViewReader& v, report::ReportLayout& layout, const store::FileDecl& d,
             ui::UiRuntime& rt, int pauseAt)
      : RecordLoop(v), layout_(layout), decl_(d), rt_(rt), pauseAt_(pauseAt) {}
  // The question is asked before this record's band is added, and rt_.message blocks this thread
  // until the box is answered.
  data::Level ProcessRecord(const store::RecordBuffer& r) override {
    if (static_cast<int>(read()) == pauseAt_) rt_.message("Paused", "Report");
    // Each band is 200 high and holds one text item with the record's field 1, added in the order
    // the view reads the records.
    report::Band b;
    b.height = 200;
    b.items.push_back(
        report::TextItem{{0, 0, 2000, 200}, store::testing::field(decl_, r, 1), {}, {}});
    layout_.addDetail(b);
    // LevelOk lets the loop go on to the next record.
    return data::LevelOk;
  }

 private:
  report::ReportLayout& layout_;
  const store::FileDecl& decl_;
  ui::UiRuntime& rt_;
  int pauseAt_;
};

class DesktopReportGoingOn : public DesktopTest {
 protected:
  // 200 lines at 53 a page give 3 full pages (159 lines) and 41 lines on a fourth, hence the four
  // pages the tests expect.
  static constexpr int kItems = 200;  // four pages of 53 lines
  store::testing::TempFolder dir;
  store::FileDecl decl = store::testing::itemDecl();
  std::unique_ptr<DesktopReportOutput> output;
  trv::testing::RecordingSink sink;
  // Run's result, written by the program thread and polled by the tests.
  std::atomic<int> response{0};

  // Writes the item file and commits it before the report starts, then runs the report on a
  // program thread with a connection of its own.
  void SetUp() override {
    DesktopTest::SetUp();
    store::Connection conn;
    store::FileId id = -1;
    ASSERT_EQ(conn.open(decl, dir.file("Item.kvx"), store::OpenMode::Shared, &id), store::Ok);
    ASSERT_EQ(conn.begin(), store::Ok);
    // The names run from "N101" for i = 1 to "N300" for i = 200.
    for (int i = 1; i <= kItems; ++i) {
      store::RecordBuffer b =
          store::testing::itemBuffer(decl, {0, "N" + std::to_string(100 + i), "g", i});
      ASSERT_EQ(conn.add(id, b), store::Ok);
    }
    ASSERT_EQ(conn.commit(), store::Ok);
    output = std::make_unique<DesktopReportOutput>(*rt, desktop);
    run([this] {
      store::Connection c;
      store::FileId fid = -1;
      // If the file cannot be opened the thread ends without a window, and the tests' waits time
      // out.
      if (c.open(decl, dir.file("Item.kvx"), store::OpenMode::Shared, &fid) != store::Ok) return;
      view::ViewReader v(c, fid, decl);
      v.SetKeyOrder(1);
      report::ReportLayout layout;
      // The pause at item 120 comes after the first 53 lines have filled page one, so the preview
      // already has a page to show.
      ItemReport loop(v, layout, decl, *rt, 120);
      loop.InitCounted(kItems);
      report::ReportRunner runner(*rt, sink, *output);
      // Run blocks until the report completes or is cancelled; its result is what the tests check.
      response = runner.Run(loop, layout, {});
    });
  }
  // As in DesktopReport, the output outlives the base fixture's teardown.
  void TearDown() override {
    DesktopTest::TearDown();
    output.reset();
  }
  // Finds the open window view with this exact title, or null when none has it.
  WindowView* titled(const QString& title) {
    for (ui::WindowId id : desktop.windows())
      if (WindowView* v = desktop.view(id); v && v->window()->windowTitle() == title) return v;
    return nullptr;
  }
  // Waits for the pause question and clicks its first button, which lets the report thread go on.
  void answerPause() {
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (QWidget* w : desktop.requestWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible()) box = m;
      return box != nullptr;
    }));
    box->buttons().front()->click();
  }
};

TEST_F(DesktopReportGoingOn, ThePreviewDrawsPageOneBehindTheProgressWindowThenTheWholeReport) {
  WindowView* progress = nullptr;
  WindowView* preview = nullptr;
  PageView* pages = nullptr;
  // All three must hold together: the progress window, the preview with its page view, and the
  // pending question, so the report is caught while paused.
  ASSERT_TRUE(waitFor([&] {
    progress = titled("Progress...");
    preview = titled("Report Preview");
    pages = preview ? preview->pageView() : nullptr;
    return progress && pages && !desktop.requestWidgets().empty();
  }));
  // While the report is paused the preview holds only page one.
  EXPECT_EQ(pages->pageCount(), 1);
  EXPECT_EQ(pages->page(), 1);
  // The last window in the desktop's list is the front one, and that is the progress window.
  EXPECT_EQ(desktop.windows().back(), progress->id());  // in front, taking the input
  auto* cancel = widget<QPushButton>(progress, report::ReportRunner::kCancel);
  auto* exit = widget<QPushButton>(preview, PrintPreviewer::kExit);
  ASSERT_TRUE(cancel && exit);
  EXPECT_TRUE(cancel->isEnabled());
  // Exit stays disabled while the report goes on; only Cancel on the progress window is usable.
  EXPECT_FALSE(exit->isEnabled());
  // The preview stays when the progress window goes: it does not belong to it.
  EXPECT_NE(preview->window()->parentWidget(), progress->window());
  saveArtefact(preview->window(), "report_preview_going_on.png");

  // Answering lets the report finish: the progress window goes and the page count grows to 4.
  answerPause();
  ASSERT_TRUE(waitFor([&] { return !titled("Progress...") && pages->pageCount() == 4; }));
  // The same view and page view stay; the preview is not reopened.
  ASSERT_EQ(titled("Report Preview"), preview);
  EXPECT_EQ(preview->pageView(), pages);
  EXPECT_TRUE(preview->window()->isVisible());
  auto* text = widget<QLabel>(preview, PrintPreviewer::kPageText);
  // The pages and the page text reach the desktop as separate changes.
  EXPECT_TRUE(waitFor([&] { return text->text() == "Page 1 of 4"; })) << qPrintable(text->text());
  auto* next = widget<QPushButton>(preview, PrintPreviewer::kNext);
  // Next and Exit become enabled through their own changes, so the test waits for both.
  ASSERT_TRUE(waitFor([&] { return next->isEnabled() && exit->isEnabled(); }));
  next->click();
  ASSERT_TRUE(waitFor([&] { return pages->page() == 2; }));
  EXPECT_EQ(text->text(), "Page 2 of 4");
  exit->click();
  ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  // Leaving the finished preview reports the run as completed.
  EXPECT_EQ(response, report::ResponseCompleted);
}

TEST_F(DesktopReportGoingOn, CancelClosesTheProgressWindowAndThePreview) {
  WindowView* progress = nullptr;
  ASSERT_TRUE(waitFor([&] {
    progress = titled("Progress...");
    return progress && titled("Report Preview") && !desktop.requestWidgets().empty();
  }));
  auto* cancel = widget<QPushButton>(progress, report::ReportRunner::kCancel);
  ASSERT_NE(cancel, nullptr);
  // Cancel is pressed while the report is still paused; the question is answered afterwards.
  cancel->click();
  answerPause();
  ASSERT_TRUE(rt->waitFinished(std::chrono::milliseconds(kWaitMs)));
  // Both the progress window and the preview close.
  EXPECT_TRUE(waitFor([&] { return desktop.windows().empty(); }));
  EXPECT_EQ(response, report::ResponseCancelled);
}

}  // namespace
}  // namespace trv::gui
