// The open and the reads and writes of a data file whose layout, records, memos and keys someone
// who can write the shared folder changed by hand: every operation gives a code of the table,
// and every record read is whole.
// Input: edits, each four bytes and a value: the column (0 the layout, 1 the record, then the
// keys, then the memo), the row, the kind (0 NULL, 1 a number, 2 a real, 3 text, 4 a blob,
// 5 the row deleted, 6 the row copied, 7 the key's index dropped), the value's length (up to
// 64), then the value.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/store/connection.h"
#include "runtime/store/record_codec.h"
#include "tests/runtime/store/test_files.h"

namespace {

using namespace trv::store;

const FileDecl& decl() {
  static const FileDecl d = testing::itemDecl();
  return d;
}

std::string sqlId(const std::string& name) {
  return "\"" + name + "\"";
}

bool run(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A folder of this process's own, on a memory file system where there is one.
const std::string& folder() {
  static const std::string f = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    const auto path = base / ("trv-fuzz-data-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path, ec);
    return path.string();
  }();
  // Gone with the process (made after the name, so it goes before it).
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(f, ec);
    }
  } cleanup;
  return f;
}

// A data file of five records made by the store, its NOT NULL constraints taken off so that a
// hand edit can make anything NULL: its bytes, made once.
const std::string& pristine() {
  static const std::string bytes = [] {
    const std::string path = folder() + "/Template.kvx";
    std::filesystem::remove(path);
    {
      Connection c;
      FileId id = -1;
      TRV_FUZZ_CHECK(c.open(decl(), path, OpenMode::Shared, &id) == Ok);
      const char* names[] = {"alpha", "Beta", "gamma", "", "delta"};
      for (int i = 0; i < 5; ++i) {
        RecordBuffer b(decl());
        (void)setFieldText(decl().fields[1], b.record.data(), names[i]);
        (void)setFieldText(decl().fields[2], b.record.data(), i % 2 ? "one" : "two");
        writeNumber(decl().fields[3], b.record.data(), i - 2);
        b.memos[0] = std::string(static_cast<std::size_t>(i * 4), 'm');
        TRV_FUZZ_CHECK(c.add(id, b) == Ok);
      }
    }
    sqlite3* db = nullptr;
    TRV_FUZZ_CHECK(sqlite3_open(path.c_str(), &db) == SQLITE_OK);
    TRV_FUZZ_CHECK(run(db,
                       "PRAGMA writable_schema=ON;"
                       "UPDATE sqlite_schema SET sql = replace(sql, 'NOT NULL', '') "
                       "WHERE name IN ('records', 'layout');"
                       "PRAGMA writable_schema=OFF;"));
    sqlite3_close(db);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void edit(sqlite3* db, const std::uint8_t* data, std::size_t size) {
  const FileDecl& d = decl();
  const std::size_t columns = 2 + d.keys.size() + d.memos.size();
  std::size_t at = 0;
  while (at + 4 <= size) {
    const std::size_t column = data[at] % columns;
    const int row = data[at + 1] % 8;
    const int kind = data[at + 2] % 8;
    const std::size_t length = std::min<std::size_t>(data[at + 3] % 65, size - at - 4);
    const std::string value(reinterpret_cast<const char*>(data + at + 4), length);
    at += 4 + length;

    std::string name;
    std::string table = "records";
    std::string rowColumn = "id";
    if (column == 0) {
      table = "layout";
      name = "text";
      rowColumn = "rowid";
    } else if (column == 1) {
      name = "data";
    } else if (column < 2 + d.keys.size()) {
      name = d.keys[column - 2].name;
    } else {
      name = d.memos[column - 2 - d.keys.size()].name;
    }
    std::string sql;
    if (kind == 5) {
      sql = "DELETE FROM " + table + " WHERE " + rowColumn + " = ?2";
    } else if (kind == 6) {
      std::string all = column == 0 ? "text" : "version, data";
      if (column != 0) {
        for (const KeyDecl& k : d.keys) all += ", " + sqlId(k.name);
        for (const MemoDecl& m : d.memos) all += ", " + sqlId(m.name);
      }
      sql = "INSERT INTO " + table + " (" + all + ") SELECT " + all + " FROM " + table + " WHERE " +
            rowColumn + " = ?2";
    } else if (kind == 7 && column >= 2 && column < 2 + d.keys.size()) {
      sql = "DROP INDEX IF EXISTS " + sqlId(name + " index");
    } else {
      sql = "UPDATE " + table + " SET " + sqlId(name) + " = ?1 WHERE " + rowColumn + " = ?2";
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) continue;
    switch (kind) {
      case 1:
        sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(trv::fuzz::numberFrom(value)));
        break;
      case 2:
        sqlite3_bind_double(s, 1, static_cast<double>(trv::fuzz::numberFrom(value)) / 7.0);
        break;
      case 3:
        sqlite3_bind_text(s, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
      case 4:
      case 7:
        sqlite3_bind_blob(s, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
      default:
        sqlite3_bind_null(s, 1);
    }
    if (sqlite3_bind_parameter_count(s) >= 2) sqlite3_bind_int(s, 2, row);
    (void)sqlite3_step(s);
    sqlite3_finalize(s);
  }
}

bool known(Code c) {
  static const std::set<Code> codes = {Ok,
                                       FileNotFound,
                                       PathNotFound,
                                       AccessDenied,
                                       EntryNotFound,
                                       RecordNotAvailable,
                                       RecordNotFound,
                                       FileNotOpen,
                                       DuplicateKey,
                                       InvalidKeyFile,
                                       InvalidRecordDeclaration,
                                       FileAlreadyOpen,
                                       RecordChanged,
                                       FileSystemError};
  return codes.count(c) != 0 && (c == Ok || !lastError().text.empty());
}

// A read's result: a whole record when it is Ok.
void checkRead(Code c, const RecordBuffer& b) {
  TRV_FUZZ_CHECK(known(c));
  if (c != Ok) return;
  TRV_FUZZ_CHECK(b.record.size() == decl().recordSize);
  TRV_FUZZ_CHECK(b.memos.size() == decl().memos.size());
  for (std::size_t m = 0; m < b.memos.size(); ++m)
    TRV_FUZZ_CHECK(b.memos[m].size() <= decl().memos[m].maxLength);
}

// Reads the sequence to its end (or its first failure); the records read.
std::vector<RecordBuffer> readAll(Connection& c, FileId id, bool forward) {
  std::vector<RecordBuffer> seen;
  for (int i = 0; i < 64; ++i) {
    RecordBuffer b(decl());
    const Code r = forward ? c.next(id, b) : c.previous(id, b);
    checkRead(r, b);
    if (r != Ok) break;
    seen.push_back(b);
  }
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = folder() + "/Item.kvx";
  {
    const std::string& bytes = pristine();
    std::filesystem::remove(path + "-journal");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK && run(db, "PRAGMA synchronous=OFF"))
      edit(db, data, size);
    sqlite3_close(db);
  }

  Connection c;
  c.setLockRecoverySeconds(1);
  c.setOpenWaitSeconds(1);
  FileId id = -1;
  const Code opened = c.open(decl(), path, OpenMode::Shared, &id);
  TRV_FUZZ_CHECK(known(opened));
  if (opened == InvalidRecordDeclaration)
    TRV_FUZZ_CHECK(lastError().driverText.find(path) != std::string::npos);
  if (opened != Ok) return 0;

  std::uint64_t n = 0;
  TRV_FUZZ_CHECK(known(c.count(id, &n)));
  TRV_FUZZ_CHECK(known(c.changeStamp(id, &n)));
  std::vector<RecordBuffer> records;
  c.setBulkRows(id, 1 + static_cast<int>(size % 4));
  if (c.setFileOrder(id) == Ok) records = readAll(c, id, true);
  for (int k = 0; k < static_cast<int>(decl().keys.size()); ++k) {
    TRV_FUZZ_CHECK(known(c.countKeyed(id, k, &n)));
    TRV_FUZZ_CHECK(known(c.countKeyed(
        id, k, &n, [] { return true; }, 1)));
    for (bool forward : {true, false})
      if (c.setKeyOrder(id, k) == Ok) (void)readAll(c, id, forward);
    for (const RecordBuffer& r : records) {
      RecordBuffer b = r;
      checkRead(c.fetch(id, k, b), b);
      if (c.setSequenceAt(id, k, r) == Ok) (void)readAll(c, id, true);
    }
  }
  for (std::int64_t row = 1; row <= 8; ++row) {
    RecordBuffer b(decl());
    checkRead(c.get(id, Position{row, 0}, b), b);
  }

  RecordBuffer added(decl());
  (void)setFieldText(decl().fields[1], added.record.data(), "added");
  const Code a = c.add(id, added);
  TRV_FUZZ_CHECK(known(a));
  if (a == Ok) TRV_FUZZ_CHECK(added.record.size() == decl().recordSize);
  for (RecordBuffer& r : records) {
    TRV_FUZZ_CHECK(known(c.put(id, r)));
    TRV_FUZZ_CHECK(known(c.remove(id, r.position)));
  }
  return 0;
}
