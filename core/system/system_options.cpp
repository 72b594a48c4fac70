/*
 * Runs the modal System Options window, which edits the single system record (ID 1) in the
 * SysAccess buffer and the database folder held in ProgramState. optionsDecl lays out the controls
 * and binds them to record fields; the folder entry is bound to s.DatabaseFolder instead. Init
 * snapshots the buffer, fetches the record and resolves the folder. The event handlers then show
 * or hide dependent controls and refresh the schedule texts as values change. OK writes the record
 * and copies it to the program state; Shutdown puts the snapshot back unless a save succeeded, and
 * stores the folder in the settings.
 */
#include "core/system/system_options.h"

#include <cstring>
#include <filesystem>

#include "core/data/files.h"
#include "core/data/records.h"
#include "core/program/program_state.h"
#include "core/system/schedule_texts.h"
#include "runtime/forms/program_message.h"
#include "runtime/forms/record_use.h"
#include "runtime/ini/ini_settings.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::core {
namespace {

// The frame's "&Activity Log" menu command, enabled only while logging is on.
constexpr int kActivityLogMenu = -26;

// This is the first sentence shared by both server check-box tips; each tip appends its own
// closing clause.
constexpr const char* kServerTip =
    "This PC act only as a server. By checking this option, Case Messages will be Disabled \r\n";

ui::WindowDecl optionsDecl(ProgramState& s) {
  data::FileAccess& f = *s.dictionary.SysAccess;
  // Binds a control to the named field of the system record's buffer, so window().update writes
  // straight into that record.
  auto use = [&f](const char* field) { return forms::useRecordField(f, field); };
  // The folder is not a record field, so the entry reads and writes it through lambdas holding
  // this pointer; s must outlive the window.
  std::string* folder = &s.DatabaseFolder;
  ui::UseVar folderUse{"DatabaseFolder", [folder] { return ui::Value{*folder}; },
                       [folder](const ui::Value& v) { *folder = ui::valueText(v); }};
  ui::WindowDecl d;
  d.title = "System Options";
  d.kind = ui::WindowKind::Modal;
  // Handlers and showDependents find controls by these numbers. The literal radio numbers 27 to 36
  // end at 36, the upper bound of OnOpen's disabling loop.
  d.controls = {
      ui::group("?DatabaseGroup", "Database").withNumber(OptDatabaseGroup).at(1, 1),
      ui::button("?ChooseDatabase", "...")
          .withNumber(OptChooseDatabase)
          .withTip("Select DataBase")
          .in(OptDatabaseGroup),
      ui::entry("?DatabaseFolder", "@s255", folderUse)
          .withNumber(OptDatabase)
          .withTip("Current DataBase Path")
          .size(60)
          .in(OptDatabaseGroup),
      ui::group("?LogGroup", "Activity Log").withNumber(OptLogGroup).at(2, 1),
      ui::check("?Sys:DoLog", " &Keep Log", use("Sys:DoLog"))
          .withNumber(OptKeepLog)
          .withValue("1")
          .in(OptLogGroup),
      ui::spin("?Sys:HowLong", "@n2", 0, 99, use("Sys:HowLong"))
          .withTip("Number of Days")
          .withNumber(OptLogDays)
          .in(OptLogGroup),
      ui::string("?LogText", "").withNumber(OptLogText).in(OptLogGroup),
      ui::group("?ClosedGroup", "Closed Cases").withNumber(OptClosedGroup).at(3, 1),
      ui::check("?Sys:DeleteClosed", " &Delete", use("Sys:DeleteClosed"))
          .withNumber(OptDelete)
          .withValue("1")
          .withTip("Delete Closed Cases")
          .in(OptClosedGroup),
      ui::spin("?Sys:DeleteDays", "@n2", 0, 99, use("Sys:DeleteDays"))
          .withTip("Number of days after closure")
          .withNumber(OptDeleteDays)
          .in(OptClosedGroup),
      ui::string("?DeleteText", "").withNumber(OptDeleteText).in(OptClosedGroup),
      ui::check("?Sys:Server2", " &Server", use("Sys:Server2"))
          .withNumber(OptDeleteServer)
          .withValue("1")
          .withMessage("This PC act only as a server")
          .withTip(std::string(kServerTip) +
                   "and deleting Closed cases will be processed on fixed time schedule.")
          .in(OptClosedGroup),
      ui::string("?DeleteTimePrompt", "Delete Time")
          .withNumber(OptDeleteTimePrompt)
          .in(OptClosedGroup),
      ui::spin("?Sys:DeleteTime", "@T1", 1, 8640000, use("Sys:DeleteTime"))
          .withNumber(OptDeleteTime)
          .in(OptClosedGroup),
      ui::group("?BackupGroup", "BackUp Files").withNumber(OptBackupGroup).at(3, 2),
      ui::check("?Sys:DoBackup", " &Backup files:", use("Sys:DoBackup"))
          .withNumber(OptBackup)
          .withValue("1")
          .withTip("Flag voor  backuppen")
          .in(OptBackupGroup),
      ui::spin("?Sys:BackUpDays", "@n2", 0, 99, use("Sys:BackUpDays"))
          .withTip("Number of Days")
          .withNumber(OptBackupDays)
          .in(OptBackupGroup),
      ui::check("?Sys:Server", " S&erver", use("Sys:Server"))
          .withNumber(OptBackupServer)
          .withValue("1")
          .withMessage("This PC is a Server")
          .withTip(std::string(kServerTip) +
                   "and backup files will be processed on fixed time schedule.")
          .in(OptBackupGroup),
      ui::string("?BackupTimePrompt", "BackUp Time")
          .withNumber(OptBackupTimePrompt)
          .in(OptBackupGroup),
      ui::spin("?Sys:BackUpTime", "@T1", 1, 8640000, use("Sys:BackUpTime"))
          .withNumber(OptBackupTime)
          .in(OptBackupGroup),
      ui::button("?ChooseBackupPath", "........")
          .withNumber(OptChooseBackupPath)
          .in(OptBackupGroup),
      ui::prompt("?BackupPathPrompt", " Backup path")
          .withNumber(OptBackupPathPrompt)
          .in(OptBackupGroup),
      ui::entry("?Sys:PathBackupFiles", "@s255", use("Sys:PathBackupFiles"))
          .withNumber(OptBackupPath)
          .withTip("Current BackUp Path")
          .size(60)
          .in(OptBackupGroup),
      ui::string("?BackupText", "").withNumber(OptBackupText).in(OptBackupGroup),
      ui::option("?ProblemOption", "Problem Description").withNumber(OptProblem).at(5, 1),
      ui::radio("?ProblemSelect", "Select", "1").withNumber(27).in(OptProblem),
      ui::radio("?ProblemFree", "Free", "2").withNumber(28).in(OptProblem),
      ui::option("?SortOption", "Sort User Queues ").withNumber(OptSortQueues).at(5, 2),
      ui::radio("?SortSLA", "SLA", "1").withNumber(30).in(OptSortQueues),
      ui::radio("?SortPriority", "Priority", "2").withNumber(31).in(OptSortQueues),
      ui::radio("?SortBoth", "Both", "3").withNumber(32).in(OptSortQueues),
      ui::option("?RefreshOption", "Refresh Queues").withNumber(OptRefresh).at(5, 3),
      ui::radio("?Refresh30", "30 Sec", "1").withNumber(34).in(OptRefresh),
      ui::radio("?Refresh60", "1 min", "2").withNumber(35).in(OptRefresh),
      ui::radio("?Refresh90", "90 sec", "3").withNumber(36).in(OptRefresh),
      ui::button("?OK", "&OK").withNumber(OptOk).at(6, 1).asDefault(),
      ui::button("?Cancel", "&Cancel").withNumber(OptCancel).at(6, 2),
      ui::button("?Help", "&Help").withNumber(OptHelp).at(6, 3),
  };
  return d;
}

class SystemOptions final : public forms::WindowController {
 public:
  // Cancel closes the window with ResponseCancelled and needs no handler here.
  explicit SystemOptions(ProgramState& s)
      : WindowController(s.forms, "UpdateSysOptions", optionsDecl(s)), s_(s) {
    UseFile(*s.dictionary.SysRelations);
    AddCloseButton(OptCancel, forms::ResponseCancelled);
  }

  data::Level Init() override {
    // If the base Init fails, it returns before the snapshot, so haveBefore_ stays false and
    // Shutdown leaves the buffer alone.
    if (data::Level l = WindowController::Init(); l != data::LevelOk) return l;
    data::FileAccess& f = *s_.dictionary.SysAccess;
    // The frame's jobs read this thread's buffer of the record: it is put back unless saved.
    before_ = f.buffer();
    haveBefore_ = true;
    // The key field is set before the fetch by Sys:KeyID, so record 1 is the one loaded.
    sys().ID = 1;
    // A failed fetch only informs the user; the window still opens on whatever the buffer holds.
    if (f.fetch("Sys:KeyID") != store::Ok) forms::tell(s_.forms, "No System Record Available");
    std::string folder = s_.AppSettings.ReadValue("Config", "DataBase");
    // An empty or all-blank setting (find_first_not_of gives npos for both) falls back to the
    // program folder.
    if (folder.find_first_not_of(' ') == std::string::npos) folder = s_.ProgramFolder;
    s_.DatabaseFolder = folder;
    // Kept for two uses: save compares against it to ask about a restart, and chooseDatabase
    // reverts to it on a bad choice.
    openingFolder_ = folder;
    s_.dictionary.setNames(folder);
    showDependents();
    window().display();
    return data::LevelOk;
  }

  void OnOpen() override {
    // A stored value outside 1..choices, such as 0, leaves that option group with no radio
    // selected.
    selectChoice(OptProblem, sys().PROBLEMFIX, 2);
    selectChoice(OptSortQueues, sys().ViewFlag2, 3);
    selectChoice(OptRefresh, sys().RefreshInterval, 3);
    // Users below level 2 see the closed-case, backup and option controls disabled.
    const bool admin = s_.user.Level >= 2;
    // Everything from the closed cases on is the administrator's.
    for (int c = OptClosedGroup; c <= 36; ++c) window().setDisabled(c, !admin);
    fillLogText();
    fillDeleteText(false);
    fillBackupText();
    WindowController::OnOpen();
  }

  data::Level HandleNewSelection() override {
    // The edited value is pulled into the record first, because the schedule texts are computed
    // from the record.
    window().update(event().control);
    switch (event().control) {
      case OptLogDays:
        fillLogText();
        break;
      case OptDeleteDays:
      case OptDeleteTime:
        fillDeleteText(true);
        break;
      case OptBackupDays:
      case OptBackupTime:
        fillBackupText();
        break;
      default:
        break;
    }
    return data::LevelOk;
  }

  data::Level HandleAccepted() override {
    switch (event().control) {
      case OptKeepLog:
      case OptDelete:
      case OptDeleteServer:
      case OptBackup:
      case OptBackupServer:
        // The tick is copied into the record before showDependents reads it. Unticking Delete or
        // Backup also clears that section's server flag.
        window().update(event().control);
        showDependents();
        if (event().control == OptDelete) fillDeleteText(true);
        if (event().control == OptDeleteServer) fillDeleteText(false);
        if (event().control == OptBackup || event().control == OptBackupServer) fillBackupText();
        window().display();
        // LevelNotify marks the event as handled here, so the base class does not also process it.
        return data::LevelNotify;
      case OptChooseDatabase:
        chooseDatabase();
        return data::LevelNotify;
      case OptChooseBackupPath:
        chooseBackupPath();
        return data::LevelNotify;
      case OptOk:
        save();
        return data::LevelNotify;
      case OptHelp:
        window().update();
        s_.env.ui.help("Configuring Vorn Trovanel");
        return data::LevelNotify;
      default:
        return WindowController::HandleAccepted();
    }
  }

  data::Level Shutdown() override {
    // Restores the buffer the frame's jobs read, undoing edits made through the bound controls.
    if (haveBefore_ && !saved_) s_.dictionary.SysAccess->buffer() = before_;
    // A folder chosen with "..." is kept however the window closes.
    (void)s_.AppSettings.WriteValue("Config", "Database", s_.DatabaseFolder);
    return WindowController::Shutdown();
  }

 private:
  // Typed view of the SysAccess buffer; every read and edit in this window goes through that one
  // buffer.
  SysRecord& sys() { return s_.dictionary.SysAccess->record<SysRecord>(); }

  void selectChoice(int option, int value, int choices) {
    if (value >= 1 && value <= choices) window().setSelected(option, value);
  }

  int chosen(int option) {
    const ui::ControlState* c = window().control(option);
    // A missing control yields 0, which save then stores as the choice.
    return c ? c->selected : 0;
  }

  void show(std::initializer_list<int> controls, bool visible) {
    for (int c : controls) window().setHidden(c, !visible);
  }

  // Shows or hides what depends on each check box, in the order the boxes depend on each
  // other; an unticked deletion or backup also drops its server option.
  void showDependents() {
    SysRecord& r = sys();
    show({OptLogDays, OptLogText}, r.DoLog != 0);
    if (r.DeleteClosed) {
      show({OptDeleteDays, OptDeleteText, OptDeleteServer}, true);
    } else {
      // Writing 0 into the record means a later save also stores Server2 as 0 when deletion is
      // off.
      r.Server2 = 0;
      show({OptDeleteDays, OptDeleteText, OptDeleteServer, OptDeleteTimePrompt, OptDeleteTime},
           false);
    }
    // This runs after the branch, so the time controls appear only when both Delete and Server are
    // ticked.
    show({OptDeleteTimePrompt, OptDeleteTime}, r.DeleteClosed && r.Server2);
    if (r.DoBackup) {
      show({OptBackupDays, OptBackupText, OptBackupServer}, true);
    } else {
      r.Server = 0;
      show({OptBackupDays, OptBackupText, OptBackupPathPrompt, OptBackupPath, OptChooseBackupPath,
            OptBackupServer, OptBackupTimePrompt, OptBackupTime},
           false);
    }
    // The backup path and time controls appear only for a server that does backups.
    show({OptBackupTimePrompt, OptBackupTime, OptBackupPathPrompt, OptBackupPath,
          OptChooseBackupPath},
         r.DoBackup && r.Server);
  }

  void fillLogText() { window().setText(OptLogText, logScheduleText(sys().HowLong)); }
  void fillDeleteText(bool afterEdit) {
    const SysRecord& r = sys();
    window().setText(OptDeleteText,
                     deletionScheduleText(r.DeleteDays, r.Server2 != 0, r.DeleteTime, afterEdit));
  }
  void fillBackupText() {
    const SysRecord& r = sys();
    window().setText(OptBackupText, backupScheduleText(r.BackUpDays, r.Server != 0, r.BackUpTime));
  }

  // Strips trailing slashes and backslashes but keeps at least one character: "D:\data\\" becomes
  // "D:\data", and "/" stays "/".
  static std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
  }

  void chooseDatabase() {
    // Pulls any folder typed into the entry into DatabaseFolder so the dialog starts from it.
    window().update();
    ui::DialogRequest d;
    d.kind = ui::DialogKind::Folder;
    d.title = "Choose DataBase Directory";
    d.initial = s_.DatabaseFolder;
    const ui::Answer a = s_.env.ui.dialog(d);
    if (a.ok) {
      const std::string chosen = withoutTrailingSeparator(a.path);
      std::error_code ec;
      // A folder counts as a database only if its Sys data file exists as a regular file.
      // Filesystem errors are caught in ec and treated as not found.
      if (std::filesystem::is_regular_file(filePath(chosen, DataFile::Sys), ec)) {
        s_.DatabaseFolder = chosen;
        s_.env.ui.setCurrentFolder(s_.ProgramFolder);
      } else {
        forms::tell(s_.forms,
                    "  No Database files found.. Please select correct\r\n  Database folder");
        // A rejected choice reverts to the folder the window opened with, not to an earlier
        // choice.
        s_.DatabaseFolder = openingFolder_;
      }
      // The dictionary's file names follow the folder after every confirmed dialog, whether the
      // choice was accepted or reverted.
      s_.dictionary.setNames(s_.DatabaseFolder);
    }
    window().display(OptDatabase);
  }

  void chooseBackupPath() {
    ui::DialogRequest d;
    d.kind = ui::DialogKind::Folder;
    d.title = "Choose Directory";
    // The path goes into the record directly, without window().update; display then refreshes the
    // entry from the record.
    d.initial = sys().PathBackupFiles.str();
    const ui::Answer a = s_.env.ui.dialog(d);
    if (a.ok) {
      sys().PathBackupFiles = withoutTrailingSeparator(a.path);
      window().display(OptBackupPath);
    }
  }

  void save() {
    // Copies every bound control into the record before the radio choices are added by hand.
    window().update();
    if (sys().DoBackup) s_.env.ui.setCurrentFolder(s_.ProgramFolder);
    SysRecord& r = sys();
    r.ID = 1;
    // The radio values are 1 to 3, which fit in the byte fields; a missing selection stores 0.
    r.RefreshInterval = static_cast<std::uint8_t>(chosen(OptRefresh));
    r.ViewFlag2 = static_cast<std::uint8_t>(chosen(OptSortQueues));
    r.PROBLEMFIX = static_cast<std::uint8_t>(chosen(OptProblem));
    // The frame's mark of a timed backup lives only in its buffer: keep it.
    SysRecord frameCopy;
    // Reads the flag from the snapshot taken in Init, before this window's edits.
    std::memcpy(&frameCopy, before_.record.data(), sizeof frameCopy);
    const std::uint8_t backUpFlag = frameCopy.BackUpFlag;
    if (s_.dictionary.SysAccess->put() != store::Ok) {
      forms::tell(s_.forms, "System Update Error");
    } else {
      saved_ = true;
      // The flag is set after the put, so it changes the buffer the frame reads and what
      // copyToFrame copies, not the row just written.
      sys().BackUpFlag = backUpFlag;
      copyToFrame();
    }
    // The question is asked whenever the folder changed, even if the put failed; answer 1 sets
    // RestartRequired.
    if (s_.DatabaseFolder != openingFolder_ &&
        forms::ask(s_.forms,
                   "You must restart Trovanel to allow the new settings\r\ntaking place, shut "
                   "down Trovanel now?",
                   ui::Icon::Question, {"&Yes", "&No"}) == 1)
      s_.RestartRequired = true;
    // Completed only when the put succeeded; this also decides whether Shutdown restores the
    // snapshot.
    RecordResponse(saved_ ? forms::ResponseCompleted : forms::ResponseCancelled);
    window().close();
  }

  void copyToFrame() {
    s_.sys = systemCopies(sys());
    // With logging off, the frame's Activity Log menu is disabled; the frame may be absent.
    if (s_.FrameWindow) s_.FrameWindow->setMenuDisabled(kActivityLogMenu, !s_.sys.DoLog);
  }

  ProgramState& s_;
  // Buffer contents as they were before Init's fetch; save reads BackUpFlag from it, and Shutdown
  // restores it.
  store::RecordBuffer before_;
  std::string openingFolder_;
  // Set only once before_ holds a real snapshot.
  bool haveBefore_ = false;
  bool saved_ = false;
};

}  // namespace

void UpdateSysOptions(ProgramState& s) {
  // Runs the window to completion on this thread; Shutdown's restore and settings write happen
  // before this returns.
  SystemOptions w(s);
  w.Run();
}

void registerSystemOptions(ProgramState& s) {
  // The procedure's text argument is ignored; each call opens a fresh window on the caller's
  // thread.
  s.procedures.add("UpdateSysOptions",
                   forms::onCallersThread([&s](std::string_view) { UpdateSysOptions(s); }));
}

}  // namespace trv::core
