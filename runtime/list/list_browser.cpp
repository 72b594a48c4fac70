/*
 * Shows a file's records in a list control one page at a time, through a ViewReader ordered by a
 * key or a sort order and a ListPager that holds the page on show. Orders are numbered from 1 as
 * they are added, and a sheet's tabs can choose among them. Keys alerted in the constructor reach
 * handleKey through HandleEvent. There they move the pager, ask for an insert, change or delete
 * through ask_, or drive a locator. Every move ends in moved(), which either redraws through
 * show() or raises a message through the file's sink. The popup text and the actions of ShowPopup
 * are built in the same item order, so that a chosen number maps back to its action.
 */
#include "runtime/list/list_browser.h"

#include <algorithm>

#include "runtime/store/record_codec.h"
#include "runtime/text/charset.h"
#include "runtime/text/fixed_string.h"
#include "runtime/text/picture.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::list {
namespace {

// Every type other than the two string types counts as numeric: its cells are formatted from
// readNumber, and its locator takes only digits.
bool isNumeric(store::FieldType t) {
  return t != store::FieldType::String && t != store::FieldType::CString;
}

// These keys are alerted so that the window reports them as EventAlertKey; handleKey gives each
// one its action.
constexpr int kNavigationKeys[] = {ui::KeyUp,          ui::KeyDown,   ui::KeyPgUp,
                                   ui::KeyPgDn,        ui::KeyHome,   ui::KeyEnd,
                                   ui::KeyInsert,      ui::KeyDelete, ui::KeyEnter | ui::kCtrl,
                                   ui::KeyMouseRightUp};

// Brings row `row` (from 1, of the whole view) onto the page and chooses it, as Home and then
// Page Down until it shows would. Its place on the page from 1; 0 when the view is shorter.
int scrollPagerTo(view::ListPager& pager, std::int64_t row) {
  // Starts from the top and pages down until the row falls on the page. Returns 0 when the top
  // cannot be read or the view is empty.
  if (row < 1 || pager.top() != store::Ok || pager.rows().empty()) return 0;
  std::int64_t first = 1;  // the row number of the page's first row
  while (first + static_cast<std::int64_t>(pager.rows().size()) <= row) {
    const std::int64_t lastRow = pager.rows().back().position.row;
    const auto shown = static_cast<std::int64_t>(pager.rows().size());
    if (pager.pageDown() != store::Ok) return 0;
    // The old last row's place on the new page tells how far the page moved.
    std::int64_t at = -1;
    const auto& now = pager.rows();
    for (std::size_t k = 0; k < now.size(); ++k)
      if (now[k].position.row == lastRow) at = static_cast<std::int64_t>(k);
    // Example: a 10-row page starting at row 1 whose old last row (row 10) now stands at index 0
    // gives next = 1 + 10 - 1 - 0 = 10. When the old row is not found (at = -1), the page moved by
    // a whole page.
    const std::int64_t next = first + shown - 1 - at;
    // The old last row is still last on the page, so the page could not move.
    if (next == first) return 0;  // the end of the view
    first = next;
  }
  // row - first is the row's index on the page from 0; the result counts from 1.
  pager.select(static_cast<int>(row - first));
  return static_cast<int>(row - first) + 1;
}

}  // namespace

// A configured value of 0 means none was set. For example, listColour(0, 5) gives 5, and
// listColour(7, 5) gives 7.
int listColour(std::int64_t configured, int fallback) {
  return configured == 0 ? fallback : static_cast<int>(configured);
}

ListBrowser::ListBrowser(ui::Window& window, int listControl, data::FileAccess& file, int pageRows)
    : window_(window), list_(listControl), file_(file) {
  reader_ = std::make_unique<view::ViewReader>(data::FileAccess::threadConnection(), file.fileId(),
                                               file.decl());
  pager_ = std::make_unique<view::ListPager>(*reader_, pageRows);
  // Sorting a large file is long work: the other threads' windows answer meanwhile.
  reader_->SetPause([] {
    ui::UiRuntime* rt = ui::UiRuntime::current();
    return rt == nullptr || rt->yieldBaton();
  });
  // Together with the ranges below, these are exactly the keys handleKey acts on: 32 to 126 and
  // 160 to 255 go to the locator, and 127 is left out.
  for (int k : kNavigationKeys) window_.alert(k);
  // Printable characters drive the step locator.
  for (int c = 32; c < 127; ++c) window_.alert(c);
  for (int c = 160; c < 256; ++c) window_.alert(c);
  // Checks reach every row of the view, not just the page on show.
  // A blank row being inserted in place counts; the page stays as it is under that edit.
  window_.setListReach(
      list_, {[this] { return static_cast<std::int64_t>(CountAll()) + (pendingAt_ > 0 ? 1 : 0); },
              [this](std::int64_t row) {
                if (pendingAt_ > 0)
                  return row >= 1 && row <= static_cast<std::int64_t>(pager_->rows().size() + 1)
                             ? static_cast<int>(row)
                             : 0;
                const int at = scrollPagerTo(*pager_, row);
                show();
                return at;
              }});
  window_.setListPage(list_, ui::ListPage{ui::ListPage::kNotCounted, 0});
}

// The reach callbacks capture this, so they are removed from the window before the browser goes.
ListBrowser::~ListBrowser() {
  window_.setListReach(list_, {});
  window_.setListPage(list_, std::nullopt);
}

// Fits the page to the rows the control reports room for. Returns false when it reports none or
// the page size is unchanged, so that the caller need not read again.
bool ListBrowser::takeRoom() {
  const ui::ControlState* c = window_.control(list_);
  if (!c || c->roomRows < 1 || c->roomRows == pager_->pageRows()) return false;
  pager_->setPageRows(c->roomRows);
  // A blank row being inserted stays on show.
  pendingAt_ = std::min(pendingAt_, c->roomRows);
  return true;
}

// findField's result is stored as it is; a negative one gives empty cells in CellText. Each added
// column is shown at once, at the end of display_.
void ListBrowser::AddField(std::string fieldName, std::string picture) {
  columns_.push_back({file_.decl().findField(fieldName), std::move(picture)});
  display_.push_back(static_cast<int>(columns_.size()) - 1);
}

// Entries index columns_ from 0; entries out of range are dropped before the list is redrawn.
void ListBrowser::SetDisplayColumns(std::vector<int> fields) {
  std::erase_if(fields, [&](int f) { return f < 0 || f >= static_cast<int>(columns_.size()); });
  display_ = std::move(fields);
  show();
}

// An empty key name gives -1; a -1 key in an order that is not sorted leaves the locator off.
// Returns the order's number from 1, and the first order added becomes the current one.
int ListBrowser::AddKeyOrder(std::string keyName, std::string locatorField, bool collecting) {
  Order o;
  o.key = keyName.empty() ? -1 : file_.decl().findKey(keyName);
  o.locatorField = locatorField.empty() ? -1 : file_.decl().findField(locatorField);
  o.collecting = collecting;
  orders_.push_back(o);
  if (orders_.size() == 1) SetOrder(1);
  return static_cast<int>(orders_.size());
}

int ListBrowser::AddSortOrder(std::vector<store::SortPart> parts, std::string locatorField,
                              bool collecting) {
  Order o;
  o.sorted = true;
  o.parts = std::move(parts);
  o.locatorField = locatorField.empty() ? -1 : file_.decl().findField(locatorField);
  o.collecting = collecting;
  orders_.push_back(std::move(o));
  if (orders_.size() == 1) SetOrder(1);
  return static_cast<int>(orders_.size());
}

bool ListBrowser::isSortOrder(int order) const {
  return order >= 1 && order <= static_cast<int>(orders_.size()) &&
         orders_[static_cast<std::size_t>(order - 1)].sorted;
}

// Without a sheet, order 1 is used, or 0 when there are none. Tab numbers from 1 index
// orderByTab_; any other tab gives fallbackOrder_.
int ListBrowser::sheetOrder() const {
  if (!sheet_) return orders_.empty() ? 0 : 1;
  const int tab = window_.selected(sheet_);
  return tab >= 1 && tab <= static_cast<int>(orderByTab_.size())
             ? orderByTab_[static_cast<std::size_t>(tab - 1)]
             : fallbackOrder_;
}

// The current record is copied before SetOrder because the reread replaces the pager's rows.
// Reading around the copy keeps the same record chosen under the new order, or starts from the top
// when nothing was chosen.
void ListBrowser::SwitchOrder(int order, bool* closeWindow) {
  const store::RecordBuffer* cur = pager_->current();
  const std::optional<store::RecordBuffer> keep =
      cur ? std::optional<store::RecordBuffer>(*cur) : std::nullopt;
  SetOrder(order);
  moved(fresh([&] { return keep ? pager_->refreshAround(*keep) : pager_->top(); }), closeWindow);
}

void ListBrowser::SetSheet(int sheet, std::vector<int> orderByTab, int fallbackOrder) {
  sheet_ = sheet;
  orderByTab_ = std::move(orderByTab);
  fallbackOrder_ = fallbackOrder;
}

// Order numbers out of range are ignored. Nothing is read here: callers read again through
// fresh().
void ListBrowser::SetOrder(int order) {
  if (order < 1 || order > static_cast<int>(orders_.size())) return;
  order_ = order;
  const Order& o = orders_[static_cast<std::size_t>(order - 1)];
  if (o.sorted) {
    reader_->SetSortOrder(o.parts);
  } else {
    reader_->SetKeyOrder(o.key);
  }
}

void ListBrowser::SetButtons(const Buttons& buttons) {
  buttons_ = buttons;
}

void ListBrowser::SetSelecting(bool selecting) {
  selecting_ = selecting;
  if (buttons_.select) window_.setHidden(buttons_.select, !selecting);
}

void ListBrowser::SetListColour(int colour) {
  colour_ = colour;
  window_.setColours(list_, ui::kColorNone, colour_);
}

// column indexes display_, whose entries index columns_. Numeric fields are formatted from their
// number and the others from their text, both through the column's picture; the clipped result is
// converted to UTF-8.
std::string ListBrowser::CellText(const store::RecordBuffer& record, std::size_t column) const {
  if (column >= display_.size()) return {};
  const Column& c = columns_[static_cast<std::size_t>(display_[column])];
  if (c.field < 0) return {};
  const store::FieldDecl& f = file_.decl().fields[static_cast<std::size_t>(c.field)];
  const std::string& picture = c.picture;
  std::string shown;
  if (isNumeric(f.type)) {
    shown = text::formatPicture(picture, store::readNumber(f, record.record.data()));
  } else {
    shown = text::formatPicture(picture, store::fieldText(f, record.record.data()));
  }
  return text::toUtf8(text::clip(shown));
}

// The pending blank row goes at pendingAt_ (from 1), at most just after the last row. For example,
// pendingAt_ 3 on a 2-row page gives index min(2, 2) = 2, which appends it. The blank row counts
// as a row when the buttons are enabled.
void ListBrowser::show() {
  std::vector<ui::ListRow> rows;
  for (const store::RecordBuffer& r : pager_->rows()) {
    ui::ListRow row;
    for (std::size_t c = 0; c < display_.size(); ++c) row.cells.push_back(CellText(r, c));
    rows.push_back(std::move(row));
  }
  if (pendingAt_ > 0) {
    ui::ListRow blank;
    blank.cells.resize(columns_.size());
    const std::size_t at = std::min(static_cast<std::size_t>(pendingAt_ - 1), rows.size());
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(blank));
  }
  const bool empty = rows.empty();
  window_.setRows(list_, std::move(rows));
  window_.setSelected(list_, selectedRow());
  for (int b : {buttons_.change, buttons_.remove, buttons_.select})
    if (b) window_.setDisabled(b, empty);
}

// Always returns true, since every move counts as handled. It clears typed_, so callers that must
// keep the locator's text save and restore it around the call. Only a failure other than
// RecordNotAvailable asks for the window to close, and only when closeWindow is given.
bool ListBrowser::moved(store::Code c, bool* closeWindow) {
  typed_.clear();  // any other move starts a collecting locator afresh
  if (c == store::Ok) {
    show();
    return true;
  }
  file_.sink().setFileName(file_.name());
  if (c == store::RecordNotAvailable) {
    (void)file_.sink().raise(28);
    return true;
  }
  (void)file_.sink().raise(1);
  if (closeWindow) *closeWindow = true;
  return true;
}

// The page is fitted to the control before the first read, so the first page fills the room on
// show. LevelFatal when that read failed in a way that closes the window.
data::Level ListBrowser::Open() {
  bool close = false;
  window_.setColours(list_, ui::kColorNone, colour_);
  (void)takeRoom();
  moved(fresh([&] { return pager_->top(); }), &close);
  return close ? data::LevelFatal : data::LevelOk;
}

// A sorted reader is sorted again before every read. When the reader reports a snapshot due, the
// window shows busy for the length of the read.
store::Code ListBrowser::fresh(const std::function<store::Code()>& read) {
  if (reader_->sorted()) reader_->Resort();
  const bool sorting = reader_->snapshotDue();
  if (sorting) window_.setBusy(true);
  const store::Code c = read();
  if (sorting) window_.setBusy(false);
  return c;
}

void ListBrowser::Refresh() {
  moved(fresh([&] { return pager_->refresh(); }), nullptr);
}

void ListBrowser::Reset() {
  moved(fresh([&] { return pager_->top(); }), nullptr);
}

void ListBrowser::RefreshAround(const store::RecordBuffer& record) {
  moved(fresh([&] { return pager_->refreshAround(record); }), nullptr);
}

// A negative place becomes 0, which means no pending row.
void ListBrowser::SetPendingRow(int at) {
  pendingAt_ = std::max(at, 0);
  show();
}

// The number from 1 of the row to select. A pending blank row is selected, at most one past the
// page's last row.
int ListBrowser::selectedRow() const {
  if (pendingAt_ > 0) return std::min(pendingAt_, static_cast<int>(pager_->rows().size()) + 1);
  return pager_->selected() + 1;
}

// Reads the chosen row's record again by its position into the file's buffer. On failure the view
// is read again, so that a vanished record disappears from the list.
bool ListBrowser::LoadCurrent() {
  const store::RecordBuffer* cur = pager_->current();
  if (!cur) return false;
  const store::Code c = file_.reget(cur->position);
  if (c == store::Ok) return true;
  Refresh();  // it has gone, or cannot be read now: show what is there
  return false;
}

// Reads the whole view in chunks of 500, each chunk following the last record of the one before.
// For 1200 rows that gives 500 + 500 + 200 = 1200. It stops at an empty chunk or at a failed read,
// keeping the count so far.
std::uint64_t ListBrowser::CountAll() {
  std::uint64_t n = 0;
  std::vector<store::RecordBuffer> chunk;
  if (reader_->first(500, chunk) != store::Ok) return n;
  while (!chunk.empty()) {
    n += chunk.size();
    store::RecordBuffer last = std::move(chunk.back());
    chunk.clear();
    if (reader_->after(last, 500, chunk) != store::Ok) break;
  }
  return n;
}

// Builds the menu text in this order: own items, then the buttons, then Select, then the named
// items, then Close and Help. ShowPopup numbers its actions in the same order. Items are separated
// by "|"; the code uses "-" for a separator, "~" for a disabled item, "+" or "-" for a check mark,
// and braces for submenus.
std::string ListBrowser::PopupText() const {
  std::string t;
  auto add = [&](int button, std::string_view text) {
    if (!button) return;
    if (!t.empty()) t += "|";
    t += text;
  };
  for (const PopupItem& item : ownPopup_) add(1, item.text);
  if (!ownPopup_.empty()) t += "|-";
  add(buttons_.insert, "&Insert");
  add(buttons_.change, "&Change");
  add(buttons_.remove, "&Delete");
  add(buttons_.print, "&Print");
  add(buttons_.query, "&Query");
  if (selecting_) add(buttons_.select ? buttons_.select : 1, "&Select");
  // Named items: an item followed by a deeper one opens its submenu ("ListBox{X Pos|Y Pos}").
  for (std::size_t i = 0; i < named_.size(); ++i) {
    const NamedItem& n = named_[i];
    // For the last item, the first item's depth is used, so the closing braces bring the text back
    // to the top level. For example, depths 0, 1, 1 give "{" after the first item and one "}"
    // after the last.
    const int below = i + 1 < named_.size() ? named_[i + 1].depth : named_.front().depth;
    const bool opens = below > n.depth;
    if (!t.empty() && t.back() != '{') t += "|";
    if (n.text == "-") {
      t += "-";
    } else {
      // Disabled and check marks go only on items that do not open a submenu.
      if (!n.enabled && !opens) t += "~";
      if (n.checkable && !opens) t += n.checked ? "+" : "-";
      // A text of its own that starts with "+" ("+H Scroll") keeps it only as its check mark.
      t += n.checkable && n.text.starts_with('+') ? n.text.substr(1) : n.text;
    }
    if (opens) t += "{";
    for (int d = n.depth; d > below; --d) t += "}";
  }
  // The separator before Close and Help is added unless the text already ends in one; an empty
  // text gets "-" alone.
  const bool endsInSeparator = t.size() >= 2 && t.compare(t.size() - 2, 2, "|-") == 0;
  if (!endsInSeparator) t += t.empty() ? "-" : "|-";
  t += "|" + popupClose_ + "|" + popupHelp_;
  return t;
}

// With an empty `after`, the item goes at the end. With a named one that is not found, nothing is
// inserted and the result is false; otherwise the item goes just after that name. A negative depth
// becomes 0.
bool ListBrowser::InsertMenuItem(std::string text, std::string name, std::string_view after,
                                 int depth) {
  auto at = named_.end();
  if (!after.empty()) {
    at = std::find_if(named_.begin(), named_.end(),
                      [&](const NamedItem& n) { return n.name == after; });
    if (at == named_.end()) return false;
    ++at;
  }
  NamedItem item;
  item.name = std::move(name);
  item.text = std::move(text);
  item.depth = std::max(depth, 0);
  named_.insert(at, std::move(item));
  return true;
}

ListBrowser::NamedItem* ListBrowser::namedItem(std::string_view name) {
  for (NamedItem& n : named_)
    if (n.name == name) return &n;
  return nullptr;
}

bool ListBrowser::HasMenuItem(std::string_view name) const {
  return MenuItemDepth(name) >= 0;
}

// -1 marks a name that is not there, which HasMenuItem relies on.
int ListBrowser::MenuItemDepth(std::string_view name) const {
  for (const NamedItem& n : named_)
    if (n.name == name) return n.depth;
  return -1;
}

void ListBrowser::SetItemEvent(std::string_view name, int event, int control) {
  if (NamedItem* n = namedItem(name)) {
    n->event = event;
    n->control = control;
  }
}

// Separators keep their "-" text; the same holds for checks and enabling below.
void ListBrowser::SetItemText(std::string_view name, std::string text) {
  if (NamedItem* n = namedItem(name); n && n->text != "-") n->text = std::move(text);
}

// Setting a check makes the item checkable from then on.
void ListBrowser::SetItemChecked(std::string_view name, bool on) {
  if (NamedItem* n = namedItem(name); n && n->text != "-") {
    n->checkable = true;
    n->checked = on;
  }
}

void ListBrowser::SetItemEnabled(std::string_view name, bool on) {
  if (NamedItem* n = namedItem(name); n && n->text != "-") n->enabled = on;
}

bool ListBrowser::popup(bool* closeWindow) {
  ShowPopup(0, closeWindow);
  return true;
}

// Actions are listed in PopupText's order, leaving out separators and submenu titles. The number
// chosen counts from 1; 0 or any number out of range does nothing.
void ListBrowser::ShowPopup(int column, bool* closeWindow) {
  ui::UiRuntime* rt = ui::UiRuntime::current();
  if (!rt) return;
  bool close = false;
  bool* closing = closeWindow ? closeWindow : &close;
  // Item numbers count the items without separators and submenu titles, in PopupText's order.
  struct Action {
    int button = 0;  // -1 select, -2 close, -3 help
    const NamedItem* named = nullptr;
  };
  std::vector<Action> actions;
  for (const PopupItem& item : ownPopup_) actions.push_back({item.button});
  for (int b : {buttons_.insert, buttons_.change, buttons_.remove, buttons_.print, buttons_.query})
    if (b) actions.push_back({b});
  if (selecting_) actions.push_back({-1});
  for (std::size_t i = 0; i < named_.size(); ++i) {
    const bool opens = i + 1 < named_.size() && named_[i + 1].depth > named_[i].depth;
    if (named_[i].text != "-" && !opens) actions.push_back({0, &named_[i]});
  }
  actions.push_back({-2});
  actions.push_back({-3});
  // A column above 0 opens the menu at that column of the list.
  const int chosen = column > 0 ? rt->popup(PopupText(), list_, column) : rt->popup(PopupText());
  if (chosen < 1 || chosen > static_cast<int>(actions.size())) return;
  const Action& a = actions[static_cast<std::size_t>(chosen - 1)];
  if (a.named) {
    if (a.named->event) window_.post(a.named->event, a.named->control);
  } else if (a.button == -1) {
    (void)select(closing);
  } else if (a.button == -2) {
    window_.post(ui::EventCloseWindow);
  } else if (a.button == -3) {
    if (buttons_.help) window_.post(ui::EventAccepted, buttons_.help);
  } else if (a.button == buttons_.insert) {
    (void)runUpdate(RequestInsert, closing);
  } else if (a.button == buttons_.change) {
    (void)runUpdate(RequestChange, closing);
  } else if (a.button == buttons_.remove) {
    (void)runUpdate(RequestDelete, closing);
  } else if (a.button != 0) {
    // Acts as its button: the procedure sees the press (its own buttons such as Print included).
    window_.post(ui::EventAccepted, a.button);
  }
  // When the caller passed no closeWindow, a request to close becomes a posted EventCloseWindow.
  if (close && !closeWindow) window_.post(ui::EventCloseWindow);
}

// Does nothing when there is no chosen row or its record cannot be read. Otherwise it leaves the
// record in the file's buffer, answers ResponseCompleted and asks for the window to close.
bool ListBrowser::select(bool* closeWindow) {
  if (!LoadCurrent()) return true;
  response_ = ResponseCompleted;
  if (closeWindow) *closeWindow = true;
  return true;
}

// Nothing happens without an ask_ callback, or when the request's button is missing, disabled or
// hidden. A change or delete needs the chosen record loaded into the file's buffer first.
bool ListBrowser::runUpdate(ListRequest request, bool* closeWindow) {
  if (!ask_) return true;
  const int button = request == RequestInsert   ? buttons_.insert
                     : request == RequestChange ? buttons_.change
                                                : buttons_.remove;
  if (!button) return true;
  if (const ui::ControlState* c = window_.control(button); c && (c->disabled || c->hidden))
    return true;
  if (request != RequestInsert && !LoadCurrent()) return true;
  const int response = ask_(request);
  if (response == ResponseInPlace) return true;  // the row is being edited where it stands
  if (response == ResponseCompleted) {
    // A sorted order is sorted again, so the record written shows in its place.
    const store::RecordBuffer written = file_.buffer();
    // The record is taken from the file's buffer, which holds what the form last wrote.
    moved(fresh([&] { return pager_->refreshAround(written); }), closeWindow);
  } else {
    Refresh();
  }
  return true;
}

// With a collecting order, typed characters build up in typed_; otherwise only the last one is
// used. For example, "ab" already typed plus "c" probes "abc".
bool ListBrowser::locate(char32_t typed, bool* closeWindow) {
  const Order none;
  const Order& o = orders_.empty() ? none : orders_[static_cast<std::size_t>(order_ - 1)];
  if ((o.key < 0 && !o.sorted) || o.locatorField < 0) return false;
  store::RecordBuffer probe(file_.decl());
  const store::FieldDecl& f = file_.decl().fields[static_cast<std::size_t>(o.locatorField)];
  std::string value = o.collecting ? typed_ : std::string();
  value += static_cast<char>(typed);
  if (isNumeric(f.type)) {
    // A non-digit on a numeric field starts the collected text again and moves nothing.
    if (typed < '0' || typed > '9') {
      typed_.clear();
      return true;
    }
    // A digit that would make the number too large for its field is not taken.
    if (value.size() > 18 || !store::writeNumber(f, probe.record.data(), std::stoll(value)))
      return true;
  } else {
    // Text longer than the field is cut to its width before probing.
    if (value.size() > f.width) value.resize(f.width);
    (void)store::setFieldText(f, probe.record.data(), value);
  }
  if (o.collecting) typed_ = value;
  const store::Code c = pager_->locate(probe);
  // moved() clears typed_; restoring it lets the next character extend the collected text.
  const std::string keep = typed_;
  const bool handled = moved(c, closeWindow);
  typed_ = keep;
  return handled;
}

// Returns false for keys it does not act on, so that the procedure can handle them.
bool ListBrowser::handleKey(int key, bool* closeWindow) {
  switch (key) {
    case ui::KeyUp:
      return moved(pager_->lineUp(), closeWindow);
    case ui::KeyDown:
      return moved(pager_->lineDown(), closeWindow);
    case ui::KeyPgUp:
      return moved(pager_->pageUp(), closeWindow);
    case ui::KeyPgDn:
      return moved(pager_->pageDown(), closeWindow);
    case ui::KeyHome:
      return moved(pager_->top(), closeWindow);
    case ui::KeyEnd:
      return moved(pager_->bottom(), closeWindow);
    case ui::KeyInsert:
      return runUpdate(RequestInsert, closeWindow);
    case ui::KeyDelete:
      return runUpdate(RequestDelete, closeWindow);
    case ui::KeyEnter | ui::kCtrl:
      return runUpdate(RequestChange, closeWindow);
    case ui::KeyMouseRightUp:
      return popup(closeWindow);
    default:
      if (key >= 32 && key < 256 && key != 127)
        return locate(static_cast<char32_t>(key), closeWindow);
      return false;
  }
}

// Returns true when the browser dealt with the event, and false to let the procedure see it.
bool ListBrowser::HandleEvent(const ui::Event& e, bool* closeWindow) {
  switch (e.number) {
    case ui::EventGainFocus:
      if (colourSource_) SetListColour(colourSource_());
      Refresh();
      return false;  // the procedure may want it too
    case ui::EventNewSelection:
      if (e.control == list_) {
        typed_.clear();
        // The window's selection counts from 1 and the pager's from 0.
        pager_->select(window_.selected(list_) - 1);
        return true;
      }
      if (sheet_ && e.control == sheet_) {
        // The order changes only when the tab's order differs from the current one.
        if (const int order = sheetOrder(); order != order_) SwitchOrder(order, closeWindow);
        return true;
      }
      return false;
    case ui::EventPageRoom: {
      if (e.control != list_) return false;
      if (!takeRoom()) return true;
      // Not a move: what a collecting locator has been given still counts.
      const std::string keep = typed_;
      moved(pager_->refresh(), closeWindow);
      typed_ = keep;
      return true;
    }
    case ui::EventWheelRows:
      if (e.control != list_) return false;
      return moved(pager_->lines(e.row), closeWindow);
    case ui::EventPreAlertKey:
      // Claims the alert keys of the list itself only.
      return e.control == list_;
    case ui::EventAlertKey:
      if (e.control != list_) return false;
      return handleKey(e.key, closeWindow);
    case ui::EventAccepted:
      if (e.control == list_) {
        if (selecting_) return select(closeWindow);
        return runUpdate(RequestChange, closeWindow);
      }
      // An event with no control is never taken as a button press here.
      if (e.control == 0) return false;
      if (e.control == buttons_.select && selecting_) return select(closeWindow);
      if (e.control == buttons_.insert) return runUpdate(RequestInsert, closeWindow);
      if (e.control == buttons_.change) return runUpdate(RequestChange, closeWindow);
      if (e.control == buttons_.remove) return runUpdate(RequestDelete, closeWindow);
      return false;
    default:
      return false;
  }
}

}  // namespace trv::list
