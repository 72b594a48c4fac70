/*
 * Declares the modal, resizable "Update Cases" window over the case record held in the given file
 * access; it builds nothing live, only a WindowDecl of menus and controls. Most field controls are
 * bound to a record field by name, so the window reads from and writes to that record buffer
 * through their use vars. The three escalation rows are generated from one table, each with
 * read-only date and time entries and a done check that maps the one-letter mark to a tick. The
 * history box shows the memo and ignores writes, and several menu items forward to the button with
 * the matching number.
 */
#include "cases/caseform/case_window.h"

#include "runtime/data/file_access.h"
#include "runtime/forms/record_use.h"
#include "runtime/text/charset.h"

namespace trv::cases {
namespace {

// Binds a control to the named field of the record buffer in f; every field control here goes
// through this, except the done checks and the history box, which wrap or replace it.
ui::UseVar field(data::FileAccess& f, const char* name) {
  return forms::useRecordField(f, name);
}

// A done check over its one-letter mark: ticked "D", unticked "N". A blank mark belongs to an
// escalation the product does not define; an unticked check leaves it blank, so that copying
// the window back into the record (as a save does) never opens an escalation that is not there.
ui::UseVar doneMark(data::FileAccess& f, const char* name) {
  // The plain binding supplies the stored text; the wrapper below turns it into a number for the
  // check and back.
  ui::UseVar stored = forms::useRecordField(f, name);
  ui::UseVar u;
  u.name = name;
  // The init-captures copy stored.get and stored.set into the lambdas, so they outlive the local.
  // Only the exact text "D" reads as ticked; "N", a blank mark or any other text reads as 0.
  u.get = [get = stored.get] { return ui::Value(std::int64_t{ui::valueText(get()) == "D"}); };
  u.set = [get = stored.get, set = stored.set](const ui::Value& v) {
    // Any nonzero value ticks, matching the check's value "1". Unticking a stored "D" finds a
    // non-blank mark and writes "N", while unticking a mark of all spaces writes nothing and the
    // mark stays blank.
    if (ui::valueNumber(v) != 0) {
      set(ui::Value(std::string("D")));
    } else if (ui::valueText(get()).find_first_not_of(' ') != std::string::npos) {
      set(ui::Value(std::string("N")));
    }
  };
  return u;
}

// The history box shows the memo; entries are added only through the form's actions.
ui::UseVar historyMemo(data::FileAccess& f) {
  ui::UseVar u;
  u.name = "SER:History";
  // The memo is read again on every get, so the box shows whatever the buffer holds when the
  // window refreshes.
  u.get = [&f] { return ui::Value(text::toUtf8(f.memo("SER:History"))); };
  // Writes are discarded, so copying the window back into the record leaves the memo as the
  // actions left it.
  u.set = [](const ui::Value&) {};
  return u;
}

}  // namespace

ui::WindowDecl caseWindowDecl(data::FileAccess& s) {
  ui::WindowDecl d;
  d.title = "Update Cases";
  d.kind = ui::WindowKind::Modal;
  d.resizable = true;
  // Items marked with standsFor act as the button of that number. The two colour items and both
  // submenus stand for no button.
  d.menu = {
      ui::submenu(kMenuWindow, "&Window",
                  {ui::submenu(kMenuColour, "Colo&r",
                               {ui::menuItem(kItemTextColour, "&Text Color"),
                                ui::menuItem(kItemBackground, "&Background")}),
                   ui::menuItem(kItemHelp, "&Help").standsFor(kHelp),
                   ui::menuItem(kItemCancel, "&Cancel").standsFor(kCancel),
                   ui::menuItem(kItemOk, "&OK").standsFor(kOk)}),
      ui::submenu(kMenuAction, "&Action",
                  {ui::menuItem(kItemNotes, "&Notes").standsFor(kNotes),
                   ui::menuItem(kItemEmailOut, "&Email Out").standsFor(kEmailOut),
                   ui::menuItem(kItemEmailIn, "E&mail In").standsFor(kEmailIn),
                   ui::menuItem(kItemPhoneOut, "Phone &Out").standsFor(kPhoneOut),
                   ui::menuItem(kItemPhoneIn, "Phone &In").standsFor(kPhoneIn),
                   ui::menuItem(kItemYank, "&Yank").standsFor(kYank),
                   ui::menuItem(kItemPrint, "&Print").standsFor(kPrint)}),
  };

  auto& c = d.controls;
  // Client and product.
  c.push_back(ui::prompt("?Prompt:CaseNr", "Case Nr:").withNumber(kCaseNrPrompt).at(1, 1));
  c.push_back(ui::entry("?SER:CaseNr", "@n06", field(s, "SER:CaseNr"))
                  .withNumber(kCaseNr)
                  .at(1, 2)
                  .size(6)
                  .asReadOnly());  // the number is reserved for the case, never typed
  c.push_back(ui::prompt("?Prompt:SName", "Client ID").withNumber(kClientIdPrompt).at(2, 1));
  c.push_back(ui::entry("?SER:SName", "@s6", field(s, "SER:SName"))
                  .withNumber(kClientId)
                  .withTip("Client Name")
                  .at(2, 2)
                  .size(6));
  // Starts hidden; nothing in this declaration shows it.
  c.push_back(ui::button("?ClientDetails", "...")
                  .withNumber(kClientDetails)
                  .withTip("View Details")
                  .at(2, 3)
                  .asHidden());
  // Shown with the string control rather than an entry, and given the same picture width as its
  // size.
  c.push_back(ui::string("?SER:LName", "")
                  .withUse(field(s, "SER:LName"))
                  .withPicture("@s50")
                  .withNumber(kClientName)
                  .at(3, 2)
                  .size(50));
  c.push_back(ui::string("?SER:IDProduct", "")
                  .withUse(field(s, "SER:IDProduct"))
                  .withPicture("@s16")
                  .withNumber(kProductId)
                  .at(5, 3)
                  .size(16));
  c.push_back(ui::prompt("?Prompt:Phone", "Phone").withNumber(kPhonePrompt).at(4, 1));
  c.push_back(ui::string("?SER:Phone", "")
                  .withUse(field(s, "SER:Phone"))
                  .withPicture("@s16")
                  .withNumber(kPhone)
                  .at(4, 2)
                  .size(15));
  c.push_back(ui::prompt("?Prompt:Product", "Product").withNumber(kProductPrompt).at(5, 1));
  c.push_back(ui::entry("?SER:Product", "@s50", field(s, "SER:Product"))
                  .withNumber(kProduct)
                  .withTip("Product Name")
                  .at(5, 2)
                  .size(50));
  c.push_back(ui::prompt("?Prompt:Problem", "Problem").withNumber(kProblemPrompt).at(6, 1));
  // The entry and the hidden drop list below share the field SER:SProblem and the place (6, 2).
  // The list has no choices, so the entry is the control that shows.
  c.push_back(ui::entry("?SER:SProblem", "@s80", field(s, "SER:SProblem"))
                  .withNumber(kProblemText)
                  .withTip("Problem Description")
                  .at(6, 2)
                  .size(80));
  c.push_back(ui::dropList("?SER:SProblem:2", {}, field(s, "SER:SProblem"))
                  .withNumber(kProblemList)
                  .withTip("Select Problem")
                  .at(6, 2)
                  .size(50)
                  .asHidden());

  // Priority and start.
  c.push_back(ui::dropList("?SER:Priority", {"High", "Medium", "Minimal"}, field(s, "SER:Priority"))
                  .withNumber(kPriority)
                  .withTip("Choose Priority")
                  .at(7, 2)
                  .size(7));
  // The prompt follows its drop list in the control list but sits at column 1 of row 7, beside it.
  c.push_back(ui::prompt("?Prompt:Priority", "Priority").withNumber(kPriorityPrompt).at(7, 1));
  // Bound to no record field and declared with empty text.
  c.push_back(ui::string("?PriorityLabel", "").withNumber(kPriorityLabel).at(7, 3).size(26));
  // The start time and date controls that follow carry no position of their own and are attached
  // to this group by its number.
  c.push_back(ui::group("?CaseStart", "Case Start").withNumber(kCaseStart).at(8, 1));
  c.push_back(ui::button("?PickDate", "Pick Other Date").withNumber(kPickDate).in(kCaseStart));
  c.push_back(ui::prompt("?Prompt:STime", "Time").withNumber(kStartTimePrompt).in(kCaseStart));
  c.push_back(ui::entry("?SER:STime", "@t1", field(s, "SER:STime"))
                  .withNumber(kStartTime)
                  .size(5)
                  .in(kCaseStart));
  c.push_back(ui::prompt("?Prompt:SDate", "Date").withNumber(kStartDatePrompt).in(kCaseStart));
  c.push_back(ui::entry("?SER:SDate", "@d5", field(s, "SER:SDate"))
                  .withNumber(kStartDate)
                  .size(8)
                  .in(kCaseStart));

  // The three escalations.
  struct Escalation {
    // These are the control numbers of one escalation row: its two prompts, its two entries and
    // its done check.
    int datePrompt, date, timePrompt, time, done;
    // These are the prompt texts, the record fields behind the entries, and the field that holds
    // the done mark.
    const char *dateText, *timeText, *dateField, *timeField, *mark;
    // The picture suffix is appended to "@d5" and "@t1". The first escalation uses none; the
    // second and third give "@d5b" and "@t1b".
    const char* picture;
  };
  // Array order sets row order inside the group: first, second, then third escalation.
  const Escalation escalations[] = {
      {kFirstEscDatePrompt, kFirstEscDate, kFirstEscTimePrompt, kFirstEscTime, kFirstDone,
       "First Esc Date:", "First Esc Time:", "SER:FirstEscDate", "SER:FirstEscTime",
       "SER:FirstAction", ""},
      {kSecEscDatePrompt, kSecEscDate, kSecEscTimePrompt, kSecEscTime, kSecDone,
       "Sec Esc Date:", "Sec Esc Time:", "SER:SecEscDate", "SER:SecEscTime", "SER:SecAction", "b"},
      {kThirdEscDatePrompt, kThirdEscDate, kThirdEscTimePrompt, kThirdEscTime, kThirdDone,
       "Third Esc Date:", "Third Esc Time:", "SER:ThirdEscDate", "SER:ThirdEscTime",
       "SER:ThirdAction", "b"},
  };
  // The escalation controls are placed at rows relative to this group, not to the window.
  c.push_back(ui::group("?Escalations", "Escalations").withNumber(kEscalationGroup).at(9, 1));
  // The first escalation lands on group row 1 and the third on row 3.
  int row = 1;
  for (const Escalation& e : escalations) {
    // Control names are built from the field names, for example "?Prompt:SER:FirstEscDate" for the
    // prompt and "?SER:FirstEscDate" for the entry.
    c.push_back(ui::prompt(std::string("?Prompt:") + e.dateField, e.dateText)
                    .withNumber(e.datePrompt)
                    .at(row, 1)
                    .in(kEscalationGroup));
    // The escalation dates and times are read-only here, so only code outside this window changes
    // them.
    c.push_back(ui::entry(std::string("?") + e.dateField, std::string("@d5") + e.picture,
                          field(s, e.dateField))
                    .withNumber(e.date)
                    .at(row, 2)
                    .size(8)
                    .asReadOnly()
                    .in(kEscalationGroup));
    c.push_back(ui::prompt(std::string("?Prompt:") + e.timeField, e.timeText)
                    .withNumber(e.timePrompt)
                    .at(row, 3)
                    .in(kEscalationGroup));
    c.push_back(ui::entry(std::string("?") + e.timeField, std::string("@t1") + e.picture,
                          field(s, e.timeField))
                    .withNumber(e.time)
                    .at(row, 4)
                    .size(5)
                    .asReadOnly()
                    .in(kEscalationGroup));
    // The check is named after its mark field, for example "?SER:FirstAction", and reads and
    // writes it through doneMark.
    c.push_back(ui::check(std::string("?") + e.mark, "Done", doneMark(s, e.mark))
                    .withNumber(e.done)
                    .withValue("1")
                    .at(row, 5)
                    .in(kEscalationGroup));
    ++row;
  }

  // Actions, status and the history.
  const std::pair<int, const char*> notes[] = {{kPhoneIn, "Phone &In"},
                                               {kPhoneOut, "Phone &Out"},
                                               {kEmailIn, "E&mail In "},
                                               {kEmailOut, "&Email Out"},
                                               {kNotes, "&Notes"}};
  // Buttons without a place go to the window's button row, in declaration order.
  for (const auto& [number, text] : notes)
    c.push_back(ui::button("?Note" + std::to_string(number), text).withNumber(number));
  // Status and its prompt share row 10, after the buttons in the button row.
  c.push_back(ui::prompt("?Prompt:Status", "Current Status").withNumber(kStatusPrompt).at(10, 1));
  c.push_back(ui::dropList("?SER:Status", {"Active", "On Hold", "Closed"}, field(s, "SER:Status"))
                  .withNumber(kStatus)
                  .at(10, 2)
                  .size(7));
  // OK is the default button; the menu's OK item stands for this number.
  c.push_back(ui::button("?OK", "&OK").withNumber(kOk).asDefault());
  c.push_back(ui::button("?Cancel", "&Cancel").withNumber(kCancel));
  c.push_back(ui::button("?Help", "&Help").withNumber(kHelp));
  // It is read-only on screen, and its use var also ignores writes.
  c.push_back(ui::textBox("?SER:History", historyMemo(s))
                  .withNumber(kHistory)
                  .withTip("Case History")
                  .at(11, 1)
                  .size(80, 12)
                  .asReadOnly());
  // Yank and Print sit inside this group, and the Action menu items stand for them.
  c.push_back(ui::group("?Action", "Action").withNumber(kActionGroup).at(12, 1));
  c.push_back(ui::button("?Yank", "&Yank Case").withNumber(kYank).in(kActionGroup));
  c.push_back(ui::button("?Print", "&Print Case").withNumber(kPrint).in(kActionGroup));
  return d;
}

}  // namespace trv::cases
