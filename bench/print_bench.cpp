// Printing the case list report of the generated cases at the desktop, on Qt's offscreen
// platform: the longest the desktop's thread goes without its turn while the pages are drawn
// for the printer (a timer on that thread every 5 ms; a gap between its firings is a stall),
// against 50 ms. The print goes to a PDF file through the print's own path (progress window,
// pages drawn off the desktop's thread). Prints RATIO lines last. TRV_BENCH_CASES sets the
// number of cases (see bench_support.h); with TRV_BENCH_WAITS set, each new longest gap is printed
// to standard error with the moment it began (from the start of the print).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "cases/reports/case_reports.h"
#include "cases/reports/report_frame.h"
#include "core/data/files.h"
#include "gui/desktop/report_printing.h"
#include "runtime/report/report_runner.h"
#include "runtime/store/connection.h"
#include "runtime/view/view_reader.h"

namespace {

using namespace trv;
using Clock = std::chrono::steady_clock;

constexpr int kTickMs = 5;

// The case list report of every case, as the print menu's "Cases" makes it.
std::shared_ptr<const report::Document> caseListDocument() {
  static const std::shared_ptr<const report::Document> doc = [] {
    const store::FileDecl& decl = core::declaration(core::DataFile::Sercase);
    store::Connection conn;
    store::FileId id = -1;
    if (conn.open(decl, bench::caseFilePath(), store::OpenMode::Shared, &id) != store::Ok)
      std::abort();
    conn.setSequenceMemos(id, false);
    auto made = std::make_shared<report::Document>();
    {
      view::ViewReader v(conn, id, decl);
      v.SetKeyOrder(decl.findKey("SER:CaseNrKey"));
      cases::reports::CaseList list({}, false, "Report of All Cases", " 6/05/02", "10:00",
                                    "Vorn Trovanel 1.2");
      cases::reports::FunctionLoop loop(
          v, [&list](const store::RecordBuffer& r) { return list.print(r); });
      report::RecordLoop::Batch b;
      do {
        b = loop.next(report::ReportSettings{}.recordsPerCycle);
      } while (!b.atEnd && !b.stopped);
      *made = list.layout().finish();
    }
    conn.close(id);
    return made;
  }();
  return doc;
}

QApplication& app() {
  static int argc = 1;
  static char name[] = "print_bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* instance = new QApplication(argc, argv);  // lives for the process
  return *instance;
}

// One whole print to a PDF file, from the choice in the print dialog to its answer: the longest
// gap of the desktop's timer (the iteration's time), its 99th percentile, the print's own time
// and the pages.
void BM_PrintStall(benchmark::State& state) {
  (void)app();
  const auto doc = caseListDocument();
  const std::filesystem::path pdf = std::filesystem::temp_directory_path() /
                                    ("trv_bench_print_" + std::to_string(::getpid()) + ".pdf");
  double p99 = 0;
  double whole = 0;
  for (auto _ : state) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    gui::preparePrinter(*printer, *doc);
    std::vector<Clock::time_point> ticks{Clock::now()};
    const bool tellWaits = std::getenv("TRV_BENCH_WAITS") != nullptr;
    Clock::duration longest{};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      if (tellWaits && now - ticks.back() > longest) {
        longest = now - ticks.back();
        std::fprintf(
            stderr, "gap %.1f ms from %.1f ms\n",
            std::chrono::duration<double, std::milli>(longest).count(),
            std::chrono::duration<double, std::milli>(ticks.back() - ticks.front()).count());
      }
      ticks.push_back(now);
    });
    timer.start(kTickMs);
    QEventLoop loop;
    bool printed = false;
    (void)gui::startPrint(doc, printer, nullptr, [&](ui::Answer a) {
      printed = ui::printResult(a).outcome == ui::PrintResult::Outcome::Printed;
      ticks.push_back(Clock::now());
      loop.quit();
    });
    loop.exec();
    timer.stop();
    if (!printed) {
      state.SkipWithError("the print failed");
      break;
    }
    std::vector<double> gaps;
    for (std::size_t i = 1; i < ticks.size(); ++i)
      gaps.push_back(std::chrono::duration<double>(ticks[i] - ticks[i - 1]).count());
    whole = std::chrono::duration<double>(ticks.back() - ticks.front()).count();
    std::sort(gaps.begin(), gaps.end());
    p99 = gaps[gaps.size() * 99 / 100];
    state.SetIterationTime(gaps.back());
  }
  std::filesystem::remove(pdf);
  state.counters["p99_ms"] = p99 * 1000;
  state.counters["print_s"] = whole;
  state.counters["pages"] = static_cast<double>(doc->pages.size());
}
BENCHMARK(BM_PrintStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  (void)caseListDocument();  // made before any timing
  // A warm-up runs until its timed stalls add up to its time: hundreds of whole prints. The
  // first print is no slower than the others, so there is none (unless the command line asks).
  std::vector<char*> args(argv, argv + argc);
  std::string noWarmUp = "--benchmark_min_warmup_time=0";
  args.insert(args.begin() + 1, noWarmUp.data());
  return bench::runBenchmarks(static_cast<int>(args.size()), args.data(),
                              {{"print_stall_vs_50ms", "BM_PrintStall/iterations:1/manual_time", "",
                                bench::Ratio::kWall, 50e6}});
}
