/*
 * Runs one form procedure's window: Run calls Init, runs the event loop only when Init succeeds,
 * and always calls Shutdown, which undoes Init's steps in reverse. The request to serve comes from
 * FormGlobals NextRequest, set by RunProcedure or another caller before the procedure starts, and
 * the outcome goes back through LastResponse. For insert and change, SaveCopies snapshots the
 * record buffers so that RecordChanged can tell edits from an untouched form. The OK control leads
 * through validation to CompleteInsert, CompleteChange or CompleteDelete, whose retry dialogs keep
 * the form open unless a write succeeds or the user gives up.
 */
#include "runtime/forms/window_controller.h"

#include <algorithm>

#include "runtime/data/file_access.h"
#include "runtime/data/file_relations.h"
#include "runtime/forms/blank_key.h"
#include "runtime/forms/message_catalog.h"
#include "runtime/forms/procedures.h"
#include "runtime/forms/program_message.h"
#include "runtime/forms/window_position.h"
#include "runtime/ini/ini_settings.h"
#include "runtime/store/error.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::forms {
namespace {

constexpr int kYesNoCancel = data::ButtonYes | data::ButtonNo | data::ButtonCancel;

// Memos count too, so a form where only a memo was edited still reads as changed.
bool sameContents(const store::RecordBuffer& a, const store::RecordBuffer& b) {
  return a.record == b.record && a.memos == b.memos;
}

// Controls that hold data the validation pass re-accepts.
bool holdsData(ui::ControlKind k) {
  using K = ui::ControlKind;
  return k == K::Entry || k == K::Text || k == K::Check || k == K::Option || k == K::DropList ||
         k == K::Combo || k == K::Spin;
}

}  // namespace

WindowController::WindowController(FormContext& context, std::string procedureName,
                                   ui::WindowDecl decl)
    : ERRORS(&context.messages),
      ctx_(context),
      name_(std::move(procedureName)),
      decl_(std::move(decl)) {}

WindowController::~WindowController() {
  // A controller dropped without Run's Shutdown still gives back what it took.
  if (pushedName_ && !shutDown_) Shutdown();
}

// Files registered here are opened by Init in this order and closed by Shutdown in reverse.
void WindowController::UseFile(data::FileRelations& file) {
  files_.push_back(&file);
}
// Their buffers join the primary's in each snapshot, after it and in the order added.
void WindowController::AddSavedFile(data::FileAccess& file) {
  savedFiles_.push_back(&file);
}
void WindowController::AddCloseButton(int control, int response) {
  closeButtons_.emplace_back(control, response);
}
void WindowController::AddHelpButton(int control, std::string topic) {
  helpButtons_.emplace_back(control, std::move(topic));
}

int WindowController::Run() {
  // Shutdown runs whether or not Init succeeded; any response but Completed is reported as
  // Cancelled, and LastResponse is how RunProcedure learns the outcome.
  if (Init() == LevelOk) RunEventLoop();
  Shutdown();
  if (RESPONSE != ResponseCompleted) RESPONSE = ResponseCancelled;
  ctx_.globals.LastResponse = RESPONSE;
  return RESPONSE;
}

Level WindowController::Init() {
  FormGlobals& g = ctx_.globals;
  // Paired with the call in Shutdown, which is made only while pushedName_ is set.
  ERRORS->PushProcedureName(name_);
  pushedName_ = true;
  // NextRequest is cleared on every path past here, so the next procedure started does not inherit
  // this request.
  REQUEST = g.NextRequest;
  // A select request skips the instance slot and may open beside a running instance.
  if (!SINGLESLOT.empty() && REQUEST != RequestSelect && !TakeInstanceSlot()) {
    g.NextRequest = 0;
    return LevelFatal;
  }
  g.NextRequest = 0;
  g.LastResponse = 0;
  for (data::FileRelations* f : files_) {
    // A file that fails to open ends Init; the files already opened are in opened_, and Shutdown
    // closes them.
    if (f->open() != LevelOk) return LevelFatal;
    opened_.push_back(f);
  }
  window_ = ctx_.ui.open(decl_);
  if (!window_) return LevelFatal;
  OPENED = true;
  if (ctx_.settings && KEEPPOSITION) restoreWindowPosition(*ctx_.settings, name_, *window_);
  if (PRIMARY) {
    // Any level other than Ok, including Notify after a delete done without the form, makes Run
    // skip the event loop.
    if (Level l = PrepareRequest(); l != LevelOk) return l;
  }
  // The history key is watched only when some control takes ditto values.
  if (HISTORYKEY != 0 && !dittoControls_.empty()) window_->alert(HISTORYKEY);
  RegisterAlertKeys();
  return LevelOk;
}

Level WindowController::Shutdown() {
  // A second call does nothing, so the destructor and Run never undo Init's steps twice.
  if (shutDown_) return LevelNotify;
  shutDown_ = true;
  // An automatic number still reserved by an insert is given back when the form ends.
  if (PRIMARY && REQUEST == RequestInsert && PRIMARY->file().hasReservation())
    (void)PRIMARY->cancelAutoNumber();
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) (*it)->close();
  opened_.clear();
  GiveInstanceSlotBack();
  // The position is saved only for a window that actually opened.
  if (OPENED && window_ && ctx_.settings && KEEPPOSITION)
    saveWindowPosition(*ctx_.settings, name_, *window_);
  window_.reset();
  ReleaseFrameTimer();
  if (pushedName_) ERRORS->PushProcedureName(name_, true);
  pushedName_ = false;
  return LevelOk;
}

bool WindowController::TakeInstanceSlot() {
  FormGlobals& g = ctx_.globals;
  const int running = g.slot(SINGLESLOT);
  if (INSTANCELIMIT <= 1) {
    // A slot whose thread has no window left is stale: take it over.
    // The user asked for the window again: the running one comes to the front, where it is
    // seen.
    if (running != 0 && ctx_.ui.bringToFront(running)) return false;
  } else if (g.instances(SINGLESLOT) >= INSTANCELIMIT) {
    // With several instances allowed, the count limits them: with INSTANCELIMIT 3 and three open,
    // the fourth is refused and the thread that took the slot last comes forward.
    if (running != 0) ctx_.ui.bringToFront(running);
    return false;
  } else {
    ++g.instanceCounts[SINGLESLOT];
  }
  // The slot names the thread that took it last; the counts, not the slot, track how many
  // instances run.
  g.slots[SINGLESLOT] = ui::UiRuntime::currentThread();
  ownsSlot_ = true;
  return true;
}

void WindowController::GiveInstanceSlotBack() {
  if (!ownsSlot_) return;
  ownsSlot_ = false;
  FormGlobals& g = ctx_.globals;
  if (INSTANCELIMIT <= 1) {
    // A single slot is cleared only while it still names this thread, since a later start may have
    // taken it over.
    if (g.slot(SINGLESLOT) == ui::UiRuntime::currentThread()) g.slots[SINGLESLOT] = 0;
    return;
  }
  // Example: a count of 1 goes to 0 and clears the slot; a count of 2 goes to 1 and the slot
  // stays.
  int& count = g.instanceCounts[SINGLESLOT];
  if (count > 0) --count;
  if (count == 0) g.slots[SINGLESLOT] = 0;
}

// Holds the timer of the first frame window found and remembers its number for ReleaseFrameTimer.
void WindowController::HoldFrameTimer() {
  for (ui::Window* w : ctx_.ui.windows())
    if (w->kind() == ui::WindowKind::Frame) {
      w->holdTimer();
      heldFrame_ = w->id();
      return;
    }
}

void WindowController::ReleaseFrameTimer() {
  // Found again by its number: the frame may have closed while this window was open.
  if (heldFrame_ != 0)
    if (ui::Window* frame = ctx_.ui.find(heldFrame_)) frame->releaseTimer();
  heldFrame_ = 0;
}

Level WindowController::RunEventLoop() {
  // Runs until the window stops giving events or a handler reports a fatal level.
  while (window_->accept(event_))
    if (HandleEvent() == LevelFatal) break;
  return LevelOk;
}

void WindowController::OnOpen() {
  Refresh();
}

Level WindowController::HandleEvent() {
  // Control number 0 marks an event of the window itself.
  if (event_.control == 0) return HandleWindowEvent();
  // The ditto key on a control that takes ditto values restores that field and ends the event
  // there.
  if (event_.number == ui::EventAlertKey && HISTORYKEY != 0 && event_.key == HISTORYKEY &&
      std::ranges::find(dittoControls_, event_.control) != dittoControls_.end()) {
    RestoreHistoryField(event_.control);
    return LevelNotify;
  }
  // A field handler that returns anything but Ok stops the generic handling below.
  if (Level l = HandleFieldEvent(); l != LevelOk) return l;
  switch (event_.number) {
    case ui::EventAccepted:
      return HandleAccepted();
    case ui::EventNewSelection:
      return HandleNewSelection();
    case ui::EventRejected:
      return HandleRejected();
    case ui::EventSelected:
      return HandleSelected();
    default:
      return LevelOk;
  }
}

Level WindowController::HandleWindowEvent() {
  switch (event_.number) {
    case ui::EventCloseWindow:
    case ui::EventCloseDown:
      // HandleCloseRequest returns Notify to keep the window open, for instance when the user
      // cancels a save prompt.
      if (HandleCloseRequest() == LevelOk) window_->close();
      return LevelNotify;
    case ui::EventOpenWindow:
      // Setup, the first refresh and the first field's selection run for the first open event
      // only.
      if (!openHandled_) {
        openHandled_ = true;
        if (HOLDFRAMETIMER) HoldFrameTimer();
        OnOpen();
        if (FIRSTFIELD) window_->select(FIRSTFIELD);
      }
      return LevelOk;
    case ui::EventLoseFocus:
      // Losing focus marks the form for a refresh when it next gains focus.
      forceRefresh_ = true;
      return LevelOk;
    case ui::EventGainFocus:
      if (RESTOREONFOCUS) window_->setIconized(false);
      if (forceRefresh_) {
        forceRefresh_ = false;
        Refresh();
      }
      return LevelOk;
    default:
      return LevelOk;
  }
}

Level WindowController::HandleAccepted() {
  int c = event_.control;
  // Close and help buttons are checked before the OK control, so a control listed there never
  // completes the form.
  for (const auto& [button, response] : closeButtons_)
    if (button == c) {
      Close(response);
      return LevelNotify;
    }
  for (const auto& [button, topic] : helpButtons_)
    if (button == c) {
      ctx_.ui.help(topic);
      return LevelNotify;
    }
  // While ValidatePass replays accepts, the OK control does not start a second completion.
  if (OKCONTROL != 0 && c == OKCONTROL && !validating_) return HandleCompleted();
  return LevelOk;
}

Level WindowController::HandleRejected() {
  TellUnstorable(event_.control);
  return LevelNotify;
}

int WindowController::FirstUnstorableControl() const {
  // Scans in the window's control order for visible, enabled data controls only; 0 means none
  // holds characters that cannot be stored.
  for (const auto& c : window_->controls())
    if (holdsData(c.kind) && !c.hidden && !c.disabled && !window_->unstorable(c.number).empty())
      return c.number;
  return 0;
}

void WindowController::TellUnstorable(int control) {
  const std::string chars = window_->unstorable(control);
  if (chars.empty()) return;
  tell(ctx_, "The characters " + chars + " cannot be stored. Change or remove them.");
}

bool WindowController::RefuseUnstorableText() {
  const int control = window_ ? FirstUnstorableControl() : 0;
  if (control == 0) return false;
  // The control is selected so the user sees which text is refused.
  window_->select(control);
  TellUnstorable(control);
  return true;
}

void WindowController::RecordResponse(int response) {
  RESPONSE = response;
}

void WindowController::Close(int response) {
  // The response is recorded before the window closes, so Run reports it.
  RecordResponse(response);
  window_->close();
}

// --- forms ---

void WindowController::SaveCopies() {
  // Snapshot order is the primary first, then the saved files as added; RecordChanged compares in
  // the same order.
  saved_.clear();
  if (PRIMARY) saved_.push_back(PRIMARY->file().buffer());
  for (data::FileAccess* f : savedFiles_) saved_.push_back(f->buffer());
}

bool WindowController::RecordChanged() {
  // Without a snapshot, nothing counts as changed.
  if (!PRIMARY || saved_.empty()) return false;
  std::size_t i = 0;
  if (!sameContents(PRIMARY->file().buffer(), saved_[i++])) return true;
  for (data::FileAccess* f : savedFiles_)
    if (i < saved_.size() && !sameContents(f->buffer(), saved_[i++])) return true;
  return false;
}

Level WindowController::PrimeInsert() {
  data::FileAccess& f = PRIMARY->file();
  f.primeRecord();
  SetNewRecordDefaults();
  Level l = f.primeAutoInc(numberTaken_);
  // The snapshot is taken after defaults and the automatic number are set, so they do not count as
  // a change.
  SaveCopies();
  if (window_) window_->display();
  return l;
}

Level WindowController::PrepareRequest() {
  data::FileAccess& f = PRIMARY->file();
  if (Level l = f.useFile(); l != LevelOk) return LevelFatal;
  if (REQUEST == RequestInsert) {
    if (Level l = PrimeInsert(); l != LevelOk) {
      RecordResponse(ResponseCancelled);
      // A failed priming ends Init with the response Cancelled; only a fatal level stays fatal.
      return l == LevelFatal ? LevelFatal : LevelNotify;
    }
    return LevelOk;
  }
  if ((REQUEST == RequestChange || REQUEST == RequestDelete) && f.position().valid()) {
    // Read again under the change watch, however the caller found the record.
    if (store::Code code = f.reget(f.position()); code != store::Ok) {
      ERRORS->SetFileName(f.name());
      Level l = ERRORS->Raise(1);
      RecordResponse(ResponseCancelled);
      return l == LevelFatal ? LevelFatal : LevelNotify;
    }
  }
  // Delete actions 2 and 4 delete without showing the form; action 2 first asks with message 9.
  if (REQUEST == RequestDelete && (DELETEACTION == 2 || DELETEACTION == 4))
    return DeleteWithoutForm();
  SaveCopies();
  window_->display();
  return LevelOk;
}

Level WindowController::DeleteWithoutForm() {
  // Cancelled is recorded first and replaced only after the delete succeeds; the result is always
  // Notify, so the event loop never runs.
  RecordResponse(ResponseCancelled);
  if (DELETEACTION == 2 && ERRORS->Raise(9) != LevelOk) return LevelNotify;
  for (;;) {
    data::Outcome o = PRIMARY->remove();
    if (o.ok()) {
      RecordResponse(ResponseCompleted);
      return LevelNotify;
    }
    RollBackOpenTransaction();
    // A fatal level, or a refusal that left the store code Ok, ends without a retry; other
    // failures offer message 33, and Yes tries again.
    if (o.level == LevelFatal || o.code == store::Ok) return LevelNotify;
    if (ERRORS->ShowMessage(33, data::ButtonYes | data::ButtonNo, data::ButtonNo) !=
        data::ButtonYes)
      return LevelNotify;
  }
}

bool WindowController::ValidatePass() {
  // Before any handler runs, since one may show the record again over the typed text.
  if (RefuseUnstorableText()) return false;
  // Control numbers are gathered first, since the handlers may change the window's controls.
  std::vector<int> numbers;
  for (const auto& c : window_->controls())
    if (holdsData(c.kind) && !c.hidden && !c.disabled) numbers.push_back(c.number);
  ui::Event keep = event_;
  validating_ = true;
  bool passed = true;
  for (int n : numbers) {
    int before = window_->selectCount();
    event_ = ui::Event(ui::EventAccepted, n);
    if (HandleFieldEvent() == LevelOk) HandleAccepted();
    // The pass fails when a handler closes the window or selects a control, seen as a change in
    // the window's select count.
    if (!window_->isOpen() || window_->selectCount() != before) {
      passed = false;
      break;
    }
  }
  validating_ = false;
  // The event being handled is put back for the caller.
  event_ = keep;
  return passed;
}

Level WindowController::HandleCompleted() {
  if (!PRIMARY) {
    Close(ResponseCompleted);
    return LevelNotify;
  }
  // Validation and the blank key check apply only to insert and change; a delete goes straight to
  // CompleteDelete.
  if ((REQUEST == RequestInsert || REQUEST == RequestChange) &&
      (!ValidatePass() || refuseBlankKey(PRIMARY->file(), *window_, *ERRORS)))
    return LevelNotify;
  switch (REQUEST) {
    case RequestInsert:
      return CompleteInsert();
    case RequestChange:
      return CompleteChange();
    case RequestDelete:
      return CompleteDelete();
    default:
      Close(ResponseCompleted);
      return LevelNotify;
  }
}

Level WindowController::CompleteInsert() {
  window_->update();
  Level l = PRIMARY->file().insert();
  if (l == LevelFatal) {
    Close(ResponseCancelled);
    return LevelNotify;
  }
  if (l != LevelOk) return LevelNotify;  // message 13 or 4 shown: the form stays
  RememberHistoryRecord();
  RecordResponse(ResponseCompleted);
  // Insert action 3 always primes another record and action 4 asks with message 3; otherwise the
  // form closes.
  bool another = INSERTACTION == 3 || (INSERTACTION == 4 && ERRORS->Raise(3) == LevelOk);
  if (!another || !window_->isOpen()) {
    Close(ResponseCompleted);
    return LevelNotify;
  }
  // The record is already stored, so failing to prime the next one still closes as Completed.
  if (PrimeInsert() != LevelOk) Close(ResponseCompleted);
  return LevelNotify;
}

Level WindowController::CompleteChange() {
  window_->update();
  data::FileAccess& f = PRIMARY->file();
  // An unchanged record closes as Completed without any write.
  if (!RecordChanged()) {
    Close(ResponseCompleted);
    return LevelNotify;
  }
  for (;;) {
    data::Outcome o = PRIMARY->update();
    if (o.ok()) {
      RememberHistoryRecord();
      Close(ResponseCompleted);
      return LevelNotify;
    }
    RollBackOpenTransaction();
    if (o.level == LevelFatal) {
      Close(ResponseCancelled);
      return LevelNotify;
    }
    ERRORS->SetFileName(f.name());
    // The record changed in the file since it was read: after message 7 it is read again and a
    // fresh snapshot taken, so the next save compares against that version.
    if (o.code == store::RecordChanged) {
      ERRORS->Raise(7);
      if (f.reget(f.position()) == store::Ok) SaveCopies();
      window_->display();
      return LevelNotify;
    }
    if (o.code == store::Ok || o.code == store::DuplicateKey) {
      window_->display();  // a restricted link has been reset
      return LevelNotify;
    }
    if (o.code == store::RecordNotFound) {
      // Gone from the file: say so and keep the form, so that nothing typed is lost.
      ERRORS->Raise(25);
      return LevelNotify;
    }
    // Yes retries the update, No closes as Cancelled, and Cancel keeps the form.
    data::MessageButton b = ERRORS->ShowMessage(34, kYesNoCancel, data::ButtonCancel);
    if (b == data::ButtonYes) continue;
    if (b == data::ButtonNo) Close(ResponseCancelled);
    return LevelNotify;
  }
}

Level WindowController::CompleteDelete() {
  data::FileAccess& f = PRIMARY->file();
  for (;;) {
    data::Outcome o = PRIMARY->remove();
    if (o.ok()) {
      Close(ResponseCompleted);
      return LevelNotify;
    }
    RollBackOpenTransaction();
    if (o.level == LevelFatal || o.code == store::Ok) {
      Close(ResponseCancelled);  // refused (message 30): nothing else this form can do
      return LevelNotify;
    }
    ERRORS->SetFileName(f.name());
    if (o.code == store::RecordChanged) {
      ERRORS->Raise(7);
      if (f.reget(f.position()) == store::Ok) SaveCopies();
      window_->display();
      return LevelNotify;
    }
    // Same choices as for a change: Yes retries, No closes as Cancelled, Cancel keeps the form.
    data::MessageButton b = ERRORS->ShowMessage(33, kYesNoCancel, data::ButtonCancel);
    if (b == data::ButtonYes) continue;
    if (b == data::ButtonNo) Close(ResponseCancelled);
    return LevelNotify;
  }
}

Level WindowController::HandleCloseRequest() {
  // At the program's or the session's end nobody is there to answer: unsaved changes go.
  if (PRIMARY && (REQUEST == RequestInsert || REQUEST == RequestChange) &&
      !ctx_.ui.sessionEnding()) {
    window_->update();
    // Typed text that could not be stored is a change too: it is not dropped without a word.
    if (RecordChanged() || FirstUnstorableControl() != 0) {
      // Bit 1 of CANCELACTION offers to save instead of discarding; with bit 2 as well the user
      // chooses through message 35, without it the form saves at once. Without bit 1, message 8
      // must be confirmed before the edits are dropped.
      if (CANCELACTION & 1) {
        if (CANCELACTION & 2) {
          data::MessageButton b = ERRORS->ShowMessage(35, kYesNoCancel, data::ButtonCancel);
          if (b == data::ButtonCancel) return LevelNotify;
          if (b == data::ButtonYes) {
            HandleCompleted();  // closes the window when the save succeeds
            return LevelNotify;
          }
        } else {
          HandleCompleted();
          return LevelNotify;
        }
      } else if (ERRORS->Raise(8) != LevelOk) {
        return LevelNotify;
      }
    }
  }
  // A response already Completed, as after a stored insert, survives the close.
  if (RESPONSE != ResponseCompleted) RecordResponse(ResponseCancelled);
  return LevelOk;
}

void WindowController::RollBackOpenTransaction() {
  // The connection belongs to the thread, so only a transaction this thread opened is rolled back.
  store::Connection& c = data::FileAccess::threadConnection();
  if (c.inTransaction()) c.rollback();
}

int WindowController::RunProcedure(const std::string& name, int request, std::string_view arg) {
  // Lookup ignores letter case; a missing registry, name or body raises message 24 with the name.
  const ProcedureEntry* p = ctx_.procedures ? ctx_.procedures->find(name) : nullptr;
  if (!p || !p->body) {
    ERRORS->RaiseWithText(24, name);
    return ResponseCancelled;
  }
  // NextRequest must be set before the body runs, since the called procedure's Init reads and
  // clears it; the body runs on this thread, and its Run leaves the response in LastResponse.
  ctx_.globals.NextRequest = request;
  p->body(arg);
  int r = ctx_.globals.LastResponse;
  return r == ResponseCompleted ? ResponseCompleted : ResponseCancelled;
}

// --- the ditto key ---

data::FileAccess* WindowController::historyFile() {
  // A separate history file is used instead of the primary file when one is set.
  if (HISTORYFILE) return HISTORYFILE;
  return PRIMARY ? &PRIMARY->file() : nullptr;
}

void WindowController::RememberHistoryRecord() {
  // Keyed by procedure name and stored after each successful insert or change, so every window of
  // this procedure sees the last record saved.
  if (data::FileAccess* f = historyFile()) ctx_.globals.dittoRecords[name_] = f->buffer().record;
}

void WindowController::RestoreHistoryField(int control) {
  data::FileAccess* file = historyFile();
  if (!file || !window_) return;
  const auto saved = ctx_.globals.dittoRecords.find(name_);
  if (saved == ctx_.globals.dittoRecords.end()) return;
  const auto& use = window_->useOf(control);
  if (!use) return;
  const store::FileDecl& d = file->decl();
  int i = d.findField(use->name);
  if (i < 0) return;
  const store::FieldDecl& f = d.fields[static_cast<std::size_t>(i)];
  std::string& record = file->buffer().record;
  // A record of another layout (the procedure's file changed) gives nothing back.
  if (saved->second.size() != record.size()) return;
  // Only the field's bytes are copied: a field at offset 10 and width 4 takes bytes 10 to 13 from
  // the saved record.
  std::copy_n(saved->second.data() + f.offset, f.width, record.data() + f.offset);
  // Only that control is shown again.
  window_->display(control);
}

}  // namespace trv::forms
