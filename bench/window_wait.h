#pragma once
// How long another program thread's window waits for its turn while long work runs: a window on
// a program thread of its own is sent an event every millisecond or so (one at a time) from a
// thread outside the program, and the times from sending to handling while the work runs are
// the waits: their longest and their 99th percentile are the answer. With TRV_BENCH_WAITS set, each
// new longest wait is printed to standard error with the moment it began (from the start of the
// work), to find which part of the work it is.

#include <functional>

namespace trv::ui {
class UiRuntime;
}

namespace trv::bench {

struct WindowWaits {
  double longest = -1;  // seconds; negative when the program threads could not start
  double p99 = -1;      // 99 of 100 waits were no longer
};

// Runs `work` on a new program thread of `rt` beside a watching window's thread and returns the
// waits of that window during the work. Returns once both threads have ended; `rt` may hold no
// other program thread.
WindowWaits windowWaits(ui::UiRuntime& rt, const std::function<void()>& work);

}  // namespace trv::bench
