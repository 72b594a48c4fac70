/*
 * Measures how long a window on one program thread waits for each event while another program
 * thread runs the given work. A watcher thread opens the window and times each poke from the
 * moment it was posted. A worker thread waits for that window, then runs the work. An ordinary
 * thread posts one poke at a time until the work is done, then a stop. Atomics carry the window
 * id, the posting moment and the flags between the three threads.
 */
#include "bench/window_wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::bench {
namespace {

using Clock = std::chrono::steady_clock;
// Event numbers above ui::EventUser, so the watcher can tell its poke and stop from the runtime's
// own events.
constexpr int kPoke = ui::EventUser + 7;
constexpr int kStop = ui::EventUser + 8;

}  // namespace

WindowWaits windowWaits(ui::UiRuntime& rt, const std::function<void()>& work) {
  std::vector<Clock::rep> waits;  // the watcher's own, read after it has ended
  std::atomic<ui::WindowId> window{0};
  std::atomic<bool> handled{false}, working{false}, done{false};
  std::atomic<Clock::rep> postedAt{0};
  std::atomic<Clock::rep> longest{0};
  std::atomic<Clock::rep> began{0};
  const int watcher = rt.start([&] {
    ui::WindowDecl decl;
    decl.title = "Watching";
    std::unique_ptr<ui::Window> w = rt.open(std::move(decl));
    if (!w) return;
    window = w->id();
    ui::Event e;
    while (w->accept(e)) {
      if (e.number == kStop) break;
      if (e.number != kPoke) continue;
      const Clock::rep waited = Clock::now().time_since_epoch().count() - postedAt.load();
      // Pokes handled before the work starts or after it ends are acknowledged but not counted.
      if (working) waits.push_back(waited);
      if (working && waited > longest.load()) {
        longest = waited;
        if (std::getenv("TRV_BENCH_WAITS"))
          std::fprintf(stderr, "wait %.1f ms from %.1f ms\n", waited / 1e6,
                       (postedAt.load() - began.load()) / 1e6);
      }
      handled = true;
    }
    w->close();
  });
  // A watcher that did not start (0) means no worker either, and the empty result keeps both
  // fields at -1.
  const int worker = watcher == 0 ? 0 : rt.start([&] {
    // The watcher's window is open before the work starts.
    while (window == 0 && !rt.ended()) (void)rt.yieldBaton();
    began = Clock::now().time_since_epoch().count();
    working = true;
    work();
    working = false;
    done = true;
  });
  if (worker == 0) return {};
  std::thread poker([&] {
    while (window == 0 && !done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    while (!done) {
      handled = false;
      postedAt = Clock::now().time_since_epoch().count();
      rt.postEvent(window.load(), ui::Event(kPoke));
      while (!handled && !done) std::this_thread::sleep_for(std::chrono::microseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rt.postEvent(window.load(), ui::Event(kStop));
  });
  poker.join();
  (void)rt.waitFinished(std::chrono::minutes(30));
  const auto seconds = [](Clock::rep r) {
    return std::chrono::duration<double>(Clock::duration(r)).count();
  };
  WindowWaits result;
  result.longest = seconds(longest.load());
  result.p99 = 0;
  if (!waits.empty()) {
    // With 200 waits, at = 198: nth_element puts the 199th smallest there, and at most one wait is
    // longer.
    const std::size_t at = waits.size() * 99 / 100;
    std::nth_element(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(at), waits.end());
    result.p99 = seconds(waits[at]);
  }
  return result;
}

}  // namespace trv::bench
