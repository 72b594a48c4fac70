/*
 * Drives the window that adds a case or changes one, working on the case file's record buffer and
 * turning each accepted control into a change of it. Actions that must leave a trace (status,
 * priority, escalation ticks, notes, take-over) go through the notes window and CaseTrace, which
 * writes the history memos; an action whose notes or entry fail is dropped and its choice put
 * back. Rights come from CaseFacts through openingStates or afterTakeOver and are applied again
 * after each change of status, owner or stored version. Saving leaves validation and the write to
 * the base controller, then logs and updates the queue marks.
 */
#include "cases/caseform/case_form.h"

#include <algorithm>
#include <array>
#include <string>

#include "cases/caseform/case_rights.h"
#include "cases/caseform/case_window.h"
#include "cases/escalation/escalation_records.h"
#include "cases/history/case_trace.h"
#include "cases/notes/box_colours.h"
#include "cases/notes/notes_window.h"
#include "cases/priority/priority_records.h"
#include "core/calendar/calendar.h"
#include "core/clients/client_form.h"
#include "core/data/records.h"
#include "core/program/program_state.h"
#include "core/program/thread_slots.h"
#include "runtime/data/file_relations.h"
#include "runtime/forms/procedures.h"
#include "runtime/forms/program_message.h"
#include "runtime/store/error.h"
#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/fixed_string.h"
#include "runtime/text/picture.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::cases {
namespace {

using core::ClientRecord;
using core::SercaseRecord;
using core::SlaRecord;
using data::Level;
using data::LevelFatal;
using data::LevelNotify;
using data::LevelOk;

// Settings section of the history box colours, read on opening and written by the colour items.
constexpr const char* kSection = "ChangeCases";
// Held in the program's own charset and converted with toUtf8 before it is told.
constexpr std::string_view kCaseDeleted =
    "Case Deleted - Press Sort for an Instant\r\nRefreshment of the Queues ";

// In the order of the FirstAction, SecAction and ThirdAction marks: acceptDoneCheck uses one index
// here for the mark, its remembered copy and its escalation kind.
constexpr std::array<int, 3> kDoneChecks{kFirstDone, kSecDone, kThirdDone};
// enableNotes switches every button here and every item of kNoteItems on or off together.
constexpr std::array<int, 5> kNoteButtons{kPhoneIn, kPhoneOut, kEmailIn, kEmailOut, kNotes};
constexpr std::array<int, 5> kNoteItems{kItemPhoneIn, kItemPhoneOut, kItemEmailIn, kItemEmailOut,
                                        kItemNotes};

// Agents compare without regard to letter case, so an owner stored in other capitals still counts
// as the user.
bool sameAgent(std::string_view a, std::string_view b) {
  return text::equalNoCase(a, b);
}

class CaseForm final : public forms::WindowController {
 public:
  // With no caseNr, or for an insert, PrepareRequest leaves the record to the base controller.
  CaseForm(core::ProgramState& s, std::optional<std::uint32_t> caseNr)
      : WindowController(s.forms, "ChangeCases", caseWindowDecl(*s.dictionary.SercaseAccess)),
        s_(s),
        caseNr_(caseNr),
        trace_(CaseTrace::forExistingCase({})) {
    core::Dictionary& d = s.dictionary;
    PRIMARY = d.SercaseRelations.get();
    OKCONTROL = kOk;
    DELETEACTION = 2;  // a delete asks first and never shows the form
    SINGLESLOT = core::kChangeCasesThread;
    HOLDFRAMETIMER = true;
    RESTOREONFOCUS = true;
    AddHelpButton(kHelp, "Creating a Client Case");
    UseFile(*d.SercaseRelations);
    UseFile(*d.LogRelations);
    UseFile(*d.ProblemRelations);
    UseFile(*d.SlaRelations);
    UseFile(*d.ClientRelations);
    UseFile(*d.ArchiveRelations);
    for (int control :
         {kCaseNr,      kClientId,   kClientName, kProductId, kPhone,        kProduct,
          kProblemText, kPriority,   kStartTime,  kStartDate, kFirstEscDate, kFirstEscTime,
          kFirstDone,   kSecEscDate, kSecEscTime, kSecDone,   kThirdEscDate, kThirdEscTime,
          kThirdDone,   kStatus,     kHistory})
      RememberHistoryField(control);
    // A number the knowledge base keeps is never given to a new case.
    SkipReservedNumbers([&d](std::int64_t n) {
      // The candidate goes into the archive buffer's key field; a fetch that finds it marks the
      // number as reserved.
      d.ArchiveAccess->record<core::ArchiveRecord>().CASENR = static_cast<std::uint32_t>(n);
      return d.ArchiveAccess->fetch("ARC:CaseNrKey") == store::Ok;
    });
  }

  Level Init() override {
    // A failed base initialisation stops here, before the title, colours or problem list are set.
    if (Level l = WindowController::Init(); l != LevelOk) return l;
    window().setTitle(REQUEST == forms::RequestInsert ? "Adding a Case "
                                                      : "Changing a Case Status");
    applyHistoryColours();
    loadProblems();
    return LevelOk;
  }

  Level PrepareRequest() override {
    // An insert never fetches; the number only loads an existing case.
    if (caseNr_ && REQUEST != forms::RequestInsert) {
      sercase().CaseNr = *caseNr_;
      if (s_.dictionary.SercaseAccess->fetch("SER:CaseNrKey") != store::Ok) {
        // A case gone from the file ends the request cancelled, with a message, and the base
        // PrepareRequest is not reached.
        forms::tell(s_.forms, text::toUtf8(kCaseDeleted));
        RESPONSE = forms::ResponseCancelled;
        return LevelNotify;
      }
    }
    return WindowController::PrepareRequest();
  }

  void OnOpen() override {
    WindowController::OnOpen();
    if (REQUEST == forms::RequestInsert)
      openNewCase();
    else
      openExistingCase();
  }

  Level HandleWindowEvent() override {
    if (event().number == ui::EventCloseWindow || event().number == ui::EventCloseDown) {
      // The form closes without asking about unsaved changes.
      if (RESPONSE != forms::ResponseCompleted) RecordResponse(forms::ResponseCancelled);
      // Both close events end here, so the base controller never handles them.
      window().close();
      return LevelNotify;
    }
    return WindowController::HandleWindowEvent();
  }

  Level HandleSelected() override {
    // Lookups on selection run only while adding; an existing case's client and product controls
    // are disabled.
    if (REQUEST != forms::RequestInsert) return LevelOk;
    if (event().control == kClientId) {
      lookUpClientOnSelection();
      return LevelNotify;
    }
    if (event().control == kProduct) {
      lookUpProductOnSelection();
      return LevelNotify;
    }
    return LevelOk;
  }

  Level HandleAccepted() override {
    const int control = event().control;
    // A menu item tied to a button is checked first, so its control number never reaches the
    // switch below.
    if (const ui::MenuItemState* item = window().menuItem(control); item && item->button) {
      // The item presses its button, which then takes the button's whole way.
      window().post(ui::EventAccepted, item->button);
      return LevelNotify;
    }
    switch (control) {
      case kItemTextColour:
      case kItemBackground:
        chooseColour(control == kItemTextColour);
        return LevelNotify;
      case kClientId:
        acceptClientId();
        return LevelNotify;
      case kClientDetails:
        showClientDetails();
        return LevelNotify;
      case kProduct:
        acceptProduct();
        return LevelNotify;
      case kPriority:
        acceptPriority();
        return LevelNotify;
      case kPickDate:
        window().update();
        // The picker starts from today, whatever the case holds.
        sercase().SDate = core::Calendar(s_.env.ui);
        window().display(kStartDate);
        return LevelNotify;
      case kStartTime:
        checkStartTime();
        return LevelNotify;
      case kStartDate:
        checkStartDate();
        return LevelNotify;
      case kFirstDone:
      case kSecDone:
      case kThirdDone:
        acceptDoneCheck(control);
        return LevelNotify;
      case kPhoneIn:
      case kPhoneOut:
      case kEmailIn:
      case kEmailOut:
      case kNotes:
        addNote(control);
        return LevelNotify;
      case kStatus:
        acceptStatus();
        return LevelNotify;
      case kOk:
        // Only the OK button's level goes back to the caller: save returns that of the base
        // validation and write.
        return save();
      case kCancel:
        cancel();
        return LevelNotify;
      case kYank:
        takeOver();
        return LevelNotify;
      case kPrint:
        window().update();
        (void)RunProcedure("PrintCase", forms::RequestPrint, std::to_string(sercase().CaseNr));
        window().display();
        return LevelNotify;
      default:
        // Every other control keeps the base controller's handling.
        return WindowController::HandleAccepted();
    }
  }

 private:
  // --- buffers and small services ---
  data::FileAccess& sercaseFile() { return *s_.dictionary.SercaseAccess; }
  // Every case field is read and written in this buffer, the same one PrepareRequest fetches into.
  SercaseRecord& sercase() { return sercaseFile().record<SercaseRecord>(); }
  // The lookups set their key fields in these buffers before fetching, so they hold whatever was
  // looked up last.
  ClientRecord& client() { return s_.dictionary.ClientAccess->record<ClientRecord>(); }
  SlaRecord& product() { return s_.dictionary.SlaAccess->record<SlaRecord>(); }
  Agent agent() const { return Agent{s_.user.Name, s_.user.Id}; }
  bool isOwner() { return sameAgent(sercase().Owner.view(), s_.user.Name); }
  bool newCase() const { return REQUEST == forms::RequestInsert; }

  // --- opening ---
  void applyHistoryColours() {
    colours_ = storedBoxColours(s_.AppSettings, kSection);
    window().setColours(kHistory, colours_.text, colours_.background);
  }

  // Fills the list in PRO:KeyProblem order; the first entry is kept to prefill a new case, empty
  // when the key order cannot be set or the file has none.
  void loadProblems() {
    data::FileAccess& problems = *s_.dictionary.ProblemAccess;
    std::vector<std::string> choices;
    if (problems.setKeyOrder("PRO:KeyProblem", false) == store::Ok)
      while (problems.next() == store::Ok)
        choices.push_back(text::toUtf8(problems.record<core::ProblemRecord>().PROBLEM.view()));
    firstProblem_ = choices.empty() ? std::string() : text::fromUtf8(choices.front());
    window().setChoices(kProblemList, std::move(choices));
  }

  void openNewCase() {
    trace_ = CaseTrace::forNewCase();
    SercaseRecord& r = sercase();
    // sys.ProblemFix 1 takes the problem from the list, otherwise from free text; the case's own
    // ProblemFix (1 list, 2 text) lets openExistingCase show the same control later.
    const bool fromList = s_.sys.ProblemFix == 1;
    r.SProblem = fromList ? firstProblem_ : std::string();
    window().setHidden(kProblemList, !fromList);
    window().setHidden(kProblemText, fromList);
    r.ProblemFix = fromList ? 1 : 2;
    r.SDate = s_.env.clock.today();
    r.STime = s_.env.clock.now();
    r.Status = "Active";
    r.Priority = "Medium";
    // A new case has no escalations, priority choice, status or take-over yet; resolvePriority
    // later shows the priority list and label.
    for (int n :
         {kFirstEscDate, kFirstEscTime, kSecEscDate, kSecEscTime, kThirdEscDate, kThirdEscTime,
          kFirstDone, kPriority, kPriorityLabel, kStatusPrompt, kStatus, kYank})
      window().setHidden(n, true);
    window().setMenuHidden(kItemYank, true);
    showDoneChecks();
    window().setTitle(" New Case  - Creator : " + text::toUtf8(s_.user.Name));
    (void)writeHistory();  // the creation line
    SaveCopies();
    window().display();
    window().select(kClientId);
    // Posting Selected on the client id makes HandleSelected look up or pick the client as soon as
    // the window reads its events.
    window().post(ui::EventSelected, kClientId);
  }

  void openExistingCase() {
    SercaseRecord& r = sercase();
    // The trace starts from the stored status, which later status choices are compared with.
    trace_ = CaseTrace::forExistingCase(r.Status.view());
    // cancel tests this opening owner, not Owner, which a take-over may change.
    ownerAtOpening_ = r.Owner.str();
    rememberedPriority_ = r.Priority.str();
    trace_.setRememberedPriority(rememberedPriority_);
    resolvePriority();
    // resolvePriority may have rewritten the priority from client or product; with PriorityFix
    // set, a stored "Medium" now resolved to "High" is logged as the system's change before
    // anything else.
    if (r.PriorityFix != 0 && !text::equalClipped(r.Priority.view(), rememberedPriority_)) {
      systemPriorityChange(" -- Product or Client Priority Level is Set or Changed ! -- ");
      window().select(kOk);
    }
    rememberMarks();
    window().setHidden(kProblemList, r.ProblemFix != 1);
    window().setHidden(kProblemText, r.ProblemFix == 1);
    // The case's number, client, product and start stay as they are once the case exists.
    for (int n : {kClientId, kProduct, kCaseNr, kStartDate, kStartTime, kPickDate})
      window().setDisabled(n, true);
    window().setHidden(kClientDetails, false);
    applyStates(openingStates(facts()));
    showDoneChecks();
    setExistingTitle();
    window().display();
    window().select(kHistory);
  }

  void setExistingTitle() {
    window().setTitle(" Case " + std::to_string(sercase().CaseNr) +
                      " - Owner : " + text::toUtf8(sercase().Owner.view()));
  }

  CaseFacts facts() {
    const SercaseRecord& r = sercase();
    CaseFacts f;
    f.level = s_.user.Level;
    f.owner = sameAgent(r.Owner.view(), s_.user.Name);
    f.status = r.Status.view();
    f.priorityForced = r.PriorityFix != 0;
    f.marks = {mark(r.FirstAction), mark(r.SecAction), mark(r.ThirdAction)};
    return f;
  }
  // A blank mark becomes a space, so facts and rememberedMarks_ always hold one char per mark.
  static char mark(const text::FixedString<1>& m) { return m.blank() ? ' ' : m.view()[0]; }

  void applyStates(const CaseControlStates& st) {
    window().setDisabled(kStatus, !st.statusEnabled);
    window().setDisabled(kPriority, !st.priorityEnabled);
    window().setDisabled(kYank, !st.yankEnabled);
    window().setMenuDisabled(kItemYank, !st.yankEnabled);
    for (std::size_t i = 0; i < kDoneChecks.size(); ++i)
      window().setDisabled(kDoneChecks[i], !st.doneEnabled[i]);
    enableNotes(st.notesEnabled);
  }

  void enableNotes(bool on) {
    for (int b : kNoteButtons) window().setDisabled(b, !on);
    for (int m : kNoteItems) window().setMenuDisabled(m, !on);
  }

  void rememberMarks() {
    const SercaseRecord& r = sercase();
    rememberedMarks_ = {mark(r.FirstAction), mark(r.SecAction), mark(r.ThirdAction)};
  }

  // The second check shows only while the first is ticked, the third while the second is.
  void showDoneChecks() {
    const SercaseRecord& r = sercase();
    window().setHidden(kSecDone, r.FirstAction != "D");
    // Testing the second check's hidden state means First N with Sec D hides both the second and
    // the third.
    window().setHidden(kThirdDone, window().control(kSecDone)->hidden || r.SecAction != "D");
  }

  // --- the history and the notes window ---
  HistoryResult writeHistory() {
    data::FileAccess& f = sercaseFile();
    // The outcome of the last notes window goes with the entry written now.
    trace_.setMailNotSent(unsentMail_);
    const HistoryResult r =
        trace_.writeHistory(sercase(), CaseMemos{f.memo("SER:History"), f.memo("SER:AddHistory")},
                            agent(), s_.env.clock);
    window().display(kHistory);
    return r;
  }

  // Opens the notes window for `kind`; true when the agent confirmed a text to record. A mail
  // that was not handed over is not confirmed: its text stays in SER:AddHistory and is never
  // recorded as sent.
  bool askNotes(ActionKind kind) {
    // The kind is set before the notes window opens, and dropped again unless a text is confirmed.
    startAction(kind);
    unsentMail_ = false;
    const NotesOutcome o = AddNotes(s_, kind, mailMode_);
    if (o.revert || !o.confirmed || o.mailNotSent) {
      unsentMail_ = o.mailNotSent;
      dropAction();
      return false;
    }
    if (!o.mailAddress.empty()) trace_.setMailAddress(o.mailAddress);
    return true;
  }

  void startAction(ActionKind kind) {
    // Only one earlier kind is kept: a second startAction before a drop would lose the first.
    kindBefore_ = trace_.kind();
    trace_.setKind(kind);
  }

  // Writes the entry of the action started; one that cannot be written drops the action.
  bool recordEntry() {
    if (writeHistory() == HistoryResult::Written) return true;
    dropAction();
    return false;
  }

  bool recordWithNotes(ActionKind kind) { return askNotes(kind) && recordEntry(); }

  // An action that did not take effect counts as none, and the choice that started it is put
  // back at once (before a save's validation pass could look at it).
  void dropAction() {
    trace_.setKind(kindBefore_);
    revertChoice();
  }

  void systemPriorityChange(std::string_view text) {
    trace_.setKind(ActionKind::PriorityBySystem);
    // The system's text replaces whatever the agent had typed in SER:AddHistory for the next
    // entry.
    sercaseFile().memo("SER:AddHistory") = std::string(text);
    // Only a written entry makes the new priority the remembered one; otherwise acceptPriority
    // still sees it as a change.
    if (writeHistory() == HistoryResult::Written) rememberPriority(sercase().Priority.str());
  }

  void rememberPriority(std::string p) {
    rememberedPriority_ = std::move(p);
    trace_.setRememberedPriority(rememberedPriority_);
  }

  // Puts back the status and priority choices that a cancelled notes window did not confirm.
  void revertChoice() {
    SercaseRecord& r = sercase();
    if (!text::equalClipped(r.Status.view(), trace_.rememberedStatus())) {
      r.Status = trace_.rememberedStatus();
      window().display(kStatus);
      // Notes stay off for a case put back to Closed and on for any other status.
      enableNotes(r.Status != "Closed");
    }
    if (!text::equalClipped(r.Priority.view(), rememberedPriority_)) {
      r.Priority = rememberedPriority_;
      window().display(kPriority);
    }
  }

  // --- client and product ---
  bool readClient() {
    // The client buffer holds the case's client only when this fetch returns Ok.
    client().SName = sercase().SName.view();
    return s_.dictionary.ClientAccess->fetch("CLI:SNameKey") == store::Ok;
  }
  bool readProductByName() {
    product().Product = sercase().Product.view();
    return s_.dictionary.SlaAccess->fetch("SLA:ProductKey") == store::Ok;
  }

  bool pickClient() {
    // Anything but a completed selection leaves the case fields as they were.
    if (RunProcedure("BrowsClients", forms::RequestSelect) != forms::ResponseCompleted)
      return false;
    SercaseRecord& r = sercase();
    r.SName = client().SName.view();
    r.LName = client().LName.view();
    r.Phone = client().Phone.view();
    return true;
  }
  bool pickProduct() {
    if (RunProcedure("SelectProd", forms::RequestSelect) != forms::ResponseCompleted) return false;
    sercase().Product = product().Product.view();
    sercase().IDProduct = product().IDProduct.view();
    return true;
  }

  void lookUpClientOnSelection() {
    window().update();
    // An unknown client that is not picked either clears name and phone; acceptClientId then runs
    // on the same id.
    if (!readClient()) {
      if (!pickClient()) {
        sercase().LName = std::string_view();
        sercase().Phone = std::string_view();
      }
    }
    window().display();
    acceptClientId();
  }

  void lookUpProductOnSelection() {
    window().update();
    // An unknown product that is not picked either clears the product id before acceptProduct
    // runs.
    if (!readProductByName() && !pickProduct()) sercase().IDProduct = std::string_view();
    window().display();
    acceptProduct();
  }

  void acceptClientId() {
    window().update(kClientId);
    SercaseRecord& r = sercase();
    // A blank id does nothing, leaving the earlier name and priority in place.
    if (r.SName.blank()) return;
    if (readClient()) {
      r.LName = client().LName.view();
      r.Phone = client().Phone.view();
    } else if (!pickClient()) {
      r.LName = std::string_view();
      r.Phone = std::string_view();
      r.Priority = std::string_view();
      r.PriorityFix = 0;
      window().display();
      window().select(kClientId);
      return;
    }
    resolvePriority();
    window().display();
  }

  void acceptProduct() {
    window().update(kProduct);
    SercaseRecord& r = sercase();
    if (r.Product.blank()) return;
    if (readProductByName()) {
      r.IDProduct = product().IDProduct.view();
    } else if (!pickProduct()) {
      r.IDProduct = std::string_view();
      r.Priority = std::string_view();
      r.PriorityFix = 0;
      window().display();
      window().select(kProduct);
      return;
    }
    resolvePriority();
    window().display();
  }

  void showClientDetails() {
    window().update();
    std::string fullName, phone;
    // The client form is opened for a change of the named client.
    s_.globals.NextRequest = forms::RequestChange;
    core::Updateclient(s_, text::toUtf8(sercase().SName.view()), &fullName, &phone);
    // Only non-blank results overwrite the case, so a form that returns nothing keeps its name and
    // phone.
    if (!text::clip(fullName).empty()) sercase().LName = fullName;
    if (!text::clip(phone).empty()) sercase().Phone = phone;
    for (int n : {kClientName, kPhone, kClientId}) window().display(n);
  }

  // Resolves the priority from the case's client and product and shows the list and label.
  void resolvePriority() {
    SercaseRecord& r = sercase();
    const ClientRecord* c = nullptr;
    // Each source counts only when found; a blank or unknown client or product passes null to
    // resolveCasePriority.
    if (!r.SName.blank() && readClient()) c = &client();
    const SlaRecord* p = nullptr;
    if (!r.IDProduct.blank()) {
      product().IDProduct = r.IDProduct.view();
      if (s_.dictionary.SlaAccess->fetch("SLA:IDPRODUCTKEY") == store::Ok) {
        p = &product();
        // Taken only from a found product; otherwise the earlier window stays for the start
        // checks.
        service_ = serviceLevelOf(*p).window;
      }
    }
    // The previous label goes in and the resolved one replaces it.
    const PriorityResolution res = resolveCasePriority(r, c, p, label_);
    label_ = res.label;
    window().setText(kPriorityLabel, text::toUtf8(label_.text));
    window().setColours(kPriorityLabel, label_.colour, ui::kColorNone);
    window().setHidden(kPriority, false);
    window().setHidden(kPriorityLabel, false);
    // An existing case's priority rights come from applyStates instead.
    if (newCase()) window().setDisabled(kPriority, !res.listEnabled());
    window().display(kPriority);
  }

  // --- accepted controls ---
  void chooseColour(bool textColour) {
    if (chooseBoxColour(s_, kSection, textColour, colours_))
      window().setColours(kHistory, colours_.text, colours_.background);
    window().display(kHistory);
  }

  void acceptPriority() {
    window().update(kPriority);
    // A new case's priority is saved with the case, with no history entry of its own.
    if (newCase()) return;
    SercaseRecord& r = sercase();
    if (text::equalClipped(r.Priority.view(), rememberedPriority_)) return;
    // A priority set by client or product is logged as the system's change; one the agent chose
    // needs notes, and cancelled notes put the old priority back and leave focus where it is.
    if (r.PriorityFix != 0) {
      systemPriorityChange(" -- Client or Product Priority Level is Set or Changed !-- ");
    } else if (recordWithNotes(ActionKind::PriorityByAgent)) {
      rememberPriority(r.Priority.str());
    } else {
      return;
    }
    window().select(kOk);
  }

  void checkStartTime() {
    window().update(kStartTime);
    // Only a new case's start is checked, against the service window of its product.
    if (!newCase() || service_.acceptsStartTime(sercase().STime)) return;
    forms::tell(s_.forms, "  StartTime MUST in SLA-range of " +
                              text::formatPicture("@t1", service_.serviceStart) + " and " +
                              text::formatPicture("@t1", service_.serviceEnd) + " hours!");
    window().select(kStartTime);
  }

  void checkStartDate() {
    window().update(kStartDate);
    if (!newCase() || service_.acceptsStartDate(sercase().SDate)) return;
    forms::tell(s_.forms, "   Service Shift - SLA - No Weekends!");
    window().select(kStartDate);
  }

  void acceptDoneCheck(int check) {
    window().update(check);
    // Only the three done checks reach here, so i is 0, 1 or 2.
    const std::size_t i = static_cast<std::size_t>(
        std::find(kDoneChecks.begin(), kDoneChecks.end(), check) - kDoneChecks.begin());
    SercaseRecord& r = sercase();
    text::FixedString<1>* marks[] = {&r.FirstAction, &r.SecAction, &r.ThirdAction};
    // Only a tick to D on a mark not remembered as D asks for notes; clearing a mark records
    // nothing.
    if (*marks[i] == "D" && rememberedMarks_[i] != 'D') {
      const ActionKind kinds[] = {ActionKind::FirstEscalation, ActionKind::SecondEscalation,
                                  ActionKind::ThirdEscalation};
      if (recordWithNotes(kinds[i])) {
        rememberedMarks_[i] = 'D';
        // Once written, the tick cannot be taken back in this window.
        window().setDisabled(check, true);
      } else {
        *marks[i] = "N";
        window().display(check);
      }
    }
    showDoneChecks();
  }

  void addNote(int button) {
    window().update();
    ActionKind kind = ActionKind::Note;
    switch (button) {
      case kPhoneIn:
        kind = ActionKind::PhoneIn;
        break;
      case kPhoneOut:
        kind = ActionKind::PhoneOut;
        break;
      case kEmailIn:
        kind = ActionKind::EmailIn;
        break;
      case kEmailOut:
        kind = ActionKind::EmailOut;
        // Outgoing mail sets the mode handed to AddNotes.
        mailMode_ = 1;
        break;
      default:
        break;
    }
    (void)recordWithNotes(kind);
  }

  void acceptStatus() {
    window().update(kStatus);
    SercaseRecord& r = sercase();
    if (!newCase() && !text::equalClipped(r.Status.view(), trace_.rememberedStatus())) {
      // Kept so an entry that cannot be written can restore the closing date.
      const std::int32_t closedOn = r.Cdate;
      // Reopening a Closed case makes the kind ReOpen and clears Cdate; closing stamps today. If
      // the entry then fails, dropAction puts the status back and Cdate is restored below.
      const bool reopening = trace_.rememberedStatus() == "Closed";
      if (askNotes(ActionKind::StatusChange)) {
        if (reopening) {
          trace_.setKind(ActionKind::ReOpen);
          r.Cdate = 0;
        }
        if (r.Status == "Closed") r.Cdate = s_.env.clock.today();
        if (recordEntry()) {
          // From here on the new status is the one later choices are compared with.
          trace_.setRememberedStatus(r.Status.view());
          // A re-opening may have made the agent the owner; a closed case keeps its priority.
          applyStates(openingStates(facts()));
          showDoneChecks();
          setExistingTitle();
          window().select(kOk);
        } else {
          r.Cdate = closedOn;
        }
      }
    }
    // Runs also when nothing changed or the change was dropped, so the notes follow the status
    // shown.
    enableNotes(r.Status != "Closed");
    window().display();
  }

  void takeOver() {
    window().update();
    // Only another agent's existing case can be taken over.
    if (newCase() || isOwner()) return;
    // A take-over needs no notes; only its history entry must be written before the owner changes.
    startAction(ActionKind::TakeOver);
    if (!recordEntry()) return;
    SercaseRecord& r = sercase();
    r.Owner = s_.user.Name;
    setExistingTitle();
    forms::tell(s_.forms, "  Case : " + std::to_string(r.CaseNr) + " succesfully yanked !  ");
    applyStates(afterTakeOver(facts(), trace_.rememberedStatus()));
    showDoneChecks();
    window().display();
  }

  void cancel() {
    // Compared with the owner at opening, so a take-over in this window does not count.
    if (!newCase() && sameAgent(ownerAtOpening_, s_.user.Name)) {
      // Seen by its owner: the overview drops the mark until its next rebuild. The stored case
      // keeps its own.
      SercaseRecord seen = sercase();
      seen.UpdateFlag = 0;
      (void)updateQueueMarks(s_.queues, seen);
    }
    RecordResponse(forms::ResponseCancelled);
    window().close();
  }

  // --- saving ---
  Level save() {
    window().update();
    SercaseRecord& r = sercase();
    bool marksFollow = false;
    if (newCase()) {
      // Blank marks become N, the value an untaken tick gets in acceptDoneCheck.
      if (r.Status.blank()) r.Status = "Active";
      for (text::FixedString<1>* m : {&r.FirstAction, &r.SecAction, &r.ThirdAction})
        if (m->blank()) *m = "N";
      r.Owner = s_.user.Name;
      r.UpdateFlag = 0;
      // A product whose escalation moments cannot be computed stops the save before anything is
      // written.
      if (!computeMoments()) return LevelNotify;
      refreshCreationLine();
      (void)writeHistory();
    } else {
      // For an existing case the trace settles the update mark; marksFollow tells whether the
      // queues follow after a good write.
      marksFollow = trace_.settleUpdateMark(r, agent());
    }
    // Taken before the write, so a refused save can tell whether the buffer's version changed
    // meanwhile.
    const std::int64_t version = sercaseFile().position().version;
    const Level l = WindowController::HandleAccepted();  // the validation pass and the write
    if (RESPONSE == forms::ResponseCompleted) {
      // A failed log write is only reported; the case stays saved.
      if (trace_.writeLogEntry(*s_.dictionary.LogAccess, r, agent(), s_.env.clock,
                               s_.sys.DoLog == 1) == LogResult::Failed)
        forms::tell(s_.forms, text::toUtf8(kActivityLogFailure));
      // Queue marks follow only a completed write.
      if (marksFollow) (void)updateQueueMarks(s_.queues, r);
      if (trace_.takeHistoryCut())
        forms::tell(s_.forms, std::string(kHistoryCutMessage), ui::Icon::Information);
    } else if (!newCase() && window().isOpen() && sercaseFile().position().version != version) {
      showStoredVersion();
    }
    return l;
  }

  // The creation line names the start the case is saved with, which the agent may have changed
  // since the window opened.
  void refreshCreationLine() {
    std::string& history = sercaseFile().memo("SER:History");
    // With no line break, find returns npos and the whole history is replaced by the creation
    // line.
    const std::size_t end = history.find("\r\n");
    history.replace(0, end, creationLine(sercase().SDate, sercase().STime, s_.user.Name));
    window().display(kHistory);
  }

  // Escalation moments of a new case from its product; false (with a message) when they
  // cannot be computed, and the save is refused.
  bool computeMoments() {
    SercaseRecord& r = sercase();
    const SlaRecord* p = nullptr;
    product().IDProduct = r.IDProduct.view();
    if (!r.IDProduct.blank() && s_.dictionary.SlaAccess->fetch("SLA:IDPRODUCTKEY") == store::Ok)
      p = &product();
    const EscalationResult res = applyEscalationMoments(r, p);
    if (!res.ok()) {
      forms::tell(s_.forms, text::toUtf8(escalationFaultText(res.fault)));
      window().select(kProduct);
      return false;
    }
    // Kept for the start time and date checks.
    service_ = res.window;
    return true;
  }

  // A save refused because another station changed the case shows the stored version: the
  // form's memory and rights follow it, and the actions taken before are gone with the version
  // they were taken on, so a later save logs none of them.
  void showStoredVersion() {
    const SercaseRecord& r = sercase();
    trace_.setKind(ActionKind::None);
    (void)trace_.takeHistoryCut();  // the cut entry went with the form's version of the case
    trace_.setRememberedStatus(r.Status.view());
    rememberPriority(r.Priority.str());
    rememberMarks();
    applyStates(openingStates(facts()));
    showDoneChecks();
    setExistingTitle();
    window().display();
  }

  core::ProgramState& s_;
  std::optional<std::uint32_t> caseNr_;
  CaseTrace trace_;
  // The priority at opening or last written to history; a choice equal to it is no change.
  std::string rememberedPriority_;
  // Marks as last recorded, a space for blank; acceptDoneCheck asks for notes only on a change to
  // D.
  std::array<char, 3> rememberedMarks_{};
  // The trace's kind before the current action, put back by dropAction.
  ActionKind kindBefore_ = ActionKind::None;
  std::string ownerAtOpening_;
  // Set from the last notes window's outcome and passed to each history entry written after it.
  bool unsentMail_ = false;
  int mailMode_ = 0;
  PriorityLabel label_;
  BoxColours colours_;
  // From resolvePriority or computeMoments; checkStartTime and checkStartDate test against it.
  ServiceWindow service_;
  // The first entry of the problem list in the program's charset; empty when the list is.
  std::string firstProblem_;
};

}  // namespace

// The form object lives only for this call.
void ChangeCases(core::ProgramState& s, std::optional<std::uint32_t> caseNr) {
  CaseForm form(s, caseNr);
  form.Run();
}

void registerCaseForm(core::ProgramState& s) {
  s.procedures.add("ChangeCases", forms::onCallersThread([&s](std::string_view arg) {
                     forms::ProcedureArgs args(arg);
                     // A number counts only when args.done() holds after it; otherwise the form
                     // opens without one.
                     const std::optional<std::uint32_t> nr = args.next<std::uint32_t>();
                     ChangeCases(s, args.done() ? nr : std::nullopt);
                   }));
}

}  // namespace trv::cases
