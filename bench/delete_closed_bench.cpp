// "Delete Clo&sed" over the generated cases (about two thirds of them closed): the case list's
// pass (the case file read, every closed case deleted with its "Deleted" entry, in batches
// committed one after the other) against the floor of the same deletions and entries written
// straight in SQLite in one transaction; both in wall time, the commits' waits on the disk
// included. Each run works on a fresh copy of the case file and the activity log. The pass is
// also run on a program thread as the case list runs it, beside another window: the longest
// that window waits for its turn. Prints RATIO lines last. TRV_BENCH_CASES sets the number of
// cases (see bench_support.h).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/no_messages.h"
#include "bench/window_wait.h"
#include "cases/caselist/closed_cases.h"
#include "core/data/files.h"
#include "core/data/records.h"
#include "runtime/data/file_access.h"
#include "runtime/data/message_sink.h"
#include "runtime/store/record_codec.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/headless.h"
#include "runtime/ui/ui_runtime.h"

namespace {

using namespace trv;
namespace fs = std::filesystem;
using core::DataFile;

using bench::NoMessages;

const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("trv_bench_delete_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

fs::path copyOf(DataFile file) {
  return scratch() / fs::path(core::filePath(bench::databaseFolder(), file)).filename();
}

// Fresh copies of the case file and the activity log, beside each other as in a database.
void freshCopies() {
  (void)bench::caseFilePath();
  for (DataFile f : {DataFile::Sercase, DataFile::Log}) {
    fs::remove(copyOf(f));
    fs::copy_file(core::filePath(bench::databaseFolder(), f), copyOf(f));
    // The copy's writes on the disk before the run: every run starts from the same state.
    const int fd = ::open(copyOf(f).c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
  }
}

// The pass as the case list runs it (on the calling thread; `yield` and `aside` as the case list
// passes its window's runtime, or empty). Returns the cases deleted.
std::uint64_t deleteClosed(const std::function<bool()>& yield,
                           const std::function<void(const std::function<void()>&)>& aside) {
  NoMessages sink;
  data::FileAccess sercase{core::declaration(DataFile::Sercase), sink};
  data::FileAccess log{core::declaration(DataFile::Log), sink};
  sercase.setName(copyOf(DataFile::Sercase).string());
  log.setName(copyOf(DataFile::Log).string());
  if (sercase.open() != data::LevelOk || log.open() != data::LevelOk) std::abort();
  cases::ClosedCasesSteps steps;
  const std::int32_t today = bench::benchToday();
  steps.entryOf = [today](std::uint32_t nr) {
    return std::optional<core::jobs::LogEntry>(core::jobs::LogEntry{
        .userId = 1, .name = "Admin", .caseNr = nr, .action = "Deleted", .date = today});
  };
  steps.betweenBatches = yield;
  steps.aside = aside;
  const cases::ClosedCasesPass pass = cases::deleteClosedCases(sercase, log, steps);
  if (!pass.failed.empty() || pass.readFailure != store::Ok) std::abort();
  log.shutdown();
  sercase.shutdown();
  return pass.deleted;
}

void BM_DeleteClosed(benchmark::State& state) {
  std::uint64_t deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshCopies();
    state.ResumeTiming();
    deleted = deleteClosed({}, {});
  }
  state.counters["deleted"] = static_cast<double>(deleted);
}
BENCHMARK(BM_DeleteClosed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor: the closed cases' rows deleted and their entries inserted, with the Log file's key
// columns, in one transaction over both files (the ids of the closed cases known beforehand).
void BM_RawOneTransaction(benchmark::State& state) {
  const store::FileDecl& logDecl = core::declaration(DataFile::Log);
  std::string insert = "INSERT INTO log.records (version, data";
  std::string values = "1, ?1";
  for (std::size_t k = 0; k < logDecl.keys.size(); ++k) values += ", ?" + std::to_string(k + 2);
  std::size_t deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshCopies();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copyOf(DataFile::Sercase).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      std::abort();
    const std::string attach = "ATTACH '" + copyOf(DataFile::Log).string() + "' AS log";
    if (sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    // The key columns as the store made them: after id, version and data.
    std::string columns;
    {
      sqlite3_stmt* info = nullptr;
      sqlite3_prepare_v2(db, "PRAGMA log.table_info(records)", -1, &info, nullptr);
      int at = 0;
      while (sqlite3_step(info) == SQLITE_ROW)
        if (at++ >= 3)
          columns += std::string(", \"") +
                     reinterpret_cast<const char*>(sqlite3_column_text(info, 1)) + "\"";
      sqlite3_finalize(info);
    }
    std::vector<std::pair<std::int64_t, std::uint32_t>> closed;
    {
      sqlite3_stmt* scan = nullptr;
      sqlite3_prepare_v2(db, "SELECT id, data FROM records", -1, &scan, nullptr);
      core::SercaseRecord r;
      while (sqlite3_step(scan) == SQLITE_ROW) {
        std::memcpy(&r, sqlite3_column_blob(scan, 1), sizeof r);
        // A copy first: the packed record's field may not be aligned for a reference.
        const std::uint32_t caseNr = r.CaseNr;
        if (r.Status == "Closed") closed.emplace_back(sqlite3_column_int64(scan, 0), caseNr);
      }
      sqlite3_finalize(scan);
    }
    state.ResumeTiming();
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* ins = nullptr;
    if (sqlite3_prepare_v2(db, "DELETE FROM main.records WHERE id = ?1", -1, &del, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, (insert + columns + ") VALUES (" + values + ")").c_str(), -1, &ins,
                           nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::uint32_t nr = 1000000;
    for (const auto& [id, caseNr] : closed) {
      sqlite3_bind_int64(del, 1, id);
      if (sqlite3_step(del) != SQLITE_DONE) std::abort();
      sqlite3_reset(del);
      core::LogRecord e;
      e.NR = ++nr;
      e.ID = 1;
      e.NAME = "Admin";
      e.CASENR = caseNr;
      e.ACTION = "Deleted";
      e.ActionDate = bench::benchToday();
      const char* raw = reinterpret_cast<const char*>(&e);
      sqlite3_bind_blob(ins, 1, raw, sizeof e, SQLITE_TRANSIENT);
      for (std::size_t k = 0; k < logDecl.keys.size(); ++k) {
        const std::optional<std::string> image = store::keyImage(logDecl, logDecl.keys[k], raw);
        if (image)
          sqlite3_bind_blob(ins, static_cast<int>(k + 2), image->data(),
                            static_cast<int>(image->size()), SQLITE_TRANSIENT);
        else
          sqlite3_bind_null(ins, static_cast<int>(k + 2));
      }
      if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
      sqlite3_reset(ins);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
    sqlite3_close(db);
    deleted = closed.size();
  }
  state.counters["deleted"] = static_cast<double>(deleted);
}
BENCHMARK(BM_RawOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The pass on a program thread, giving the other threads their turn between batches and while
// each commit waits, as the case list runs it: the longest another window waits.
void BM_DeleteClosedLongestWait(benchmark::State& state) {
  for (auto _ : state) {
    freshCopies();
    text::ManualClock clock{bench::benchToday(), *text::timeNumber(10, 0)};
    ui::HeadlessFrontEnd fe;
    ui::UiRuntime rt(clock, fe);
    const bench::WindowWaits waits = bench::windowWaits(rt, [&] {
      (void)deleteClosed([&rt] { return rt.yieldBaton(); },
                         [&rt](const std::function<void()>& commit) { rt.withoutBaton(commit); });
    });
    if (waits.longest < 0) state.SkipWithError("no program thread");
    state.SetIterationTime(waits.longest);
    bench::recordSeconds(state, "wait_p99_s", waits.p99);
  }
}
BENCHMARK(BM_DeleteClosedLongestWait)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The 50 ms that another window may wait at most.
void BM_FiftyMilliseconds(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}
BENCHMARK(BM_FiftyMilliseconds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Goals: the pass within 2x its floor, the wait at most 1.
  const int status = bench::runBenchmarks(
      argc, argv,
      {{"delete_closed_vs_raw_one_transaction", "BM_DeleteClosed/iterations:1/real_time",
        "BM_RawOneTransaction/iterations:1/real_time", bench::Ratio::kWall},
       {"wait_delete_closed_vs_50ms", "BM_DeleteClosedLongestWait/iterations:1/manual_time",
        "BM_FiftyMilliseconds/manual_time", bench::Ratio::kWall},
       {"wait_delete_closed_p99_vs_50ms", "BM_DeleteClosedLongestWait/iterations:1/manual_time", "",
        bench::Ratio::kWall, 50e6, "wait_p99_s"}});
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return status;
}
