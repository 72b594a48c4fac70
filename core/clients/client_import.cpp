/*
 * Runs the modal Import Client Data window. Select lets the user pick a CSV file, renames it to
 * VKT.csv in its own folder and makes that folder current. Import then reads VKT.csv from the
 * current folder and feeds it to a ClientImporter, which writes the client file and an error log
 * beside it, while the window shows progress and a final status. A failed rename is kept in
 * lastFileError_ and reported only when Import is pressed. ImportClientData runs the event loop
 * and then makes the program folder current again.
 */
#include "core/clients/client_import.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/clients/client_importer.h"
#include "core/import/import_file.h"
#include "core/import/import_rules.h"
#include "core/program/program_state.h"
#include "runtime/data/file_access.h"
#include "runtime/data/file_relations.h"
#include "runtime/forms/program_message.h"
#include "runtime/platform/replacement_file.h"
#include "runtime/text/clock.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::core {
namespace {

namespace fs = std::filesystem;

constexpr const char* kImportFile = "VKT.csv";
constexpr const char* kErrorLog = "ImportError.log";

// Import starts disabled and the progress bar hidden; Select enables the one, and Import shows the
// other while it reads.
ui::WindowDecl importDecl() {
  ui::WindowDecl d;
  d.title = "Import Client Data";
  d.kind = ui::WindowKind::Modal;
  d.icon = "Member.ico";
  d.controls = {
      ui::image("?Image1", "Member.ico").withNumber(ImportPicture).at(1, 1),
      ui::string("?Status", "Select CSV-File Containing Client Data...")
          .withNumber(ImportStatus)
          .at(2, 1),
      ui::progress("?Progress", 0, 100).withNumber(ImportProgress).at(3, 1).asHidden(),
      ui::button("?Select", "&Select").withNumber(ImportSelect).withTip("Select CSV file").at(4, 1),
      ui::button("?Import", "&Import")
          .withNumber(ImportStart)
          .withTip("Start Import")
          .at(4, 2)
          .asDisabled(),
      ui::button("?Close", "&Close").withNumber(ImportClose).at(4, 3),
      ui::button("?Help", "&Help").withNumber(ImportHelp).at(4, 4),
  };
  return d;
}

class ClientImport {
 public:
  ClientImport(ProgramState& s, ui::Window& w) : s_(s), w_(w) {}

  void Select() {
    ui::DialogRequest r;
    r.kind = ui::DialogKind::FileOpen;
    r.title = "Select Import File";
    r.masks = "CSV|*.csv";
    const ui::Answer a = s_.env.ui.dialog(r);
    // A cancelled dialog disables Import, so Import waits for a new selection.
    if (!a.ok || a.path.empty()) {
      w_.setDisabled(ImportStart, true);
      return;
    }
    // A relative answer is resolved against the current folder; the chosen folder then becomes
    // current, which is where Import looks for VKT.csv.
    fs::path chosen = a.path;
    if (chosen.is_relative()) chosen = s_.env.ui.currentFolder() / chosen;
    const fs::path folder = chosen.parent_path();
    s_.env.ui.setCurrentFolder(folder);
    // Cleared on each selection, so an earlier rename failure does not block a later one; a file
    // already named VKT.csv is used as it stands.
    lastFileError_.clear();
    if (chosen.filename() != kImportFile) {
      // A VKT.csv already there is another file: it is never replaced, and nothing is imported.
      const std::error_code ec = renameWithoutReplacing(chosen, folder / kImportFile);
      if (ec == std::errc::file_exists)
        lastFileError_ = std::string("The folder already holds a ") + kImportFile + ": " +
                         chosen.filename().string() + " keeps its name and nothing is imported.";
      else if (ec == std::errc::too_many_symbolic_link_levels)
        lastFileError_ = std::string("The folder holds a link named ") + kImportFile +
                         ", which the import never follows: " + chosen.filename().string() +
                         " keeps its name and nothing is imported.";
      else if (ec)
        lastFileError_ = chosen.filename().string() + " could not be renamed to " + kImportFile +
                         " (" + ec.message() + "); nothing is imported.";
    }
    // Import is enabled even after a failed rename; Import then reports lastFileError_ instead of
    // reading.
    w_.setText(ImportStatus, "Press Import to Start Importing Data...");
    w_.setDisabled(ImportStart, false);
  }

  void Run() {
    // Reset first, so a run that stops early shows no result from an earlier run.
    rejected_ = 0;
    imported_ = false;
    lastError_ = ImportError::None;
    w_.setDisabled(ImportStart, true);
    const bool ran = Import();
    w_.setTitle("Vorn Trovanel 1.2 - Import");
    w_.setHidden(ImportStatus, false);
    w_.setHidden(ImportPicture, false);
    // A missing file imported nothing: no status may claim otherwise.
    if (!ran) return;
    // importFinalStatus may give nothing, in which case the status text stays as it was.
    if (auto status = importFinalStatus(lastError_, rejected_, imported_))
      w_.setText(ImportStatus, *status);
  }

 private:
  bool Import() {
    w_.setTitle("Importing data, please wait...");
    const fs::path folder = s_.env.ui.currentFolder();
    // Checks run in a fixed order: no VKT.csv at all, then a rename that failed in Select, then a
    // file that cannot be opened. Each failure tells the user, hides the progress bar and returns
    // false, so Run sets no status.
    if (platform::entryKind(folder / kImportFile) == platform::EntryKind::kMissing) {
      forms::tell(s_.forms, "File cannot be found in choosen directory");
      w_.setHidden(ImportProgress, true);
      return false;
    }
    if (!lastFileError_.empty()) {
      // The file there is not the one chosen.
      forms::tell(s_.forms, lastFileError_);
      w_.setHidden(ImportProgress, true);
      return false;
    }
    // Read as itself: a link there could lead anywhere, a pipe or a device would never end.
    std::unique_ptr<ImportInput> in;
    if (const std::error_code ec = ImportInput::open(folder / kImportFile, &in)) {
      forms::tell(s_.forms,
                  std::string(kImportFile) +
                      (ec == std::errc::too_many_symbolic_link_levels
                           ? " is a link, which the import never follows: nothing is imported."
                       : ec == std::errc::invalid_argument
                           ? " is not a file: nothing is imported."
                           : " cannot be read (" + ec.message() + "): nothing is imported."));
      w_.setHidden(ImportProgress, true);
      return false;
    }
    w_.setHidden(ImportProgress, false);
    w_.setHidden(ImportStatus, true);
    w_.setHidden(ImportPicture, true);
    data::FileRelations& clients = *s_.dictionary.ClientRelations;
    if (clients.open() != data::LevelOk) return false;
    data::FileAccess& f = clients.file();
    // Takes the error-log path and the clock's date and time. The callbacks report progress as a
    // line count and pass along the UI runtime's yieldBaton and withoutBaton.
    ClientImporter importer(data::FileAccess::threadConnection(), f.fileId(), f.decl(),
                            folder / kErrorLog, s_.env.clock.today(), s_.env.clock.now());
    std::string failure;
    const bool written = importer.run(
        in->stream(),
        [this](std::uint64_t lines) { w_.setValue(ImportProgress, std::int64_t(lines)); }, &failure,
        [this] { return s_.env.ui.yieldBaton(); },
        [this](const std::function<void()>& commit) { s_.env.ui.withoutBaton(commit); });
    // Closed before the counters are read, whether or not the write succeeded.
    clients.close();
    w_.setValue(ImportProgress, std::int64_t{0});
    w_.setHidden(ImportProgress, true);
    rejected_ = importer.rejected();
    imported_ = importer.imported();
    lastError_ = importer.lastError();
    // Said once, after the run: a refused log would otherwise bring a box for every line.
    if (importer.logFailed())
      forms::tell(s_.forms, std::string("The error log ") + kErrorLog + " could not be written (" +
                                importer.logProblem() + ").");
    if (!written) {
      const std::uint64_t last = importer.lastImportedLine();
      forms::tell(s_.forms,
                  "The import stopped after line " + std::to_string(importer.line()) +
                      ": the client file could not be written (" + failure + "). " +
                      (last == 0 ? std::string("No record was imported.")
                                 : "The records up to the one on line " + std::to_string(last) +
                                       " were imported (those refused are in " + kErrorLog +
                                       "); those after it were not."));
    }
    return true;
  }

  ProgramState& s_;
  ui::Window& w_;
  std::string lastFileError_;
  std::uint64_t rejected_ = 0;
  bool imported_ = false;
  ImportError lastError_ = ImportError::None;
};

}  // namespace

void ImportClientData(ProgramState& s) {
  s.AppMessages.PushProcedureName("ImportClientData");
  data::FileRelations& clients = *s.dictionary.ClientRelations;
  // The client file is opened here only if nothing holds it open, and closed at the end only in
  // that case, so a caller's open stays intact.
  const bool openedHere = clients.file().openCount() == 0;
  if (!openedHere || clients.open() == data::LevelOk) {
    std::unique_ptr<ui::Window> w = s.env.ui.open(importDecl());
    if (w) {
      ClientImport import(s, *w);
      ui::Event e;
      bool done = false;
      while (!done && w->accept(e)) {
        // The close box ends the loop like Close does, and any event other than accepted is
        // ignored.
        if (e.number == ui::EventCloseWindow) break;
        if (e.number != ui::EventAccepted) continue;
        switch (e.control) {
          case ImportSelect:
            import.Select();
            break;
          case ImportStart:
            import.Run();
            break;
          case ImportClose:
            done = true;
            break;
          case ImportHelp:
            s.env.ui.help("Import Client Data");
            break;
          default:
            break;
        }
      }
      w->close();
    }
    // Select made the chosen folder current; the program folder is restored whether or not the
    // window opened.
    s.env.ui.setCurrentFolder(s.ProgramFolder);
    if (openedHere) clients.close();
  }
  s.AppMessages.PushProcedureName("ImportClientData", true);
}

void registerClientImport(ProgramState& s) {
  // The registered procedure ignores its argument and refers to s, which therefore has to outlive
  // the registry.
  s.procedures.add("ImportClientData",
                   forms::onCallersThread([&s](std::string_view) { ImportClientData(s); }));
}

}  // namespace trv::core
