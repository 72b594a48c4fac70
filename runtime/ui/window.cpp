/*
 * Models one window as the running procedure sees it: the constructor turns a declaration into
 * control states, flat menu items and status zones, and each setter changes that model and reports
 * the change to the runtime's front end while the window is open. Input reaches the window through
 * a queue owned with the runtime under its mutex. accept and poll take queued events, run queued
 * tasks, and pass raw input through translate, which may turn one input into several events. When
 * it does, the follow-on events wait in extra_ and are delivered before anything else in the
 * queue. Each control may be tied to a use variable: display copies that variable into the
 * control, and update writes the control's value back to it.
 */
#include "runtime/ui/window.h"

#include <algorithm>

#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/text/fixed_string.h"
#include "runtime/text/picture.h"
#include "runtime/ui/ui_runtime.h"

namespace trv::ui {
namespace {

// An empty picture means plain text; any other picture that is not a text picture makes the
// control numeric.
bool numericPicture(const std::string& picture) {
  return !picture.empty() && !text::isTextPicture(picture);
}

// Controls that take free text.
bool keepsTypedText(const ControlState& c) {
  // These are the controls where rejected input is kept on screen as typed, rather than just
  // beeped away.
  return (c.kind == ControlKind::Entry || c.kind == ControlKind::Combo ||
          c.kind == ControlKind::Text) &&
         !numericPicture(c.picture);
}

// Flattens the menu tree depth first. Each submenu's items follow their parent item directly, and
// their parent field holds that item's index in out (-1 at top level). Separators get number 0.
// Items without a number take next++, a counter shared across the recursion: with next at 5, the
// items "File", "-", "Exit" get 5, 0 and 6.
void flattenMenu(const std::vector<MenuItemDecl>& items, int parent, int& next,
                 std::vector<MenuItemState>& out) {
  for (const auto& d : items) {
    MenuItemState s;
    s.separator = d.text == "-";
    s.number = s.separator ? 0 : (d.number ? d.number : next++);
    s.equate = d.equate;
    s.text = d.text;
    s.parent = parent;
    s.submenu = !d.items.empty();
    s.hidden = d.hidden;
    s.disabled = d.disabled;
    s.checked = d.checked;
    s.standard = d.standard;
    s.button = d.button;
    s.tip = d.tip;
    out.push_back(s);
    // The item was just pushed, so out.size() - 1 is its index, and its children point back to it.
    if (s.submenu) flattenMenu(d.items, static_cast<int>(out.size()) - 1, next, out);
  }
}

}  // namespace

// controls_ and uses_ are filled in step, so one index from indexOf serves both.
Window::Window(UiRuntime& rt, WindowId id, int thread, WindowDecl decl) : rt_(rt) {
  state_.id = id;
  state_.thread = thread;
  state_.title = std::move(decl.title);
  state_.kind = decl.kind;
  state_.icon = std::move(decl.icon);
  state_.resizable = decl.resizable;
  state_.atPointer = decl.atPointer;
  state_.timerHundredths = decl.timerHundredths;
  // A negative zone count gives no zones rather than a huge resize.
  state_.status.resize(static_cast<std::size_t>(std::max(decl.statusZones, 0)));
  int position = 0;
  int highest = 0;
  for (auto& d : decl.controls) {
    ++position;
    ControlState c;
    // An unnumbered control takes its 1-based place in the declaration. highest then lets
    // unnumbered menu items start above every control number.
    c.number = d.number ? d.number : position;
    highest = std::max(highest, c.number);
    c.kind = d.kind;
    c.equate = d.equate;
    c.useName = d.use ? d.use->name : std::string();
    c.text = d.text;
    c.hidden = d.hidden;
    c.disabled = d.disabled;
    c.readOnly = d.readOnly;
    c.isDefault = d.isDefault;
    c.password = d.password;
    c.font = d.font;
    c.colour = d.colour;
    c.background = d.background;
    c.tip = d.tip;
    c.message = d.message;
    c.cursor = d.cursor;
    c.image = d.image;
    c.picture = d.picture;
    c.parent = d.parent;
    c.row = d.row;
    c.column = d.column;
    c.width = d.width;
    c.height = d.height;
    c.choices = d.choices;
    c.columns = d.columns;
    c.low = d.low;
    c.high = d.high;
    c.cellOf = d.cellOf;
    c.cellColumn = d.cellColumn;
    c.angle = d.angle;
    // A radio's value is its declared value, or else its text without the ampersand.
    c.radioValue = d.kind == ControlKind::Radio
                       ? (d.value.empty() ? withoutAmpersand(d.text) : d.value)
                       : std::string();
    // The width limit is the smaller of the picture width and the use variable's width when both
    // are positive; otherwise it is the larger of the two. A picture of 20 with a variable of 10
    // gives 10; no picture with a variable of 30 gives 30.
    if (!numericPicture(d.picture)) {
      const int pictured = text::pictureWidth(d.picture);
      const int held = d.use ? d.use->width : 0;
      c.maxChars = pictured > 0 && held > 0 ? std::min(pictured, held) : std::max(pictured, held);
    }
    // Checks and numeric entries start with an integer 0, so later number reads of their value
    // find a number.
    if (d.kind == ControlKind::Check) c.value = std::int64_t{0};
    if (d.kind == ControlKind::Entry && numericPicture(d.picture)) c.value = std::int64_t{0};
    controls_.push_back(std::move(c));
    uses_.push_back(Control{std::move(d.use)});
  }
  int next = highest + 1;
  flattenMenu(decl.menu, -1, next, state_.menu);
  // The first control that takes input has the focus until the procedure selects another, so
  // that nothing typed at once is lost; tab sheets and buttons only when there is nothing else.
  const ControlState* first = nullptr;
  for (const auto& c : controls_) {
    if (!takesFocus(c.kind) || c.hidden || c.disabled) continue;
    if (!first) first = &c;
    if (c.kind != ControlKind::Sheet && c.kind != ControlKind::Button) {
      first = &c;
      break;
    }
  }
  if (first) state_.focus = first->number;
}

// close is guarded by open_, so an explicit close before destruction is not repeated.
Window::~Window() {
  close();
}

// Clearing open_ first stops changed and windowChanged from reaching the front end after the
// window has been detached.
void Window::close() {
  if (!open_) return;
  open_ = false;
  rt_.detach(this);
  rt_.frontEnd().windowClosed(id());
}

void Window::post(int event, int control) {
  rt_.postEvent(id(), Event(event, control));
}

// With no deadline the wait cannot time out, so false here always means the window closed.
bool Window::accept(Event& event) {
  return acceptUntil(event, std::nullopt) == Waited::Event;
}

Window::Waited Window::acceptWithin(Event& event, std::chrono::milliseconds timeout) {
  return acceptUntil(event, std::chrono::steady_clock::now() + timeout);
}

// Events already produced by translate are served before the queue. Under the runtime mutex, an
// empty queue marks this thread as waiting on this window until the deadline, then gives up the
// runtime and blocks in acquireLocked until this thread is let run again. After waking, the queue
// may still be empty (a timeout or a spurious wake), so the loop checks the deadline and otherwise
// waits again.
Window::Waited Window::acceptUntil(Event& event,
                                   std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    if (!open_) return Waited::Closed;
    if (!extra_.empty()) {
      event = extra_.front();
      extra_.pop_front();
      return Waited::Event;
    }
    Queued next;
    {
      std::unique_lock lock(rt_.m_);
      if (queue_.empty() && !rt_.ended_) {
        auto& rec = rt_.threads_[thread()];
        rec.state = UiRuntime::ThreadState::WaitingEvent;
        rec.waitingOn = this;
        rec.deadline = deadline;
        rt_.releaseLocked();
        rt_.acquireLocked(lock, thread());
        rec.waitingOn = nullptr;
        rec.deadline.reset();
      }
      // When the runtime has ended, the window closes itself. The lock is dropped first because
      // close calls back into the runtime.
      if (rt_.ended_) {
        lock.unlock();
        close();
        return Waited::Closed;
      }
      if (queue_.empty()) {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return Waited::TimedOut;
        continue;
      }
      next = std::move(queue_.front());
      queue_.pop_front();
      // A timer event leaving the queue clears timerPending_.
      if (auto* e = std::get_if<Event>(&next); e && e->number == EventTimer) timerPending_ = false;
    }
    // Tasks run outside the lock and never end the wait; the loop goes on to the next queued item.
    if (auto* task = std::get_if<Task>(&next)) {
      (*task)();
      continue;
    }
    if (auto* e = std::get_if<Event>(&next)) {
      if (e->number == EventGainFocus) state_.active = true;
      if (e->number == EventLoseFocus) state_.active = false;
      event = *e;
      return Waited::Event;
    }
    // Input that translates to no event is dropped, and the wait continues.
    if (translate(std::get<Input>(next), event)) return Waited::Event;
  }
}

// The non-blocking form of acceptUntil. It stops at a task at the head of the queue and leaves it
// for accept to run. It also returns false when the runtime has ended, without closing the window.
bool Window::poll(Event& event) {
  for (;;) {
    if (!open_) return false;
    if (!extra_.empty()) {
      event = extra_.front();
      extra_.pop_front();
      return true;
    }
    Queued next;
    {
      std::lock_guard lock(rt_.m_);
      if (rt_.ended_ || queue_.empty() || std::holds_alternative<Task>(queue_.front()))
        return false;
      next = std::move(queue_.front());
      queue_.pop_front();
      if (auto* e = std::get_if<Event>(&next); e && e->number == EventTimer) timerPending_ = false;
    }
    if (auto* e = std::get_if<Event>(&next)) {
      if (e->number == EventGainFocus) state_.active = true;
      if (e->number == EventLoseFocus) state_.active = false;
      event = *e;
      return true;
    }
    if (translate(std::get<Input>(next), event)) return true;
  }
}

// --- controls ---

int Window::indexOf(int number) const {
  // A linear search that returns the first control with that number, or -1.
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].number == number) return static_cast<int>(i);
  return -1;
}

const ControlState* Window::control(int number) const {
  int i = indexOf(number);
  return i < 0 ? nullptr : &controls_[static_cast<std::size_t>(i)];
}

ControlState* Window::find(int number) {
  int i = indexOf(number);
  return i < 0 ? nullptr : &controls_[static_cast<std::size_t>(i)];
}

const std::optional<UseVar>& Window::useOf(int number) const {
  // The static empty optional lets the function return a reference even for an unknown control
  // number.
  static const std::optional<UseVar> none;
  int i = indexOf(number);
  return i < 0 ? none : uses_[static_cast<std::size_t>(i)].use;
}

std::string Window::text(int number) const {
  const auto* c = control(number);
  return c ? c->text : std::string();
}

Value Window::value(int number) const {
  const auto* c = control(number);
  return c ? c->value : Value{};
}

int Window::selected(int number) const {
  const auto* c = control(number);
  return c ? c->selected : 0;
}

// Nothing is sent to the front end once the window is closed.
void Window::changed(const ControlState& c) {
  if (open_) rt_.frontEnd().controlChanged(id(), c);
}

namespace {

// Keys that a front end keeps for itself unless the window asks for them: a click on the window
// itself (off its lists) is one of them.
bool passedOnRequest(int key) {
  // Modifier bits are stripped before the key is compared. Any Ctrl or Alt combination, Print
  // Screen, and the whole mouse key range all count.
  const int plain = key & ~kModifierMask;
  return (key & (kCtrl | kAlt)) != 0 || plain == KeyPrintScreen ||
         (plain >= KeyMouseLeft && plain <= KeyMouseMove);
}

bool moves(int key) {
  switch (key) {
    case KeyUp:
    case KeyDown:
    case KeyLeft:
    case KeyRight:
    case KeyPgUp:
    case KeyPgDn:
    case KeyHome:
    case KeyEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

// alerts_ records every alerted key and ignores repeats. Only keys the front end must pass on, and
// movement keys, are copied into the window state for the front end. Other keys are kept here
// alone and cause no window update.
void Window::alert(int key) {
  if (!alerts_.insert(key).second) return;
  if (passedOnRequest(key)) {
    state_.passedKeys.push_back(key);
  } else if (moves(key)) {
    state_.alertedMoves.push_back(key);
  } else {
    return;
  }
  windowChanged();
}

// Mirrors alert: a key that was never alerted changes nothing.
void Window::unalert(int key) {
  if (alerts_.erase(key) == 0) return;
  if (passedOnRequest(key)) {
    std::erase(state_.passedKeys, key);
  } else if (moves(key)) {
    std::erase(state_.alertedMoves, key);
  } else {
    return;
  }
  windowChanged();
}

void Window::windowChanged() {
  if (open_) rt_.frontEnd().windowChanged(state_);
}

// Stores a value the way each kind of control holds it. Kinds not listed in the switch fall
// through to the picture handling below it.
void Window::applyValue(ControlState& c, const Value& v) {
  switch (c.kind) {
    case ControlKind::Check:
      c.value = std::int64_t{valueNumber(v) != 0 ? 1 : 0};
      return;
    // selected becomes the 1-based place, among this option's radios, of the radio whose value
    // matches case-insensitively; the last match wins and 0 means none. With radios "Yes" and
    // "No", the value "no" gives 2.
    case ControlKind::Option: {
      c.value = v;
      c.selected = 0;
      int position = 0;
      std::string want = valueText(v);
      for (const auto& r : controls_) {
        if (r.kind != ControlKind::Radio || r.parent != c.number) continue;
        ++position;
        if (text::equalNoCase(r.radioValue, want)) c.selected = position;
      }
      return;
    }
    // The shown text becomes the matching choice, or empty when no choice matches. The value is
    // kept as given either way.
    case ControlKind::DropList: {
      c.value = v;
      std::string want = valueText(v);
      c.selected = 0;
      for (std::size_t i = 0; i < c.choices.size(); ++i)
        if (text::equalClipped(c.choices[i], want)) c.selected = static_cast<int>(i) + 1;
      c.text = c.selected ? c.choices[static_cast<std::size_t>(c.selected - 1)] : std::string();
      return;
    }
    case ControlKind::List:
    case ControlKind::Sheet:
      // For lists and sheets the number is also the selected row or tab.
      c.value = std::int64_t{valueNumber(v)};
      c.selected = static_cast<int>(valueNumber(v));
      return;
    case ControlKind::Progress:
      c.value = std::int64_t{valueNumber(v)};
      return;
    case ControlKind::Button:
    case ControlKind::Prompt:
    case ControlKind::Radio:
    case ControlKind::Tab:
    case ControlKind::Group:
    case ControlKind::Box:
    case ControlKind::Line:
    case ControlKind::Image:
      c.value = v;
      return;
    default:
      break;
  }
  // A numeric picture stores an integer and shows it formatted. Plain text is cut to maxChars
  // before it is stored and shown.
  if (numericPicture(c.picture)) {
    std::int64_t n = valueNumber(v);
    c.value = n;
    c.text = std::string(text::clip(text::formatPicture(c.picture, n)));
  } else {
    std::string t = valueText(v);
    if (c.maxChars > 0) t = text::firstCharacters(t, static_cast<std::size_t>(c.maxChars));
    c.value = t;
    c.text = std::string(text::clip(t));
  }
}

// Only free-text controls are checked; every other control reports nothing unstorable.
std::string Window::unstorable(int number) const {
  const ControlState* c = control(number);
  return c && keepsTypedText(*c) ? text::unstorableCharacters(c->text) : std::string();
}

void Window::setText(int number, std::string t) {
  if (auto* c = find(number)) {
    c->text = std::move(t);
    changed(*c);
  }
}

void Window::setValue(int number, Value v) {
  if (auto* c = find(number)) {
    applyValue(*c, v);
    changed(*c);
  }
}

// For drop lists and combos, an index outside 1..choices sets selected to 0 and leaves the value
// and text alone. For an option, the value comes from the index-th radio when there is one, but
// selected takes the index either way.
void Window::setSelected(int number, int index) {
  auto* c = find(number);
  if (!c) return;
  if (c->kind == ControlKind::DropList || c->kind == ControlKind::Combo) {
    if (index >= 1 && index <= static_cast<int>(c->choices.size())) {
      c->selected = index;
      c->value = c->choices[static_cast<std::size_t>(index - 1)];
      c->text = valueText(c->value);
    } else {
      c->selected = 0;
    }
  } else if (c->kind == ControlKind::Option) {
    int position = 0;
    for (const auto& r : controls_)
      if (r.kind == ControlKind::Radio && r.parent == c->number && ++position == index)
        c->value = r.radioValue;
    c->selected = index;
  } else {
    c->selected = index;
    if (c->kind == ControlKind::List || c->kind == ControlKind::Sheet)
      c->value = std::int64_t{index};
  }
  changed(*c);
}

// Each generated setter ignores unknown control numbers, moves the new field in and notifies the
// front end.
#define TRV_SETTER(NAME, TYPE, FIELD)     \
  void Window::NAME(int number, TYPE v) { \
    if (auto* c = find(number)) {         \
      c->FIELD = std::move(v);            \
      changed(*c);                        \
    }                                     \
  }
TRV_SETTER(setHidden, bool, hidden)
TRV_SETTER(setDisabled, bool, disabled)
TRV_SETTER(setReadOnly, bool, readOnly)
TRV_SETTER(setFont, Font, font)
TRV_SETTER(setTip, std::string, tip)
TRV_SETTER(setImage, std::string, image)
TRV_SETTER(setChoices, std::vector<std::string>, choices)
TRV_SETTER(setColumns, std::vector<ListColumn>, columns)
#undef TRV_SETTER

void Window::setRows(int number, std::vector<ListRow> rows) {
  if (auto* c = find(number)) {
    c->rows = std::move(rows);
    // The selection is pulled back to the new row count, so clearing the rows leaves 0.
    if (c->selected > static_cast<int>(c->rows.size()))
      c->selected = static_cast<int>(c->rows.size());
    changed(*c);
  }
}

void Window::setPlace(int number, int row, int column, int width, int height) {
  if (auto* c = find(number)) {
    c->row = std::max(0, row);
    c->column = std::max(0, column);
    c->width = std::max(0, width);
    c->height = std::max(0, height);
    changed(*c);
  }
}

void Window::setListLines(int number, int lineHeight, bool horizontalBar, bool verticalBar) {
  if (auto* c = find(number)) {
    // The line height is clamped to 0..255.
    c->lineHeight = std::clamp(lineHeight, 0, 255);
    c->horizontalBar = horizontalBar;
    c->verticalBar = verticalBar;
    changed(*c);
  }
}

void Window::setListPage(int number, std::optional<ListPage> page) {
  // Applies only to lists, and sends nothing when the page is unchanged.
  if (auto* c = find(number); c && c->kind == ControlKind::List && c->page != page) {
    c->page = page;
    changed(*c);
  }
}

void Window::setHeaderMarks(int number, int pressed, std::string dragged) {
  // Notifies only when the pressed header or the dragged header actually changes.
  if (auto* c = find(number); c && (c->pressedHeader != pressed || c->dragHeader != dragged)) {
    c->pressedHeader = pressed;
    c->dragHeader = std::move(dragged);
    changed(*c);
  }
}

void Window::setListReach(int number, ListReach reach) {
  // A reach with neither field set removes the entry. Otherwise the reach is stored only for an
  // existing control, and the front end is not told.
  if (!reach.rowsInAll && !reach.scrollTo) {
    reach_.erase(number);
  } else if (find(number)) {
    reach_[number] = std::move(reach);
  }
}

const ListReach* Window::listReach(int number) const {
  auto it = reach_.find(number);
  return it == reach_.end() ? nullptr : &it->second;
}

void Window::setColours(int number, int colour, int background) {
  if (auto* c = find(number)) {
    c->colour = colour;
    c->background = background;
    changed(*c);
  }
}

void Window::select(int number) {
  // Every call is counted, including calls for unknown controls, which otherwise change nothing.
  ++selectCount_;
  if (!find(number)) return;
  state_.focus = number;
  windowChanged();
}

// Number 0 means every control. Controls with no use variable or no getter are skipped.
void Window::display(int number) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (number != 0 && controls_[i].number != number) continue;
    const auto& use = uses_[i].use;
    if (!use || !use->get) continue;
    applyValue(controls_[i], use->get());
    changed(controls_[i]);
  }
}

void Window::update(int number) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (number != 0 && controls_[i].number != number) continue;
    // A hidden control holds what was last shown in it: it must not write that over a visible
    // control of the same field.
    if (number == 0 && controls_[i].hidden) continue;
    const auto& use = uses_[i].use;
    // The value is written back without any front-end notice, since the control itself does not
    // change.
    if (use && use->set) use->set(controls_[i].value);
  }
}

// --- the window ---

void Window::setTitle(std::string title) {
  state_.title = std::move(title);
  windowChanged();
}

void Window::setBusy(bool busy) {
  if (state_.busy == busy) return;
  state_.busy = busy;
  windowChanged();
}

void Window::setTimer(int hundredths) {
  {
    // timerDue_ and timerHolds_ are changed only under the runtime mutex in this file. The next
    // tick falls due one interval from now: at 1000 with an interval of 50, it is due at 1050. A
    // negative interval becomes 0.
    std::lock_guard lock(rt_.m_);
    state_.timerHundredths = std::max(hundredths, 0);
    timerDue_ = rt_.clock().monotonicHundredths() + state_.timerHundredths;
  }
  windowChanged();
}

// Holds nest. Each hold needs a matching releaseTimer before the timer restarts.
void Window::holdTimer() {
  std::lock_guard lock(rt_.m_);
  ++timerHolds_;
}

void Window::releaseTimer() {
  std::lock_guard lock(rt_.m_);
  if (timerHolds_ == 0) return;
  // A release without a hold is ignored. The last release restarts a full interval from now, not
  // from the old due time.
  if (--timerHolds_ == 0) timerDue_ = rt_.clock().monotonicHundredths() + state_.timerHundredths;
}

void Window::setPlacement(const Placement& placement) {
  state_.placement = placement;
  windowChanged();
}

void Window::setIconized(bool iconized) {
  // The placement goes through setPlacement only when the iconized flag changes, so an unchanged
  // flag sends no update.
  if (state_.placement.iconized == iconized) return;
  Placement p = state_.placement;
  p.iconized = iconized;
  setPlacement(p);
}

const MenuItemState* Window::menuItem(int number) const {
  // Separators all carry number 0, so they are never matched.
  for (const auto& m : state_.menu)
    if (!m.separator && m.number == number) return &m;
  return nullptr;
}

// Only the first item with the number changes; unknown numbers send no update.
#define TRV_MENU_SETTER(NAME, FIELD)            \
  void Window::NAME(int number, bool v) {       \
    for (auto& m : state_.menu)                 \
      if (!m.separator && m.number == number) { \
        m.FIELD = v;                            \
        windowChanged();                        \
        return;                                 \
      }                                         \
  }
TRV_MENU_SETTER(setMenuHidden, hidden)
TRV_MENU_SETTER(setMenuDisabled, disabled)
TRV_MENU_SETTER(setMenuChecked, checked)
#undef TRV_MENU_SETTER

std::string Window::status(int zone) const {
  // Zones are 1-based; a zone out of range reads as empty.
  if (zone < 1 || zone > static_cast<int>(state_.status.size())) return {};
  return state_.status[static_cast<std::size_t>(zone - 1)];
}

void Window::setStatus(int zone, std::string t) {
  // Writing past the last zone adds empty zones up to it, while zone 0 or below is ignored.
  if (zone < 1) return;
  if (zone > static_cast<int>(state_.status.size()))
    state_.status.resize(static_cast<std::size_t>(zone));
  state_.status[static_cast<std::size_t>(zone - 1)] = std::move(t);
  windowChanged();
}

WindowSnapshot Window::snapshot() const {
  return WindowSnapshot{state_, controls_};
}

// --- input ---

int Window::nextFocusable(int from, int step) const {
  // Steps by step (1 or -1) with wraparound and returns the first control that can take focus, or
  // 0. An unknown starting control makes the first try index 0 going forward and the last index
  // going back. The double modulo keeps negative steps in range: with 4 controls, start 0 and step
  // -1, k = 1 gives (-1 % 4 + 4) % 4 = 3. After a full cycle the starting control itself may be
  // returned.
  int n = static_cast<int>(controls_.size());
  if (n == 0) return 0;
  int start = indexOf(from);
  if (start < 0) start = step > 0 ? n - 1 : 0;
  for (int k = 1; k <= n; ++k) {
    const auto& c = controls_[static_cast<std::size_t>(((start + step * k) % n + n) % n)];
    // An entry that takes no input is passed over.
    const bool shows = c.kind == ControlKind::Entry && c.readOnly;
    if (takesFocus(c.kind) && !c.hidden && !c.disabled && !shows) return c.number;
  }
  return 0;
}

bool Window::press(ControlState& c, Event& out) {
  // Pressing a hidden or disabled control beeps and gives no event.
  if (c.hidden || c.disabled) {
    rt_.beep();
    return false;
  }
  out = Event(EventAccepted, c.number);
  switch (c.kind) {
    case ControlKind::Button:
      break;
    // A check toggles and writes the change straight back to its use variable.
    case ControlKind::Check:
      c.value = std::int64_t{valueNumber(c.value) ? 0 : 1};
      changed(c);
      update(c.number);
      break;
    // A radio sets its parent option, and the event names the option, not the radio.
    case ControlKind::Radio: {
      ControlState* opt = find(c.parent);
      if (!opt || opt->kind != ControlKind::Option || opt->disabled) return false;
      applyValue(*opt, c.radioValue);
      changed(*opt);
      update(opt->number);
      out.control = opt->number;
      break;
    }
    // position ends as the tab's 1-based place among its sheet's tabs. The loop always reaches it,
    // because c is one of those tabs.
    case ControlKind::Tab: {
      ControlState* sh = find(c.parent);
      if (!sh) return false;
      int position = 0;
      for (const auto& t : controls_)
        if (t.kind == ControlKind::Tab && t.parent == sh->number) {
          ++position;
          if (t.number == c.number) break;
        }
      applyValue(*sh, std::int64_t{position});
      changed(*sh);
      out = Event(EventNewSelection, sh->number);
      break;
    }
    // Other kinds give no event, though out has already been set to Accepted.
    default:
      return false;
  }
  return true;
}

bool Window::acceptText(ControlState& c, const std::string& typed, Event& out) {
  if (c.hidden || c.disabled || c.readOnly) {
    rt_.beep();
    return false;
  }
  // Typed text ends up in 8-bit record fields. What they cannot hold never reaches the use
  // variable; a text control keeps it as typed, so that nothing vanishes, and the procedure is
  // told.
  if (!text::fromUtf8Strict(typed)) {
    if (keepsTypedText(c)) {
      c.text = c.maxChars > 0 ? text::firstCharacters(typed, static_cast<std::size_t>(c.maxChars))
                              : typed;
      changed(c);
      select(c.number);
      out = Event(EventRejected, c.number);
    }
    rt_.beep();
    return keepsTypedText(c);
  }
  // A numeric entry is read back through its picture, with this year (or 2000 when the date cannot
  // be had) given to the picture. A spin's range is enforced only when high > low. Text that
  // cannot be read beeps and keeps the focus on the control.
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Combo:
    case ControlKind::Spin:
    case ControlKind::Text:
      if (numericPicture(c.picture)) {
        auto civil = text::civilDate(rt_.clock().today());
        auto n = text::deformatPicture(c.picture, typed, civil ? civil->year : 2000);
        if (!n || (c.kind == ControlKind::Spin && c.high > c.low && (*n < c.low || *n > c.high))) {
          rt_.beep();
          select(c.number);
          return false;
        }
        applyValue(c, *n);
      } else {
        applyValue(c, typed);
      }
      break;
    // A drop list accepts only text that matches one of its choices.
    case ControlKind::DropList: {
      auto it = std::find_if(c.choices.begin(), c.choices.end(),
                             [&](const std::string& s) { return text::equalClipped(s, typed); });
      if (it == c.choices.end()) {
        rt_.beep();
        return false;
      }
      applyValue(c, *it);
      break;
    }
    default:
      return false;
  }
  // A combo's selection follows its text: the last choice that matches, or 0.
  if (c.kind == ControlKind::Combo) {
    c.selected = 0;
    for (std::size_t i = 0; i < c.choices.size(); ++i)
      if (text::equalClipped(c.choices[i], c.text)) c.selected = static_cast<int>(i) + 1;
  }
  changed(c);
  update(c.number);
  // A value typed into a drop list, combo or spin is also a new selection, as choosing an item
  // or stepping the spin is.
  if (c.kind == ControlKind::DropList || c.kind == ControlKind::Combo ||
      c.kind == ControlKind::Spin) {
    out = Event(EventNewSelection, c.number);
    // The Accepted event waits in extra_ and is delivered by the next accept or poll.
    extra_.push_back(Event(EventAccepted, c.number));
    return true;
  }
  out = Event(EventAccepted, c.number);
  return true;
}

bool Window::key(int k, Event& out) {
  int target = state_.focus;
  // An alerted key takes priority over every built-in meaning. It gives PreAlertKey now and
  // AlertKey next, both for the control that has the focus.
  if (alerted(k)) {
    out = Event(EventPreAlertKey, target, k);
    extra_.push_back(Event(EventAlertKey, target, k));
    return true;
  }
  ControlState* c = find(target);
  switch (k) {
    case KeyEsc:
      // The frame ends the program: one Esc too many after closing its windows must not do that.
      if (state_.kind == WindowKind::Frame) return false;
      out = Event(EventCloseWindow, 0, k);
      return true;
    // Enter presses the focused button. Otherwise it presses the first default button in
    // declaration order.
    case KeyEnter: {
      if (c && c->kind == ControlKind::Button) return press(*c, out);
      for (auto& b : controls_)
        if (b.kind == ControlKind::Button && b.isDefault) return press(b, out);
      return false;
    }
    case KeyTab:
    case KeyTab | kShift: {
      int n = nextFocusable(target, k == KeyTab ? 1 : -1);
      if (n == 0) return false;
      select(n);
      out = Event(EventSelected, n, k);
      return true;
    }
    case ' ':
      if (c && (c->kind == ControlKind::Button || c->kind == ControlKind::Check))
        return press(*c, out);
      return false;
    default:
      return false;
  }
}

// Returns true only when out holds an event. accept and poll call it only with extra_ empty, so
// follow-on events queued here are the next ones delivered.
bool Window::translate(const Input& in, Event& out) {
  using K = Input::Kind;
  switch (in.kind) {
    case K::Press: {
      // A menu item with the number is looked for before any control with the same number.
      if (const MenuItemState* m = menuItem(in.control)) {
        if (m->hidden || m->disabled || m->submenu) return false;
        if (m->standard != StandardAction::None) return false;  // the front end's to do
        out = Event(EventAccepted, m->number);
        return true;
      }
      ControlState* c = find(in.control);
      return c && press(*c, out);
    }
    case K::Focus: {
      ControlState* c = find(in.control);
      if (!c || c->hidden || c->disabled || !takesFocus(c->kind)) return false;
      select(c->number);
      out = Event(EventSelected, c->number);
      return true;
    }
    case K::Accept: {
      ControlState* c = find(in.control);
      return c && acceptText(*c, in.text, out);
    }
    case K::Select: {
      ControlState* c = find(in.control);
      if (!c || c->hidden || c->disabled) return false;
      if (c->kind == ControlKind::List) {
        if (in.row < 1 || in.row > static_cast<int>(c->rows.size())) return false;
        setSelected(c->number, in.row);
        update(c->number);
        out = Event(EventNewSelection, c->number);
        out.row = in.row;
        out.column = in.column;
        out.zone = ListZone::Cell;
        return true;
      }
      if (c->kind == ControlKind::DropList || c->kind == ControlKind::Combo) {
        if (in.row < 1 || in.row > static_cast<int>(c->choices.size())) return false;
        setSelected(c->number, in.row);
        update(c->number);
        out = Event(EventNewSelection, c->number);
        out.row = in.row;
        extra_.push_back(Event(EventAccepted, c->number));
        return true;
      }
      return false;
    }
    case K::Key:
      return key(in.key, out);
    // A list click can give up to three events: a new selection, then either the alert pair or,
    // for a double click on a cell, Accepted. The first is returned now and the rest wait in
    // extra_.
    case K::Mouse: {
      if (in.control == 0) {
        // A click on the window itself (a frame's work area) reaches the procedure only as an
        // alert key it asked for.
        if (!alerted(in.key)) return false;
        out = Event(EventPreAlertKey, 0, in.key);
        extra_.push_back(Event(EventAlertKey, 0, in.key));
        return true;
      }
      ControlState* c = find(in.control);
      if (!c || c->hidden || c->disabled || c->kind != ControlKind::List) return false;
      Event hit(0, c->number, in.key);
      hit.row = in.row;
      hit.column = in.column;
      hit.zone = in.zone;
      // Releasing the left button or moving over a row is no choice of it.
      bool chooses = in.key != KeyMouseLeftUp && in.key != KeyMouseMove;
      // The selection changes only when a cell in range other than the current row is clicked.
      if (chooses && in.zone == ListZone::Cell && in.row >= 1 &&
          in.row <= static_cast<int>(c->rows.size()) && c->selected != in.row) {
        setSelected(c->number, in.row);
        update(c->number);
        hit.number = EventNewSelection;
        extra_.push_back(hit);
      }
      if (chooses) select(c->number);
      Event act = hit;
      if (alerted(in.key)) {
        act.number = EventPreAlertKey;
        extra_.push_back(act);
        act.number = EventAlertKey;
        extra_.push_back(act);
      } else if (in.key == KeyMouseLeft2 && in.zone == ListZone::Cell) {
        act.number = EventAccepted;
        extra_.push_back(act);
      }
      if (extra_.empty()) return false;
      out = extra_.front();
      extra_.pop_front();
      return true;
    }
    // A column width change never yields an event of its own.
    case K::ColumnWidth: {
      // The width is kept for the procedure to read back when the drag ends; the release that
      // follows is the event.
      ControlState* c = find(in.control);
      if (!c || c->kind != ControlKind::List || in.column < 1 ||
          in.column > static_cast<int>(c->columns.size()) || in.width < 1)
        return false;
      auto& col = c->columns[static_cast<std::size_t>(in.column - 1)];
      if (col.width != in.width) {
        col.width = in.width;
        update(c->number);
      }
      return false;
    }
    case K::Scroll: {
      // Where the list stands sideways is the procedure's to read when it needs it; no event.
      ControlState* c = find(in.control);
      if (!c || c->kind != ControlKind::List || in.column < 0 ||
          in.column > static_cast<int>(c->columns.size()) || c->scrolledColumns == in.column)
        return false;
      c->scrolledColumns = in.column;
      changed(*c);
      return false;
    }
    // Scroll drags are reported only for pages that have a row count, and wheel rows only for
    // pages that do not.
    case K::ScrollRows: {
      ControlState* c = find(in.control);
      if (!c || c->hidden || c->disabled || !c->page || !c->page->counted() || in.row < 1)
        return false;
      out = Event(EventScrollDrag, c->number);
      out.row = in.row;
      return true;
    }
    case K::WheelRows: {
      ControlState* c = find(in.control);
      if (!c || c->hidden || c->disabled || !c->page || c->page->counted() || in.row == 0)
        return false;
      out = Event(EventWheelRows, c->number);
      out.row = in.row;
      return true;
    }
    case K::Room: {
      // The model keeps it for the owner to read; the front end already shows that size.
      ControlState* c = find(in.control);
      if (!c || !c->page || in.row < 1 || c->roomRows == in.row) return false;
      c->roomRows = in.row;
      out = Event(EventPageRoom, c->number);
      return true;
    }
    case K::Close:
      out = Event(EventCloseWindow);
      return true;
    case K::Activate: {
      {
        // The window is brought to the front under the runtime mutex.
        std::lock_guard lock(rt_.m_);
        rt_.toFrontLocked(this);
      }
      state_.active = true;
      out = Event(EventGainFocus);
      return true;
    }
    case K::Deactivate:
      state_.active = false;
      out = Event(EventLoseFocus);
      return true;
    case K::Place: {
      // The new placement is always stored. Only a change of size, maximized state or shown size
      // raises Sized, so a move alone is stored silently.
      bool sized = in.placement.width != state_.placement.width ||
                   in.placement.height != state_.placement.height ||
                   in.placement.maximized != state_.placement.maximized ||
                   in.placement.shownWidth != state_.placement.shownWidth ||
                   in.placement.shownHeight != state_.placement.shownHeight;
      state_.placement = in.placement;
      if (!sized) return false;
      out = Event(EventSized);
      return true;
    }
  }
  return false;
}

}  // namespace trv::ui
