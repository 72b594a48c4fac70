// The list enhancement's life: set-up against the list, the event dispatcher, the saved layout.

#include "listext/quorix_list.h"

#include <algorithm>

#include "listext/list_text.h"
#include "listext/sort_orders.h"
#include "runtime/ini/ini_settings.h"
#include "runtime/list/list_format.h"
#include "runtime/text/charset.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::listext {
namespace {

// A built-in format carries field numbers only where counting the groups would not give them.
std::string builtInText(const std::vector<FormatColumn>& groups) {
  // Clears every group's given field number, writes the format without numbers and parses it back,
  // so the parse shows which field each group gets from counting alone.
  std::vector<FormatColumn> plain = groups;
  for (FormatColumn& g : plain) g.fieldGiven = false;
  const auto counted = parseFormat(formatString(plain, false));
  // A failed parse or a different group count counts as a mismatch, and the field numbers are then
  // written out.
  bool same = counted && counted->size() == groups.size();
  for (std::size_t i = 0; same && i < groups.size(); ++i)
    same = (*counted)[i].field == groups[i].field;
  // Field numbers are written only when the counted fields differ from the groups' own, so the
  // plain text is kept wherever counting reproduces them.
  return formatString(groups, !same);
}

}  // namespace

// The order of the set-up steps matters: the query is initialised before loadColumnTables adds its
// fields, bindFields removes unbound columns before sort orders are registered, and the built-in
// layout is taken before restorePreferences, which falls back on def_.origFormat and def_.look;
// sortAtOpen runs last because it uses the sortColumn_ restorePreferences leaves.
QuorixList::QuorixList(list::ListWindow& list, ListSettings settings)
    : list_(list), settings_(std::move(settings)), query_(list.browser().view().decl()) {
  upper_ = settings_.upper;
  ascDesc_ = settings_.ascDesc;
  filterEqual_ = settings_.filterEqual;
  // With ascDesc_ at 1 the header token starts as descToken_ ("<"); any other value starts it as
  // ascToken_ (">").
  hdrToken_ = ascDesc_ == 1 ? descToken_ : ascToken_;
  query_.Init();
  loadColumnTables();
  for (int control : settings_.formatSlots) slots_.push_back({control, "0"});
  // With no format slots configured there is still one, for control 1, so slots_[currentSlot_] is
  // always valid.
  if (slots_.empty()) slots_.push_back({1, "0"});
  bindFields();
  // The header's mouse hits reach the object as alert keys of the list.
  for (int k : {ui::KeyMouseLeft, ui::KeyMouseLeftUp, ui::KeyMouseMove, ui::KeyMouseLeft2,
                ui::KeyMouseRight, ui::KeyMouseRightUp})
    list_.window().alert(k);
  AddListBoxMenu();
  registerSortOrders();
  applyBuiltInLayout();
  restorePreferences();
  sortAtOpen();
}

// Pairs with query_.Init() in the constructor.
QuorixList::~QuorixList() {
  query_.Shutdown();
}

std::unique_ptr<list::ListExtension> attachEnhancement(
    list::ListWindow& list, const std::function<void(ListSettings&)>& adjust) {
  // The settings start from the list's declaration; `adjust`, when given, may change them before
  // the object is built.
  ListSettings s = defaultSettings(list.decl());
  if (adjust) adjust(s);
  return std::make_unique<QuorixList>(list, std::move(s));
}

// --- set-up ---------------------------------------------------------------------------------

void QuorixList::loadColumnTables() {
  model_.Load(settings_.columns);
  for (const Column& c : model_.all()) {
    // The field text is clipped and upper-cased before it goes to the query, and the same text is
    // passed as its first two arguments.
    const std::string name = text::upper1252(clipped(c.field));
    query_.AddQueryField(name, name, {}, true, true);
  }
}

void QuorixList::bindFields() {
  const auto& declared = list_.decl().columns;
  // The loop does not stop at a match, so the last declared column of the same name wins; no match
  // leaves listField at -1.
  auto bind = [&](Column& c) {
    c.listField = -1;
    for (std::size_t i = 0; i < declared.size(); ++i)
      if (store::sameName(clipped(declared[i].field), clipped(c.field)))
        c.listField = static_cast<int>(i);
  };
  // The all-columns and shown-columns collections are bound separately, so each keeps its own
  // listField.
  for (Column& c : model_.all()) bind(c);
  for (Column& c : model_.shown()) bind(c);
  // A column the list does not show a field of cannot be displayed.
  std::erase_if(model_.shown(), [](const Column& c) { return c.listField < 0; });
  // Renumbered after the unbound columns are removed, so display positions have no gaps.
  model_.Renumber();
}

void QuorixList::registerSortOrders() {
  list::ListBrowser& b = list_.browser();
  const store::FileDecl& decl = b.view().decl();
  // Builds the sort parts of one direction; a component whose name is no field of the view's
  // declaration is dropped.
  auto parts = [&](const Column& c, bool descending) {
    std::vector<store::SortPart> out;
    for (const OrderComponent& oc :
         listext::sortOrderOf(c, descending, settings_.groups, settings_.applyAll, upper_)) {
      const int f = decl.findField(oc.name);
      if (f >= 0) out.push_back({f, oc.descending, oc.upper});
    }
    return out;
  };
  for (Column& c : model_.all()) {
    // A sortField of 0 marks a column as not sortable, and it gets no sort orders.
    if (c.sortField == 0) continue;
    // The locator is the column's field only when the view declares it; otherwise the order has no
    // locator.
    const std::string locator = decl.findField(c.field) >= 0 ? c.field : std::string();
    // An entry locator ('E') collects what is typed; the others locate on each character.
    c.sortField = b.AddSortOrder(parts(c, false), locator, c.locator == 'E');
    b.AddSortOrder(parts(c, true), locator, c.locator == 'E');
    // Shown columns are separate copies, so each one of the same field number takes the registered
    // number too.
    for (Column& s : model_.shown())
      if (s.qnos == c.qnos) s.sortField = c.sortField;
  }
}

int QuorixList::sortOrderOf(int qnos) const {
  // The first column of that field number answers; with none, 0 means not sortable.
  for (const Column& c : model_.all())
    if (c.qnos == qnos) return c.sortField;
  return 0;
}

void QuorixList::applyBuiltInLayout() {
  // The built-in layout is the list's declared columns, in the order the column table shows.
  // The control has no column for the list's hidden fields.
  const std::vector<ui::ListColumn> declared = controlColumns();
  const auto& fields = list_.decl().columns;
  std::vector<FormatColumn> groups;
  for (const Column& c : model_.shown()) {
    const auto i = static_cast<std::size_t>(c.listField);
    if (i >= fields.size() || fields[i].hidden) continue;
    // Hidden fields have no control column, so the control index is the count of visible fields
    // before this one; for fields A, B (hidden) and C, C's listField 2 gives index 1.
    const auto at = static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.begin() + c.listField,
                      [](const list::ListColumnDecl& f) { return !f.hidden; }));
    // A column beyond what the control holds is left out of the built-in layout.
    if (at >= declared.size()) continue;
    groups.push_back(groupOf(declared[at], c.qnos, fields[i].widthDlu));
  }
  // The built-in format text is made from the groups before they are applied; the look is taken
  // after, so it reflects them.
  def_.origFormat = builtInText(groups);
  applyGroups(groups);
  def_.look = lookNow();
  if (const ui::ControlState* c = list_.window().control(list_.decl().list))
    builtInPlace_ = {c->row, c->column, c->width, c->height};
}

void QuorixList::restorePreferences() {
  ini::IniSettings* ini = list_.context().settings;
  RestoredLayout r;
  // Without a configuration file, r stays default-constructed and every slot gets the built-in
  // format.
  if (ini)
    r = readLayout(*ini, settings_.section, settings_.control, def_.origFormat, slots_.size(),
                   def_.look);
  const std::string builtIn = def_.origFormat;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    slots_[i].format = i < r.layout.formats.size() ? r.layout.formats[i] : builtIn;
  currentSlot_ = 0;
  // A rejected stored layout keeps the built-in columns and look, with the first column as the
  // saved sort column.
  if (!r.accepted) {
    sortColumn_ = 1;
    return;
  }
  // A stored format that is no format of this list leaves the built-in one.
  if (clipped(slots_[0].format) != "0") {
    const auto groups = parseFormat(slots_[0].format);
    // A format that fails to parse or that the model cannot show is replaced in the slot by the
    // built-in one, so it is not saved again.
    if (!groups || !model_.ShowFormat(*groups)) {
      slots_[0].format = builtIn;
    } else {
      applyGroups(*groups);
    }
  }
  // The position and size come back only for a list that may be moved and sized.
  applyLook(r.layout.look, settings_.allowResize);
  const int shown = static_cast<int>(model_.shown().size());
  // A stored sort column from 0 to the shown count is kept; anything else becomes 1.
  sortColumn_ = r.layout.sortColumn >= 0 && r.layout.sortColumn <= shown ? r.layout.sortColumn : 1;
  // Any stored direction other than 1 reads as ascending (0).
  ascDesc_ = r.layout.ascDesc == 1 ? 1 : 0;
}

void QuorixList::sortAtOpen() {
  const Column* c = model_.at(sortColumn_);
  // At(0) or any position without a column gives null, and so does a column that is not sortable.
  if (!settings_.sortAtOpen || c == nullptr || c->sortField == 0) {
    // The list opens in its key order; the saved direction waits for the first header click.
    sortColumn_ = 0;
    return;
  }
  viewOrder_ = true;
  // The column goes to SortOnColumn through currentCol_, as the EventSortColumn case does, with
  // sortColumn_ cleared first.
  currentCol_ = sortColumn_;
  sortColumn_ = 0;
  SortOnColumn();
  const int order = getSortOrderNumber();
  // A sort order number of 0 or less leaves the browser in its current order.
  if (order > 0) list_.browser().SetOrder(order);
}

// --- the window's columns -------------------------------------------------------------------

std::vector<ui::ListColumn> QuorixList::controlColumns() const {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  // No control gives no columns, which the callers treat as nothing to read back.
  return c ? c->columns : std::vector<ui::ListColumn>{};
}

void QuorixList::setControlColumns(std::vector<ui::ListColumn> columns) {
  list_.window().setColumns(list_.decl().list, std::move(columns));
}

void QuorixList::applyShown() {
  setControlColumns(model_.controlColumns());
  list_.browser().SetDisplayColumns(model_.listFields());
}

void QuorixList::applyGroups(const std::vector<FormatColumn>& groups) {
  std::vector<ui::ListColumn> cols;
  // Groups are paired with shown columns by position, stopping at the shorter of the two.
  for (std::size_t i = 0; i < groups.size() && i < model_.shown().size(); ++i) {
    cols.push_back(controlColumnOf(groups[i]));
    model_.shown()[i].widthDlu = groups[i].widthDlu;
  }
  setControlColumns(cols);
  list_.browser().SetDisplayColumns(model_.listFields());
  // Read back after setting, so the model holds what the control actually took.
  model_.ReadBack(cols);
}

int QuorixList::listWidth() const {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  return c ? c->width : 0;
}

namespace {

list::DialogPlace placeOf(const ListLook& l) {
  return {l.x, l.y, l.width, l.height};
}

// The control's place; a control laid out without a row or column stands in the first.
list::ModelPlace placeOf(const ui::ControlState& c) {
  // For example, a control at row 0, column 3 stands at row 1, column 3.
  return {std::max(c.row, 1), std::max(c.column, 1), c.width, c.height};
}

ui::Font fontOf(const ListLook& look, ui::Font f) {
  f.face = look.font;
  f.size = look.point;
  f.colour = look.colour;
  // The style packs the weight below 4096 and italic as 4096; 4796 gives bold (700) and italic,
  // 400 neither.
  f.bold = look.style % 4096 >= 700;
  f.italic = (look.style & 4096) != 0;
  return f;
}

}  // namespace

ListLook QuorixList::lookNow() const {
  ListLook l = def_.look;
  if (const ui::ControlState* c = list_.window().control(list_.decl().list)) {
    const list::ModelPlace at = placeOf(*c);
    // The dialog-unit place in pars_ is finer than the control's whole characters and lines, so it
    // is kept while it still converts to where the control stands; otherwise the place is derived
    // from the control.
    const list::DialogPlace p =
        list::modelPlaceOf(placeOf(pars_)) == at ? placeOf(pars_) : list::dialogPlaceOf(at);
    l.x = p.x;
    l.y = p.y;
    l.width = p.width;
    l.height = p.height;
    l.lineHeight = c->lineHeight;
    l.hscroll = c->horizontalBar;
    l.vscroll = c->verticalBar;
    l.font = c->font.face;
    l.point = c->font.size;
    l.colour = c->font.colour;
    l.style = (c->font.bold ? 700 : 400) + (c->font.italic ? 4096 : 0);
  }
  // Without a control this is the default look unchanged.
  return l;
}

void QuorixList::CaptureDefaultPosition() {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  if (c == nullptr) return;
  const ListLook now = lookNow();
  def_.look.x = now.x;
  def_.look.y = now.y;
  def_.look.width = now.width;
  def_.look.height = now.height;
  // The built-in place follows the control's row and column as they are now, so the default layout
  // restores this place.
  builtInPlace_ = {c->row, c->column, c->width, c->height};
}

ListLook QuorixList::CaptureCurrentLayout() {
  pars_ = lookNow();
  for (Column& a : model_.all()) {
    // Marks with icon 1 each column of the full set that is shown; the others get 0.
    a.icon = 0;
    for (const Column& s : model_.shown())
      if (s.qnos == a.qnos) a.icon = 1;
  }
  return pars_;
}

void QuorixList::applyLook(const ListLook& look, bool withPlace) {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  if (c == nullptr) return;
  // The font is set only when it differs from the control's, so an unchanged look sends nothing to
  // the window.
  if (const ui::Font f = fontOf(look, c->font); !(f == c->font))
    list_.window().setFont(list_.decl().list, f);
  setListLines(look.lineHeight, look.hscroll, look.vscroll);
  if (withPlace) setListPlace(look);
}

void QuorixList::setListPlace(const ListLook& look) {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  if (c == nullptr) return;
  // What the layout keeps is 16 bits wide.
  auto fit = [](int v) { return std::clamp(v, 0, 32767); };
  // pars_ takes the clamped place even when the control needs no move, so later lookNow calls use
  // it.
  pars_.x = fit(look.x);
  pars_.y = fit(look.y);
  pars_.width = fit(look.width);
  pars_.height = fit(look.height);
  // A list laid out without a row or column keeps that while it stays in the first.
  const list::ModelPlace m = list::modelPlaceOf(placeOf(pars_));
  // The control is moved only when the whole-character place actually changes.
  if (m != placeOf(*c))
    list_.window().setPlace(list_.decl().list, m.row, m.column, m.width, m.height);
}

void QuorixList::setListLines(int lineHeight, bool horizontalBar, bool verticalBar) {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  if (c == nullptr) return;
  lineHeight = std::clamp(lineHeight, 0, 255);  // kept in a byte
  if (c->lineHeight != lineHeight || c->horizontalBar != horizontalBar ||
      c->verticalBar != verticalBar)
    list_.window().setListLines(list_.decl().list, lineHeight, horizontalBar, verticalBar);
}

bool QuorixList::scrollBar(bool horizontal) const {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  // Without a control, both bars count as shown.
  return c == nullptr || (horizontal ? c->horizontalBar : c->verticalBar);
}

void QuorixList::chooseFont() {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  if (c == nullptr) return;
  // Taken before the dialog so the font starts from the list's look; taken again after, so pars_
  // holds the chosen font.
  pars_ = lookNow();
  ui::DialogRequest r;
  r.kind = ui::DialogKind::Font;
  r.font = fontOf(pars_, c->font);
  const ui::Answer a = list_.context().ui.dialog(r);
  // A cancelled dialog leaves the font as it was.
  if (!a.ok) return;
  list_.window().setFont(list_.decl().list, a.font);
  pars_ = lookNow();
}

std::string QuorixList::formatNow() {
  // Read back first so widths and order the user changed in the control are in the format.
  model_.ReadBack(controlColumns());
  return formatString(model_.groups());
}

void QuorixList::RefreshColumns(bool keepSortColumn) {
  if (!keepSortColumn) {
    // Without keeping, the sort column is noted by field number (0 when none) so it can be found
    // again after the columns move.
    qnos_ = 0;
    if (const Column* c = model_.at(sortColumn_)) qnos_ = c->qnos;
  }
  model_.ReadBack(controlColumns());
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  const int scrolled = c ? c->scrolledColumns : 0;
  // Place reports the display position of field qnos_; only a positive answer moves sortColumn_,
  // otherwise the old position stands.
  if (const int at = model_.Place(listWidth(), scrollBar(false) ? 1 : 0, scrolled, qnos_); at > 0)
    sortColumn_ = at;
}

void QuorixList::BuildFormatString() {
  model_.Renumber();
  // Renumbered first so the stored format matches the positions the list is then shown with.
  slots_[currentSlot_].format = formatString(model_.groups());
  applyShown();
}

void QuorixList::SwitchFormatSlot(int control) {
  const ui::ControlState* c = list_.window().control(list_.decl().list);
  // A missing or hidden list switches nothing, not even the saved slot.
  if (c == nullptr || c->hidden) return;
  // The slot being left keeps the layout as it is now before the other one is read.
  slots_[currentSlot_].format = formatNow();
  // An unknown control keeps the current slot; when several slots share a control, the last one
  // wins.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].control == control) currentSlot_ = i;
  const auto groups = parseFormat(slots_[currentSlot_].format);
  // A format that does not parse or fit leaves the columns as they are.
  if (groups && model_.ShowFormat(*groups)) applyGroups(*groups);
}

// --- events ---------------------------------------------------------------------------------

bool QuorixList::HandleEvent(const ui::Event& e) {
  const int list = list_.decl().list;
  switch (e.number) {
    case ui::EventOpenWindow:
      // Posted instead of done at once, so the columns are read after the window has opened.
      list_.window().post(EventRefreshColumns, list);
      // Returning false lets the list handle the event as well.
      return false;
    case ui::EventSized:
      if (settings_.resizeTakesDefault) CaptureDefaultPosition();
      RefreshColumns(true);
      return false;
    case ui::EventGainFocus:
      RefreshColumns(true);
      return false;
    case ui::EventNewSelection:
      // The list sorts again on a tab: a header order or the file order holds until the header
      // menu returns to the key sequence, so only then does the tab's own order count.
      if (e.control != 0 && e.control == list_.decl().sheet && (viewOrder_ || fileSeq_)) {
        RefreshSortOrder();
        return true;
      }
      // Only with the column cursor on does a selection move it to the selected column.
      if (e.control == list && cursorOn_) cursorColumn_ = e.column;
      return false;
    case ui::EventPreAlertKey:
    case ui::EventAlertKey:
      if (e.control != list) return false;
      return mouse(e);
    default:
      break;
  }
  // Numbers below EventUser that the first switch does not take stay the list's own.
  if (e.number < ui::EventUser) return false;
  switch (e.number) {
    case EventHeaderPress:
      handleHeaderPress();
      return true;
    case EventHeaderRelease:
      handleHeaderRelease(false);
      return true;
    case EventCancelPress:
      cancelHeaderPress();
      return true;
    case EventRightPress:
      // The right press is only consumed; the menu comes on the release.
      return true;
    case EventRightRelease:
      handleHeaderRightClick();
      return true;
    case EventRefreshWindow:
      RefreshSortOrder();
      return true;
    case EventDragMove:
      trackHeaderDrag();
      return true;
    case EventDropLeft:
    case EventDropRight:
      // The drop moves the column only when that bit of the option mask is set; the event is
      // consumed either way.
      if (settings_.mask & 0x2000) dropMove(e.number == EventDropLeft);
      return true;
    case EventRestoreDefault:
      RestoreDefaultLayout();
      return true;
    case 1037:
    case 1038:
    case 1039:
    case 1040: {
      // Each code is picked by the event's offset from the first number of its range, so the order
      // of the array must match the numbers.
      static const char* const kCodes[] = {"HJL", "HJR", "HJC", "HJD"};
      ApplyOptionCode(kCodes[e.number - 1037]);
      return true;
    }
    case 1041:
    case 1042:
    case 1043:
    case 1044: {
      static const char* const kCodes[] = {"FJL", "FJR", "FJC", "FJD"};
      ApplyOptionCode(kCodes[e.number - 1041]);
      return true;
    }
    case 1051:
    case 1052:
    case 1053:
    case 1054: {
      static const char* const kCodes[] = {"FXD", "ULI", "BDR", "RSZ"};
      ApplyOptionCode(kCodes[e.number - 1051]);
      return true;
    }
    case 1061:
      ApplyOptionCode("HSC");
      return true;
    case 1062:
      ApplyOptionCode("VSC");
      return true;
    case EventHideColumn:
      HideColumn();
      return true;
    case EventFitAll:
      FitAllColumns();
      return true;
    case EventSortColumn:
      // Only a sortable column sorts, and the refresh is posted so the list redraws after the
      // sort.
      if (const Column* c = model_.at(currentCol_); c && c->sortField != 0) {
        SortOnColumn();
        list_.window().post(EventRefreshWindow, list);
      }
      return true;
    case EventPrintPage:
      PrintList("Page");
      return true;
    case EventPrintView:
      PrintList("View");
      return true;
    case EventDesignList:
      // RefreshColumns(false) notes the sort column's field number; after the design,
      // RefreshColumns(true) finds that field's new position.
      RefreshColumns(false);
      DesignList();
      sortColumn_ = 0;
      RefreshColumns(true);
      if (viewOrder_) ShowSortIndicator();
      return true;
    case 1046:
    case 1047:
    case 1048: {
      static const char* const kCodes[] = {"WID", "HOS", "DOS"};
      EditAttribute(kCodes[e.number - 1046]);
      return true;
    }
    case 1050:
      EditHeaderText("HDR");
      return true;
    case 1055:
    case 1056:
    case 1057:
    case 1058: {
      static const char* const kCodes[] = {"XPS", "YPS", "BWI", "BHI"};
      EditAttribute(kCodes[e.number - 1055]);
      return true;
    }
    case 1059:
      chooseFont();
      return true;
    case 1060:
      EditAttribute("LHI");
      return true;
    case EventColumnColours:
      // Colours apply to the column under the mouse at the last press.
      currentCol_ = press_.column;
      EditColumnColors();
      return true;
    case EventShowGraph:
      ShowGraph();
      return true;
    case EventExportCsv:
      ExportCsv();
      return true;
    case EventExportHtml:
      ExportHtml();
      return true;
    case EventFilterEqual:
    case EventFilterBelow:
    case EventFilterAbove:
    case EventFilterNotEqual:
    case EventFilterClear:
      filterByValue(e.number);
      return true;
    case EventFilterByValue:
      filterByAskedValue();
      return true;
    case EventFilterInclusive:
      ApplyOptionCode("EQL");
      return true;
    case EventRefreshColumns:
      RefreshColumns(true);
      return true;
    default:
      // Any other number of the enhancement changes nothing.
      return e.number >= EventHeaderPress && e.number <= EventRefreshColumns;
  }
}

void QuorixList::Closing() {
  ClearSortIndicator();
  ini::IniSettings* ini = list_.context().settings;
  if (!ini) return;
  // The current slot takes the layout on show, so the saved formats include changes not yet
  // stored.
  slots_[currentSlot_].format = formatNow();
  SavedLayout l;
  for (const Slot& s : slots_) l.formats.push_back(s.format);
  l.origFormat = def_.origFormat;
  l.look = lookNow();
  // A sort column is saved only for a header sort on an existing column; otherwise column and
  // direction are saved as 0.
  const Column* sorted = viewOrder_ ? model_.at(sortColumn_) : nullptr;
  l.sortColumn = sorted ? sortColumn_ : 0;
  l.ascDesc = sorted ? sorted->ascDesc : 0;
  (void)writeLayout(*ini, settings_.section, settings_.control, l);
}

}  // namespace trv::listext
