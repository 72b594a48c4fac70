/*
 * Keeps one page of at most pageRows records, with a selected index, over a ViewReader, and moves
 * through the view by reading only the records next to the rows on show. Each move reads into a
 * local vector and assigns rows_ only after every read returned Ok, so a failed read leaves the
 * page and the selection as they were. Line and page moves read at one edge of the page, from
 * after the last row or before the first, and trim the other edge back to pageRows. locate and
 * pageAround build a new page and top it up from above when the view ends too soon. refreshAround
 * rereads a record by its position and rebuilds the page around it, falling back to its old key or
 * to the top.
 */
#include "runtime/view/list_pager.h"

#include <algorithm>
#include <iterator>

#include "runtime/store/record_codec.h"

namespace trv::view {

using store::Code;
using store::Ok;
using store::RecordBuffer;

namespace {

// Whether the record has a place in the view's key order: a record whose key fields are all
// blank or zero is left out of that key.
bool placed(const ViewReader& reader, const RecordBuffer& r) {
  // With no key order (a negative number), every record counts as placed.
  const int key = reader.keyOrder();
  if (key < 0) return true;
  const store::FileDecl& d = reader.decl();
  return store::keyImage(d, d.keys[static_cast<std::size_t>(key)], r.record.data()).has_value();
}

}  // namespace

// Page sizes below 1 become 1, so a page always has room for a selected row.
ListPager::ListPager(ViewReader& reader, int pageRows)
    : reader_(reader), pageRows_(std::max(1, pageRows)) {}

const RecordBuffer* ListPager::current() const {
  return selected_ >= 0 && selected_ < static_cast<int>(rows_.size()) ? &rows_[selected_] : nullptr;
}

void ListPager::setPageRows(int rows) {
  pageRows_ = std::max(1, rows);
}

void ListPager::select(int index) {
  // Clamps into the page: with 5 rows, select(9) picks index 4 and select(-2) picks index 0. An
  // empty page leaves -1, which current() reads as no row.
  selected_ = rows_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
}

Code ListPager::top() {
  std::vector<RecordBuffer> page;
  if (Code c = reader_.first(pageRows_, page); c != Ok) return c;
  rows_ = std::move(page);
  select(0);
  return Ok;
}

Code ListPager::bottom() {
  std::vector<RecordBuffer> page;
  if (Code c = reader_.last(pageRows_, page); c != Ok) return c;
  rows_ = std::move(page);
  // Selects the last record, or -1 when the view is empty.
  select(static_cast<int>(rows_.size()) - 1);
  return Ok;
}

Code ListPager::lines(int count) {
  // With nothing on show there is no row to read from, so any move starts at the top.
  if (rows_.empty()) return top();
  const int size = static_cast<int>(rows_.size());
  const int to = selected_ + count;
  // A target still on the page needs no read: with 5 rows and index 1 selected, lines(2) just
  // selects index 3.
  if (to >= 0 && to < size) {
    selected_ = to;
    return Ok;
  }
  std::vector<RecordBuffer> more;
  if (count > 0) {
    // Reads only the rows past the page's end: with 5 rows and index 3 selected, lines(4) targets
    // 7 and reads 7-4 = 3 records after the last row. Appending them, trimming the front back to
    // pageRows and selecting the last row lands on the target (index 4 of 5 with pageRows 5), or
    // on the view's last record when fewer came back.
    if (Code c = reader_.after(rows_.back(), to - (size - 1), more); c != Ok) return c;
    for (auto& r : more) rows_.push_back(std::move(r));
    if (static_cast<int>(rows_.size()) > pageRows_)
      rows_.erase(rows_.begin(), rows_.end() - pageRows_);
    select(static_cast<int>(rows_.size()) - 1);
    return Ok;
  }
  // Upwards, -to rows are missing above the page: index 1 and lines(-3) reads 2 records before the
  // first row, inserts them, drops rows past pageRows from the end and selects the first row. That
  // row is the view's first record when the view ran out.
  if (Code c = reader_.before(rows_.front(), -to, more); c != Ok) return c;
  rows_.insert(rows_.begin(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  if (static_cast<int>(rows_.size()) > pageRows_)
    rows_.erase(rows_.begin() + pageRows_, rows_.end());
  select(0);
  return Ok;
}

Code ListPager::pageDown() {
  if (rows_.empty()) return top();
  std::vector<RecordBuffer> more;
  // Reads a whole page past the last row; when nothing follows, the move only selects the last
  // row.
  if (Code c = reader_.after(rows_.back(), pageRows_, more); c != Ok) return c;
  if (more.empty()) {
    select(static_cast<int>(rows_.size()) - 1);
    return Ok;
  }
  // Keep the page full: the last pageRows of what was on show and what came after it.
  std::vector<RecordBuffer> all = std::move(rows_);
  for (auto& r : more) all.push_back(std::move(r));
  const std::size_t keep = std::min(all.size(), static_cast<std::size_t>(pageRows_));
  rows_.assign(std::make_move_iterator(all.end() - static_cast<std::ptrdiff_t>(keep)),
               std::make_move_iterator(all.end()));
  // The selection keeps its index, so it moves down with the page: pageRows 5, rows r1..r5 at
  // index 2 and r6..r8 read gives r4..r8 with r6 selected.
  select(selected_);
  return Ok;
}

Code ListPager::pageUp() {
  if (rows_.empty()) return top();
  std::vector<RecordBuffer> more;
  if (Code c = reader_.before(rows_.front(), pageRows_, more); c != Ok) return c;
  if (more.empty()) {
    select(0);
    return Ok;
  }
  // Records read before the first row go in front; keeping the first pageRows drops rows from the
  // bottom, and the selection again keeps its index.
  for (auto& r : rows_) more.push_back(std::move(r));
  const std::size_t keep = std::min(more.size(), static_cast<std::size_t>(pageRows_));
  rows_.assign(std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.begin() + static_cast<std::ptrdiff_t>(keep)));
  select(selected_);
  return Ok;
}

Code ListPager::locate(const RecordBuffer& probe) {
  std::vector<RecordBuffer> page;
  if (Code c = reader_.from(probe, pageRows_, page); c != Ok) return c;
  // No record at or after the probe: the last page is shown instead.
  if (page.empty()) return bottom();
  // The record found is the first of the page read from the probe, at index 0 before any fill.
  const int found = 0;
  int shift = 0;
  // A short page near the end is filled from above so the list stays full: pageRows 5 and 2
  // records found reads 3 earlier ones and selects index 3.
  if (static_cast<int>(page.size()) < pageRows_) {
    std::vector<RecordBuffer> earlier;
    if (Code c = reader_.before(page.front(), pageRows_ - static_cast<int>(page.size()), earlier);
        c != Ok)
      return c;
    shift = static_cast<int>(earlier.size());
    for (auto& r : page) earlier.push_back(std::move(r));
    page = std::move(earlier);
  }
  rows_ = std::move(page);
  select(found + shift);
  return Ok;
}

Code ListPager::pageAround(const RecordBuffer& anchor, bool includeAnchor, int at) {
  // anchorIndex below counts the records read before the anchor, which is fewer than at near the
  // view's top.
  at = std::clamp(at, 0, pageRows_ - 1);
  std::vector<RecordBuffer> page;
  if (Code c = reader_.before(anchor, at, page); c != Ok) return c;
  const int anchorIndex = static_cast<int>(page.size());
  // Without the anchor (a record that has gone), the row at anchorIndex is the anchor's following
  // neighbour, or after clamping its preceding one.
  if (includeAnchor) page.push_back(anchor);
  const int rest = pageRows_ - static_cast<int>(page.size());
  if (Code c = reader_.after(anchor, rest, page); c != Ok) return c;
  // When the view ends too soon, earlier records fill the page from above and the anchor's index
  // moves down by as many: pageRows 5, at 2, two before and none after gives 3 rows, 2 more are
  // read and the anchor lands at index 4. An empty page skips this and leaves the selection at -1.
  if (static_cast<int>(page.size()) < pageRows_ && !page.empty()) {
    // Near the end: fill the page from above.
    std::vector<RecordBuffer> earlier;
    if (Code c = reader_.before(page.front(), pageRows_ - static_cast<int>(page.size()), earlier);
        c != Ok)
      return c;
    const int shift = static_cast<int>(earlier.size());
    for (auto& r : page) earlier.push_back(std::move(r));
    page = std::move(earlier);
    rows_ = std::move(page);
    select(anchorIndex + shift);
    return Ok;
  }
  rows_ = std::move(page);
  select(anchorIndex);
  return Ok;
}

Code ListPager::refreshAround(const RecordBuffer& record) {
  RecordBuffer latest(reader_.decl());
  // Rereads the record at its stored position, so a changed key or filter is seen; the record's
  // current index on the page is the place it is kept at.
  const Code got = reader_.connection().get(reader_.file(), record.position, latest);
  const int at = selected_ < 0 ? 0 : selected_;
  if (got == Ok && reader_.shows(latest) && placed(reader_, latest))
    return pageAround(latest, true, at);
  // Any other read failure is passed on; RecordNotFound is taken as the record having gone.
  if (got != Ok && got != store::RecordNotFound) return got;
  // Gone, or no longer in the view: its old key still places its neighbours, unless it never
  // had a place in this order (another order was chosen): then the view starts at its top.
  if (!placed(reader_, record)) return top();
  if (Code c = pageAround(record, false, at); c != Ok) return c;
  // Nothing is left around the old key, so the view is shown from its top.
  if (rows_.empty()) return top();
  return Ok;
}

Code ListPager::refresh() {
  const RecordBuffer* cur = current();
  if (!cur) return top();
  // cur points into rows_, which refreshAround replaces; the copy keeps the anchor valid
  // throughout.
  const RecordBuffer anchor = *cur;
  return refreshAround(anchor);
}

}  // namespace trv::view
