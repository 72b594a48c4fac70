/*
 * Generates one case file per run and builds a starter database around it. It also runs this
 * program again as a child for memory measurements. runBenchmarks fills in default repetition
 * flags, runs the benchmarks through a reporter that keeps every repetition's wall and processor
 * times and counters in nanoseconds, then prints a min/median table and the RATIO lines. The data
 * folder is a function-local static: it is generated on first use and, when temporary, removed at
 * exit.
 */
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "core/data/database_tool.h"
#include "core/data/files.h"
#include "core/data/records.h"
#include "runtime/store/connection.h"
#include "runtime/text/date_time.h"

namespace trv::bench {
namespace {

namespace fs = std::filesystem;
using core::SercaseRecord;

// One creation line plus `entries` notes joined by CRLF CRLF, each note ending in a random number
// below 1000 so memos differ. For example, entries 2 gives three parts.
std::string history(std::mt19937& rng, int entries) {
  std::string h = "Case CREATED : 10/12/26 -  9:00  by Agent Agent07";
  for (int i = 0; i < entries; ++i)
    h += "\r\n\r\nReview Note: 10/12/26 - 10:15 by Agent Agent07             \r\nCalled the "
         "client back about the printer queue; waiting for the log files " +
         std::to_string(rng() % 1000);
  return h;
}

// All cases are added in one transaction, and any store error aborts the whole run. Seed 7 makes
// the same file for each run with the same case count.
void generate(const std::string& path, int cases) {
  const store::FileDecl& d = core::declaration(core::DataFile::Sercase);
  store::Connection conn;
  store::FileId id = -1;
  if (conn.open(d, path, store::OpenMode::Shared, &id) != store::Ok) std::abort();
  if (conn.begin() != store::Ok) std::abort();
  std::mt19937 rng(7);
  store::RecordBuffer b(d);
  const char* priorities[] = {"High", "Medium", "Minimal"};
  const std::int32_t today = benchToday();
  for (int i = 0; i < cases; ++i) {
    SercaseRecord r;
    r.CaseNr = static_cast<std::uint32_t>(i + 1);
    r.SName = "C" + std::to_string(rng() % 900);
    r.LName = "Client " + std::string(r.SName.view());
    r.Product = "Office suite";
    // Products cycle by index, so cases i and i+40 share one (index 17 gets P17), and each
    // product's keys are spread over the whole file.
    r.IDProduct = "P" + std::to_string(i % kProducts);
    r.SProblem = "Printer queue stalls after the nightly update, case " + std::to_string(i);
    r.Priority = priorities[rng() % 3];
    r.Owner = "Agent" + std::to_string(rng() % 12);
    r.UpdateFlag = static_cast<std::uint16_t>(rng() % 2);
    // kind is 0..99: below 65 is Closed (65%), 65..74 is On Hold (10%), 75..99 is Active (25%).
    const unsigned kind = rng() % 100;
    r.Status = kind < 65 ? "Closed" : kind < 75 ? "On Hold" : "Active";
    // The base date falls in today-30 .. today+29.
    const std::int32_t base = today - 30 + static_cast<std::int32_t>(rng() % 60);
    r.FirstEscDate = base;
    r.FirstEscTime = 1 + static_cast<std::int32_t>(rng() % 8640000);
    r.SecEscDate = base + 1;
    r.SecEscTime = r.FirstEscTime;
    r.ThirdEscDate = base + 3;
    r.ThirdEscTime = r.FirstEscTime;
    // Closed cases have every action done and a close date five days after base. Other cases have
    // their first action done one time in three, and close date 0.
    const bool firstDone = kind < 65 || rng() % 3 == 0;
    r.FirstAction = firstDone ? "D" : "N";
    r.SecAction = kind < 65 ? "D" : "N";
    r.ThirdAction = kind < 65 ? "D" : "N";
    r.Cdate = kind < 65 ? base + 5 : 0;
    // The record's bytes are copied as they lie in memory. Closed cases get six history notes and
    // the others two; memo 1 is filled for kind values divisible by 4.
    std::memcpy(b.record.data(), &r, sizeof r);
    b.memos[0] = history(rng, kind < 65 ? 6 : 2);
    b.memos[1] = kind % 4 == 0 ? "Called back twice; the client prefers mail." : "";
    if (conn.add(id, b) != store::Ok) std::abort();
  }
  if (conn.commit() != store::Ok) std::abort();
  conn.close(id);
}

// The folder of the generated data: kept under TRV_BENCH_DIR, else temporary for this run.
struct DataFolder {
  fs::path folder;
  bool temporary = true;
  std::string casePath;

  // A kept folder whose "complete" marker exists is reused. Otherwise the folder is wiped and
  // regenerated, and the marker is written last, so an interrupted generation is redone on the
  // next run. A temporary folder comes from mkdtemp and is always generated.
  DataFolder() {
    const int cases = caseCount();
    if (const char* keep = std::getenv("TRV_BENCH_DIR"); keep != nullptr && *keep != '\0') {
      folder = fs::path(keep) / ("cases-" + std::to_string(cases));
      temporary = false;
    } else {
      std::string tmpl = (fs::temp_directory_path() / "trvbenchXXXXXX").string();
      if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
      folder = tmpl;
    }
    casePath = core::filePath(folder.string(), core::DataFile::Sercase);
    const fs::path done = folder / "complete";
    if (!temporary && fs::exists(done)) return;
    std::error_code ec;
    fs::remove_all(folder, ec);  // an unfinished generation
    fs::create_directories(folder);
    std::fprintf(stderr, "generating %d cases in %s\n", cases, folder.c_str());
    generate(casePath, cases);
    std::ofstream(done) << cases << "\n";
  }
  // Only a temporary folder is removed; a TRV_BENCH_DIR folder stays for later runs.
  ~DataFolder() {
    std::error_code ec;
    if (temporary) fs::remove_all(folder, ec);
  }
};

// Collects the times of every repetition of every benchmark: wall time, and processor time
// (what the benchmark's thread ran, kernel work on its behalf included); and its counters.
class RepetitionReporter : public benchmark::ConsoleReporter {
 public:
  enum Clock { kWall, kProcessor };

  // Skips aggregate rows, failed runs and runs with zero iterations. The multiplier is units per
  // second, so for milliseconds toNs = 1e9/1e3 = 1e6.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      // Keyed by the full benchmark name, suffixes such as "/real_time" included, which is what
      // Ratio names must match.
      Samples& s = samples_[r.benchmark_name()];
      s.times[kWall].push_back(r.GetAdjustedRealTime() * toNs);
      s.times[kProcessor].push_back(r.GetAdjustedCPUTime() * toNs);
      for (const auto& [counter, value] : r.counters) s.counters[counter].push_back(value);
    }
  }
  std::optional<double> median(const std::string& name, Clock clock) const {
    auto it = samples_.find(name);
    if (it == samples_.end()) return std::nullopt;
    return medianOf(it->second.times[clock]);
  }
  // The median of a counter given in seconds, in nanoseconds.
  std::optional<double> counterMedianNs(const std::string& name, const std::string& counter) const {
    auto it = samples_.find(name);
    if (it == samples_.end()) return std::nullopt;
    auto c = it->second.counters.find(counter);
    if (c == it->second.counters.end()) return std::nullopt;
    const std::optional<double> seconds = medianOf(c->second);
    return seconds ? std::optional<double>(*seconds * 1e9) : std::nullopt;
  }
  // at() throws for an unknown name; runBenchmarks calls this only with names from names().
  double minimum(const std::string& name, Clock clock) const {
    const auto& v = samples_.at(name).times[clock];
    return *std::min_element(v.begin(), v.end());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [name, samples] : samples_) out.push_back(name);
    return out;
  }
  std::size_t repetitions(const std::string& name) const {
    return samples_.at(name).times[kWall].size();
  }

 private:
  struct Samples {
    std::array<std::vector<double>, 2> times;
    std::map<std::string, std::vector<double>> counters;
  };
  // Odd count gives the middle value; even count gives the mean of the two middle values, e.g.
  // {1,3,5,7} gives 4.
  static std::optional<double> medianOf(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  std::map<std::string, Samples> samples_;
};

// For example, 2,500,000 ns prints "2.50 ms" and 8,400 ns prints "8.4 us".
std::string shortTime(double ns) {
  char out[32];
  if (ns >= 1e6)
    std::snprintf(out, sizeof out, "%.2f ms", ns / 1e6);
  else
    std::snprintf(out, sizeof out, "%.1f us", ns / 1e3);
  return out;
}

}  // namespace

// A positive TRV_BENCH_CASES wins; a value that is not a number or not above 0 is ignored.
// TRV_BENCH_SMALL counts when set to any value, even an empty one.
int caseCount() {
  if (const char* n = std::getenv("TRV_BENCH_CASES"); n != nullptr && *n != '\0') {
    const long v = std::strtol(n, nullptr, 10);
    if (v > 0) return static_cast<int>(v);
  }
  return std::getenv("TRV_BENCH_SMALL") != nullptr ? 2000 : 100000;
}

std::int32_t benchToday() {
  static const std::int32_t today = *text::dateNumber(2026, 12, 10);
  return today;
}

static DataFolder& dataFolder() {
  static DataFolder data;
  return data;
}

const std::string& caseFilePath() {
  return dataFolder().casePath;
}

const std::string& databaseFolder() {
  // Computed once per process. The "starter" marker tells later runs in a kept folder that this
  // was done. Every starter file except the case file is moved in, so the generated Sercase stays
  // and the starter's own is removed with the aside folder.
  static const std::string folder = [] {
    const fs::path cases = dataFolder().casePath;
    const fs::path dir = cases.parent_path();
    if (!fs::exists(dir / "starter")) {
      // The starter database refuses a folder holding data files: made aside, then moved in.
      const fs::path aside = dir / "starter.tmp";
      std::error_code ec;
      fs::remove_all(aside, ec);
      fs::create_directories(aside);
      if (!core::createStarterDatabase(aside.string()).ok) std::abort();
      for (const fs::directory_entry& e : fs::directory_iterator(aside))
        if (e.path().filename() != cases.filename())
          fs::rename(e.path(), dir / e.path().filename());
      fs::remove_all(aside, ec);
      std::ofstream(dir / "starter") << "\n";
    }
    return dir.string();
  }();
  return folder;
}

// The variable is set just around the spawn so the child inherits it through environ and this
// process does not keep it. The write end is closed here so read sees end of file when the child
// exits. All output is read before waitpid, so a child that fills the pipe does not block. A
// failed spawn, a non-zero exit or a signal gives nullopt.
std::optional<std::string> runSelf(const char* variable, const std::string& value) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  setenv(variable, value.c_str(), 1);
  std::string self = "/proc/self/exe";
  char* argv[] = {self.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  unsetenv(variable);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

// stol skips the blanks after the field name and stops at " kB", e.g. "VmRSS:   12345 kB" gives
// 12345.
long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string name = field;
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  return 0;
}

// The first call of a repetition creates the counter at 0 with kAvgIterations, so the library
// divides the sum by the iterations. Later calls only add to it.
void recordSeconds(benchmark::State& state, const std::string& name, double seconds) {
  state.counters.try_emplace(name, 0.0, benchmark::Counter::kAvgIterations).first->second.value +=
      seconds;
}

int runBenchmarks(int argc, char** argv, const std::vector<Ratio>& ratios) {
  std::vector<char*> args(argv, argv + argc);
  // Five repetitions, run in random order across the benchmarks, so that a change of load on
  // the machine spreads over both sides of a ratio; either may be given on the command line.
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // The first calls warm the caches and are not timed; each repetition then runs long enough
  // that one slow call does not make its time.
  std::string warmUp = "--benchmark_min_warmup_time=0.5";
  std::string minTime = "--benchmark_min_time=1";
  // A flag is inserted after argv[0] only when no argument starts with its name. The strings
  // outlive Initialize, so their data() pointers stay valid.
  for (std::string* flag : {&repetitions, &interleave, &warmUp, &minTime}) {
    const std::string name = flag->substr(0, flag->find('='));
    const bool given = std::any_of(args.begin() + 1, args.end(), [&](const char* a) {
      return std::strncmp(a, name.c_str(), name.size()) == 0;
    });
    if (!given) args.insert(args.begin() + 1, flag->data());
  }
  int n = static_cast<int>(args.size());
  // Initialize removes the flags it knows and lowers n; anything left over is reported and gives
  // exit status 1.
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RepetitionReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  using R = RepetitionReporter;
  std::printf("\ncases: %d\n%-44s %4s %11s %11s %11s %11s\n", caseCount(), "benchmark", "reps",
              "wall min", "wall median", "cpu min", "cpu median");
  // The medians are dereferenced without a check: every name here has at least one time, so they
  // are present.
  for (const std::string& name : reporter.names())
    std::printf("%-44s %4zu %11s %11s %11s %11s\n", name.c_str(), reporter.repetitions(name),
                shortTime(reporter.minimum(name, R::kWall)).c_str(),
                shortTime(*reporter.median(name, R::kWall)).c_str(),
                shortTime(reporter.minimum(name, R::kProcessor)).c_str(),
                shortTime(*reporter.median(name, R::kProcessor)).c_str());
  for (const Ratio& r : ratios) {
    const R::Clock clock = r.time == Ratio::kWall ? R::kWall : R::kProcessor;
    // A counter ratio takes the counter's median converted to nanoseconds, and a fixed denominator
    // replaces the denominator benchmark. A missing side or a zero denominator gives 0.
    const auto a = r.counter.empty() ? reporter.median(r.numerator, clock)
                                     : reporter.counterMedianNs(r.numerator, r.counter);
    const auto b = r.fixedDenominatorNs > 0 ? std::optional<double>(r.fixedDenominatorNs)
                                            : reporter.median(r.denominator, clock);
    const double ratio = a && b && *b > 0 ? *a / *b : 0.0;
    // Values below 0.1 get four decimals so small ratios keep digits, e.g. 0.0345 rather than
    // 0.03.
    std::printf(ratio >= 0.1 || ratio == 0 ? "RATIO %s %.2f\n" : "RATIO %s %.4f\n", r.name.c_str(),
                ratio);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace trv::bench
