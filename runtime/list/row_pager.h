#pragma once
// RowPager: a list control over a list the program holds in memory, of any length (the action
// queues).
//
// The control holds one page of rows, made from the list only when they come on show, as a
// ListBrowser's page is read from its file: the desktop is sent copies of those rows and never
// of the whole list, so a list of hundreds of thousands of entries costs what a page costs. The
// control is a paged list of the window (Window::setListPage): the page holds as many rows as
// the control has room for, and its vertical scroll bar stands for the whole list. The list keys
// move the selection and, past either end of the page, the page; the scroll bar moves the page
// as a page key does, the selection keeping its place on it. When the list changes (a rescan, a
// sort) or the control is sized, the selected row follows its entry (by its key) and keeps its
// place on the page as far as the page allows.
//
// Runs on the thread of its window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/ui/control.h"
#include "runtime/ui/events.h"

namespace trv::ui {
class Window;
}

namespace trv::list {

class RowPager {
 public:
  // The list on show: how many rows it has, the row at an index (from 0) and what identifies
  // that row's entry across changes of the list. Both functions are called only for indexes
  // below `count`, on the window's thread, until the next SetSource or the pager's end.
  struct Source {
    std::size_t count = 0;
    std::function<ui::ListRow(std::size_t index)> rowOf;
    std::function<std::uint64_t(std::size_t index)> keyOf;
  };

  // `window` must outlive the pager. pageRows is the number of rows the page holds (at least 1)
  // until the front end tells the control's room.
  RowPager(ui::Window& window, int listControl, int pageRows = 20);
  ~RowPager();
  RowPager(const RowPager&) = delete;
  RowPager& operator=(const RowPager&) = delete;

  // Shows `source` in place of the list before. A selected row whose key is still in the list
  // stays selected on that entry, at the same place on the page as far as the list allows; when
  // its entry has gone, the row at its index (or the last row) is selected. Without a selection
  // the page keeps its first index.
  void SetSource(Source source);
  std::size_t count() const { return source_.count; }
  // The index of the selected row in the list; none when nothing is selected.
  std::optional<std::size_t> selected() const { return selected_; }
  // The index of the first row on the page.
  std::size_t top() const { return top_; }
  // Selects the row at `index` (clamped to the list), bringing it onto the page.
  void Select(std::size_t index);
  // The list keeps its page but has no selected row.
  void Unselect();

  // Rows the page holds: the control's room, as the front end last measured it.
  std::size_t pageRows() const;

  // Handles an event of the window: a new selection on the page, the list keys (Up, Down, PgUp,
  // PgDn, Home, End) as alert keys of the list, a move of its scroll bar and a new size. True
  // when the pager took it; a move by a key or by the scroll bar is a new selection of the list
  // for the caller to act on.
  bool HandleEvent(const ui::Event& event);

 private:
  void show();
  std::size_t lastTop() const;
  // Shows the page from `top`, the selection at its place on the page.
  void scrollTo(std::size_t top);
  // Puts `index` on the page at place `place` (from 0) as far as the list allows, and selects it.
  void placeAt(std::size_t index, std::size_t place);

  ui::Window& window_;
  int list_;
  int pageRows_;
  Source source_;
  std::size_t top_ = 0;
  std::optional<std::size_t> selected_;
};

}  // namespace trv::list
