/*
 * Shows two paged lists over the shared case queues, the cases to process (the AFT queue) and the
 * late cases (the BEF queue), in a child window that runs its own event loop on a thread of its
 * own. ActionOverview opens the window and takes a snapshot of the queues; on each timer tick it
 * re-sorts them and redisplays from a fresh snapshot. One list at a time is active, and its
 * selected entry fills the problem and owner texts. Enter or a double-click opens the selected
 * case through the ChangeCases procedure. Managers can switch between own and all cases and the
 * sort button switches order, both stored per user; closing stores the position and column
 * formats.
 */
#include "cases/overview/action_queues.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cases/overview/overview_display.h"
#include "core/data/files.h"
#include "core/program/program_state.h"
#include "core/program/thread_slots.h"
#include "core/queues/queue_rebuild.h"
#include "core/queues/shared_queues.h"
#include "runtime/forms/form_globals.h"
#include "runtime/forms/procedures.h"
#include "runtime/list/list_format.h"
#include "runtime/list/row_pager.h"
#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/fixed_string.h"
#include "runtime/text/picture.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::cases {
namespace {

// Settings section for the window's position and both lists' column formats.
constexpr const char* kBrowses = "Browses";
// Used when a stored position is 0, which is what an unset entry reads as.
constexpr int kDefaultPosition = 45;
constexpr int kWidth = 319;
constexpr int kHeight = 159;

// onOwnAll and onSort find the current mode by comparing the button text with these captions, so
// each caption must match what they set exactly.
constexpr const char* kCaptionAll = "&All Cases";
constexpr const char* kCaptionOwn = "&Own Cases";
constexpr const char* kCaptionSortPriority = "&Sort Priority";
constexpr const char* kCaptionSortSla = "&Sort SLA";

// The refresh interval's timer period in hundredths; 0 for no timer.
int timerPeriod(int refreshInterval) {
  // e.g. interval 2 gives 6000 hundredths, a tick each minute; 0 or any other value gives no
  // timer.
  switch (refreshInterval) {
    case 1:
      return 3000;
    case 2:
      return 6000;
    case 3:
      return 9000;
    default:
      return 0;
  }
}

// A list's text is its caption.
ui::ControlDecl captioned(ui::ControlDecl list, std::string caption) {
  list.text = std::move(caption);
  return list;
}

// The own/all button starts hidden; onOpenWindow shows it only for managers.
ui::WindowDecl overviewDecl() {
  ui::WindowDecl d;
  d.title = "Action Overview";
  d.kind = ui::WindowKind::Child;
  d.icon = "Zoruve.ico";
  d.resizable = true;  // two lists that show more in a larger window
  d.controls = {
      captioned(ui::list("?List1", shownColumns(builtInColumns(kListToProcess))),
                "Cases to Process")
          .withNumber(OverviewListToProcess)
          .withTip("Cases to Process")
          .at(1, 1),
      captioned(ui::list("?List2", shownColumns(builtInColumns(kListLate))), "Late Cases")
          .withNumber(OverviewListLate)
          .withTip("Late Cases")
          .at(1, 2),
      ui::button("?AllCases", kCaptionAll).withNumber(OverviewOwnAll).at(2, 1).asHidden(),
      ui::button("?SortButton", "Sort Priority").withNumber(OverviewSort).at(2, 2),
      ui::string("?ProblemPrompt", "Problem :").withNumber(OverviewProblemPrompt).at(3, 1),
      ui::string("?ProblemText", "").withNumber(OverviewProblemText).size(80).at(3, 2),
      ui::button("?Update", "&Update").withNumber(OverviewUpdate).at(5, 1),
      ui::button("?Close", "&Close").withNumber(OverviewClose).at(5, 2),
      ui::button("?Help", "&Help").withNumber(OverviewHelp).at(5, 3),
      ui::string("?OwnerPrompt", "Owner   :").withNumber(OverviewOwnerPrompt).at(4, 1),
      ui::string("?OwnerText", "").withNumber(OverviewOwnerText).size(20).at(4, 2),
      ui::line("?Line").withNumber(OverviewLine).at(6, 1),
      ui::string("?LatePrompt", "Late : ").withNumber(OverviewLatePrompt).at(7, 1),
      ui::string("?LateCount", "").withNumber(OverviewLateCount).withPicture("@n6").at(7, 2),
      ui::string("?WaitingCount", "").withNumber(OverviewWaitingCount).withPicture("@n6").at(8, 2),
      ui::string("?Escalations1", "Escalations").withNumber(OverviewEscalations1).at(7, 3),
      ui::string("?WaitingPrompt", "Waiting : ").withNumber(OverviewWaitingPrompt).at(8, 1),
      ui::string("?Blank", "").withNumber(OverviewBlank).at(8, 4),
      ui::string("?Escalations2", "Escalations").withNumber(OverviewEscalations2).at(8, 3),
      ui::box("?Box").withNumber(OverviewBox).at(7, 1),
  };
  // Every control gets the same font.
  for (ui::ControlDecl& c : d.controls) c.font = ui::Font{"Tahoma", 8};
  return d;
}

// Owns the window and both pagers for one run; shown_ is the snapshot every list row and count is
// read from.
class ActionOverview {
 public:
  ActionOverview(core::ProgramState& s, core::SharedQueues& q) : s_(s), q_(q) {}

  void run() {
    // Taken before the loop, so the thread slot can be checked on the way out.
    const int me = ui::UiRuntime::currentThread();
    open();
    if (w_) loop();
    // The pagers were built over *w_, so they go before the window.
    toDo_.reset();
    late_.reset();
    w_.reset();
    auto it = s_.globals.slots.find(core::kActionQueuesThread);
    // The slot is cleared only while it still names this thread, so a slot taken over by another
    // thread is kept.
    if (it != s_.globals.slots.end() && it->second == me) it->second = 0;
  }

 private:
  int level() const { return s_.user.Level; }
  bool own() const { return q_.ownCasesOnly(); }
  // Levels 1 and 2 may switch between own and all cases.
  bool manager() const { return level() == 1 || level() == 2; }
  std::string userSection() const { return text::toUtf8(text::clip(s_.user.Name)); }
  const std::vector<core::QueueEntry>& queueOf(int list) const {
    // kListLate reads the late queue; any other value reads the cases to process.
    return list == kListLate ? shown_->BEF : shown_->AFT;
  }
  // kListLate gives the late pager; any other value gives the to-process pager.
  list::RowPager& pagerOf(int list) { return list == kListLate ? *late_ : *toDo_; }

  void open() {
    int x = static_cast<int>(s_.AppSettings.ReadNumber(kBrowses, "QueXPosition"));
    int y = static_cast<int>(s_.AppSettings.ReadNumber(kBrowses, "QueYPosition"));
    // A stored 0 means no position was saved.
    if (x == 0) x = kDefaultPosition;
    if (y == 0) y = kDefaultPosition;
    w_ = s_.env.ui.open(overviewDecl());
    if (!w_) return;
    // The size is fixed at open; only x and y come from the settings.
    w_->setPlacement({false, false, x, y, kWidth, kHeight});
    // e.g. refresh interval 1 gives 3000 hundredths, a tick each 30 seconds.
    w_->setTimer(timerPeriod(s_.sys.RefreshInterval));
    // Enter on a list opens its case; on a button it presses the button.
    w_->alert(ui::KeyEnter);
    // The queues may hold hundreds of thousands of entries: each list holds a page of them.
    toDo_ = std::make_unique<list::RowPager>(*w_, OverviewListToProcess);
    late_ = std::make_unique<list::RowPager>(*w_, OverviewListLate);
    // The lists need a snapshot before the first redisplay can page them.
    shown_ = q_.snapshot();
    stampClock();
  }

  // Runs until the window stops giving events or closes.
  void loop() {
    ui::Event e;
    while (w_->accept(e)) {
      // List events go to the pager first. When it takes one, only a new selection goes on to the
      // switch below; a key or a scroll drag that moved the selection is handled like a click
      // right here.
      if (isList(e.control) && pagerOf(e.control).HandleEvent(e)) {
        // A list key or the scroll bar moved the selection: a new selection as a click gives.
        if (e.number == ui::EventAlertKey || e.number == ui::EventScrollDrag)
          onNewSelection(e.control);
        if (e.number != ui::EventNewSelection) continue;
      }
      switch (e.number) {
        case ui::EventOpenWindow:
          onOpenWindow();
          break;
        case ui::EventAccepted:
          onAccepted(e.control);
          break;
        case ui::EventAlertKey:
          if (e.key == ui::KeyEnter) onEnter(e.control);
          break;
        case ui::EventSelected:
          if (isList(e.control)) onListSelected(e.control);
          break;
        case ui::EventNewSelection:
          if (isList(e.control)) onNewSelection(e.control);
          break;
        case ui::EventTimer:
          onTimer();
          break;
        case ui::EventGainFocus:
          onGainFocus();
          break;
        case ui::EventCloseWindow:
          onCloseWindow();
          // Returns instead of waiting for accept to end, since the close has already stored the
          // settings and closed the window.
          return;
        default:
          break;
      }
    }
  }

  static bool isList(int control) {
    return control == OverviewListToProcess || control == OverviewListLate;
  }

  // --- window events ---

  void onOpenWindow() {
    // Level 0 users see no sort button unless ViewFlag2 is at least 3, and then sort by priority.
    if (s_.sys.ViewFlag2 < 3 && level() == 0) {
      w_->setHidden(OverviewSort, true);
      sortChoice_ = 0;
    } else {
      w_->setHidden(OverviewSort, false);
      sortChoice_ = core::userSortChoice(s_.AppSettings, s_.user.Name);
      w_->setText(OverviewSort, sortChoice_ == 0 ? kCaptionSortPriority : kCaptionSortSla);
    }
    // Own-only is reset first; managers then take their stored ViewFlag and everyone else is
    // always own-only.
    q_.setOwnCasesOnly(false);
    w_->setHidden(OverviewOwnerPrompt, true);
    // The button shows the mode the user can switch to, e.g. own-only stored gives "&All Cases".
    if (manager()) {
      const bool ownOnly = s_.AppSettings.ReadNumber(userSection(), "ViewFlag") != 0;
      q_.setOwnCasesOnly(ownOnly);
      w_->setText(OverviewOwnAll, ownOnly ? kCaptionAll : kCaptionOwn);
      w_->setHidden(OverviewOwnerPrompt, ownOnly);
      w_->setHidden(OverviewOwnAll, false);
    } else {
      q_.setOwnCasesOnly(true);
    }
    setIcons();
    setTitle();
    // Stored formats are applied over the built-in columns; the results are kept so the close can
    // store what changed.
    lateColumns_ = list::withListFormat(builtInColumns(kListLate),
                                        s_.AppSettings.ReadValue(kBrowses, "ActionList1"));
    toDoColumns_ = list::withListFormat(builtInColumns(kListToProcess),
                                        s_.AppSettings.ReadValue(kBrowses, "ActionList2"));
    w_->setColumns(OverviewListLate, shownColumns(lateColumns_));
    w_->setColumns(OverviewListToProcess, shownColumns(toDoColumns_));
    redisplay();
    recount();
    // The to-process list is preferred; with both queues empty no list is active.
    if (!shown_->AFT.empty()) {
      activate(kListToProcess);
    } else if (!shown_->BEF.empty()) {
      activate(kListLate);
    } else {
      active_ = 0;
    }
  }

  // Order matters: the title takes the new clock texts, and the sort happens before redisplay
  // takes its new snapshot.
  void onTimer() {
    setIcons();
    stampClock();
    setTitle();
    // Sorts the shared queues, which redisplay then shows.
    sortQueues();
    redisplay();
    recount();
  }

  void onGainFocus() {
    w_->setIconized(false);
    redisplay();
  }

  // Stores position and formats; write failures are ignored, and the window closes regardless.
  void onCloseWindow() {
    const ui::Placement& p = w_->placement();
    (void)s_.AppSettings.WriteValue(kBrowses, "QueXPosition", std::int64_t{p.x});
    (void)s_.AppSettings.WriteValue(kBrowses, "QueYPosition", std::int64_t{p.y});
    // Each format is stored against the columns the list was opened with.
    if (const ui::ControlState* late = w_->control(OverviewListLate))
      (void)s_.AppSettings.WriteValue(kBrowses, "ActionList1",
                                      storedFormat(late->columns, lateColumns_));
    if (const ui::ControlState* toDo = w_->control(OverviewListToProcess))
      (void)s_.AppSettings.WriteValue(kBrowses, "ActionList2",
                                      storedFormat(toDo->columns, toDoColumns_));
    w_->close();
  }

  // --- controls ---

  void onAccepted(int control) {
    switch (control) {
      case OverviewListToProcess:
      case OverviewListLate:  // a double-click on a row
        onEnter(control);
        break;
      case OverviewOwnAll:
        onOwnAll();
        break;
      case OverviewSort:
        onSort();
        break;
      case OverviewUpdate:
        onUpdate();
        break;
      case OverviewClose:
        w_->post(ui::EventCloseWindow);
        break;
      case OverviewHelp:
        s_.env.ui.help("Activity View");
        break;
      default:
        break;
    }
  }

  // A list entry opens its selected case after the list has been made active, so the texts below
  // follow it; on any other control Enter presses a button that is visible and enabled, and does
  // nothing else.
  void onEnter(int control) {
    if (isList(control)) {
      if (active_ != control) onListSelected(control);
      showSelection(control);
      openCase(control);
      redisplay();
      return;
    }
    const ui::ControlState* c = w_->control(control);
    if (c && c->kind == ui::ControlKind::Button && !c->hidden && !c->disabled) onAccepted(control);
  }

  void onOwnAll() {
    if (!manager()) return;
    // "&All Cases" on the button means own-only is on now, so a press switches to all cases and
    // stores ViewFlag 0; the other caption stores 1.
    if (w_->text(OverviewOwnAll) == kCaptionAll) {
      w_->setText(OverviewOwnAll, kCaptionOwn);
      w_->setHidden(OverviewOwnerPrompt, false);
      q_.setOwnCasesOnly(false);
      (void)s_.AppSettings.WriteValue(userSection(), "ViewFlag", std::int64_t{0});
    } else {
      w_->setText(OverviewOwnAll, kCaptionAll);
      w_->setText(OverviewOwnerText, "");
      w_->setHidden(OverviewOwnerPrompt, true);
      q_.setOwnCasesOnly(true);
      (void)s_.AppSettings.WriteValue(userSection(), "ViewFlag", std::int64_t{1});
    }
    rebuild();
    recount();
    // The late list is activated only when it alone has entries.
    const int list = shown_->AFT.empty() && !shown_->BEF.empty() ? kListLate : kListToProcess;
    // The other list is told of its selection as well, so its tip is redrawn.
    w_->post(ui::EventNewSelection, otherList(list));
    activate(list);
    // A tick refreshes title, sort and counts for the new mode.
    w_->post(ui::EventTimer);
  }

  // Toggles between priority (0) and SLA (1) order, stored as the user's ViewFlag2.
  void onSort() {
    // Allowed when ViewFlag2 is exactly 3 or for a manager.
    if (s_.sys.ViewFlag2 != 3 && !manager()) return;
    if (w_->text(OverviewSort) == kCaptionSortPriority) {
      w_->setText(OverviewSort, kCaptionSortSla);
      sortChoice_ = 1;
    } else {
      w_->setText(OverviewSort, kCaptionSortPriority);
      sortChoice_ = 0;
    }
    (void)s_.AppSettings.WriteValue(userSection(), "ViewFlag2", std::int64_t{sortChoice_});
    // A full rebuild rather than a sort, so the new order shows at once.
    rebuild();
    recount();
  }

  // Takes the sort choice as stored now, opens the active list's case, then re-sorts and
  // redisplays.
  void onUpdate() {
    sortChoice_ = core::userSortChoice(s_.AppSettings, s_.user.Name);
    if (active_ != 0) {
      showSelection(active_);
      openCase(active_);
    }
    sortQueues();
    redisplay();
    recount();
  }

  // --- lists ---

  static int otherList(int list) { return list == kListLate ? kListToProcess : kListLate; }

  // The list gets the focus: it becomes the active list and the other loses its selection.
  void onListSelected(int list) {
    active_ = list;
    pagerOf(otherList(list)).Unselect();
    recount();
    const bool empty = queueOf(list).empty();
    w_->setDisabled(OverviewUpdate, empty);
    w_->setHidden(OverviewProblemPrompt, empty);
    w_->setHidden(OverviewOwnerPrompt, empty || own());
    // The first row the list shows.
    if (!empty && !pagerOf(list).selected()) pagerOf(list).Select(pagerOf(list).top());
    w_->post(ui::EventNewSelection, list);
  }

  void onNewSelection(int list) {
    // A click on a row of the other list makes that list the active one, so that "&Update"
    // opens the case the user sees selected.
    if (active_ != list && pagerOf(list).selected()) {
      active_ = list;
      pagerOf(otherList(list)).Unselect();
    }
    showSelection(list);
  }

  // The list's tip follows its selection; no selection gives empty texts.
  void showSelection(int list) {
    std::string problem, owner, tip;
    if (const core::QueueEntry* e = selectedEntry(list)) {
      SelectionTexts t = selectionTexts(*e, list, level(), own());
      tip = std::move(t.tip);
      problem = std::move(t.problem);
      owner = std::move(t.owner);
    }
    // Set on either list, active or not.
    w_->setTip(list, tip);
    // The texts below the lists follow the active list only.
    if (list != active_) return;
    w_->setText(OverviewProblemText, problem);
    w_->setText(OverviewOwnerText, owner);
  }

  // The entry of the list's selected row, as the list shows it; null for none.
  const core::QueueEntry* selectedEntry(int list) {
    // Read from the shown snapshot, the same data the rows came from.
    const auto& queue = queueOf(list);
    const std::optional<std::size_t> at = pagerOf(list).selected();
    // A selected index past the queue's end, as after the queue shrank, counts as no selection.
    if (!at || *at >= queue.size()) return nullptr;
    return &queue[*at];
  }

  // Row 1 of `list` selected, the other list without a selected row.
  void activate(int list) {
    active_ = list;
    pagerOf(otherList(list)).Unselect();
    // An empty list gets no selected row.
    if (!queueOf(list).empty()) pagerOf(list).Select(0);
    showSelection(list);
    w_->post(ui::EventNewSelection, list);
  }

  // Nothing happens without a selected entry.
  void openCase(int list) {
    const core::QueueEntry* e = selectedEntry(list);
    if (!e) return;
    const std::uint32_t caseNr = e->CASENR;
    // A missing ChangeCases procedure raises message 24 naming it, and no case opens.
    const forms::ProcedureEntry* p = s_.procedures.find("ChangeCases");
    if (!p || !p->body) {
      (void)s_.AppMessages.RaiseWithText(24, "ChangeCases");
      return;
    }
    // Set before the call, so ChangeCases is asked to change the case.
    s_.globals.NextRequest = forms::RequestChange;
    // The case number goes over as its decimal text.
    p->body(std::to_string(caseNr));
  }

  // --- shared parts ---

  void rebuild() {
    // The user's name and level and the hide-on-hold setting choose which cases the scan keeps.
    const core::RescanInputs inputs{s_.user.Name, level(), s_.HideOnHold};
    // A case file that cannot be read leaves the queues as the scan left them, without a
    // message: the next rescan tries again.
    (void)core::rebuildQueuesForOverview(
        q_, core::filePath(s_.DatabaseFolder, core::DataFile::Sercase), s_.AppSettings, inputs,
        s_.env.clock, [this] { return s_.env.ui.yieldBaton(); });
    // New clock texts, a new snapshot, and the active list's texts follow the rebuilt queues.
    stampClock();
    redisplay();
    if (active_ != 0) showSelection(active_);
  }

  // Both lists show the queues as they are now: rows are made only for the page on show, and
  // each list's selection stays on its case.
  void redisplay() {
    // Every list row and count reads this snapshot until the next redisplay.
    shown_ = q_.snapshot();
    for (int list : {kListToProcess, kListLate}) {
      // Each row callback keeps its own copy of the snapshot, so the queue it points into stays
      // alive after shown_ is replaced.
      const core::SharedQueues::Snapshot held = shown_;
      const std::vector<core::QueueEntry>* queue = &queueOf(list);
      // The second callback gives each row's case number, which keeps the selection on its case
      // when rows move.
      pagerOf(list).SetSource(
          {queue->size(), [held, queue](std::size_t i) { return queueRow((*queue)[i]); },
           [held, queue](std::size_t i) { return std::uint64_t{(*queue)[i].CASENR}; }});
    }
  }

  // Sorts the queues by the sort choice, giving the other threads their turn while a long
  // queue sorts.
  void sortQueues() {
    (void)q_.sort(core::orderOfChoice(sortChoice_), [this] { return s_.env.ui.yieldBaton(); });
  }

  // Counts come from the shown snapshot, matching what the lists show.
  void recount() {
    w_->setValue(OverviewLateCount, static_cast<std::int64_t>(shown_->BEF.size()));
    w_->setValue(OverviewWaitingCount, static_cast<std::int64_t>(shown_->AFT.size()));
  }

  // Both lists get the same icons, set again on each tick.
  void setIcons() {
    w_->setImage(OverviewListToProcess, iconList());
    w_->setImage(OverviewListLate, iconList());
  }

  // The texts are kept until the next stamp; setTitle shows them.
  void stampClock() {
    timeText_ = text::formatPicture("@T1", s_.env.clock.now());
    dateText_ = text::formatPicture("@D5", s_.env.clock.today());
  }

  // The title shows level, mode, user and the last stamped date and time.
  void setTitle() {
    w_->setTitle(overviewTitle(level(), own(), s_.user.Name, dateText_, timeText_));
  }

  core::ProgramState& s_;
  core::SharedQueues& q_;
  // Null when the window failed to open; the loop then never runs.
  std::unique_ptr<ui::Window> w_;
  std::unique_ptr<list::RowPager> toDo_;
  std::unique_ptr<list::RowPager> late_;
  // A copy held here so the lists keep reading one consistent state while the queues change.
  core::SharedQueues::Snapshot shown_;  // what the lists show now
  // 0 sorts by priority and 1 by SLA, as onSort stores it.
  long long sortChoice_ = 0;
  int active_ = 0;  // 0 none, else the list number
  // The columns each list was opened with, in dialog units, for what its close stores.
  std::vector<ui::ListColumn> lateColumns_;
  std::vector<ui::ListColumn> toDoColumns_;
  std::string timeText_, dateText_;
};

}  // namespace

// Runs the overview on the calling thread until its window closes.
void ActionQueues(core::ProgramState& state, core::SharedQueues& queues) {
  ActionOverview(state, queues).run();
}

// state and queues are captured by pointer, so both must outlive every run of the procedure.
void registerActionQueues(core::ProgramState& state, core::SharedQueues& queues) {
  core::ProgramState* s = &state;
  core::SharedQueues* q = &queues;
  // Runs on its own thread slot; a call while it is running brings the window to the front rather
  // than starting another.
  state.procedures.add("ActionQueues",
                       forms::onOwnThread([s, q](std::string_view) { ActionQueues(*s, *q); },
                                          core::kActionQueuesThread, forms::WhenRunning::ToFront));
}

}  // namespace trv::cases
