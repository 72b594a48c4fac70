/*
 * Shows the modal print-options window for three reports (cases, activity log and knowledge-base
 * archive) and returns the user's choices as a PrintOptions. Each public entry calls runOptions,
 * which builds the layout with optionDecl and binds its controls to a Vars. It then runs an
 * OptionWindow whose fields are references into that same Vars. Init fills the drop lists from the
 * data files, OnOpen loads the last choices from the Config section, confirm checks them and fills
 * the answer, and Shutdown saves them back whether the user confirmed or cancelled. The archive
 * kind adds product and client lists and two more stored keys.
 */
#include "cases/reports/print_options.h"

#include <algorithm>
#include <vector>

#include "core/data/records.h"
#include "core/program/program_state.h"
#include "runtime/data/file_access.h"
#include "runtime/data/file_relations.h"
#include "runtime/forms/window_controller.h"
#include "runtime/text/charset.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/use_var.h"
#include "runtime/ui/window.h"
#include "runtime/view/view_reader.h"

namespace trv::cases::reports {
namespace {

using data::Level;
using data::LevelNotify;
using data::LevelOk;

// Settings section that holds the stored choices of all three windows; the key names passed in
// Keys keep them apart.
constexpr const char* kSection = "Config";

// Control numbers. The agent radios are 2 and 3 and the kind radios 6 to 9 (kKind4 is kKind1 + 3).
// Case and log windows put OK, Cancel and Help on 10 to 12, while the archive window puts its two
// lists on 10 and 11 and its buttons on 12 to 14. The same number therefore names different
// controls by kind, and optionDecl and HandleAccepted both choose by kind.
enum : int {
  kAgentGroup = 1,
  kAllAgents,
  kOfAgent,
  kAgentList,
  kKindGroup,
  kKind1,
  kKind4 = kKind1 + 3,
  // Case and log options.
  kOk = 10,
  kCancel,
  kHelp,
  // Knowledge-base options.
  kProductList = 10,
  kClientList,
  kArchiveOk,
  kArchiveCancel,
  kArchiveHelp,
};

// Selects the title, captions and procedure name, and whether the archive-only lists and stored
// keys are used.
enum Kind { kCases, kLog, kArchive };

// The window's use variables.
struct Vars {
  int agentChoice = 1;
  int kindChoice = 1;
  std::string agentName, product, client;
};

// Settings key names for the stored values; product and client stay null except for the archive
// window, and are read or written only when kind is kArchive.
struct Keys {
  const char* agentChoice;
  const char* kindChoice;
  const char* agentName;
  const char* product = nullptr;
  const char* client = nullptr;
};

// Every value of one text field of a file, sorted ascending.
std::vector<std::string> fieldValues(data::FileRelations& file, const char* field) {
  std::vector<std::string> out;
  data::FileAccess& f = file.file();
  // A field the declaration lacks yields an empty list rather than an error, so its drop list
  // simply offers no choices.
  const int i = f.decl().findField(field);
  if (i < 0) return out;
  const store::FieldDecl& d = f.decl().fields[static_cast<std::size_t>(i)];
  view::ViewReader v(data::FileAccess::threadConnection(), f.fileId(), f.decl());
  std::vector<store::RecordBuffer> rows;
  // Reads pages of 500 rows, each later page asked for after the last row of the one before; the
  // loop ends on any code other than Ok or on an empty page. Values are clipped and converted to
  // UTF-8, and duplicates are kept.
  store::Code c = v.first(500, rows);
  while (c == store::Ok && !rows.empty()) {
    for (const store::RecordBuffer& r : rows)
      out.push_back(text::toUtf8(text::clip(std::string_view(r.record).substr(d.offset, d.width))));
    const store::RecordBuffer last = rows.back();
    rows.clear();
    c = v.after(last, 500, rows);
  }
  // std::string compares bytewise, so the list is in byte order of the UTF-8 text, not a
  // case-blind order.
  std::sort(out.begin(), out.end());
  return out;
}

// A stored radio choice outside 1..4 falls back to 1. For example "3" gives 3, "7" gives 1, and a
// non-number such as "x" makes atoi return 0, so 1.
int storedChoice(const ini::IniSettings& ini, const char* key) {
  const std::string v = ini.ReadValue(kSection, key);
  const int n = std::atoi(v.c_str());
  return n >= 1 && n <= 4 ? n : 1;
}

// Controller of the options window. Its choice members refer to the caller's Vars, which the
// declared controls are bound to as well, so window().update() writes through to the very values
// that confirm and Shutdown read.
class OptionWindow final : public forms::WindowController {
 public:
  OptionWindow(core::ProgramState& s, Kind kind, Keys keys, Vars& v, ui::WindowDecl decl)
      : WindowController(s.forms, procedureOf(kind), std::move(decl)),
        s_(s),
        kind_(kind),
        keys_(keys),
        agentChoice(v.agentChoice),
        kindChoice(v.kindChoice),
        agentName(v.agentName),
        product(v.product),
        client(v.client) {
    // Registers the files that Init reads for its lists; the SLA and client files feed only the
    // archive lists.
    UseFile(*s.dictionary.IdeRelations);
    if (kind == kArchive) {
      UseFile(*s.dictionary.SlaRelations);
      UseFile(*s.dictionary.ClientRelations);
    }
    AddHelpButton(kind == kArchive ? kArchiveHelp : kHelp, "Print Options");
    KEEPPOSITION = false;  // not a window of the common frame: it keeps no place
  }

  static const char* procedureOf(Kind k) {
    return k == kCases ? "PrintCaseOptions" : k == kLog ? "PrintLogOptions" : "PrintArchiveOptions";
  }

  // Filled in several steps. confirm sets agentName and productOrClient, while Cancel, the close
  // box or a Shutdown without a completed response set cancelled. Shutdown copies both choices on
  // every path, and runOptions returns the result after Run.
  PrintOptions answer;

  Level Init() override {
    // A failing base Init is returned unchanged and the lists stay empty.
    if (Level l = WindowController::Init(); l != LevelOk) return l;
    window().setChoices(kAgentList, fieldValues(*s_.dictionary.IdeRelations, "IDE:Name"));
    if (kind_ == kArchive) {
      window().setChoices(kProductList, fieldValues(*s_.dictionary.SlaRelations, "SLA:IDProduct"));
      window().setChoices(kClientList, fieldValues(*s_.dictionary.ClientRelations, "CLI:SName"));
    }
    return LevelOk;
  }

  void OnOpen() override {
    const ini::IniSettings& ini = s_.AppSettings;
    agentChoice = storedChoice(ini, keys_.agentChoice);
    kindChoice = storedChoice(ini, keys_.kindChoice);
    agentName = ini.ReadValue(kSection, keys_.agentName);
    // A blank stored agent name defaults to Admin.
    if (text::clip(agentName).empty()) agentName = "Admin";
    if (kind_ == kArchive) {
      product = ini.ReadValue(kSection, keys_.product);
      client = ini.ReadValue(kSection, keys_.client);
    }
    // showLists runs after display so the lists' hidden state follows the choices just loaded
    // rather than the declared asHidden.
    window().display();
    showLists();
  }

  Level HandleAccepted() override {
    const int ok = kind_ == kArchive ? kArchiveOk : kOk;
    const int cancel = kind_ == kArchive ? kArchiveCancel : kCancel;
    const int c = event().control;
    // A click in either radio group first copies that control's value into its variable, then
    // reshows the lists; picking Of Agent, for example, makes agentChoice 2 and reveals the agent
    // list.
    if (c == kAgentGroup || c == kKindGroup) {
      window().update(c);
      showLists();
      return LevelNotify;
    }
    if (c == ok) {
      confirm();
      return LevelNotify;
    }
    if (c == cancel) {
      answer.cancelled = true;
      window().close();
      return LevelNotify;
    }
    return WindowController::HandleAccepted();
  }

  Level HandleCloseRequest() override {
    // The close box cancels, as Cancel does: a report never runs on choices the user did not
    // confirm.
    if (RESPONSE != forms::ResponseCompleted) answer.cancelled = true;
    return WindowController::HandleCloseRequest();
  }

  Level Shutdown() override {
    // Saved only while the window still exists, after update pulls the last control values; they
    // are saved on cancel too, so the next opening shows what the user last picked.
    if (hasWindow()) {
      window().update();
      ini::IniSettings& ini = s_.AppSettings;
      ini.WriteValue(kSection, keys_.agentChoice, std::int64_t{agentChoice});
      ini.WriteValue(kSection, keys_.kindChoice, std::int64_t{kindChoice});
      ini.WriteValue(kSection, keys_.agentName, agentName);
      if (kind_ == kArchive) {
        ini.WriteValue(kSection, keys_.product, product);
        ini.WriteValue(kSection, keys_.client, client);
      }
    }
    // RESPONSE is ResponseCompleted only after a successful confirm, so any other way out marks
    // the answer cancelled.
    answer.agentChoice = agentChoice;
    answer.kindChoice = kindChoice;
    if (RESPONSE != forms::ResponseCompleted) answer.cancelled = true;
    return WindowController::Shutdown();
  }

 private:
  // The agent list shows only for Of Agent (2). For the archive, Product (2) shows only the
  // product list, Client (3) shows only the client list, and All (1) hides both.
  void showLists() {
    window().setHidden(kAgentList, agentChoice != 2);
    if (kind_ != kArchive) return;
    if (kindChoice == 4) return;  // the hidden Closed choice changes no list
    window().setHidden(kProductList, kindChoice != 2);
    window().setHidden(kClientList, kindChoice != 3);
  }

  // A required list without a selection gets the focus and a beep; the window stays open.
  bool missing(int list) {
    // A selected index of 0 counts as no selection.
    if (window().selected(list) != 0) return false;
    s_.env.ui.beep();
    window().select(list);
    return true;
  }

  void confirm() {
    // Pulls all control values first so the checks see current choices. A failed check returns
    // with the window open and RESPONSE unchanged. Only a full pass sets ResponseCompleted before
    // closing, which keeps HandleCloseRequest and Shutdown from marking the answer cancelled.
    window().update();
    if (agentChoice == 2 && missing(kAgentList)) return;
    if (kind_ == kArchive && kindChoice == 2 && missing(kProductList)) return;
    if (kind_ == kArchive && kindChoice == 3 && missing(kClientList)) return;
    if (agentChoice == 2) answer.agentName = agentName;
    if (kind_ == kArchive)
      answer.productOrClient = kindChoice == 2 ? product : kindChoice == 3 ? client : "";
    RESPONSE = forms::ResponseCompleted;
    window().close();
  }

  core::ProgramState& s_;
  Kind kind_;
  Keys keys_;
  // References into the caller's Vars; runOptions keeps that Vars alive for the window's whole
  // life.
  int& agentChoice;
  int& kindChoice;
  std::string& agentName;
  std::string& product;
  std::string& client;
};

// Builds the layout; each control with a use variable is bound by reference to a member of v, the
// same Vars the window's fields refer to.
ui::WindowDecl optionDecl(Kind kind, Vars& v) {
  ui::WindowDecl d;
  d.title = kind == kCases ? "Printing Cases"
            : kind == kLog ? "Printing Activity Log"
                           : "Printing Knowledge Base Cases";
  d.kind = ui::WindowKind::Modal;
  auto& c = d.controls;
  c.push_back(ui::option("?AgentGroup", "Agent", ui::useNumber("AgentChoice", v.agentChoice))
                  .withNumber(kAgentGroup)
                  .at(1, 1));
  // The radio values "1" and "2" are what the agent group stores into agentChoice.
  c.push_back(
      ui::radio("?AllAgents", "&All Agents", "1").withNumber(kAllAgents).at(1, 1).in(kAgentGroup));
  c.push_back(
      ui::radio("?OfAgent", "&Of Agent", "2").withNumber(kOfAgent).at(2, 1).in(kAgentGroup));
  // Starts empty and hidden; Init fills it and showLists reveals it.
  c.push_back(ui::dropList("?AgentList", {}, ui::useText("AgentName", v.agentName))
                  .withNumber(kAgentList)
                  .withTip("Pick Agent")
                  .size(20)
                  .at(2, 2)
                  .in(kAgentGroup)
                  .asHidden());
  const char* group = kind == kCases ? "Status" : kind == kLog ? "Activity" : "Property";
  c.push_back(ui::option("?KindGroup", group, ui::useNumber("KindChoice", v.kindChoice))
                  .withNumber(kKindGroup)
                  .at(2, 1));
  const std::vector<const char*> kinds =
      kind == kCases ? std::vector<const char*>{"A&ll", "Ac&tive", "On &Hold", "&Closed"}
      : kind == kLog ? std::vector<const char*>{"&All", "&Created", "&On Hold", "&Closed"}
                     : std::vector<const char*>{"A&ll", "&Product", "&Client", "&Closed"};
  // The kind radios take numbers kKind1 to kKind4 and values "1" to "4", which are the kindChoice
  // values that showLists and confirm test.
  for (int i = 0; i < 4; ++i) {
    ui::ControlDecl r = ui::radio("?Kind" + std::to_string(i + 1),
                                  kinds[static_cast<std::size_t>(i)], std::to_string(i + 1))
                            .withNumber(kKind1 + i)
                            .at(i + 1, 1)
                            .in(kKindGroup);
    if (kind == kArchive && i == 3) r.asHidden();  // reached only through a stored choice
    c.push_back(r);
  }
  // Buttons are numbered from next, which is 10 to 12 normally and 12 to 14 for the archive,
  // agreeing with the kOk and kArchiveOk families that HandleAccepted compares against.
  int next = kOk;
  if (kind == kArchive) {
    c.push_back(ui::dropList("?ProductList", {}, ui::useText("Product", v.product))
                    .withNumber(kProductList)
                    .withTip("Select Product")
                    .size(16)
                    .at(2, 2)
                    .in(kKindGroup)
                    .asHidden());
    c.push_back(ui::dropList("?ClientList", {}, ui::useText("Client", v.client))
                    .withNumber(kClientList)
                    .withTip("Select Client")
                    .size(6)
                    .at(3, 2)
                    .in(kKindGroup)
                    .asHidden());
    next = kArchiveOk;
  }
  c.push_back(ui::button("?OK", "&OK").withNumber(next).at(3, 1).asDefault());
  c.push_back(ui::button("?Cancel", "&Cancel").withNumber(next + 1).at(3, 2));
  c.push_back(ui::button("?Help", "&Help").withNumber(next + 2).at(3, 3));
  return d;
}

// v is declared before w so that the references the window holds stay valid; the answer is copied
// out before both are destroyed.
PrintOptions runOptions(core::ProgramState& s, Kind kind, Keys keys) {
  Vars v;
  OptionWindow w(s, kind, keys, v, optionDecl(kind, v));
  w.Run();
  return w.answer;
}

}  // namespace

// Each report passes its own key names, so each remembers its choices separately in the Config
// section.
PrintOptions PrintCaseOptions(core::ProgramState& s) {
  return runOptions(s, kCases, {"PrintOption1", "PrintOption2", "PrintOption3"});
}

PrintOptions PrintLogOptions(core::ProgramState& s) {
  return runOptions(s, kLog, {"PrintOption4", "PrintOption5", "PrintOption6"});
}

PrintOptions PrintArchiveOptions(core::ProgramState& s) {
  return runOptions(s, kArchive,
                    {"PrintArchiveOption1", "PrintArchiveOption2", "PrintArchiveOption3",
                     "PrintArchiveOption4", "PrintArchiveOption5"});
}

}  // namespace trv::cases::reports
