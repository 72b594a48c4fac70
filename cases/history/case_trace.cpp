/*
 * Implements the case form's traces. writeHistory builds the new SER:History on copies from the
 * remembered action kind and the pending SER:AddHistory text, and applies it to the memos and
 * record only when an entry results. settleUpdateMark picks the flag the case is saved with.
 * writeLogEntry adds the activity-log record whose word pendingLogWord chooses, then moves the
 * trace on so that the word is not repeated. writeLogEntry reads the kind that writeHistory leaves
 * in kind_, and updateQueueMarks hands the record's flag to the shared queues.
 */
#include "cases/history/case_trace.h"

#include "core/jobs/activity_log.h"
#include "core/queues/shared_queues.h"
#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/fixed_string.h"

namespace trv::cases {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Kinds whose text goes under a header from historyHeader; any kind outside this list (None, for
// one) appends nothing even when text is waiting.
bool isHeaded(ActionKind k) {
  switch (k) {
    case ActionKind::Note:
    case ActionKind::PhoneOut:
    case ActionKind::PhoneIn:
    case ActionKind::EmailOut:
    case ActionKind::EmailIn:
    case ActionKind::StatusChange:
    case ActionKind::FirstEscalation:
    case ActionKind::SecondEscalation:
    case ActionKind::ThirdEscalation:
    case ActionKind::ReOpen:
    case ActionKind::PriorityByAgent:
    case ActionKind::PriorityBySystem:
      return true;
    default:
      return false;
  }
}

// Marks the case as changed by someone other than its owner until the form saves it.
bool marksUpdate(ActionKind k) {
  // Relies on the declaration order of ActionKind: every kind declared between Note and EmailIn
  // falls in this range, so reordering the enum changes which actions mark the case.
  return (k >= ActionKind::Note && k <= ActionKind::EmailIn) || k == ActionKind::PriorityBySystem;
}

// The history with `tail` appended: the history's trailing blanks go first.
std::string appended(std::string_view history, std::string_view tail) {
  // For example "abc  " with tail "\r\nx" gives "abc\r\nx".
  std::string out(text::clip(history));
  out += tail;
  return out;
}

}  // namespace

bool cutToHistoryLimit(std::string& history) {
  // For example, a history of 8012 characters keeps its first 8000 and returns true; one of 8000
  // or fewer is left untouched.
  if (history.size() <= kHistoryLimit) return false;
  history.resize(kHistoryLimit);
  return true;
}

// newCase_ lasts for the form's life and decides the "Created" log word; created_ is cleared by
// the first writeHistory, so the creation line is written once.
CaseTrace CaseTrace::forNewCase() {
  CaseTrace t;
  t.newCase_ = true;
  t.created_ = true;
  return t;
}

CaseTrace CaseTrace::forExistingCase(std::string_view status) {
  CaseTrace t;
  t.rememberedStatus_ = text::clip(status);
  return t;
}

HistoryResult CaseTrace::writeHistory(core::SercaseRecord& rec, CaseMemos memos, const Agent& agent,
                                      const text::Clock& clock) {
  // Everything is worked out on copies and applied only when there is an entry to write.
  std::string history = memos.history;
  ActionKind kind = kind_;
  bool wrote = false;
  // The creation line replaces whatever history there was instead of appending to it; the kind
  // then becomes NewCase, so the same call adds the creation text without a header.
  if (created_) {
    history = creationLine(rec.SDate, rec.STime, agent.name);
    kind = ActionKind::NewCase;
    wrote = true;
  }

  // A SER:AddHistory of blanks only counts as empty and writes no entry.
  const std::string_view text = text::clip(memos.addHistory);
  const std::int32_t date = clock.today();
  const std::int32_t time = clock.now();
  bool usesText = false;
  // A take-over writes even without text or with a mail pending as not sent; usesText stays false,
  // so SER:AddHistory, UpdateFlag and Owner are untouched.
  if (kind == ActionKind::TakeOver) {
    history = appended(history, std::string(kCrLf) + std::string(kCrLf) +
                                    takeOverLine(date, time, agent.name, rec.Owner.raw()));
    wrote = true;
  } else if (!text.empty() && !mailNotSent_) {
    // kind_ keeps NewCase after the creation call, so later calls also append text without a
    // header until setKind or writeLogEntry changes the kind.
    if (kind == ActionKind::NewCase) {
      history = appended(history, std::string(kCrLf) + std::string(text));
      usesText = wrote = true;
    } else if (isHeaded(kind)) {
      HeaderFacts f;
      f.date = date;
      f.time = time;
      f.agent = agent.name;
      f.mailAddress = mailAddress_;
      f.newStatus = rec.Status.raw();
      f.oldPriority = rememberedPriority_;
      f.newPriority = rec.Priority.raw();
      history = appended(history, std::string(kCrLf) + std::string(kCrLf) + historyHeader(kind, f) +
                                      std::string(kCrLf) + std::string(text));
      usesText = wrote = true;
    }
  }

  kind_ = kind;
  created_ = false;
  // A skipped entry clears the not-sent mark, so the mark holds back one entry; the text stays in
  // SER:AddHistory for the next action.
  if (!wrote) {
    mailNotSent_ = false;
    return HistoryResult::NothingToDo;
  }
  // historyCut_ is only set here, so a cut from an earlier entry survives until takeHistoryCut.
  if (cutToHistoryLimit(history)) historyCut_ = true;
  memos.history = std::move(history);
  if (usesText) {
    memos.addHistory.clear();
    if (marksUpdate(kind)) rec.UpdateFlag = 1;
    // The owner comparison ignores case.
    if (kind == ActionKind::ReOpen && !text::equalNoCase(rec.Owner.view(), agent.name))
      rec.Owner = agent.name;
  }
  return HistoryResult::Written;
}

bool CaseTrace::settleUpdateMark(core::SercaseRecord& rec, const Agent& agent) const {
  // Order matters: the on-hold default comes first and the owner's case overrides it. For example,
  // a case on hold with flag 0, saved by another agent whose kind is None, gets flag 2 and returns
  // false.
  const bool onHold = rec.Status == "On Hold";
  if (onHold && rec.UpdateFlag == 0) rec.UpdateFlag = 2;
  if (text::equalNoCase(rec.Owner.view(), agent.name)) {
    rec.UpdateFlag = onHold ? 2 : 0;
    return true;
  }
  if (kind_ != ActionKind::None) {
    rec.UpdateFlag = 1;
    return true;
  }
  return false;
}

std::string CaseTrace::pendingLogWord(const core::SercaseRecord& rec) const {
  // For a new case no other word is ever returned, even after a status change.
  if (newCase_) return createdLogged_ ? std::string() : std::string("Created");
  switch (kind_) {
    case ActionKind::StatusChange:
      // The word is the record's status at the time of logging.
      return std::string(rec.Status.view());
    case ActionKind::TakeOver:
      return "Yanked";
    case ActionKind::ReOpen:
      return "Re-Open";
    default:
      return {};
  }
}

LogResult CaseTrace::writeLogEntry(data::FileAccess& log, const core::SercaseRecord& rec,
                                   const Agent& agent, const text::Clock& clock, bool doLog) {
  // When no entry is written, the trace's state is left unchanged.
  if (!doLog) return LogResult::NoEntry;
  const std::string word = pendingLogWord(rec);
  if (word.empty()) return LogResult::NoEntry;

  core::jobs::LogEntry e;
  e.userId = agent.id;
  e.name = agent.name;
  e.caseNr = rec.CaseNr;
  e.action = word;
  e.date = clock.today();
  e.time = clock.now();
  const store::Code code = core::jobs::addLogEntry(log, e);

  // The state moves on even when the Log file refused the record, so a failed entry is not tried
  // again at the next save; only the result reports Failed.
  logged_ = true;
  if (kind_ == ActionKind::StatusChange) rememberedStatus_ = word;
  if (newCase_) createdLogged_ = true;
  // After "Yanked" or "Re-Open" a later save without setKind logs the record's status.
  if (newCase_ || kind_ == ActionKind::TakeOver || kind_ == ActionKind::ReOpen)
    kind_ = ActionKind::StatusChange;
  return code == store::Ok ? LogResult::Written : LogResult::Failed;
}

std::size_t updateQueueMarks(core::SharedQueues& queues, const core::SercaseRecord& rec) {
  return queues.updateMarks(rec.CaseNr, rec.UpdateFlag);
}

}  // namespace trv::cases
