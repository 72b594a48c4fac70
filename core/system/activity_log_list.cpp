/*
 * Shows the activity log in a list window that runs on its own thread. Beside the list it shows
 * counts of active, created, re-opened, on-hold and closed entries with progress bars, and the
 * date and time, taken from the system record, since which the log counts. The list is re-read and
 * the counts taken again on open and whenever the window gains focus, so entries written elsewhere
 * appear. Emptying goes through emptyLog, and only when that succeeds is the system record stamped
 * with today as the new log limit and the stamp redisplayed. Print starts the registered PrintLog
 * procedure.
 */
#include "core/system/activity_log_list.h"

#include "core/data/records.h"
#include "core/jobs/system_record.h"
#include "core/program/list_environment.h"
#include "core/program/program_state.h"
#include "core/program/thread_slots.h"
#include "core/system/log_counts.h"
#include "runtime/forms/message_catalog.h"
#include "runtime/forms/program_message.h"
#include "runtime/list/list_window.h"
#include "runtime/text/clock.h"
#include "runtime/text/picture.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::core {
namespace {

// The seven columns match the seven rows of logListSettings' table by index. The list takes
// kBrowsLogThread as its single slot.
list::ListDecl logListDecl(ProgramState& s) {
  list::ListDecl d;
  d.procedure = "BrowsLog";
  d.window.title = "Activity Log";
  d.window.kind = ui::WindowKind::Child;
  d.window.resizable = true;
  d.window.controls = {
      ui::list("?Browse:1", {}).withNumber(LogList).withTip("Browse Log").at(1, 1).size(60, 15),
      ui::button("?Select", "&Select").withNumber(LogSelect).at(2, 1),
      ui::string("?SincePrompt", "Counting Since :").withNumber(LogSincePrompt).at(3, 1),
      ui::string("?Sys:LastLogDate", "").withNumber(LogSinceDate).at(3, 2),
      ui::string("?ActiveLabel", " Active").withNumber(LogActiveLabel).at(4, 1),
      ui::string("?ActiveCount", "").withPicture("@n6").withNumber(LogActiveCount).at(4, 2),
      ui::progress("?ActiveBar").withNumber(LogActiveBar).at(4, 3),
      ui::group("?CasesGroup", "Cases").withNumber(LogCasesGroup).at(5, 1),
      ui::string("?CreatedCount", "")
          .withPicture("@n6")
          .withNumber(LogCreatedCount)
          .in(LogCasesGroup)
          .at(1, 2),
      ui::string("?ReopenCount", "")
          .withPicture("@n6")
          .withNumber(LogReopenCount)
          .in(LogCasesGroup)
          .at(2, 2),
      ui::string("?OnHoldCount", "")
          .withPicture("@n6")
          .withNumber(LogOnHoldCount)
          .in(LogCasesGroup)
          .at(4, 2),
      ui::string("?ClosedCount", "")
          .withPicture("@n6")
          .withNumber(LogClosedCount)
          .in(LogCasesGroup)
          .at(3, 2),
      ui::string("?Sys:LastLogTime", "").withNumber(LogSinceTime).at(3, 3),
      ui::string("?CreatedLabel", "* Created")
          .withNumber(LogCreatedLabel)
          .in(LogCasesGroup)
          .at(1, 1),
      ui::progress("?CreatedBar").withNumber(LogCreatedBar).in(LogCasesGroup).at(1, 3),
      ui::string("?ReopenLabel", "* Re-Opened")
          .withNumber(LogReopenLabel)
          .in(LogCasesGroup)
          .at(2, 1),
      ui::string("?ClosedLabel", "Closed").withNumber(LogClosedLabel).in(LogCasesGroup).at(3, 1),
      ui::progress("?ReopenBar").withNumber(LogReopenBar).in(LogCasesGroup).at(2, 3),
      ui::string("?OnHoldLabel", "On Hold").withNumber(LogOnHoldLabel).in(LogCasesGroup).at(4, 1),
      ui::progress("?OnHoldBar").withNumber(LogOnHoldBar).in(LogCasesGroup).at(4, 3),
      ui::progress("?ClosedBar").withNumber(LogClosedBar).in(LogCasesGroup).at(3, 3),
      ui::button("?Print", "&Print").withNumber(LogPrint).at(6, 1),
      ui::button("?EmptyLog", "&Empty Log").withNumber(LogEmpty).at(6, 2),
      ui::sheet("?CurrentTab").withNumber(LogSheet).at(7, 1),
      ui::tab("?Tab:1", "LOG:KeyName").withNumber(LogTab).in(LogSheet),
      ui::button("?Close", "&Close").withNumber(LogClose).at(8, 1),
      ui::button("?Help", "&Help").withNumber(LogHelp).at(8, 2),
  };
  d.list = LogList;
  d.columns = {
      {"ID", 22, "LOG:ID", "@n3", false, 0, 'C', 'C'},
      {"Name", 45, "LOG:NAME", "@s20", false, 2},
      {"Case Nr", 31, "LOG:CASENR", "@N06B", false, 0, 'R', 'C'},
      {"Action", 31, "LOG:ACTION", "@s7", false, 0, 'C', 'C'},
      {"Date", 35, "Log:ActionDate", "@D5B", false, 0, 'R', 'C'},
      {"Time", 30, "Log:ActionTime", "@T7"},
      {"Nr", 52, "LOG:NR", "@n13", true, 0, 0, 0, true},
  };
  d.file = s.dictionary.LogRelations.get();
  d.orders = {
      {"Log:KEYDATE", "Log:ActionDate", 0, true},
      {},  // stored order, for the list enhancement's header menu
  };
  d.buttons = {.select = LogSelect, .close = LogClose, .help = LogHelp};
  d.singleSlot = kBrowsLogThread;
  d.enhanced = true;
  return d;
}

// The activity log's own values for the list enhancement: its column table, text sorted with
// regard to case.
void logListSettings(listext::ListSettings& st) {
  struct Entry {
    int width;
    const char* description;
    char justify;
  };
  // Gives each column, in the columns' order, a width in dialog units, a header text and a header
  // justification.
  static constexpr Entry kTable[] = {{24, "ID", 'R'},     {80, "Name", 'L'}, {52, "CaseNr", 'L'},
                                     {28, "Action", 'L'}, {32, "Date", 'R'}, {20, "Time", 'R'},
                                     {52, "Nr", 'R'}};
  st.upper = false;
  // Stops at the shorter of the two, so any columns past the table keep their settings.
  for (std::size_t i = 0; i < st.columns.size() && i < std::size(kTable); ++i) {
    st.columns[i].widthDlu = kTable[i].width;
    st.columns[i].description = kTable[i].description;
    st.columns[i].headerJustify = kTable[i].justify;
  }
}

class ActivityLog final : public list::ListWindow {
 public:
  explicit ActivityLog(ProgramState& s)
      : ListWindow(listEnvironment(s, logListSettings), logListDecl(s)), s_(s) {
    // The system file is used as well, because readStamp and empty read and write its record.
    UseFile(*s.dictionary.SysRelations);
    AddHelpButton(LogHelp, "Activity Log");
    RESTOREONFOCUS = true;
  }

  data::Level Init() override {
    // A failing base Init is returned as is, before the system record is read.
    if (data::Level l = ListWindow::Init(); l != data::LevelOk) return l;
    readStamp();
    return data::LevelOk;
  }

  void OnOpen() override {
    ListWindow::OnOpen();
    count();
  }

  data::Level HandleEvent() override {
    const data::Level l = ListWindow::HandleEvent();
    // Control 0 is the window itself, so only the window's own gain of focus re-reads and counts;
    // a control's focus does not.
    if (event().control == 0 && event().number == ui::EventGainFocus) {
      // Entries written meanwhile, here or at other stations, show now.
      reread();
      count();
    }
    return l;
  }

  data::Level HandleAccepted() override {
    switch (event().control) {
      // Both buttons first take the controls' values into their variables, and both are handled
      // here instead of by the list.
      case LogEmpty:
        window().update();
        empty();
        return data::LevelNotify;
      case LogPrint:
        window().update();
        printLog();
        return data::LevelNotify;
      default:
        return ListWindow::HandleAccepted();
    }
  }

 private:
  // This is the system file's record buffer; readStamp fills it and empty overwrites it with the
  // stamped record.
  SysRecord& sys() { return s_.dictionary.SysAccess->record<SysRecord>(); }

  // The list from the top, a header sort taken again from the file as it is now.
  void reread() {
    // A header sort is taken again only when one is in effect; Reset then shows the list from the
    // top.
    if (browser().view().sorted()) browser().view().Resort();
    browser().Reset();
  }

  void readStamp() {
    data::FileAccess& f = *s_.dictionary.SysAccess;
    // The configuration record is the one with ID 1. When the fetch fails, the message is shown
    // and the buffer is displayed as it stands.
    sys().ID = 1;
    if (f.fetch("Sys:KeyID") != store::Ok)
      forms::tell(s_.forms, "System : No Configuration Record (sys.kvx) Available");
    showStamp();
  }

  void showStamp() {
    window().setText(LogSinceDate, text::formatPicture("@D5B", sys().LastLogDate));
    window().setText(LogSinceTime, text::formatPicture("@T1", sys().LastLogTime));
  }

  void count() {
    // countLog gives both the counts and the store code; showCounts runs even on failure, with
    // whatever counts came back.
    counts_ = countLog(*s_.dictionary.LogAccess);
    // Closing the message gives focus back, which counts again: tell once per run of failures.
    if (counts_.code != store::Ok) {
      if (!countFailed_) {
        countFailed_ = true;
        forms::tell(s_.forms, "Error Reading Log File");
      }
    } else {
      // A good count clears the flag, so the next failure is told again.
      countFailed_ = false;
    }
    showCounts();
  }

  void showCounts() {
    const LogCounts& n = counts_;
    // With nothing in the log, there is nothing to empty or print, so both buttons are disabled.
    window().setDisabled(LogEmpty, !n.any);
    window().setDisabled(LogPrint, !n.any);
    const std::pair<int, std::uint16_t> shown[] = {{LogActiveCount, n.active},
                                                   {LogCreatedCount, n.created},
                                                   {LogReopenCount, n.reopened},
                                                   {LogOnHoldCount, n.onHold},
                                                   {LogClosedCount, n.closed}};
    // The strings are the counters: each holds its count and shows it in six digits.
    for (const auto& [control, value] : shown) window().setValue(control, std::int64_t{value});
    const std::pair<int, std::uint16_t> bars[] = {{LogActiveBar, n.active},
                                                  {LogCreatedBar, n.created},
                                                  {LogReopenBar, n.reopened},
                                                  {LogOnHoldBar, n.onHold},
                                                  {LogClosedBar, n.closed}};
    // Each bar shows n.percent of its count; how the percent is based is up to LogCounts.
    for (const auto& [control, value] : bars)
      window().setValue(control, std::int64_t{n.percent(value)});
  }

  void empty() {
    const text::Clock& clock = s_.env.clock;
    // Today and now are read once, so the emptying and the new stamp carry the same moment.
    const std::int32_t today = clock.today();
    const std::int32_t now = clock.now();
    const bool emptied =
        emptyLog(*s_.dictionary.LogAccess, s_.user.Id, s_.user.Name, today, now) == store::Ok;
    if (!emptied) forms::tell(s_.forms, "Unable to Update Log");
    // The list and the counts are taken again on both paths, before a failure returns.
    reread();
    count();
    // A failed emptying kept every entry: the log is not "since today".
    if (!emptied) return;
    jobs::SystemStamps stamp;
    stamp.log = true;
    // The log limit becomes today, the day of the emptying.
    stamp.logLimit = today;
    stamp.today = today;
    stamp.now = now;
    SysRecord written;
    // `written` holds the record as stamped. It is copied into the buffer only on success, so the
    // stamp shown is the one stored.
    if (jobs::stampSystemRecord(*s_.dictionary.SysAccess, stamp, &written) !=
        jobs::StampResult::Ok) {
      forms::tell(s_.forms, "Unable to Update System Configuration(1)");
      return;
    }
    sys() = written;
    showStamp();
  }

  void printLog() {
    const forms::ProcedureEntry* e = s_.procedures.find("PrintLog");
    if (!e) {
      (void)s_.AppMessages.RaiseWithText(24, "PrintLog");
      return;
    }
    // NextRequest is set to 0 before the report procedure starts.
    s_.globals.NextRequest = 0;
    forms::startProcedure(s_.forms, *e);
  }

  ProgramState& s_;
  LogCounts counts_;
  bool countFailed_ = false;  // "Error Reading Log File" shown, no good count since
};

}  // namespace

void BrowsLog(ProgramState& s) {
  // The window lives on this thread's stack until Run returns.
  ActivityLog list(s);
  list.Run();
}

void registerActivityLog(ProgramState& s) {
  // Each start runs on its own thread. The lambda holds `s` by reference, so ProgramState must
  // outlive every run.
  s.procedures.add("BrowsLog", forms::onOwnThread([&s](std::string_view) { BrowsLog(s); }));
}

}  // namespace trv::core
