// The program's own memory over the generated database: the program body started in a process
// of its own, its windows shown at the desktop (Qt's offscreen platform unless QT_QPA_PLATFORM
// says otherwise), and driven by the scenario runner as a user would drive it: signed on, the
// case list opened and sorted by two headers in turn (a rescan comes while it shows), then the
// action overview opened on top (another rescan). The peak resident size (VmHWM) is read at each
// stage; the program's peak with the sorted case list must stay within 200 MB, and what the
// overview adds to it within 100 MB. Prints RATIO lines last. TRV_BENCH_CASES sets the number of
// cases (see bench_support.h).

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "gui/desktop/desktop_front_end.h"
#include "runtime/text/date_time.h"
#include "tests/scenarios/program_steps.h"
#include "tests/scenarios/runner.h"

namespace {

using namespace trv;

constexpr const char* kChild = "TRV_BENCH_PROGRAM_CHILD";

// A user's session over the generated database. "peak STAGE" reports the peak so far and starts a
// new one; "windows" says which windows are open; "dismiss BUTTON" presses the button as long as
// a window in front has it; "settle" waits as long as the work of 10^6 cases takes (a step alone
// gives up after 10 s).
std::string session(const std::string& database) {
  const text::CivilDate today = *text::civilDate(bench::benchToday());
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  std::ostringstream s;
  s << "clock d:" << date << " t:12:00\n"
    << "ini Config DataBase \"" << database << "\"\n"
    << "start\n"
    << "settle\n"
    << "type \"Password\" \"admin\"\n"
    << "press \"&OK\"\n"
    << "settle\n"
    << "advance 5s\n"
    << "expect window \"Vorn Trovanel 1.2\"\n"
    << "peak signed-on\n"
    << "menu \"&Browse/&Cases\"\n"
    << "settle\n"
    << "peak case-list\n"
    << "header-click ?Browse:1 2\n"
    << "settle\n"
    << "expect ?Browse:1 header 2 \">Client\"\n"
    << "header-click ?Browse:1 3\n"
    << "settle\n"
    << "expect ?Browse:1 header 3 \">Product\"\n"
    << "advance 31s\n"
    << "settle\n"
    << "dismiss ?CloseMessage\n"
    << "peak sorted\n"
    << "menu \"&Browse/&Queues\"\n"
    << "settle\n"
    << "windows\n"
    << "advance 31s\n"
    << "settle\n"
    << "dismiss ?CloseMessage\n"
    << "peak overview\n";
  return s.str();
}

// The child: the session over `database`, each stage's peak and resident size told on its output
// as "@@STAGE peak-kB resident-kB".
int runSession(const std::string& database) {
  using namespace trv::scenario;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qtArgc = 1;
  static char name[] = "trvnel01";
  static char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  gui::DesktopFrontEnd desktop;
  // Runs `f` on the Qt main thread, after what the desktop was sent before.
  const auto onQt = [](const std::function<void()>& f) {
    QMetaObject::invokeMethod(
        qApp,
        [&f] {
          QCoreApplication::processEvents();
          f();
        },
        Qt::BlockingQueuedConnection);
  };
  Suite suite;
  suite.shownToo = &desktop;
  suite.showStarts = [&](Workstation& ws) { onQt([&] { desktop.attach(ws.ui); }); };
  suite.showEnds = [&](Workstation&) { onQt([&] { desktop.detach(); }); };
  registerUiSteps(suite.steps);
  registerProgramSteps(suite);
  suite.steps.add("peak", [](Workstation&, const std::vector<Token>& a) {
    std::printf("@@%s %ld %ld\n", a.at(0).text.c_str(), bench::statusKilobytes("VmHWM:"),
                bench::statusKilobytes("VmRSS:"));
    std::fflush(stdout);
    std::ofstream("/proc/self/clear_refs") << "5";  // the next stage's peak starts here
    return pass();
  });
  suite.steps.add("settle", [onQt](Workstation& ws, const std::vector<Token>&) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!ws.driver.waitIdle())
      if (std::chrono::steady_clock::now() > limit) return fail("not idle in 10 minutes");
    onQt([] {});  // the desktop shows what the program did
    return pass();
  });
  // The window stack as a failed step shows it, titles only.
  suite.steps.add("windows", [](Workstation& ws, const std::vector<Token>&) {
    std::istringstream stack(ws.driver.describe());
    for (std::string line; std::getline(stack, line);)
      if (line.rfind("  window ", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
    return pass();
  });
  // The rescans announce the cases falling due, one window after another: each closed.
  const StepFn press = *suite.steps.find("press");
  suite.steps.add("dismiss", [press](Workstation& ws, const std::vector<Token>& a) {
    for (;;) {
      const Outcome shown =
          looking(ws, [&] { return findControl(ws, a.at(0)).error.empty() ? pass() : fail(""); });
      if (!shown.ok) return pass();
      if (Outcome pressed = press(ws, a); !pressed.ok) return pressed;
    }
  });
  suite.endTimeout = std::chrono::minutes(2);
  // The steps on a thread of their own: the desktop needs the main thread.
  bool ok = false;
  std::thread steps([&] {
    ok = runScenario(suite, "program_bench", session(database), std::cerr);
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
  QApplication::exec();
  steps.join();
  std::fflush(stdout);
  if (programsLeftBehind()) std::_Exit(1);
  return ok ? 0 : 1;
}

struct Stage {
  long peak = 0;      // kB, since the stage before
  long resident = 0;  // kB, at the stage's end
};

// Runs the session in a new process; its stages by name, empty when it failed.
std::map<std::string, Stage> measure() {
  // Generated (or found) here, so the measured process only reads.
  const std::optional<std::string> text = bench::runSelf(kChild, bench::databaseFolder());
  if (!text) return {};
  std::map<std::string, Stage> stages;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("@@", 0) != 0) continue;
    std::istringstream words(line.substr(2));
    std::string name;
    Stage s;
    if (words >> name >> s.peak >> s.resident) stages[name] = s;
  }
  return stages;
}

}  // namespace

int main() {
  if (const char* database = std::getenv(kChild)) return runSession(database);
  const auto stages = measure();
  const char* const kOrder[] = {"signed-on", "case-list", "sorted", "overview"};
  for (const char* name : kOrder) {
    auto it = stages.find(name);
    if (it == stages.end()) {
      std::printf("the session did not reach \"%s\"\n", name);
      break;
    }
    std::printf("%-10s peak of the stage %7.1f MB, resident after %7.1f MB\n", name,
                it->second.peak / 1024.0, it->second.resident / 1024.0);
  }
  double sortedPeak = 0, overviewAdded = 0;
  if (stages.size() == std::size(kOrder)) {
    for (const char* name : {"signed-on", "case-list", "sorted"})
      sortedPeak = std::max(sortedPeak, stages.at(name).peak / 1024.0);
    overviewAdded = (stages.at("overview").peak - stages.at("sorted").resident) / 1024.0;
  }
  std::printf("cases: %d\npeak signed on with the sorted case list: %.1f MB\n", bench::caseCount(),
              sortedPeak);
  std::printf("memory the overview adds: %.1f MB\n", overviewAdded);
  // Goals: both at most 1 (0 when the session failed).
  std::printf("RATIO program_peak_rss_sorted_list_vs_200mb %.2f\n", sortedPeak / 200.0);
  std::printf("RATIO program_overview_rss_vs_100mb %.2f\n", overviewAdded / 100.0);
  return stages.size() == std::size(kOrder) ? 0 : 1;
}
