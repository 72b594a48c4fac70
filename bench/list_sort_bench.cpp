// A list sorted by a column header over a large client file: taking the sorted order must cost
// at most about 1.5 times what SQLite itself takes to sort the file by that column (a raw
// "SELECT id ... ORDER BY upper(field)" on the same file), and a page anywhere in the sorted
// order at most about twice the first page of a key order. Refreshing a sorted list whose file
// has not changed costs about what refreshing a key order does; while the order is taken, no
// other thread waits longer than 50 ms for its turn; and the case file open in a list sorted by a
// header keeps the process within 200 MB (measured in a process of its own, from its start).
// Prints RATIO lines last. TRV_BENCH_CASES sets the number of clients and cases (see
// bench_support.h).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/window_wait.h"
#include "core/data/files.h"
#include "core/data/records.h"
#include "runtime/store/sort_snapshot.h"
#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/headless.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/view/list_pager.h"

namespace {

using namespace trv;

// A few syllables make names that sort in no relation to the order they were added in.
std::string nameOf(int i) {
  static const char* const kParts[] = {"ber", "ka", "lo",  "min", "sto", "va", "rid", "pel",
                                       "zu",  "ox", "tan", "mer", "dal", "fi", "gro", "hu"};
  unsigned h = static_cast<unsigned>(i) * 2654435761u;
  std::string n;
  for (int k = 0; k < 4; ++k, h >>= 4) n += kParts[h & 15];
  n[0] = static_cast<char>(n[0] - 'a' + 'A');
  return n + " " + std::to_string(i);
}

struct ClientFile {
  std::filesystem::path dir;
  std::string path;
  store::Connection conn;
  store::FileId id = -1;
  const store::FileDecl& decl = core::declaration(core::DataFile::Client);
  int lname = decl.findField("CLI:LName");
  int count = bench::caseCount();

  ClientFile() {
    dir = std::filesystem::temp_directory_path() / ("trv_bench_sort_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "Client.kvx").string();
    if (conn.open(decl, path, store::OpenMode::Shared, &id) != store::Ok) std::abort();
    if (conn.begin() != store::Ok) std::abort();
    for (int i = 0; i < count; ++i) {
      store::RecordBuffer b(decl);
      auto& r = *reinterpret_cast<core::ClientRecord*>(b.record.data());
      new (&r) core::ClientRecord();
      char sname[16];
      std::snprintf(sname, sizeof sname, "%06d", i);
      r.SName = sname;
      r.LName = nameOf(i);
      r.City = i % 3 == 0 ? "Leeds" : "York";
      r.Contact = "Contact " + std::to_string(i % 1000);
      if (conn.add(id, b) != store::Ok) std::abort();
    }
    if (conn.commit() != store::Ok) std::abort();
  }
  ~ClientFile() {
    conn.close(id);
    std::filesystem::remove_all(dir);
  }
};

ClientFile& clients() {
  static ClientFile f;
  return f;
}

std::vector<store::SortPart> byFullName(bool descending = false) {
  return {{clients().lname, descending, true}};
}

// What SQLite itself takes to sort the file by the column: every row id in that order.
void BM_RawSqliteSort(benchmark::State& state) {
  ClientFile& f = clients();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(f.path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    std::abort();
  const store::FieldDecl& field = f.decl.fields[static_cast<std::size_t>(f.lname)];
  const std::string sql = "SELECT id FROM records ORDER BY upper(substr(data, " +
                          std::to_string(field.offset + 1) + ", " + std::to_string(field.width) +
                          "))";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
  for (auto _ : state) {
    std::int64_t rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
      ++rows;
    }
    sqlite3_reset(s);
    if (rows != f.count) state.SkipWithError("rows missing");
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSort)->Unit(benchmark::kMillisecond);

// A header click: the sorted order taken and its first page read.
void BM_HeaderSort(benchmark::State& state) {
  ClientFile& f = clients();
  view::ViewReader reader(f.conn, f.id, f.decl);
  view::ListPager pager(reader, 20);
  bool descending = false;
  for (auto _ : state) {
    reader.SetSortOrder(byFullName(descending));
    descending = !descending;
    if (pager.top() != store::Ok || pager.rows().size() != 20) state.SkipWithError("not sorted");
  }
}
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond);

void BM_KeyOrderFirstPage(benchmark::State& state) {
  ClientFile& f = clients();
  view::ViewReader reader(f.conn, f.id, f.decl);
  reader.SetKeyOrder(f.decl.findKey("CLI:KeyFullName"));
  view::ListPager pager(reader, 20);
  for (auto _ : state) {
    if (pager.top() != store::Ok || pager.rows().size() != 20) state.SkipWithError("no page");
    benchmark::DoNotOptimize(pager.rows().data());
  }
}
BENCHMARK(BM_KeyOrderFirstPage)->Unit(benchmark::kMicrosecond);

// Pages of the sorted order: Arg 0 the page after a row in the middle, 1 the page before a row
// near the end, 2 a located page (a typed letter).
void BM_SortedPage(benchmark::State& state) {
  ClientFile& f = clients();
  view::ViewReader reader(f.conn, f.id, f.decl);
  reader.SetSortOrder(byFullName());
  view::ListPager pager(reader, 20);
  // Rows to page from: found by walking once from the locator's place.
  store::RecordBuffer probe(f.decl);
  reinterpret_cast<core::ClientRecord*>(probe.record.data())->LName = "M";
  std::vector<store::RecordBuffer> at;
  if (reader.from(probe, 1, at) != store::Ok || at.empty()) std::abort();
  std::vector<store::RecordBuffer> end;
  if (reader.last(30, end) != store::Ok || end.empty()) std::abort();
  const auto where = state.range(0);
  for (auto _ : state) {
    std::vector<store::RecordBuffer> page;
    store::Code c = where == 0   ? reader.after(at.front(), 20, page)
                    : where == 1 ? reader.before(end.back(), 20, page)
                                 : pager.locate(probe);
    if (c != store::Ok) state.SkipWithError("no page");
    benchmark::DoNotOptimize(page.data());
  }
}
BENCHMARK(BM_SortedPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A refresh of the page on show (gain focus) in a sorted order whose file did not change: the
// change stamp looked at, the snapshot kept. Against the same refresh in a key order.
void BM_SortedRefreshUnchanged(benchmark::State& state) {
  ClientFile& f = clients();
  view::ViewReader reader(f.conn, f.id, f.decl);
  reader.SetSortOrder(byFullName());
  view::ListPager pager(reader, 20);
  if (pager.top() != store::Ok || pager.pageDown() != store::Ok) std::abort();
  for (auto _ : state) {
    reader.Resort();
    if (reader.snapshotDue() || pager.refresh() != store::Ok) state.SkipWithError("sorted again");
    benchmark::DoNotOptimize(pager.rows().data());
  }
}
BENCHMARK(BM_SortedRefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_KeyRefresh(benchmark::State& state) {
  ClientFile& f = clients();
  view::ViewReader reader(f.conn, f.id, f.decl);
  reader.SetKeyOrder(f.decl.findKey("CLI:KeyFullName"));
  view::ListPager pager(reader, 20);
  if (pager.top() != store::Ok || pager.pageDown() != store::Ok) std::abort();
  for (auto _ : state) {
    if (pager.refresh() != store::Ok) state.SkipWithError("no page");
    benchmark::DoNotOptimize(pager.rows().data());
  }
}
BENCHMARK(BM_KeyRefresh)->Unit(benchmark::kMicrosecond);

// The case list sorted by a header (the client's name): the sorted order taken and its first
// page read, on the generated case file.
void BM_CaseHeaderSort(benchmark::State& state) {
  const store::FileDecl& decl = core::declaration(core::DataFile::Sercase);
  store::Connection conn;
  store::FileId id = -1;
  if (conn.open(decl, bench::caseFilePath(), store::OpenMode::Shared, &id) != store::Ok)
    std::abort();
  view::ViewReader reader(conn, id, decl);
  view::ListPager pager(reader, 20);
  bool descending = false;
  for (auto _ : state) {
    reader.SetSortOrder({{decl.findField("SER:SName"), descending, true}});
    descending = !descending;
    if (pager.top() != store::Ok || pager.rows().size() != 20) state.SkipWithError("not sorted");
  }
  conn.close(id);
}
BENCHMARK(BM_CaseHeaderSort)->Unit(benchmark::kMillisecond);

// The floor of that: one plain scan of the case file reading each record's field, its key made
// as the sort makes it (upper case, trailing blanks cut), and std::sort of (key, row id).
void BM_CaseScanAndSort(benchmark::State& state) {
  const store::FileDecl& decl = core::declaration(core::DataFile::Sercase);
  const store::FieldDecl& field =
      decl.fields[static_cast<std::size_t>(decl.findField("SER:SName"))];
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(bench::caseFilePath().c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, data FROM records", -1, &s, nullptr) != SQLITE_OK)
    std::abort();
  std::vector<std::pair<std::string, std::int64_t>> keys;
  for (auto _ : state) {
    keys.clear();
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 1));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 1));
      std::string_view v;
      if (data && field.offset < size)
        v = std::string_view(data + field.offset,
                             std::min<std::size_t>(field.width, size - field.offset));
      while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
      keys.emplace_back(text::upper1252(v), sqlite3_column_int64(s, 0));
    }
    sqlite3_reset(s);
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_CaseScanAndSort)->Unit(benchmark::kMillisecond);

// How long another window waits for its turn while the list takes its sorted order: the sort
// on a program thread that gives the others their turns as the list does.
void BM_HeaderSortLongestWait(benchmark::State& state) {
  ClientFile& f = clients();
  for (auto _ : state) {
    text::ManualClock clock{bench::benchToday(), *text::timeNumber(10, 0)};
    ui::HeadlessFrontEnd fe;
    ui::UiRuntime rt(clock, fe);
    bool ok = false;
    const bench::WindowWaits waits = bench::windowWaits(rt, [&] {
      store::Connection conn;
      store::FileId id = -1;
      if (conn.open(f.decl, f.path, store::OpenMode::Shared, &id) != store::Ok) return;
      std::unique_ptr<store::SortSnapshot> s;
      ok = store::SortSnapshot::take(conn, id, byFullName(), &s, [&] { return rt.yieldBaton(); }) ==
           store::Ok;
      s.reset();
      conn.close(id);
    });
    if (waits.longest < 0 || !ok) {
      state.SkipWithError("not sorted");
      break;
    }
    state.SetIterationTime(waits.longest);
    bench::recordSeconds(state, "wait_p99_s", waits.p99);
  }
}
BENCHMARK(BM_HeaderSortLongestWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The 50 ms that another window may wait at most.
void BM_FiftyMilliseconds(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}
BENCHMARK(BM_FiftyMilliseconds)->UseManualTime()->Unit(benchmark::kMillisecond);

// In a process of its own: the case file open in a list sorted by a header (the client's name,
// as a header click on the case list sorts it), its first page read and a page in the middle.
int sortedCaseListPeak() {
  const store::FileDecl& decl = core::declaration(core::DataFile::Sercase);
  store::Connection conn;
  store::FileId id = -1;
  if (conn.open(decl, bench::caseFilePath(), store::OpenMode::Shared, &id) != store::Ok) return 1;
  view::ViewReader reader(conn, id, decl);
  reader.SetSortOrder({{decl.findField("SER:SName"), false, true}});
  view::ListPager pager(reader, 20);
  if (pager.top() != store::Ok || pager.rows().empty()) return 1;
  for (int i = 0; i < 50; ++i)
    if (pager.pageDown() != store::Ok) return 1;
  std::printf("%ld\n", bench::statusKilobytes("VmHWM:"));
  return 0;
}

// Runs sortedCaseListPeak in a new process.
double sortedCaseListPeakMegabytes() {
  (void)bench::caseFilePath();  // generated (or found) here, so the measured process only reads
  const std::optional<std::string> text = bench::runSelf("TRV_BENCH_RSS_CHILD", "1");
  return text && !text->empty() ? std::stod(*text) / 1024.0 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("TRV_BENCH_RSS_CHILD")) return sortedCaseListPeak();
  const double peak = sortedCaseListPeakMegabytes();
  std::printf("peak memory of a case list sorted by a header: %.1f MB\n", peak);
  // Goals: header_sort_vs_raw_sqlite_sort and sorted_refresh_unchanged_vs_key_refresh at most
  // 1.5, the waits and the memory at most 1, the pages at most 2.
  const int status = bench::runBenchmarks(
      argc, argv,
      {{"header_sort_vs_raw_sqlite_sort", "BM_HeaderSort", "BM_RawSqliteSort"},
       {"header_sort_vs_scan_and_sort", "BM_CaseHeaderSort", "BM_CaseScanAndSort"},
       {"sorted_refresh_unchanged_vs_key_refresh", "BM_SortedRefreshUnchanged", "BM_KeyRefresh"},
       {"wait_header_sort_vs_50ms", "BM_HeaderSortLongestWait/iterations:3/manual_time",
        "BM_FiftyMilliseconds/manual_time", bench::Ratio::kWall},
       {"wait_header_sort_p99_vs_50ms", "BM_HeaderSortLongestWait/iterations:3/manual_time", "",
        bench::Ratio::kWall, 50e6, "wait_p99_s"},
       {"sorted_middle_page_vs_key_first_page", "BM_SortedPage/0", "BM_KeyOrderFirstPage"},
       {"sorted_end_page_vs_key_first_page", "BM_SortedPage/1", "BM_KeyOrderFirstPage"},
       {"sorted_located_page_vs_key_first_page", "BM_SortedPage/2", "BM_KeyOrderFirstPage"}});
  std::printf("RATIO peak_rss_sorted_list_vs_200mb %.2f\n", peak / 200.0);
  return status;
}
