/*
 * Keeps a window's list control showing one page of a list held in memory: show builds rows only
 * for the indexes from top_ to the end of the page, and tells the window the whole count and the
 * first index so its scroll bar spans the list. top_ and selected_ are the state every move
 * shares; placeAt, Select and scrollTo each set them and then call show, which is the only path
 * that redraws the page. The constructor registers callbacks that capture this, and the destructor
 * clears them before the pager goes.
 */
#include "runtime/list/row_pager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/ui/window.h"

namespace trv::list {
namespace {

// The keys alerted on the window at construction, and the only alert keys HandleEvent claims.
constexpr int kListKeys[] = {ui::KeyUp,   ui::KeyDown, ui::KeyPgUp,
                             ui::KeyPgDn, ui::KeyHome, ui::KeyEnd};

}  // namespace

RowPager::RowPager(ui::Window& window, int listControl, int pageRows)
    : window_(window), list_(listControl), pageRows_(std::max(1, pageRows)) {
  for (int k : kListKeys) window_.alert(k);
  // Checks reach every row of the list, not just the page on show.
  window_.setListReach(list_, {[this] { return static_cast<std::int64_t>(source_.count); },
                               [this](std::int64_t row) {
                                 // A row outside 1..count answers 0. Otherwise the 1-based row is
                                 // selected, possibly moving the page, and its 1-based place on
                                 // the page is returned. With count 100, page 20 and top 0, row 50
                                 // is Select(49), off the page below, so placeAt(49, 19) gives top
                                 // 30 and the answer 20.
                                 if (row < 1 || static_cast<std::uint64_t>(row) > source_.count)
                                   return 0;
                                 Select(static_cast<std::size_t>(row - 1));
                                 return static_cast<int>(*selected_ - top_) + 1;
                               }});
  // An empty page marks the control as paged before any source is set.
  window_.setListPage(list_, ui::ListPage{});
}

RowPager::~RowPager() {
  // The reach callbacks capture this, so they are cleared before the pager is gone.
  window_.setListReach(list_, {});
  window_.setListPage(list_, std::nullopt);
}

std::size_t RowPager::pageRows() const {
  const ui::ControlState* c = window_.control(list_);
  // The front end's measured room wins when it is positive; until then the count given at
  // construction (at least 1) is used.
  return static_cast<std::size_t>(c && c->roomRows > 0 ? c->roomRows : pageRows_);
}

std::size_t RowPager::lastTop() const {
  // The last first index that still fills the page, or 0 when the whole list fits: count 100 with
  // 20 rows gives 80.
  return source_.count > pageRows() ? source_.count - pageRows() : 0;
}

void RowPager::SetSource(Source source) {
  std::optional<std::uint64_t> key;
  std::size_t place = 0;
  if (selected_) {
    // Taken before the source is replaced, since keyOf and the place belong to the old list.
    key = source_.keyOf(*selected_);
    place = *selected_ - top_;
  }
  const std::size_t was = selected_.value_or(0);
  source_ = std::move(source);
  // Without a selection, or with an empty list, only the first index is kept, clamped so the page
  // stays full.
  if (!key || source_.count == 0) {
    selected_.reset();
    top_ = std::min(top_, lastTop());
    show();
    return;
  }
  // The entry's new index: a linear search, a few milliseconds for the longest queues, which a
  // rescan's refresh can afford once.
  std::size_t at = std::min(was, source_.count - 1);
  for (std::size_t i = 0; i < source_.count; ++i)
    if (source_.keyOf(i) == *key) {
      at = i;
      break;
    }
  placeAt(at, place);
}

void RowPager::placeAt(std::size_t index, std::size_t place) {
  if (source_.count == 0) {
    selected_.reset();
    top_ = 0;
    show();
    return;
  }
  index = std::min(index, source_.count - 1);
  // The first index is the index less its place, clamped to lastTop, so near the end the row sits
  // lower: count 100, page 20 and placeAt(95, 2) give top 80 and place 15.
  place = std::min(place, pageRows() - 1);
  top_ = std::min(index >= place ? index - place : 0, lastTop());
  selected_ = index;
  show();
}

void RowPager::Select(std::size_t index) {
  if (source_.count == 0) return;
  index = std::min(index, source_.count - 1);
  if (index >= top_ && index < top_ + pageRows()) {
    // On the page already: the rows stay as they are.
    selected_ = index;
    window_.setSelected(list_, static_cast<int>(index - top_) + 1);
    return;
  }
  // Off the page: it comes on at the edge it was moved past.
  placeAt(index, index < top_ ? 0 : pageRows() - 1);
}

void RowPager::Unselect() {
  selected_.reset();
  window_.setSelected(list_, 0);
}

void RowPager::scrollTo(std::size_t top) {
  const std::size_t was = top_;
  top_ = std::min(top, lastTop());
  // The selection keeps its distance from the first row, clamped to the list.
  if (selected_) selected_ = std::min(top_ + (*selected_ - was), source_.count - 1);
  show();
}

void RowPager::show() {
  const std::size_t end = std::min(source_.count, top_ + pageRows());
  std::vector<ui::ListRow> rows;
  // Taking the smaller of top_ and end keeps the reserve from wrapping when the first index lies
  // past the list.
  rows.reserve(end - std::min(top_, end));
  for (std::size_t i = top_; i < end; ++i) rows.push_back(source_.rowOf(i));
  window_.setListPage(list_, ui::ListPage{static_cast<std::int64_t>(source_.count),
                                          static_cast<std::int64_t>(top_)});
  window_.setRows(list_, std::move(rows));
  // Places on the control count from 1; 0 shows no selection.
  window_.setSelected(list_, selected_ ? static_cast<int>(*selected_ - top_) + 1 : 0);
}

bool RowPager::HandleEvent(const ui::Event& e) {
  if (e.control != list_) return false;
  switch (e.number) {
    case ui::EventNewSelection: {
      const int place = window_.selected(list_);
      // A click on a place past the list's end leaves the selection as it was; the page is not
      // redrawn.
      if (place >= 1 && top_ + static_cast<std::size_t>(place) <= source_.count)
        selected_ = top_ + static_cast<std::size_t>(place) - 1;
      return true;
    }
    case ui::EventScrollDrag:
      // The event's row is the 1-based first row dragged to.
      if (e.row >= 1) scrollTo(static_cast<std::size_t>(e.row - 1));
      return true;
    case ui::EventPageRoom:
      // After a resize the selected row keeps its place as far as the new page allows.
      if (selected_) {
        placeAt(*selected_, *selected_ - top_);
      } else {
        top_ = std::min(top_, lastTop());
        show();
      }
      return true;
    case ui::EventPreAlertKey:
      // Claims the list keys ahead of their alert without acting on them.
      return std::ranges::find(kListKeys, e.key) != std::end(kListKeys);
    case ui::EventAlertKey: {
      if (std::ranges::find(kListKeys, e.key) == std::end(kListKeys)) return false;
      if (source_.count == 0) return true;
      // With no selection, moves count from the first row on the page.
      const std::size_t at = selected_.value_or(top_);
      const std::size_t page = pageRows();
      switch (e.key) {
        case ui::KeyUp:
          Select(at > 0 ? at - 1 : 0);
          break;
        case ui::KeyDown:
          Select(at + 1);
          break;
        case ui::KeyPgUp:
          // A page up shows the page before, the selection at the same place on it.
          placeAt(at >= page ? at - page : 0, at - top_);
          break;
        case ui::KeyPgDn:
          // Past the end, placeAt clamps the index to the last row.
          placeAt(at + page, at - top_);
          break;
        case ui::KeyHome:
          placeAt(0, 0);
          break;
        case ui::KeyEnd:
          // The last row at the foot of the page; lastTop keeps the page full.
          placeAt(source_.count - 1, page - 1);
          break;
        default:
          break;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace trv::list
