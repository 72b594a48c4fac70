// The action overview at the desktop (Qt's offscreen platform) over the queues of the generated
// cases, as the frame's rescan leaves them: how long the desktop's thread stalls while the
// overview opens and refreshes, and how much memory the overview adds to the program.
//
// A timer on the desktop's thread ticks every millisecond; the longest gap between two ticks
// while the overview opens (until its first page shows) and refreshes twice (after a rescan
// that left the queues in the overview's order, and after one that did not, so that the
// overview sorts them) is the stall. The memory is the peak resident size while the overview
// opens and refreshes, less the size before, once Qt has shown one window (its own start-up is
// no part of the overview). Prints RATIO lines last. TRV_BENCH_CASES sets the number of cases
// (see bench_support.h).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "cases/overview/action_queues.h"
#include "core/program/program_state.h"
#include "core/queues/queue_rebuild.h"
#include "core/queues/shared_queues.h"
#include "gui/desktop/desktop_front_end.h"
#include "gui/desktop/window_view.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace {

using namespace trv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kWaitSeconds = 600;

using bench::statusKilobytes;

void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The longest gap between ticks of a timer on the desktop's thread while it is on.
class StallWatch {
 public:
  StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  void start() {
    longest_ = Clock::duration{};
    last_ = Clock::now();
    timer_.start(1);
  }
  double stop() {
    tick();
    timer_.stop();
    return std::chrono::duration<double>(longest_).count();
  }

 private:
  void tick() {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_;
  Clock::duration longest_{};
};

class Desktop {
 public:
  Desktop()
      : dir_(fs::temp_directory_path() / ("trv_bench_overview_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_ / "config");
    desktop_.attach(rt_);
    state_ = std::make_unique<core::ProgramState>(
        core::ProgramEnvironment{clock_, rt_, nullptr, dir_ / "config", dir_, nullptr, nullptr});
    state_->AppSettings.Init(dir_ / "config", "trvnel12.ini");
    state_->user.Name = "Admin";
    state_->user.Level = 2;
    state_->sys.RefreshInterval = 0;  // the refreshes come when the benchmark says
  }
  ~Desktop() {
    rt_.endProgram();
    (void)runUntil([&] { return rt_.waitFinished(std::chrono::milliseconds(0)); });
    desktop_.detach();
    state_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  core::SharedQueues& queues() { return queues_; }
  // The frame's rescan of the generated case file, as a supervisor seeing all cases.
  core::QueueContents rescanned() {
    core::SharedQueues q;
    const core::RescanInputs in{"Admin", 2, false};
    if (core::rebuildQueuesForOverview(q, bench::caseFilePath(), state_->AppSettings, in, clock_)
            .code != store::Ok)
      std::abort();
    return *q.snapshot();
  }

  // Runs Qt until `done` holds; false when it did not within kWaitSeconds.
  bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > kWaitSeconds * 1000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

  // Opens the overview and waits until its lists show the queues' first rows.
  void open() {
    ended_ = false;
    thread_ = rt_.start([this] {
      cases::ActionQueues(*state_, queues_);
      ended_ = true;
    });
    const auto snap = queues_.snapshot();
    const std::string first = snap->AFT.empty() ? "" : std::to_string(snap->AFT.front().CASENR);
    if (!runUntil([&] { return shownFirst() == first && (first.empty() || tree_); })) std::abort();
  }
  // A rescan publishes `contents` (in the overview's order or not); the overview's timer shows
  // them, and this waits until its list does. The selected first row stays first.
  void refresh(core::QueueContents contents, bool inOrder) {
    const std::string first = shownFirst();
    queues_.replace(std::move(contents),
                    inOrder ? std::optional(core::QueueOrder::Date) : std::nullopt);
    std::atomic<bool> refreshed{false};
    if (!rt_.postTask(thread_, [this, &refreshed] {
          rt_.front()->post(ui::EventTimer);
          (void)rt_.postTask(thread_, [&refreshed] { refreshed = true; });
        }))
      std::abort();
    if (!runUntil([&] { return refreshed.load(); })) std::abort();
    desktop_.flush();
    if (shownFirst() != first) std::abort();
  }
  void close() {
    if (!rt_.postToThread(thread_, ui::EventCloseWindow)) std::abort();
    if (!runUntil([&] { return ended_.load() && desktop_.windows().empty(); })) std::abort();
    tree_ = nullptr;
  }

 private:
  // The case number of the first row the cases-to-process list shows, once it shows.
  std::string shownFirst() {
    if (!tree_) {
      for (ui::WindowId id : desktop_.windows())
        if (gui::WindowView* v = desktop_.view(id))
          tree_ = qobject_cast<QTreeWidget*>(v->controlWidget(cases::OverviewListToProcess));
      if (!tree_) return "?";
    }
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    return item ? item->text(1).toStdString() : "";
  }

  fs::path dir_;
  text::ManualClock clock_{bench::benchToday(), *text::timeNumber(12, 0)};
  gui::DesktopFrontEnd desktop_;
  ui::UiRuntime rt_{clock_, desktop_};
  std::unique_ptr<core::ProgramState> state_;
  core::SharedQueues queues_;
  int thread_ = 0;
  std::atomic<bool> ended_{false};
  QTreeWidget* tree_ = nullptr;
};

Desktop* desktop = nullptr;
core::QueueContents* rescan = nullptr;

// Opens the overview, refreshes it after a rescan in its order and after one that is not,
// closes it; the longest stall of the desktop's thread meanwhile.
void BM_OverviewOpenStall(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    desktop->queues().replace(*rescan, core::QueueOrder::Date);
    core::QueueContents again = *rescan;
    core::QueueContents unsorted = *rescan;
    std::reverse(unsorted.AFT.begin(), unsorted.AFT.end());
    std::reverse(unsorted.BEF.begin(), unsorted.BEF.end());
    StallWatch watch;
    state.ResumeTiming();
    watch.start();
    desktop->open();
    desktop->refresh(std::move(again), true);
    desktop->refresh(std::move(unsorted), false);
    state.SetIterationTime(watch.stop());
    state.PauseTiming();
    desktop->close();
    state.ResumeTiming();
  }
  const auto snap = desktop->queues().snapshot();
  state.counters["AFT"] = static_cast<double>(snap->AFT.size());
  state.counters["BEF"] = static_cast<double>(snap->BEF.size());
}
BENCHMARK(BM_OverviewOpenStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The 50 ms that the desktop may stall at most.
void BM_FiftyMilliseconds(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}
BENCHMARK(BM_FiftyMilliseconds)->UseManualTime()->Unit(benchmark::kMillisecond);

// What opening and refreshing the overview adds to the program's resident memory, in MB.
double overviewMegabytes() {
  desktop->queues().replace({}, core::QueueOrder::Date);
  desktop->open();  // Qt's own start-up: fonts, styles, the first window
  desktop->close();
  desktop->queues().replace(*rescan, core::QueueOrder::Date);
  core::QueueContents again = *rescan;
  core::QueueContents unsorted = *rescan;
  std::reverse(unsorted.AFT.begin(), unsorted.AFT.end());
  std::reverse(unsorted.BEF.begin(), unsorted.BEF.end());
  const long before = statusKilobytes("VmRSS:");
  resetPeak();
  desktop->open();
  desktop->refresh(std::move(again), true);
  desktop->refresh(std::move(unsorted), false);
  const long peak = statusKilobytes("VmHWM:");
  desktop->close();
  return static_cast<double>(peak - before) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qtArgc = 1;
  static char name[] = "overview_bench";
  static char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  int status = 0;
  double added = 0;
  {
    Desktop d;
    desktop = &d;
    core::QueueContents contents = d.rescanned();
    rescan = &contents;
    std::printf("queues: %zu cases to process, %zu late\n", contents.AFT.size(),
                contents.BEF.size());
    added = overviewMegabytes();
    std::printf("memory the overview adds: %.1f MB\n", added);
    // Goals: both at most 1.
    status = bench::runBenchmarks(
        argc, argv,
        {{"overview_open_stall_vs_50ms", "BM_OverviewOpenStall/iterations:1/manual_time",
          "BM_FiftyMilliseconds/manual_time", bench::Ratio::kWall}});
    desktop = nullptr;
    rescan = nullptr;
  }
  std::printf("RATIO overview_rss_vs_100mb %.2f\n", added / 100.0);
  return status;
}
