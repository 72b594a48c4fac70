/*
 * Runs scenario files, each against a fresh Workstation, and reports the first step that fails.
 * runScenario parses the text, builds the Workstation and runs the steps between the suite's
 * optional show hooks. It then hands the Workstation to endProgram, which waits for the program's
 * threads; if they outlast the suite's timeout, it parks the Workstation for good in the
 * process-wide leftBehind list. runSteps runs every procedure setup once, then for each step waits
 * for idle, takes the beep count, maps the tokens to a step name through stepName and the
 * StepTable, and calls that step with the remaining tokens. value, looking and findControl are
 * helpers that steps call.
 */
#include "tests/scenarios/runner.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "runtime/text/date_time.h"
#include "runtime/ui/control_lookup.h"
#include "runtime/ui/window.h"

namespace trv::scenario {

// Members are built in the header's declaration order, so ui and driver are built on a clock and
// frontEnd that already exist, and context comes last from ui, messages, globals, procedures and
// settings. The clock starts at the same fixed date and time, 2002-05-06 10:00, for every file.
Workstation::Workstation(ui::FrontEnd* shownToo)
    : clock(*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)),
      shown(frontEnd, shownToo),
      ui(clock, shown),
      driver(ui, frontEnd, &clock),
      messages(ui),
      context{ui, messages, globals, &procedures, &settings} {
  ::setenv("TRV_CONFIG_DIR", config.path().c_str(), 1);
  ::setenv("TRV_PROGRAM_DIR", program.path().c_str(), 1);
  // The two setenv calls above change the whole process's environment, so while several
  // Workstations exist the variables name the folders of the one built last.
  ui.setCurrentFolder(program.path());
  messages.Init();
  settings.Init(config.path(), "trvnel12.ini");
}

// Waits at most ten seconds and ignores whether the threads ended; runScenario lets a Workstation
// be destroyed only after endProgram saw its threads end, and keeps the others in leftBehind.
Workstation::~Workstation() {
  ui.endProgram();
  (void)ui.waitFinished(std::chrono::seconds(10));
  extras.clear();
}

void StepTable::add(std::string name, StepFn fn) {
  steps_[std::move(name)] = std::move(fn);
}

const StepFn* StepTable::find(const std::string& name) const {
  auto it = steps_.find(name);
  return it == steps_.end() ? nullptr : &it->second;
}

// d:/t: resolution comes first, so a malformed date or time gives nothing before any placeholder
// is looked at. Each placeholder is then replaced wherever it occurs, and the search resumes after
// the inserted path, so that path's own text is never rescanned. Example: "$PROGRAM/logo.ico"
// becomes the program folder followed by "/logo.ico".
std::optional<std::string> value(const Workstation& ws, const Token& token) {
  auto v = resolveValue(token);
  if (!v) return v;
  const std::pair<const char*, std::string> vars[] = {
      {"$PROGRAM", ws.program.path().string()},
      {"$DATABASE", ws.database().string()},
      {"$CONFIG", ws.config.path().string()},
  };
  for (const auto& [name, with] : vars) {
    std::size_t at = 0;
    while ((at = v->find(name, at)) != std::string::npos) {
      v->replace(at, std::string_view(name).size(), with);
      at += with.size();
    }
  }
  return v;
}

// look runs inside driver.inspect; whenever inspect returns false the result is "not idle", even
// if look had already run and set out.
Outcome looking(Workstation& ws, const std::function<Outcome()>& look) {
  Outcome out = fail("not idle");
  if (!ws.driver.inspect([&] { out = look(); })) return fail("not idle");
  return out;
}

Found findControl(Workstation& ws, const Token& token) {
  Found f;
  f.window = ws.ui.front();
  if (!f.window) {
    f.error = "no window is open";
    return f;
  }
  auto matches = ui::findControls(*f.window, ui::parseControlRef(token.text, token.quoted));
  // Only exactly one match succeeds; zero or several matches both fail with an error that lists
  // every control of the front window, e.g. several controls named "Where" in "Test Window".
  if (matches.size() == 1) {
    f.control = matches[0];
    return f;
  }
  f.error = std::string(matches.empty() ? "no control" : "several controls") + " named " +
            (token.quoted ? "\"" + token.text + "\"" : token.text) + " in \"" + f.window->title() +
            "\":\n" + ui::describeControls(*f.window);
  return f;
}

namespace {

// Sets argsFrom to where the step's arguments begin. "press OK" gives "press" from 1, and "expect
// window X" gives "expect window" from 2 when that step is registered. "expect ?Browse:1 rows 50"
// has no "expect ?Browse:1" step, so it gives "expect-control rows" from 1 and the control stays
// an argument. A quoted second word skips the first lookup, and a two-word "expect X" with no such
// step comes back as "expect X", which runSteps reports as unknown.
std::string stepName(const StepTable& table, const std::vector<Token>& t, std::size_t& argsFrom) {
  if (t.empty()) return {};
  if (t[0].text != "expect" || t.size() < 2) {
    argsFrom = 1;
    return t[0].text;
  }
  std::string check = "expect " + t[1].text;
  if (!t[1].quoted && table.find(check)) {
    argsFrom = 2;
    return check;
  }
  // expect CONTROL WORD ...: the control stays the first argument.
  if (t.size() >= 3) {
    argsFrom = 1;
    return "expect-control " + t[2].text;
  }
  argsFrom = 2;
  return check;
}

// Workstations whose program threads did not end: their threads may still use them, so they
// are never destroyed (and stay reachable, which is no leak).
std::vector<std::unique_ptr<Workstation>>& leftBehind() {
  // Allocated and never deleted, so no static destructor ever runs over Workstations that live
  // threads still use.
  static auto* kept = new std::vector<std::unique_ptr<Workstation>>;
  return *kept;
}

// Ends the file's program; false, the workstation left behind, when its threads do not end.
bool endProgram(std::unique_ptr<Workstation> ws, std::chrono::milliseconds timeout) {
  ws->ui.endProgram();
  if (ws->ui.waitFinished(timeout)) return true;
  leftBehind().push_back(std::move(ws));
  return false;
}

bool runSteps(const Suite& suite, const std::string& name, const Parsed& parsed, Workstation& ws,
              std::ostream& out) {
  for (const auto& setup : suite.procedures) setup(ws);
  for (const Step& step : parsed.steps) {
    auto report = [&](const std::string& found) {
      out << name << ":" << step.line << ": " << step.source << "\n  " << found << "\n"
          << ws.driver.describe();
    };
    if (!ws.driver.waitIdle()) {
      report("not idle");
      return false;
    }
    ws.beepsBefore = ws.frontEnd.takeBeeps();
    std::size_t from = 1;
    const std::string called = stepName(suite.steps, step.tokens, from);
    const StepFn* fn = suite.steps.find(called);
    if (!fn) {
      report("unknown step \"" + called + "\"");
      return false;
    }
    std::vector<Token> args(step.tokens.begin() + static_cast<std::ptrdiff_t>(from),
                            step.tokens.end());
    const Outcome outcome = (*fn)(ws, args);
    if (!outcome.ok) {
      report(outcome.found);
      return false;
    }
  }
  return true;
}

}  // namespace

bool programsLeftBehind() {
  return !leftBehind().empty();
}

bool runFile(const Suite& suite, const std::filesystem::path& file, std::ostream& report) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report << file.string() << ": cannot be read\n";
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  return runScenario(suite, file.string(), buf.str(), report);
}

bool runScenario(const Suite& suite, const std::string& name, std::string_view text,
                 std::ostream& out) {
  Parsed parsed = parseScenario(text);
  if (!parsed.error.empty()) {
    out << name << ": " << parsed.error << "\n";
    return false;
  }
  auto ws = std::make_unique<Workstation>(suite.shownToo);
  if (suite.showStarts) suite.showStarts(*ws);
  const bool passed = runSteps(suite, name, parsed, *ws, out);
  if (suite.showEnds) suite.showEnds(*ws);
  if (!endProgram(std::move(ws), suite.endTimeout)) {
    // When a step has already failed, its own report named the file, so only the threads line is
    // added. After passing steps the line reads e.g. "stuck.scn: after the last step  program
    // threads did not end".
    out << (passed ? name + ": after the last step" : std::string())
        << "  program threads did not end\n";
    return false;
  }
  return passed;
}

std::optional<int> parseRequest(const std::string& word) {
  static const std::pair<const char*, int> kRequests[] = {{"insert", forms::RequestInsert},
                                                          {"change", forms::RequestChange},
                                                          {"delete", forms::RequestDelete},
                                                          {"select", forms::RequestSelect}};
  for (const auto& [name, n] : kRequests)
    if (word == name) return n;
  char* end = nullptr;
  // Request words are tried first, then a whole decimal number: strtol skips leading blanks, but
  // an empty word or any trailing character gives nothing, so "12" is 12 and "12a" is nothing.
  const long n = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0') return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace trv::scenario
