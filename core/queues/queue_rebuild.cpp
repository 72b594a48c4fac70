/*
 * Rebuilds the shared AFT and BEF action queues from the case file. Both entry points read the
 * user's sort choice, scan the case records through scanCaseFile into fresh contents reserved from
 * the size of the queues last published, close the file, sort, and then pass the result to
 * SharedQueues::replace with the order it is in. Nothing is published when the scan fails, or when
 * the between-batches callback stops the scan or the sort, so readers keep the previous queues.
 * rebuildQueues works on the program's case file access and runs the rebuild hooks.
 * rebuildQueuesForOverview opens its own read-only connection on a given path.
 */
#include "core/queues/queue_rebuild.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/data/files.h"
#include "runtime/data/file_access.h"
#include "runtime/ini/ini_settings.h"
#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/fixed_string.h"

namespace trv::core {
namespace {

std::string userSection(std::string_view userName) {
  return text::toUtf8(text::clip(userName));
}

// False when `step` stopped the sort.
bool sortAll(QueueContents& c, long long sortChoice, const BetweenBatches& step) {
  // The && ends at a stopped AFT sort and leaves BEF unsorted; the callers then discard both
  // queues.
  return sortAft(c.AFT, orderOfChoice(sortChoice), step) &&
         sortBef(c.BEF, orderOfChoice(sortChoice), step);
}

// Room for about as many entries as the queues held after the last rebuild, so that the scan
// does not copy large queues as they grow.
QueueContents sizedLike(const SharedQueues& queues) {
  const SharedQueues::Snapshot last = queues.snapshot();
  QueueContents c;
  // Reserves an eighth more: after 80,000 AFT entries last time there is room for 90,000, and
  // after an empty last rebuild there is none.
  c.AFT.reserve(last->AFT.size() + last->AFT.size() / 8);
  c.BEF.reserve(last->BEF.size() + last->BEF.size() / 8);
  return c;
}

}  // namespace

// Zero means date order and any other number means priority order, as orderOfChoice maps it. The
// section is the user's name, clipped and in UTF-8.
long long userSortChoice(const ini::IniSettings& settings, std::string_view userName) {
  return settings.ReadNumber(userSection(userName), "ViewFlag2");
}

// Appends an entry for each open case that the viewer sees and placeCase places, continuing the
// separate AFT and BEF numbering from the entries already in `out`. Closed cases are only counted
// and passed to the hook. Ends with the store's code when a read fails, Ok at the end of the file,
// or stopped when betweenBatches returned false.
RebuildOutcome scanCaseFile(store::Connection& conn, store::FileId file, store::RecordBuffer& buf,
                            const QueueViewer& viewer, std::int32_t today, std::int32_t now,
                            const ClosedCaseHook& closedCase, QueueContents& out,
                            const BetweenBatches& betweenBatches) {
  RebuildOutcome o;
  conn.setBulkRows(file, kScanBatchRows);
  conn.setSequenceMemos(file, false);
  // A failing setFileOrder leaves its code in o.code, and the loop never runs.
  o.code = conn.setFileOrder(file);
  // These are pre-incremented below: with 5 AFT entries already in `out`, the first new AFT entry
  // gets number 6.
  std::uint32_t aftNr = static_cast<std::uint32_t>(out.AFT.size());
  std::uint32_t befNr = static_cast<std::uint32_t>(out.BEF.size());
  SercaseRecord c;
  int inBatch = 0;
  while (o.code == store::Ok) {
    // The batch's records are all read (the store's statements are reset): a safe point to let
    // other threads in, unless a hook left a transaction open.
    if (++inBatch > kScanBatchRows) {
      // Set to 1, not 0, because the read below is the first of the new batch. With batches of N,
      // the callback is offered before reads N+1, 2N+1 and so on.
      inBatch = 1;
      if (betweenBatches && !conn.inTransaction() && !betweenBatches()) {
        // o.code stays Ok here; callers tell a stop from an error by this flag.
        o.stopped = true;
        break;
      }
    }
    const store::Code step = conn.next(file, buf);
    if (step != store::Ok) {
      // RecordNotFound marks the end of the file and is not an error.
      if (step != store::RecordNotFound) o.code = step;
      break;
    }
    // A record of any other size would not fit the memcpy below, so the scan ends with an error
    // instead.
    if (buf.record.size() != sizeof c) {
      o.code = store::setError(store::InvalidRecordDeclaration, 0, "not a case record");
      break;
    }
    std::memcpy(&c, buf.record.data(), sizeof c);
    ++o.cases;
    if (isClosed(c)) {
      ++o.closed;
      // A hook that returns true puts inBatch at the batch size, so the next pass offers
      // betweenBatches before it reads.
      if (closedCase && closedCase(c, buf.position)) inBatch = kScanBatchRows;
      continue;
    }
    if (!viewerSees(viewer, c)) continue;
    const std::optional<Placement> p = placeCase(c, today, now);
    if (!p) continue;
    if (p->queue == QueueKind::AFT)
      out.AFT.push_back(makeEntry(c, *p, ++aftNr));
    else
      out.BEF.push_back(makeEntry(c, *p, ++befNr));
  }
  // Back to single reads with memos for whoever uses this file next on the connection, and the
  // last case whole in the buffer, as a read of it would leave it.
  conn.setBulkRows(file, 1);
  conn.setSequenceMemos(file, true);
  // Re-read only when a case was read. If the re-read fails, the error state from before it is
  // restored, so this read adds no error of its own.
  if (o.cases > 0 && buf.position.valid()) {
    const store::Error keep = store::lastError();
    if (conn.get(file, buf.position, buf) != store::Ok)
      store::setError(keep.code, keep.driverCode, keep.driverText);
  }
  return o;
}

RebuildOutcome rebuildQueues(SharedQueues& queues, data::FileAccess& sercase,
                             const ini::IniSettings& settings, const RescanInputs& inputs,
                             const text::Clock& clock, const RescanHooks& hooks) {
  const long long sortChoice = userSortChoice(settings, inputs.userName);
  // Own-cases is set before the file is opened, so it changes even when the rebuild then fails.
  // Users of level 0 or below never get it.
  queues.setOwnCasesOnly(inputs.userLevel > 0 &&
                         settings.ReadNumber(userSection(inputs.userName), "Viewflag") != 0);
  if (hooks.beforeRebuild) hooks.beforeRebuild();

  RebuildOutcome o;
  o.sortChoice = sortChoice;
  if (sercase.open() != data::LevelOk) {
    o.code = store::FileNotOpen;
    return o;
  }
  if (sercase.useFile() != data::LevelOk) {
    sercase.close();
    o.code = store::FileNotOpen;
    return o;
  }
  const QueueViewer viewer{inputs.userName, inputs.userLevel, queues.ownCasesOnly(),
                           inputs.hideOnHold};
  QueueContents fresh = sizedLike(queues);
  // The clock is read once so that every case is placed against the same moment.
  const std::int32_t today = clock.today(), now = clock.now();
  // The scan's outcome replaces o whole, which is why sortChoice is set again after it.
  o = scanCaseFile(data::FileAccess::threadConnection(), sercase.fileId(), sercase.buffer(), viewer,
                   today, now, hooks.closedCase, fresh, hooks.betweenBatches);
  o.sortChoice = sortChoice;
  sercase.close();
  if (o.code != store::Ok || o.stopped) return o;
  o.stopped = !sortAll(fresh, sortChoice, hooks.betweenBatches);
  // Recording the order lets a later SharedQueues::sort in the same order return at once.
  if (!o.stopped) queues.replace(std::move(fresh), orderOfChoice(sortChoice));
  return o;
}

// Uses the own-cases choice the queues already hold and does not change it. Runs no rebuild hook
// and passes no closed-case hook.
RebuildOutcome rebuildQueuesForOverview(SharedQueues& queues, const std::string& caseFilePath,
                                        const ini::IniSettings& settings,
                                        const RescanInputs& inputs, const text::Clock& clock,
                                        const BetweenBatches& betweenBatches) {
  const long long sortChoice = userSortChoice(settings, inputs.userName);
  RebuildOutcome o;
  o.sortChoice = sortChoice;
  const store::FileDecl& decl = declaration(DataFile::Sercase);
  store::Connection conn;
  store::FileId file = -1;
  o.code = conn.open(decl, caseFilePath, store::OpenMode::ReadOnly, &file);
  // When the open fails, its code is returned and the queues are left untouched.
  if (o.code != store::Ok) return o;
  const QueueViewer viewer{inputs.userName, inputs.userLevel, queues.ownCasesOnly(),
                           inputs.hideOnHold};
  QueueContents fresh = sizedLike(queues);
  store::RecordBuffer buf(decl);
  const std::int32_t today = clock.today(), now = clock.now();
  o = scanCaseFile(conn, file, buf, viewer, today, now, nullptr, fresh, betweenBatches);
  o.sortChoice = sortChoice;
  conn.close(file);
  if (o.code != store::Ok || o.stopped) return o;
  o.stopped = !sortAll(fresh, sortChoice, betweenBatches);
  if (!o.stopped) queues.replace(std::move(fresh), orderOfChoice(sortChoice));
  return o;
}

}  // namespace trv::core
