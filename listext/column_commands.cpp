// Column commands: moves, width fitting, hiding, styles, the built-in layout back, the column
// menu and filters by a cell's value.

#include "listext/list_text.h"
#include "listext/quorix_list.h"
#include "runtime/list/list_format.h"
#include "runtime/store/record_codec.h"
#include "runtime/text/charset.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::listext {
// RefreshColumns(false) runs first, and then the current column moves one place. A successful move
// refreshes again with true.
void QuorixList::dropMove(bool left) {
  RefreshColumns(false);
  if (left) {
    MoveColumnLeft();
  } else {
    MoveColumnRight();
  }
}

void QuorixList::MoveColumnLeft() {
  // The sort column stays where its field is: the refresh finds it again after the move.
  if (!model_.MoveLeft(currentCol_)) {
    if (ui::UiRuntime* rt = ui::UiRuntime::current()) rt->beep();
    return;
  }
  BuildFormatString();
  RefreshColumns(true);
}

void QuorixList::MoveColumnRight() {
  if (!model_.MoveRight(currentCol_)) {
    if (ui::UiRuntime* rt = ui::UiRuntime::current()) rt->beep();
    return;
  }
  BuildFormatString();
  RefreshColumns(true);
}

// A width in dialog units plus padding. 'L' and 'R' add the data indent, 'D' adds 1, an icon adds
// 11, and every column gets 1 more. For example, 40 with 'L', indent 2 and an icon gives 40 + 2 +
// 11 + 1 = 54.
int QuorixList::addColumnPadding(const Column& c, int width) const {
  if (c.fjust == 'L' || c.fjust == 'R') width += c.foffset;
  if (c.fjust == 'D') width += 1;
  if (c.iconx) width += 11;
  return width + 1;
}

// seq is 1-based. Only the rows loaded in the list control are scanned, and rows with fewer cells
// than seq are skipped. With no rows, widest stays 0 and the result is the padding alone.
int QuorixList::fittedWidth(int seq) const {
  const ui::ControlState* list = list_.window().control(list_.decl().list);
  const Column& c = model_.shown()[static_cast<std::size_t>(seq - 1)];
  int widest = 0;
  if (list)
    for (const ui::ListRow& r : list->rows)
      if (static_cast<std::size_t>(seq) <= r.cells.size())
        widest = std::max(widest, charCount(r.cells[static_cast<std::size_t>(seq - 1)]));
  return addColumnPadding(c, widest * kDluPerChar);
}

bool QuorixList::HandleDoubleClick(const ui::Event&) {
  const Hit& h = doubleClick_;
  // Zone 1 is the divider. Any other double-click counts as handled only on row 0 or row 255.
  if (h.zone == 1) {
    // The divider right of a column: the column fits its widest loaded value.
    Column* c = model_.at(h.column);
    if (c == nullptr) return true;
    const int width = fittedWidth(h.column);
    auto cols = controlColumns();
    // The control takes the width in characters, converted from dialog units; the model keeps the
    // dialog units.
    cols[static_cast<std::size_t>(h.column - 1)].width = list::charsOfDialogUnits(width);
    c->widthDlu = width;
    setControlColumns(std::move(cols));
    return true;
  }
  return h.row == 0 || h.row == 255;
}

void QuorixList::FitAllColumns() {
  // Widths the user dragged are read back first, so the columns not being fitted keep them. The
  // loop stops at whichever is shorter, the model's shown columns or the control's columns.
  model_.ReadBack(controlColumns());
  auto cols = controlColumns();
  for (std::size_t i = 0; i < model_.shown().size() && i < cols.size(); ++i) {
    Column& c = model_.shown()[i];
    const int width = fittedWidth(static_cast<int>(i) + 1);
    c.maxWidth = width;
    c.widthDlu = width;
    cols[i].width = list::charsOfDialogUnits(width);
  }
  setControlColumns(std::move(cols));
}

void QuorixList::HideColumn() {
  const int seq = press_.column;
  const Column* c = model_.at(seq);
  // The last shown column is never hidden, and a press on no column does nothing.
  if (c == nullptr || model_.shown().size() <= 1) return;
  // The sort column gone, the list goes back to its key order.
  if (viewOrder_ && c->qnos == qnos_) keySequence(false);
  if (!model_.Hide(seq)) return;
  BuildFormatString();
  RefreshColumns(true);
}

void QuorixList::ApplyOptionCode(const std::string& code) {
  // Each code flips only its own bar. The `!=` inverts the bar named by the code and keeps the
  // other one as it is, so "HSC" with horizontalBar on turns it off.
  if (code == "HSC" || code == "VSC") {
    const ui::ControlState* l = list_.window().control(list_.decl().list);
    if (l == nullptr) return;
    setListLines(l->lineHeight, l->horizontalBar != (code == "HSC"),
                 l->verticalBar != (code == "VSC"));
    return;
  }
  if (code == "EQL") {
    filterEqual_ = !filterEqual_;
    return;
  }
  // The pressed column becomes the current one, and the control's widths are read back before the
  // style changes, so nothing the user dragged is lost.
  currentCol_ = press_.column;
  model_.ReadBack(controlColumns());
  Column* c = model_.at(currentCol_);
  if (c == nullptr) return;
  // "HJ?" sets the header justification and "FJ?" the data justification. L, R and C are kept as
  // given; any other third letter becomes 'D', so "FJX" gives 'D'.
  if (code.size() == 3 && (code[0] == 'H' || code[0] == 'F') && code[1] == 'J') {
    (code[0] == 'H' ? c->hjust : c->fjust) =
        code[2] == 'L' || code[2] == 'R' || code[2] == 'C' ? code[2] : 'D';
  } else if (code == "FXD") {
    c->fixed = !c->fixed;
  } else if (code == "ULI") {
    c->uline = !c->uline;
  } else if (code == "BDR") {
    c->border = !c->border;
  } else if (code == "RSZ") {
    c->resize = !c->resize;
  } else if (code == "CLR") {
    EditColumnColors();
    return;
  } else {
    return;
  }
  showColumnStyle(currentCol_);
}

void QuorixList::showColumnStyle(int seq) {
  const Column* c = model_.at(seq);
  auto cols = controlColumns();
  // A column number beyond the control's columns changes nothing.
  if (c == nullptr || seq > static_cast<int>(cols.size())) return;
  ui::ListColumn& col = cols[static_cast<std::size_t>(seq - 1)];
  col.headerJustify = c->hjust;
  col.headerIndent = c->hoffset;
  col.dataJustify = c->fjust;
  col.dataIndent = c->foffset;
  col.rightAligned = c->fjust == 'R';
  col.fixed = c->fixed;
  col.underline = c->uline;
  col.border = c->border;
  col.resizable = c->resize;
  setControlColumns(std::move(cols));
  // The model is read back from the control, so it holds exactly what the control now shows.
  model_.ReadBack(controlColumns());
}

void QuorixList::RestoreDefaultLayout() {
  // When the built-in format does not parse, nothing changes.
  const auto groups = parseFormat(def_.origFormat);
  if (!groups) return;
  // Sort directions are saved by field before ShowBuiltIn replaces the columns. They are then
  // given back to any built-in column on the same field; columns without a list field are dropped
  // and the rest renumbered first.
  std::vector<std::pair<int, int>> directions;  // (field, direction) of the shown columns
  for (const Column& c : model_.shown()) directions.emplace_back(c.qnos, c.ascDesc);
  model_.ShowBuiltIn();
  std::erase_if(model_.shown(), [](const Column& c) { return c.listField < 0; });
  model_.Renumber();
  for (Column& c : model_.shown())
    for (const auto& [field, direction] : directions)
      if (field == c.qnos) c.ascDesc = direction;
  applyGroups(*groups);
  // The built-in position (when the list had one), line height and font; the scroll bars stay.
  ListLook look = def_.look;
  const ListLook now = lookNow();
  look.hscroll = now.hscroll;
  look.vscroll = now.vscroll;
  applyLook(look, false);
  // A built-in height of 0 means the list had no built-in position, so its place is left as it is.
  if (def_.look.height != 0) {
    const list::ModelPlace& m = builtInPlace_;
    list_.window().setPlace(list_.decl().list, m.row, m.column, m.width, m.height);
    // The place the layout keeps is the built-in one, not the last one set near it.
    pars_.x = def_.look.x;
    pars_.y = def_.look.y;
    pars_.width = def_.look.width;
    pars_.height = def_.look.height;
  }
  restoreHeader_ = true;
  RefreshColumns(true);
  if (viewOrder_) ShowSortIndicator();
}

std::string QuorixList::currentValue(const Column& c) const {
  const ui::ControlState* list = list_.window().control(list_.decl().list);
  const auto& rows = list_.browser().rows();
  // selected is 1-based. With no control, no selection or a selection past the loaded rows, the
  // value is empty.
  if (!list || list->selected < 1 || list->selected > static_cast<int>(rows.size())) return {};
  const store::FileDecl& decl = list_.browser().view().decl();
  const int f = decl.findField(c.field);
  // A column whose field is not in the file's declaration has no value.
  if (f < 0) return {};
  return clipped(
      store::fieldText(decl.fields[static_cast<std::size_t>(f)],
                       rows[static_cast<std::size_t>(list->selected - 1)].record.data()));
}

void QuorixList::AddListBoxMenu() {
  list::ListBrowser& b = list_.browser();
  // A negative depth means there is no ListBox item, so no items are added. Each item goes after
  // the previous one, one level deeper, and the first failed insert stops the rest.
  const int depth = b.MenuItemDepth("ListBox");
  if (depth < 0) return;
  std::string after = "ListBox";
  for (const MenuItem& item : listBoxItems(settings_.mask)) {
    if (!b.InsertMenuItem(item.text, item.name, after, depth + 1)) return;
    b.SetItemEvent(item.name, item.event, list_.decl().list);
    if (item.checkable) b.SetItemChecked(item.name, scrollBar(item.name == "HSC"));
    after = item.name;
  }
}

void QuorixList::UpdateHeaderMenu() {
  const Column* c = model_.at(currentCol_);
  if (c == nullptr) return;
  HeaderMenuState state;
  state.filterEqual = filterEqual_;
  state.graph = settings_.graph;
  state.printView = settings_.printView;
  state.printPage = settings_.printPage;
  state.hscroll = scrollBar(true);
  state.vscroll = scrollBar(false);
  list::ListBrowser& b = list_.browser();
  for (const MenuItem& item : columnItems(*c, text::toUtf8(currentValue(*c)), state)) {
    // Items the browser's menu lacks are skipped.
    if (!b.HasMenuItem(item.name)) continue;
    // Only the filters, the sort and the graph take texts of the column; the others keep their
    // own.
    if (item.name.starts_with("ADDF") || item.name == "SRT" || item.name == "GBR")
      b.SetItemText(item.name, item.text);
    if (item.checkable) b.SetItemChecked(item.name, item.checked);
    b.SetItemEnabled(item.name, item.enabled);
  }
}

void QuorixList::ShowHeaderMenu() {
  // The column under the cursor is used when the cursor is on; otherwise column 0. If model_.at
  // finds no column there, no menu opens.
  currentCol_ = cursorOn_ ? cursorColumn_ : 0;
  if (model_.at(currentCol_) == nullptr) return;
  UpdateHeaderMenu();
  // It opens below the list, at the middle of the column.
  list_.browser().ShowPopup(currentCol_);
}

void QuorixList::filterByValue(int event) {
  if (event == EventFilterClear) {
    // Clearing removes every limit and clears the noted limit text.
    query_.ClearLimits();
    noteLimit("", "");
  } else {
    const Column* c = model_.at(currentCol_);
    if (c == nullptr) return;
    const std::string v = currentValue(*c);
    const std::string name = text::upper1252(clipped(c->field));
    const std::string caret = upper_ ? "^" : "";
    // The below and above limits get "=" when filterEqual_ is on, and "^" when upper_ is set. For
    // example, value "ABC" with both set gives "=^ABC". The equal filter uses "^ABC", and
    // not-equal prefixes "~".
    const std::string limit = (filterEqual_ ? "=" : "") + caret + v;
    switch (event) {
      case EventFilterEqual:
        query_.SetFieldLimits(name, "", "", caret + v, true, true, false);
        break;
      case EventFilterBelow:
        query_.SetFieldLimits(name, "", limit, "", true, false, true);
        break;
      case EventFilterAbove:
        query_.SetFieldLimits(name, limit, "", "", false, true, true);
        break;
      case EventFilterNotEqual:
        query_.SetFieldLimits(name, "", "", "~" + caret + v, true, true, false);
        break;
      default:
        return;
    }
    static const char* const kShown[] = {"=", "<", ">", "<>"};
    // The shown sign is picked by the event's offset from EventFilterEqual and is noted together
    // with the field's name and the value.
    noteLimit(name, std::string(kShown[event - EventFilterEqual]) + " " + v);
  }
  // The sort order is refreshed after every change of limits, including a clear.
  RefreshSortOrder();
}

}  // namespace trv::listext
