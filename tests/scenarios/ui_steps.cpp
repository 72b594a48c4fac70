// Steps over the window runtime: actions a user takes and what a user sees.

#include <charconv>
#include <fstream>
#include <sstream>
#include <variant>

#include "runtime/text/fixed_string.h"
#include "runtime/ui/control_lookup.h"
#include "runtime/ui/window.h"
#include "tests/scenarios/runner.h"

namespace trv::scenario {
namespace {

using Args = std::vector<Token>;

// Drops trailing spaces and tabs only, so "Test Window  " becomes "Test Window". Texts from
// fixed-width fields are compared after this.
std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  return std::string(s.substr(0, n));
}

// Text that is all blanks gives an empty string.
std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t");
  return b == std::string_view::npos ? std::string() : rtrim(s.substr(b));
}

std::string quote(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Accepts only a whole, non-empty decimal integer within long long range. "12" and "-3" pass;
// "12a", " 12", "+12" and "" fail.
bool toInt(std::string_view s, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

Outcome usage(const char* text) {
  return fail(std::string("usage: ") + text);
}

// Returns the first frame in the runtime's window order, or null when no frame is open.
ui::Window* frame(Workstation& ws) {
  for (ui::Window* w : ws.ui.windows())
    if (w->kind() == ui::WindowKind::Frame) return w;
  return nullptr;
}

// Posts input to the control the token names in the window in front.
Outcome toControl(Workstation& ws, const Token& name, ui::Input in) {
  // The control is found and the input addressed in the same looking call. A lookup error becomes
  // the step's failure and nothing is posted.
  return looking(ws, [&] {
    Found f = findControl(ws, name);
    if (!f.error.empty()) return fail(f.error);
    in.window = f.window->id();
    in.control = f.control;
    ws.ui.post(in);
    return pass();
  });
}

Outcome toFront(Workstation& ws, ui::Input in) {
  // The input goes to the window in front at the time of the call. The step fails when no window
  // is open.
  return looking(ws, [&] {
    ui::Window* w = ws.ui.front();
    if (!w) return fail("no window is open");
    in.window = w->id();
    ws.ui.post(in);
    return pass();
  });
}

// Only the kind is set here; callers fill in the window, control, key, zone, row or text.
ui::Input input(ui::Input::Kind kind) {
  ui::Input in;
  in.kind = kind;
  return in;
}

// The menu item at a path of texts ("S&ystem/&Users"), "&" optional.
const ui::MenuItemState* menuAt(const ui::Window& w, const Token& path) {
  // Walks the path one text at a time. At each level, only items whose parent is the index of the
  // previous match are looked at (-1 at the top), skipping separators and comparing texts without
  // "&". The first match wins. A level with no match, or an empty path, gives null. For example,
  // "File/Exit" finds "&File" at the top, then "E&xit" under it.
  int parent = -1;
  const ui::MenuItemState* found = nullptr;
  const auto& items = w.state().menu;
  for (const std::string& text : menuPath(path)) {
    std::string part = ui::withoutAmpersand(text);
    found = nullptr;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].parent == parent && !items[i].separator &&
          ui::withoutAmpersand(items[i].text) == part) {
        found = &items[i];
        parent = static_cast<int>(i);
        break;
      }
    if (!found) return nullptr;
  }
  return found;
}

// ok only says whether the file opened; a file that fails to open yields an empty string.
std::string readFile(const std::filesystem::path& p, bool& ok) {
  std::ifstream in(p, std::ios::binary);
  ok = static_cast<bool>(in);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- actions ---

}  // namespace

Outcome callProcedure(Workstation& ws, const forms::ProcedureEntry& entry,
                      forms::FormGlobals& globals, int request, const std::string& arg) {
  // body copies the entry, request and argument so it can run on another thread after this
  // returns; globals is shared by reference. When the entry asks for its own thread and names a
  // start slot, the running thread is stored under that slot. NextRequest is set before the body
  // runs, so the procedure can read it.
  auto body = [&globals, entry, request, arg] {
    if (entry.ownThread && !entry.startSlot.empty())
      globals.slots[entry.startSlot] = ui::UiRuntime::currentThread();
    globals.NextRequest = request;
    entry.body(arg);
  };
  // As its callers do: on a thread of its own, or on the frame's thread when a frame runs.
  int frameThread = 0;
  // An entry without its own thread goes on the frame's thread when a frame is open. With no frame
  // it falls through to a new thread, as own-thread entries do.
  if (!entry.ownThread) {
    Outcome o = looking(ws, [&] {
      if (ui::Window* f = frame(ws)) frameThread = f->thread();
      return pass();
    });
    if (!o.ok) return o;
  }
  // frameThread stays 0 for own-thread entries and whenever no frame was found.
  if (frameThread != 0) return ws.ui.postTask(frameThread, body) ? pass() : fail("no frame");
  return ws.ui.start(body) ? pass() : fail("the program has ended");
}

namespace {

// Needs at least a procedure name and a request. An unknown name fails and lists every known name.
// A third token is resolved with value(); any further tokens are ignored.
Outcome call(Workstation& ws, const Args& a) {
  if (a.size() < 2) return usage("call PROCEDURE REQUEST [ARG]");
  const forms::ProcedureEntry* p = ws.procedures.find(a[0].text);
  if (!p) {
    std::string known;
    for (const auto& n : ws.procedures.names()) known += " " + n;
    return fail("no procedure " + a[0].text + "; known:" + known);
  }
  const std::optional<int> parsed = parseRequest(a[1].text);
  if (!parsed) return fail("unknown request " + a[1].text);
  const long long request = *parsed;
  std::string arg;
  if (a.size() > 2) {
    auto v = value(ws, a[2]);
    if (!v) return fail("bad value " + a[2].text);
    arg = *v;
  }
  // The entry is copied so the new thread runs with its own copy.
  forms::ProcedureEntry entry = *p;
  return callProcedure(ws, entry, ws.globals, static_cast<int>(request), arg);
}

// Only the frame's menu is searched. A hidden or disabled item fails instead of being pressed. The
// press carries the item's number as its control, the number a form then sees as event().control.
Outcome menu(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("menu \"PATH\"");
  return looking(ws, [&] {
    ui::Window* w = frame(ws);
    if (!w) return fail("no frame is open");
    const ui::MenuItemState* m = menuAt(*w, a[0]);
    if (!m) return fail("the frame has no menu item " + quote(a[0].text));
    if (m->hidden || m->disabled) return fail("menu item " + quote(a[0].text) + " is not enabled");
    ui::Input in = input(ui::Input::Kind::Press);
    in.window = w->id();
    in.control = m->number;
    ws.ui.post(in);
    return pass();
  });
}

Outcome press(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("press CONTROL");
  return toControl(ws, a[0], input(ui::Input::Kind::Press));
}

Outcome focus(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("focus CONTROL");
  return toControl(ws, a[0], input(ui::Input::Kind::Focus));
}

// Works in two rounds. The focus is posted first; the text is then posted as an accept only if the
// same window is still in front and nothing is pending at the front end. Gaining the focus can
// open another window, which would otherwise receive the text.
Outcome type(Workstation& ws, const Args& a) {
  if (a.size() != 2) return usage("type CONTROL VALUE");
  auto v = value(ws, a[1]);
  if (!v) return fail("bad value " + a[1].text);
  ui::WindowId before = 0;
  int control = 0;
  Outcome o = looking(ws, [&] {
    Found f = findControl(ws, a[0]);
    if (!f.error.empty()) return fail(f.error);
    // A list's in-place editor exists only while a row is edited.
    if (const ui::ControlState* c = f.window->control(f.control); c && c->cellOf && c->hidden)
      return fail(a[0].text + " shows no entry: no row of the list is being edited in place");
    before = f.window->id();
    control = f.control;
    ui::Input in = input(ui::Input::Kind::Focus);
    in.window = before;
    in.control = control;
    ws.ui.post(in);
    return pass();
  });
  if (!o.ok) return o;
  return looking(ws, [&] {
    ui::Window* w = ws.ui.front();
    if (!w || w->id() != before || !ws.frontEnd.pending().empty())
      return fail("giving " + a[0].text + " the focus opened another window");
    ui::Input in = input(ui::Input::Kind::Accept);
    in.window = before;
    in.control = control;
    in.text = *v;
    ws.ui.post(in);
    return pass();
  });
}

// Each key is parsed and posted to the front window in turn. An unknown key fails the step, but
// the keys before it have already been posted.
Outcome key(Workstation& ws, const Args& a) {
  if (a.empty()) return usage("key KEYS");
  for (const Token& t : a) {
    auto k = ui::parseKey(t.text);
    if (!k) return fail("unknown key " + t.text);
    ui::Input in = input(ui::Input::Kind::Key);
    in.key = *k;
    if (Outcome o = toFront(ws, in); !o.ok) return o;
  }
  return pass();
}

// select / double-click / right-click: CONTROL and a row number.
StepFn listStep(const char* usageText, ui::Input::Kind kind, int mouseKey, ui::ListZone zone) {
  // The row must be an integer, and it is passed on unchecked. A mouse hit on a cell is preceded
  // by a Select of the same row, so double-click and right-click act on that row. The select step
  // itself posts only the Select.
  return [=](Workstation& ws, const Args& a) {
    long long n = 0;
    if (a.size() != 2 || !toInt(a[1].text, n)) return usage(usageText);
    ui::Input in = input(kind);
    in.key = mouseKey;
    in.zone = zone;
    in.row = static_cast<int>(n);
    if (kind == ui::Input::Kind::Mouse && zone == ui::ListZone::Cell) {
      // A click on a row selects it first.
      ui::Input sel = input(ui::Input::Kind::Select);
      sel.row = in.row;
      if (Outcome o = toControl(ws, a[0], sel); !o.ok) return o;
    }
    return toControl(ws, a[0], in);
  };
}

// A mouse hit on a list's header (or on the divider right of a column) at column `column`.
Outcome headerHit(Workstation& ws, const Token& list, int key, long long column,
                  ui::ListZone zone = ui::ListZone::Header) {
  // The column is passed as given and no row is set; the zone defaults to the header.
  ui::Input in = input(ui::Input::Kind::Mouse);
  in.key = key;
  in.zone = zone;
  in.column = static_cast<int>(column);
  return toControl(ws, list, in);
}

// header-click / header-right-click / header-fit: the hits a mouse gives, as the desktop posts
// them: a press and a release; for a double click a press, a release, the double click and its
// release.
StepFn headerStep(const char* usageText, std::vector<int> keys, ui::ListZone zone) {
  // The column must be 1 or more. Keys are posted in order, and the first failure stops the rest.
  // For example, header-click 2 posts a left press then a left release on column 2.
  return [=](Workstation& ws, const Args& a) {
    long long column = 0;
    if (a.size() != 2 || !toInt(a[1].text, column) || column < 1) return usage(usageText);
    for (int key : keys)
      if (Outcome o = headerHit(ws, a[0], key, column, zone); !o.ok) return o;
    return pass();
  };
}

// header-drag: as the desktop posts a drag on a list's header: the press on column FROM, a move
// over each column on the way, the release on column TO.
Outcome headerDrag(Workstation& ws, const Args& a) {
  // From 1 to 3 posts press 1, move 2, move 3, release 3; from 3 to 1 moves over 2 then 1. When
  // from equals to, one move over that column is posted, so the release still follows a move.
  long long from = 0;
  long long to = 0;
  if (a.size() != 3 || !toInt(a[1].text, from) || !toInt(a[2].text, to) || from < 1 || to < 1)
    return usage("header-drag CONTROL FROM TO");
  if (Outcome o = headerHit(ws, a[0], ui::KeyMouseLeft, from); !o.ok) return o;
  const long long step = to < from ? -1 : 1;
  for (long long c = from == to ? to : from + step;; c += step) {
    if (Outcome o = headerHit(ws, a[0], ui::KeyMouseMove, c); !o.ok) return o;
    if (c == to) break;
  }
  return headerHit(ws, a[0], ui::KeyMouseLeftUp, to);
}

// The popup is answered by item text. When no enabled item matches, the step fails and quotes the
// whole menu text.
Outcome popup(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("popup \"TEXT\"");
  auto p = ws.driver.popup();
  if (!p) return fail("no popup menu is shown");
  if (!ws.driver.answerPopup(a[0].text))
    return fail("the popup menu " + quote(p->second.menuText) + " has no enabled item " +
                quote(a[0].text));
  return pass();
}

// A wrong button fails, listing every button the message box shows.
Outcome answer(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("answer \"BUTTON\"");
  auto m = ws.driver.message();
  if (!m) return fail("no message box is shown");
  if (ws.driver.answerMessage(a[0].text)) return pass();
  std::string buttons;
  for (const auto& b : m->second.buttons) buttons += " " + quote(b);
  return fail("the message box has no button " + quote(a[0].text) + "; it has" + buttons);
}

// A relative file or folder answer is taken from the program's folder. A colour must resolve to a
// whole integer. cancel-dialog takes no argument and answers with ans as default-built. The result
// of answerDialog is ignored.
StepFn dialogStep(int what) {  // 0 file, 1 folder, 2 colour, 3 cancel
  return [what](Workstation& ws, const Args& a) {
    if (!ws.driver.dialog()) return fail("no standard dialog is shown");
    ui::Answer ans;
    if (what == 3) {
      if (!a.empty()) return usage("cancel-dialog");
    } else {
      if (a.size() != 1) return usage("answer-file PATH / answer-folder PATH / answer-colour N");
      auto v = value(ws, a[0]);
      if (!v) return fail("bad value " + a[0].text);
      ans.ok = true;
      if (what == 2) {
        long long n = 0;
        if (!toInt(*v, n)) return fail("not a colour: " + *v);
        ans.colour = static_cast<int>(n);
      } else {
        std::filesystem::path p(*v);
        ans.path = (p.is_relative() ? ws.program.path() / p : p).string();
      }
    }
    (void)ws.driver.answerDialog(ans);
    return pass();
  };
}

// Converts to hundredths of a second: s×100, m×6000, h×360000, d×8640000, so "5m" becomes 30000.
// The last character is the unit and the rest a non-negative integer. Any other unit is a usage
// error. The driver refuses when the program is not idle.
Outcome advance(Workstation& ws, const Args& a) {
  if (a.size() != 1 || a[0].text.size() < 2) return usage("advance 31s / 5m / 2h / 2d");
  long long n = 0;
  std::string_view t = a[0].text;
  char unit = t.back();
  if (!toInt(t.substr(0, t.size() - 1), n) || n < 0) return usage("advance 31s / 5m / 2h / 2d");
  long long per = unit == 's'   ? 100
                  : unit == 'm' ? 6000
                  : unit == 'h' ? 360000
                  : unit == 'd' ? 8640000
                                : 0;
  if (per == 0) return usage("advance 31s / 5m / 2h / 2d");
  if (!ws.driver.advance(n * per)) return fail("not idle");
  return pass();
}

Outcome clock(Workstation& ws, const Args& a) {
  // Starts from the clock's current date and time, so a part not given keeps its value. Each token
  // must resolve to an integer; one starting with "d:" sets the date and any other sets the time.
  // With no tokens, the clock is set to the values it already has.
  std::int32_t date = ws.clock.today(), time = ws.clock.now();
  for (const Token& t : a) {
    auto v = resolveValue(t);
    long long n = 0;
    if (!v || !toInt(*v, n)) return usage("clock d:YYYY-MM-DD t:HH:MM[:SS]");
    (t.text.starts_with("d:") ? date : time) = static_cast<std::int32_t>(n);
  }
  ws.clock.set(date, time);
  return pass();
}

StepFn frontInput(ui::Input::Kind kind, const char* name) {
  // Takes no arguments and posts one input of the given kind to the window in front.
  return [=](Workstation& ws, const Args& a) {
    if (!a.empty()) return usage(name);
    return toFront(ws, input(kind));
  };
}

// The value is resolved with value(). The write's result decides pass or fail.
Outcome iniStep(Workstation& ws, const Args& a) {
  if (a.size() != 3) return usage("ini SECTION KEY VALUE");
  auto v = value(ws, a[2]);
  if (!v) return fail("bad value " + a[2].text);
  if (!ws.settings.WriteValue(a[0].text, a[1].text, *v)) return fail("the value was not written");
  return pass();
}

// The path lies under the program folder. Missing folders are created with errors ignored, and the
// outcome is the stream's state after writing.
Outcome fileStep(Workstation& ws, const Args& a) {
  if (a.size() != 2) return usage("file PATH \"CONTENT\"");
  auto p = value(ws, a[0]);
  auto c = value(ws, a[1]);
  if (!p || !c) return fail("bad value");
  std::filesystem::path path = ws.program.path() / *p;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << *c;
  return out ? pass() : fail("cannot write " + path.string());
}

// --- checks ---

Outcome expectWindow(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("expect window \"TITLE\"");
  // Checks the front window only, ignoring trailing blanks on either title.
  return looking(ws, [&] {
    ui::Window* w = ws.ui.front();
    if (!w) return fail("no window is open");
    if (rtrim(w->title()) != rtrim(a[0].text))
      return fail("the window in front is " + quote(w->title()));
    return pass();
  });
}

Outcome expectWindows(Workstation& ws, const Args& a) {
  // Frames are left out and both sides are sorted, so order does not matter but repeated titles
  // must repeat. With no tokens the step expects nothing open besides frames.
  return looking(ws, [&] {
    std::vector<std::string> open, want;
    for (ui::Window* w : ws.ui.windows())
      if (w->kind() != ui::WindowKind::Frame) open.push_back(rtrim(w->title()));
    for (const Token& t : a) want.push_back(rtrim(t.text));
    std::sort(open.begin(), open.end());
    std::sort(want.begin(), want.end());
    if (open == want) return pass();
    std::string got;
    for (const auto& t : open) got += " " + quote(t);
    return fail("open besides the frame:" + (got.empty() ? std::string(" none") : got));
  });
}

// The expected text must resolve with value(), and the comparison is exact with no trimming.
Outcome expectMessage(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("expect message \"TEXT\"");
  auto m = ws.driver.message();
  if (!m) return fail("no message box is shown");
  const auto want = value(ws, a[0]);
  if (!want) return usage("expect message \"TEXT\"");
  if (m->second.text != *want) return fail("the message is " + quote(m->second.text));
  return pass();
}

// The popup menu shown reads exactly this menu text ("Queues|-|&Insert|...").
Outcome expectPopup(Workstation& ws, const Args& a) {
  // The raw token text is used without value resolution and must match the popup's menu text
  // exactly.
  if (a.size() != 1) return usage("expect popup \"MENU TEXT\"");
  auto p = ws.driver.popup();
  if (!p) return fail("no popup menu is shown");
  if (p->second.menuText != a[0].text)
    return fail("the popup menu is " + quote(p->second.menuText));
  return pass();
}

// The caption is compared with the raw token, exactly.
Outcome expectCaption(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("expect caption \"TEXT\"");
  auto m = ws.driver.message();
  if (!m) return fail("no message box is shown");
  if (m->second.caption != a[0].text) return fail("the caption is " + quote(m->second.caption));
  return pass();
}

// The icon of the message box shown: none, information, exclamation, question or stop.
Outcome expectIcon(Workstation& ws, const Args& a) {
  // "stop" is the name for Icon::Hand. A name outside the table is a usage error. A shown icon
  // outside the table is reported as "another".
  static const std::pair<const char*, ui::Icon> kIcons[] = {{"none", ui::Icon::None},
                                                            {"information", ui::Icon::Information},
                                                            {"exclamation", ui::Icon::Exclamation},
                                                            {"question", ui::Icon::Question},
                                                            {"stop", ui::Icon::Hand}};
  if (a.size() != 1) return usage("expect icon none|information|exclamation|question|stop");
  auto m = ws.driver.message();
  if (!m) return fail("no message box is shown");
  for (const auto& [name, icon] : kIcons)
    if (a[0].text == name) {
      if (m->second.icon == icon) return pass();
      for (const auto& [shownName, shown] : kIcons)
        if (m->second.icon == shown) return fail(std::string("its icon is ") + shownName);
      return fail("its icon is another");
    }
  return usage("expect icon none|information|exclamation|question|stop");
}

// Fails, quoting the text of the message box that is shown.
Outcome expectNoMessage(Workstation& ws, const Args& a) {
  if (!a.empty()) return usage("expect no-message");
  auto m = ws.driver.message();
  if (m) return fail("a message box is shown: " + quote(m->second.text));
  return pass();
}

// Reads the beep count kept in beepsBefore; "expect beep" passes on one or more.
Outcome expectBeep(Workstation& ws, bool want) {
  if ((ws.beepsBefore > 0) != want)
    return fail(want ? "no beep was sounded" : std::to_string(ws.beepsBefore) + " beep(s)");
  return pass();
}

// Passes once the runtime reports it has ended or no threads remain.
Outcome expectEnded(Workstation& ws, const Args&) {
  if (ws.ui.ended() || ws.ui.threads().empty()) return pass();
  return fail("the program still runs");
}

// The frame's title is compared exactly, with no trimming, unlike window titles.
Outcome expectTitle(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("expect title \"TEXT\"");
  return looking(ws, [&] {
    ui::Window* w = frame(ws);
    if (!w) return fail("no frame is open");
    if (w->title() != a[0].text) return fail("the frame's title is " + quote(w->title()));
    return pass();
  });
}

// The expected text is resolved with value() when possible, else taken as written. Both sides are
// right-trimmed before comparing.
Outcome expectStatus(Workstation& ws, const Args& a) {
  long long zone = 0;
  if (a.size() != 2 || !toInt(a[0].text, zone)) return usage("expect status ZONE \"TEXT\"");
  return looking(ws, [&] {
    ui::Window* w = frame(ws);
    if (!w) return fail("no frame is open");
    std::string got = w->status(static_cast<int>(zone));
    const std::string want = value(ws, a[1]).value_or(a[1].text);
    if (rtrim(got) != rtrim(want)) return fail("zone " + a[0].text + " shows " + quote(got));
    return pass();
  });
}

// An unknown state word never passes. The failure describes the item's whole state, for example
// "the item is visible disabled".
Outcome expectMenu(Workstation& ws, const Args& a) {
  if (a.size() != 2) return usage("expect menu \"PATH\" STATE");
  return looking(ws, [&] {
    ui::Window* w = frame(ws);
    if (!w) return fail("no frame is open");
    const ui::MenuItemState* m = menuAt(*w, a[0]);
    if (!m) return fail("the frame has no menu item " + quote(a[0].text));
    const std::string& s = a[1].text;
    bool ok = s == "hidden"      ? m->hidden
              : s == "visible"   ? !m->hidden
              : s == "disabled"  ? m->disabled
              : s == "enabled"   ? !m->disabled
              : s == "checked"   ? m->checked
              : s == "unchecked" ? !m->checked
                                 : false;
    if (ok) return pass();
    return fail(std::string("the item is") + (m->hidden ? " hidden" : " visible") +
                (m->disabled ? " disabled" : " enabled") + (m->checked ? " checked" : ""));
  });
}

// A value that does not resolve fails, showing what the file holds.
Outcome expectIni(Workstation& ws, const Args& a) {
  if (a.size() != 3) return usage("expect ini SECTION KEY \"VALUE\"");
  auto v = value(ws, a[2]);
  std::string got = ws.settings.ReadValue(a[0].text, a[1].text);
  if (!v || got != *v) return fail("the configuration file holds " + quote(got));
  return pass();
}

// Compares bytes exactly, after reading the file in binary mode.
Outcome expectFile(Workstation& ws, const Args& a) {
  if (a.size() != 2) return usage("expect file PATH \"CONTENT\"");
  auto p = value(ws, a[0]);
  auto c = value(ws, a[1]);
  if (!p || !c) return fail("bad value");
  bool ok = false;
  std::string got = readFile(ws.program.path() / *p, ok);
  if (!ok) return fail("no file " + *p);
  if (got != *c) return fail("the file holds " + quote(got));
  return pass();
}

Outcome expectFileExists(Workstation& ws, const Args& a) {
  if (a.size() != 1) return usage("expect file-exists PATH");
  auto p = value(ws, a[0]);
  if (!p) return fail("bad value");
  std::error_code ec;
  if (!std::filesystem::exists(ws.program.path() / *p, ec)) return fail("no file " + *p);
  return pass();
}

// expect CONTROL WORD ...
using ControlCheck =
    std::function<Outcome(Workstation&, const ui::Window&, const ui::ControlState&, const Args&)>;

// An argCount of 0 accepts any count of two or more. a[0] names the control and a[1] is the
// check's word; only a[2] onward reach the check. A name that finds a menu item has no control
// state and fails.
StepFn controlStep(std::size_t argCount, const char* usageText, ControlCheck check) {
  return [=](Workstation& ws, const Args& a) {
    if (a.size() < 2 || (argCount != 0 && a.size() != argCount)) return usage(usageText);
    return looking(ws, [&] {
      Found f = findControl(ws, a[0]);
      if (!f.error.empty()) return fail(f.error);
      const ui::ControlState* c = f.window->control(f.control);
      if (!c) return fail("the control is a menu item");
      Args rest(a.begin() + 2, a.end());
      return check(ws, *f.window, *c, rest);
    });
  };
}

// Passes when the bool member chosen by field equals want.
ControlCheck flag(bool ui::ControlState::*field, bool want, const char* what) {
  return [=](Workstation&, const ui::Window&, const ui::ControlState& c, const Args&) {
    if ((c.*field) == want) return pass();
    return fail(std::string("the control is not ") + what);
  };
}

// r[0] is parsed as the expected integer and compared with the int member chosen by field.
ControlCheck number(int ui::ControlState::*field, const char* what) {
  return [=](Workstation&, const ui::Window&, const ui::ControlState& c, const Args& r) {
    long long n = 0;
    if (!toInt(r[0].text, n)) return fail(std::string("not a number: ") + r[0].text);
    if (c.*field == n) return pass();
    return fail(std::string("its ") + what + " is " + std::to_string(c.*field));
  };
}

// --- lists: every row a user reaches by scrolling ---

ui::Window* windowById(Workstation& ws, ui::WindowId id) {
  // Finds a window again by id, because one found earlier may have closed; returns null when it is
  // gone.
  for (ui::Window* w : ws.ui.windows())
    if (w->id() == id) return w;
  return nullptr;
}

// The list the token names, with what its reach answered on the list window's own thread (a
// list without a reach holds all its rows and answers nothing).
struct ListAnswer {
  // window and control let the list be found again later by id and number.
  ui::WindowId window = 0;
  int control = 0;
  bool reached = false;  // the list has a reach, and `answer` is what it said
  // Holds the reach's answer only when reached is true.
  std::int64_t answer = 0;
};

std::variant<ListAnswer, Outcome> askList(
    Workstation& ws, const Token& name,
    const std::function<std::int64_t(const ui::ListReach&)>& ask) {
  // The question runs as a task on the list window's own thread. The answer lives in a shared
  // optional, so the task can still write it safely if it runs after this frame's looking call.
  // The task finds the window again by id and leaves the answer empty if the window or its reach
  // has gone. A list without a reach returns with reached false and is never asked.
  ListAnswer out;
  auto answer = std::make_shared<std::optional<std::int64_t>>();
  Outcome o = looking(ws, [&] {
    Found f = findControl(ws, name);
    if (!f.error.empty()) return fail(f.error);
    const ui::ControlState* c = f.window->control(f.control);
    if (!c || c->kind != ui::ControlKind::List) return fail(name.text + " is not a list");
    out.window = f.window->id();
    out.control = f.control;
    const ui::ListReach* reach = f.window->listReach(f.control);
    if (!reach) return pass();
    out.reached = true;
    const bool posted =
        ws.ui.postTask(f.window->thread(), [&ws, answer, ask, id = out.window, n = out.control] {
          ui::Window* w = windowById(ws, id);
          const ui::ListReach* r = w ? w->listReach(n) : nullptr;
          if (r) *answer = ask(*r);
        });
    return posted ? pass() : fail("the list's thread takes no task");
  });
  if (!o.ok) return o;
  if (!out.reached) return out;
  // An empty looking call gives the posted task its turn before the answer is read. If there is
  // still no answer, that thread did not run it.
  if (Outcome idle = looking(ws, [] { return pass(); }); !idle.ok) return idle;
  if (!answer->has_value())
    return fail("the list did not answer: its thread is busy elsewhere (a message box?)");
  out.answer = **answer;
  return out;
}

// The count from rowsInAll is used when the reach has one. Without a reach, or when the answer is
// -1, the count of rows held is used. The failure shows both, for example "25 rows in all (10 on
// show)".
Outcome expectRows(Workstation& ws, const Args& a) {
  long long n = 0;
  if (a.size() != 3 || !toInt(a[2].text, n)) return usage("expect CONTROL rows N");
  auto asked = askList(ws, a[0], [](const ui::ListReach& r) {
    return r.rowsInAll ? r.rowsInAll() : std::int64_t{-1};
  });
  if (auto* o = std::get_if<Outcome>(&asked)) return *o;
  const ListAnswer& l = std::get<ListAnswer>(asked);
  return looking(ws, [&] {
    ui::Window* w = windowById(ws, l.window);
    const ui::ControlState* c = w ? w->control(l.control) : nullptr;
    if (!c) return fail("the list's window has closed");
    const std::int64_t all =
        l.reached && l.answer >= 0 ? l.answer : static_cast<std::int64_t>(c->rows.size());
    if (all == n) return pass();
    return fail("the list has " + std::to_string(all) + " rows in all (" +
                std::to_string(c->rows.size()) + " on show)");
  });
}

// scrollTo(n) brings row n into the rows held and answers its 1-based place among them, which is
// the row read. Without a reach, row n is read directly. Cells are compared trimmed on both sides.
// An unquoted * skips a column; giving fewer cells than shown is fine, giving more fails.
Outcome expectRow(Workstation& ws, const Args& a) {
  long long n = 0;
  if (a.size() < 3 || !toInt(a[2].text, n)) return usage("expect CONTROL row R \"CELL\" ...");
  auto asked = askList(ws, a[0], [n](const ui::ListReach& r) {
    return r.scrollTo ? std::int64_t{r.scrollTo(n)} : std::int64_t{-1};
  });
  if (auto* o = std::get_if<Outcome>(&asked)) return *o;
  const ListAnswer& l = std::get<ListAnswer>(asked);
  return looking(ws, [&] {
    ui::Window* w = windowById(ws, l.window);
    const ui::ControlState* c = w ? w->control(l.control) : nullptr;
    if (!c) return fail("the list's window has closed");
    // Without a reach the rows held are all the rows.
    const long long at = l.reached && l.answer >= 0 ? l.answer : n;
    if (at < 1 || at > static_cast<long long>(c->rows.size()))
      return fail("the list has no row " + std::to_string(n) + "; it shows " +
                  std::to_string(c->rows.size()) + " rows");
    const auto& cells = c->rows[static_cast<std::size_t>(at - 1)].cells;
    std::string got;
    for (const auto& cell : cells) got += " " + quote(trim(cell));
    for (std::size_t i = 3; i < a.size(); ++i) {
      if (!a[i].quoted && a[i].text == "*") continue;
      auto v = value(ws, a[i]);
      const std::size_t col = i - 3;
      if (col >= cells.size() || !v || trim(cells[col]) != trim(*v))
        return fail("row " + a[2].text + " shows" + got);
    }
    return pass();
  });
}

}  // namespace

// Each step is registered under the words a scenario writes. right-click posts only a right
// release, where TestWindow opens its popup. header-fit posts a press, a release, the double click
// and its release on the divider.
void registerUiSteps(StepTable& s) {
  using K = ui::Input::Kind;
  s.add("call", call);
  s.add("menu", menu);
  s.add("press", press);
  s.add("focus", focus);
  s.add("type", type);
  s.add("key", key);
  s.add("select", listStep("select CONTROL ROW", K::Select, ui::KeyNone, ui::ListZone::Cell));
  s.add("double-click",
        listStep("double-click CONTROL ROW", K::Mouse, ui::KeyMouseLeft2, ui::ListZone::Cell));
  s.add("right-click",
        listStep("right-click CONTROL ROW", K::Mouse, ui::KeyMouseRightUp, ui::ListZone::Cell));
  s.add("header-click", headerStep("header-click CONTROL COLUMN",
                                   {ui::KeyMouseLeft, ui::KeyMouseLeftUp}, ui::ListZone::Header));
  s.add("header-right-click",
        headerStep("header-right-click CONTROL COLUMN", {ui::KeyMouseRight, ui::KeyMouseRightUp},
                   ui::ListZone::Header));
  s.add("header-fit",
        headerStep("header-fit CONTROL COLUMN",
                   {ui::KeyMouseLeft, ui::KeyMouseLeftUp, ui::KeyMouseLeft2, ui::KeyMouseLeftUp},
                   ui::ListZone::Divider));
  s.add("header-drag", headerDrag);
  s.add("popup", popup);
  s.add("answer", answer);
  s.add("answer-file", dialogStep(0));
  s.add("answer-folder", dialogStep(1));
  s.add("answer-colour", dialogStep(2));
  s.add("cancel-dialog", dialogStep(3));
  s.add("advance", advance);
  s.add("clock", clock);
  s.add("blur", frontInput(K::Deactivate, "blur"));
  s.add("refocus", frontInput(K::Activate, "refocus"));
  s.add("close", frontInput(K::Close, "close"));
  s.add("ini", iniStep);
  s.add("file", fileStep);

  s.add("expect window", expectWindow);
  s.add("expect windows", expectWindows);
  s.add("expect message", expectMessage);
  s.add("expect caption", expectCaption);
  s.add("expect icon", expectIcon);
  s.add("expect popup", expectPopup);
  s.add("expect no-message", expectNoMessage);
  s.add("expect beep", [](Workstation& ws, const Args&) { return expectBeep(ws, true); });
  s.add("expect no-beep", [](Workstation& ws, const Args&) { return expectBeep(ws, false); });
  s.add("expect ended", expectEnded);
  s.add("expect title", expectTitle);
  s.add("expect status", expectStatus);
  s.add("expect menu", expectMenu);
  s.add("expect ini", expectIni);
  s.add("expect file", expectFile);
  s.add("expect file-exists", expectFileExists);

  s.add(
      "expect-control text",
      controlStep(3, "expect CONTROL text \"TEXT\"",
                  [](Workstation& ws, const ui::Window&, const ui::ControlState& c, const Args& r) {
                    // The expected text is resolved with value() when possible, else taken as
                    // written. Trailing blanks are ignored on both sides.
                    const std::string want = value(ws, r[0]).value_or(r[0].text);
                    if (rtrim(c.text) == rtrim(want)) return pass();
                    return fail("it shows " + quote(c.text));
                  }));
  s.add("expect-control value", controlStep(3, "expect CONTROL value VALUE",
                                            [](Workstation& ws, const ui::Window&,
                                               const ui::ControlState& c, const Args& r) {
                                              // The control's value is turned into text with
                                              // valueText. The expected value must resolve, or the
                                              // check fails.
                                              auto v = value(ws, r[0]);
                                              std::string got = ui::valueText(c.value);
                                              if (v && rtrim(got) == rtrim(*v)) return pass();
                                              return fail("it holds " + quote(got));
                                            }));
  s.add("expect-control hidden",
        controlStep(2, "expect CONTROL hidden", flag(&ui::ControlState::hidden, true, "hidden")));
  s.add("expect-control visible", controlStep(2, "expect CONTROL visible",
                                              flag(&ui::ControlState::hidden, false, "visible")));
  s.add("expect-control disabled",
        controlStep(2, "expect CONTROL disabled",
                    flag(&ui::ControlState::disabled, true, "disabled")));
  s.add("expect-control enabled", controlStep(2, "expect CONTROL enabled",
                                              flag(&ui::ControlState::disabled, false, "enabled")));
  s.add("expect-control colour",
        controlStep(3, "expect CONTROL colour N", number(&ui::ControlState::colour, "colour")));
  s.add("expect-control background",
        controlStep(3, "expect CONTROL background N",
                    number(&ui::ControlState::background, "background")));
  s.add("expect-control tip",
        controlStep(3, "expect CONTROL tip \"TEXT\"",
                    [](Workstation&, const ui::Window&, const ui::ControlState& c, const Args& r) {
                      // The tip is compared with the raw token, exactly.
                      if (c.tip == r[0].text) return pass();
                      return fail("its tip is " + quote(c.tip));
                    }));
  s.add(
      "expect-control image",
      controlStep(3, "expect CONTROL image \"FILE\"",
                  [](Workstation& ws, const ui::Window&, const ui::ControlState& c, const Args& r) {
                    // The image is compared exactly, using the resolved value or else the raw
                    // token.
                    const std::string want = value(ws, r[0]).value_or(r[0].text);
                    if (c.image == want) return pass();
                    return fail("its image is " + quote(c.image));
                  }));
  s.add("expect-control focus",
        controlStep(2, "expect CONTROL focus",
                    [](Workstation&, const ui::Window& w, const ui::ControlState& c, const Args&) {
                      // Passes when the window's focus number equals this control's number.
                      if (w.focus() == c.number) return pass();
                      return fail("the focus is on #" + std::to_string(w.focus()));
                    }));
  s.add("expect-control header",
        controlStep(4, "expect CONTROL header N \"TEXT\"",
                    [](Workstation&, const ui::Window&, const ui::ControlState& c, const Args& r) {
                      // The column number is 1-based, and header texts are compared right-trimmed.
                      // A ">" sort mark from TestWindow is part of the header. The failure lists
                      // every header.
                      long long n = 0;
                      if (!toInt(r[0].text, n)) return fail("not a number: " + r[0].text);
                      std::string got;
                      for (const auto& col : c.columns) got += " " + quote(col.header);
                      if (n >= 1 && n <= static_cast<long long>(c.columns.size()) &&
                          rtrim(c.columns[static_cast<std::size_t>(n - 1)].header) ==
                              rtrim(r[1].text))
                        return pass();
                      return fail("the list's headers are" + got);
                    }));
  // The column's cells, and its header when named apart ("right centre"), are so justified.
  s.add("expect-control align",
        controlStep(
            0, "expect CONTROL align N CELLS [HEADER] (left|right|centre|decimal)",
            [](Workstation&, const ui::Window&, const ui::ControlState& c, const Args& r) {
              // r holds N, the cells' word and an optional header word; with only two entries the
              // header must read like the cells. A justify of 0 falls back to the column's
              // rightAligned flag. 'L', 'R' and 'C' name left, right and centre, and any other
              // letter is decimal.
              long long n = 0;
              if (r.empty() || r.size() > 3) return usage("expect CONTROL align N CELLS [HEADER]");
              if (!toInt(r[0].text, n) || n < 1 || n > static_cast<long long>(c.columns.size()))
                return fail("the list has no column " + r[0].text);
              if (r.size() < 2) return usage("expect CONTROL align N CELLS [HEADER]");
              const ui::ListColumn& col = c.columns[static_cast<std::size_t>(n - 1)];
              auto named = [&](char j) -> std::string {
                if (j == 0) j = col.rightAligned ? 'R' : 'L';
                return j == 'L' ? "left" : j == 'R' ? "right" : j == 'C' ? "centre" : "decimal";
              };
              const std::string header = named(col.headerJustify);
              const std::string cells = named(col.dataJustify);
              const std::string& wantHeader = r.size() == 3 ? r[2].text : r[1].text;
              if (cells == r[1].text && header == wantHeader) return pass();
              return fail("its header is " + header + ", its cells " + cells);
            }));
  // Whether the user can drag the column's right edge.
  s.add("expect-control sizing",
        controlStep(
            4, "expect CONTROL sizing N resizable|fixed",
            [](Workstation&, const ui::Window&, const ui::ControlState& c, const Args& r) {
              // The column number is 1-based. The word must be "resizable" or "fixed" and is
              // checked against the column's resizable flag.
              long long n = 0;
              if (!toInt(r[0].text, n) || n < 1 || n > static_cast<long long>(c.columns.size()))
                return fail("the list has no column " + r[0].text);
              if (r[1].text != "resizable" && r[1].text != "fixed")
                return usage("expect CONTROL sizing N resizable|fixed");
              const bool resizable = c.columns[static_cast<std::size_t>(n - 1)].resizable;
              if (resizable == (r[1].text == "resizable")) return pass();
              return fail(std::string("the column is ") + (resizable ? "resizable" : "fixed"));
            }));
  s.add("expect-control rows", expectRows);
  s.add("expect-control row", expectRow);
}

}  // namespace trv::scenario
