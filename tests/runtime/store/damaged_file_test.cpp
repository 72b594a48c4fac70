// A data file whose layout, records, memos or keys another station changed by hand: the open
// says the layout is another's, a read says which record of which file is damaged; nothing
// crashes and nothing is read as something it is not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/store/connection.h"
#include "tests/runtime/store/hand_edit.h"
#include "tests/runtime/store/test_files.h"

namespace trv::store {
namespace {

using testing::handEdit;
using ::testing::HasSubstr;
using testing::itemBuffer;
using testing::TempFolder;

// Each edit leaves the layout table with something other than one row holding the declared text:
// NULL, an integer, a real, a blob, text with an embedded NUL, empty text, a second row or no row
// at all. The open must then refuse in both Shared and ReadOnly mode, name the path, and leave the
// id closed.
TEST(DamagedLayout, AnythingButTheOneDeclaredTextIsAnotherLayout) {
  const char* edits[] = {
      "UPDATE layout SET text = NULL",
      "UPDATE layout SET text = 12",
      "UPDATE layout SET text = 1.5",
      "UPDATE layout SET text = CAST(text AS BLOB)",
      "UPDATE layout SET text = CAST(text || char(0) || 'more' AS BLOB)",
      "UPDATE layout SET text = text || char(0) || 'more'",
      "UPDATE layout SET text = ''",
      "INSERT INTO layout SELECT text FROM layout",
      "INSERT INTO layout VALUES (NULL)",
      "DELETE FROM layout",
  };
  const FileDecl decl = testing::itemDecl();
  for (const char* edit : edits) {
    SCOPED_TRACE(edit);
    // A fresh folder and file for each edit, so one edit's damage never carries into the next.
    TempFolder dir;
    const std::string path = dir.file("Item.kvx");
    Connection conn;
    FileId id = -1;
    ASSERT_EQ(conn.open(decl, path, OpenMode::Shared, &id), Ok);
    RecordBuffer b = itemBuffer(decl, {0, "kept", "g", 0});
    ASSERT_EQ(conn.add(id, b), Ok);
    // The record is added and the file closed before the hand edit, so the edit runs on a file the
    // store made and that this connection no longer holds.
    conn.close(id);
    // handEdit returns SQLite's message, so an empty string means the edit went through.
    ASSERT_EQ(handEdit(path, edit), "");
    for (OpenMode mode : {OpenMode::Shared, OpenMode::ReadOnly}) {
      EXPECT_EQ(conn.open(decl, path, mode, &id), InvalidRecordDeclaration);
      EXPECT_THAT(lastError().driverText, HasSubstr(path));
      EXPECT_FALSE(conn.isOpen(id));
    }
  }
}

// Each test starts from one file holding a single record, record 1, whose first memo is set; tests
// then damage that record by hand and check every read of it.
class DamagedRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(conn_.open(decl_, path_, OpenMode::Shared, &id_), Ok);
    RecordBuffer b = itemBuffer(decl_, {0, "abcdef", "g", 0});
    b.memos[0] = "a note";
    ASSERT_EQ(conn_.add(id_, b), Ok);
  }
  // The file read every way a window reads it: each read either gives a whole record or says
  // which record of the file is damaged.
  void expectDamaged(const std::string& what) {
    RecordBuffer b(decl_);
    auto check = [&](Code c, const char* how) {
      EXPECT_EQ(c, InvalidRecordDeclaration) << how;
      EXPECT_THAT(lastError().driverText, HasSubstr(path_ + " is damaged: record 1")) << how;
      EXPECT_THAT(lastError().driverText, HasSubstr(what)) << how;
    };
    // Reading one row at a time and four at a time must both stop at the damaged record.
    for (int bulk : {1, 4}) {
      conn_.setBulkRows(id_, bulk);
      ASSERT_EQ(conn_.setKeyOrder(id_, 1), Ok);
      check(conn_.next(id_, b), "next by name");
      // Key order 1 is set again before previous, so that read starts from a newly set order and
      // not from where the failed next left it.
      ASSERT_EQ(conn_.setKeyOrder(id_, 1), Ok);
      check(conn_.previous(id_, b), "previous by name");
    }
  }
  // Adds the reads that go through the record's data: in file order, by position, and by key with
  // fetch.
  void expectRecordDamaged(const std::string& what) {
    expectDamaged(what);
    RecordBuffer b(decl_);
    ASSERT_EQ(conn_.setFileOrder(id_), Ok);
    EXPECT_EQ(conn_.next(id_, b), InvalidRecordDeclaration);
    EXPECT_EQ(conn_.get(id_, Position{1, 0}, b), InvalidRecordDeclaration);
    // The buffer carries the name the record was stored with, so the fetch by key 1 aims at record
    // 1; only this last read's text is checked for `what`.
    b = itemBuffer(decl_, {0, "abcdef", "", 0});
    EXPECT_EQ(conn_.fetch(id_, 1, b), InvalidRecordDeclaration);
    EXPECT_THAT(lastError().driverText, HasSubstr(what));
  }

  TempFolder dir_;
  const FileDecl decl_ = testing::itemDecl();
  const std::string path_ = dir_.file("Item.kvx");
  Connection conn_;
  FileId id_ = -1;
};

// Data of the wrong length is reported with its size, for example 6 bytes against the expected 24;
// NULL, text, integer or real data is reported as not a record of this file.
TEST_F(DamagedRecords, ARecordOfTheWrongTypeOrSizeIsNamedNeverPaddedOrCut) {
  const std::pair<const char*, const char*> edits[] = {
      {"UPDATE records SET data = substr(data, 1, 6)", "holds 6 bytes, not 24"},
      {"UPDATE records SET data = CAST(data || x'00' AS BLOB)", "holds 25 bytes, not 24"},
      {"UPDATE records SET data = x''", "holds 0 bytes, not 24"},
      {"UPDATE records SET data = NULL", "is not a record of this file"},
      {"UPDATE records SET data = CAST(data AS TEXT)", "is not a record of this file"},
      {"UPDATE records SET data = 42", "is not a record of this file"},
      {"UPDATE records SET data = 4.2", "is not a record of this file"},
  };
  for (const auto& [edit, what] : edits) {
    SCOPED_TRACE(edit);
    ASSERT_EQ(handEdit(path_, edit), "");
    expectRecordDamaged(what);
    // Puts a 24-byte blob back, so each edit's length change starts from the expected size.
    ASSERT_EQ(handEdit(path_, "UPDATE records SET data = zeroblob(24)"), "");
  }
}

TEST_F(DamagedRecords, AMemoOrKeyOfTheWrongTypeOrSizeIsNamed) {
  const std::pair<const char*, const char*> memoEdits[] = {
      {"UPDATE records SET \"ITM:Notes\" = 'a note'", "has a damaged memo ITM:Notes"},
      {"UPDATE records SET \"ITM:Notes\" = 7", "has a damaged memo ITM:Notes"},
      {"UPDATE records SET \"ITM:Notes\" = zeroblob(21)", "has a damaged memo ITM:Notes"},
  };
  // The memo edits are not undone between rounds; each one replaces the whole memo column.
  for (const auto& [edit, what] : memoEdits) {
    SCOPED_TRACE(edit);
    ASSERT_EQ(handEdit(path_, edit), "");
    expectRecordDamaged(what);
  }
  // An empty memo stored as NULL is an empty memo.
  ASSERT_EQ(handEdit(path_, "UPDATE records SET \"ITM:Notes\" = NULL"), "");
  RecordBuffer b(decl_);
  ASSERT_EQ(conn_.get(id_, Position{1, 0}, b), Ok);
  EXPECT_EQ(b.memos[0], "");

  // Only the reads by key order 1 and a keyed count are checked here; the key column, not the
  // record data, is what these edits damage.
  for (const char* edit : {"UPDATE records SET \"ITM:NameKey\" = 'ABCDEF'",
                           "UPDATE records SET \"ITM:NameKey\" = 99"}) {
    SCOPED_TRACE(edit);
    ASSERT_EQ(handEdit(path_, edit), "");
    expectDamaged("has a damaged key");
    std::uint64_t n = 0;
    const auto step = [] { return true; };
    // The count must stop with the damage and name the record, not count past it.
    EXPECT_EQ(conn_.countKeyed(id_, 1, &n, step, 1), InvalidRecordDeclaration);
    EXPECT_THAT(lastError().driverText, HasSubstr("record 1 has a damaged key"));
  }
}

// The number key column is given two blobs of other lengths, or text; adding with 0 in the number
// field, unlike the 5 below, must fail and name the file as damaged.
TEST_F(DamagedRecords, AnAutoNumberKeyThatHoldsNoNumberIsNamed) {
  for (const char* edit : {"UPDATE records SET \"ITM:NrKey\" = x'0102'",
                           "UPDATE records SET \"ITM:NrKey\" = x'000000000001'",
                           "UPDATE records SET \"ITM:NrKey\" = 'text'"}) {
    SCOPED_TRACE(edit);
    ASSERT_EQ(handEdit(path_, edit), "");
    RecordBuffer b = itemBuffer(decl_, {0, "next", "g", 0});
    EXPECT_EQ(conn_.add(id_, b), InvalidRecordDeclaration);
    EXPECT_THAT(lastError().driverText, HasSubstr(path_ + " is damaged"));
  }
  // A number given by hand is kept whatever the key holds.
  RecordBuffer b = itemBuffer(decl_, {5, "given", "g", 0});
  EXPECT_EQ(conn_.add(id_, b), Ok);
}

}  // namespace
}  // namespace trv::store
