/*
 * Tests the rules that turn CSV fields into an ImportRecord and the texts an import writes: log
 * names, full and short names, error-log lines and the final status. The fields helper builds a
 * vector of kImportFields blank strings with chosen positions filled, and record passes it through
 * importRecord. The cases cover cutting to field widths, conversion into the records' character
 * set with a report of characters it cannot hold, line-break rules per field, refused punctuation,
 * name precedence and numbering, and a 255-character limit on log lines counted in characters.
 */
#include "core/import/import_rules.h"

#include <gtest/gtest.h>

#include "runtime/text/date_time.h"

namespace trv::core {
namespace {

// Each index is one of the field constants and must be below kImportFields.
std::vector<std::string> fields(std::initializer_list<std::pair<int, const char*>> values) {
  std::vector<std::string> f(kImportFields);
  for (const auto& [i, v] : values) f[static_cast<std::size_t>(i)] = v;
  return f;
}

ImportRecord record(std::initializer_list<std::pair<int, const char*>> values) {
  return importRecord(fields(values));
}

// importRecord blanks fields missing from a short input and ignores any beyond kImportFields.
TEST(ImportRules, FieldsAreCutToTheirWidthsAndMissingOnesAreBlank) {
  const ImportRecord r = record({{VktNaam, "Ann Lee"}, {VktRemark, "last"}});
  EXPECT_EQ(r[VktNaam], "Ann Lee");
  EXPECT_EQ(r[VktRemark], "last");

  // The two given fields land at VktVnaam and VktAnaam, so those are the first two positions.
  const ImportRecord shortRecord = importRecord({"Ann", "Lee"});
  EXPECT_EQ(shortRecord[VktVnaam], "Ann");
  EXPECT_EQ(shortRecord[VktAnaam], "Lee");
  EXPECT_EQ(shortRecord[VktRemark], "");

  // A 24-character postcode keeps only its first 20 characters.
  EXPECT_EQ(record({{VktPc, "123456789012345678901234"}})[VktPc], "12345678901234567890");

  std::vector<std::string> extra = fields({{VktRemark, "r"}});
  extra.push_back("beyond");
  EXPECT_EQ(importRecord(extra)[VktRemark], "r");
}

// Each case names the position to check and the text expected in the unheld report.
TEST(ImportRules, CharsetsAndLineBreaks) {
  struct Case {
    std::vector<std::string> fields;
    int at;
    const char* value;
    const char* unheld;
  } cases[] = {
      {{"Caf\xc3\xa9"}, VktVnaam, "Caf\xe9", ""},                       // UTF-8 to the records' set
      {{"Caf\xe9"}, VktVnaam, "Caf\xe9", ""},                           // already the records' set
      {{"\xe2\x82\xac 5", "Caf\xe9"}, VktVnaam, "\xe2\x82\xac 5", ""},  // no UTF-8: as it is
      {{"M\xc3\xbcller \xe2\x82\xac"}, VktVnaam, "M\xfcller \x80", ""},
      // Characters the records cannot hold: the record stays blank and says which.
      {{"Chen \xe4\xb8\xad\xe6\x96\x87 Trading", "\xe4\xb8\xad"},
       VktVnaam,
       "",
       "\xe4\xb8\xad\xe6\x96\x87"},
      {fields({{VktNaam, "Ann"}, {VktRemark, "smile \xf0\x9f\x98\x80"}}), VktNaam, "",
       "\xf0\x9f\x98\x80"},
      {fields({{VktAdres, "1 Mill Road\r\nFlat 2"}}), VktAdres, "1 Mill Road Flat 2", ""},
      {fields({{VktAdres, "1 Mill Road\nFlat 2"}}), VktAdres, "1 Mill Road Flat 2", ""},
      {fields({{VktRemark, "one\ntwo\r\nthree"}}), VktRemark, "one\r\ntwo\r\nthree", ""},
      // A NUL byte is never stored: the record is refused and the log shows the NUL symbol.
      {{std::string("\0M\0\xfc", 4)}, VktVnaam, "", "\xe2\x90\x80"},
  };
  for (const Case& c : cases) {
    // unheld starts as "before" so each case also proves importRecord overwrites it, with an empty
    // string when every character is held.
    std::string unheld = "before";
    // When any field is not valid UTF-8 the whole record is taken as already in the records' set
    // and kept byte for byte. A character the set cannot hold leaves every field blank and reports
    // the characters, as does a NUL. Address line breaks become single spaces; remark line breaks
    // all become CR LF.
    const ImportRecord r = importRecord(c.fields, &unheld);
    EXPECT_EQ(r[static_cast<std::size_t>(c.at)], c.value) << c.fields[0];
    EXPECT_EQ(unheld, c.unheld) << c.fields[0];
  }
}

// Log names come from the raw fields, so text the records cannot hold still shows, and text in the
// records' set comes out as UTF-8. Trailing spaces are trimmed, and a blank VktNaam falls through
// to other name fields such as VktBedrijf or VktVnaam.
TEST(ImportRules, LogNamesAreTheFilesOwnText) {
  EXPECT_EQ(importLogName(fields({{VktNaam, "Chen \xe4\xb8\xad"}, {VktBedrijf, "Acme"}})),
            "Chen \xe4\xb8\xad");
  EXPECT_EQ(importLogName(fields({{VktNaam, "  "}, {VktBedrijf, "Caf\xe9 Ltd  "}})),
            "Caf\xc3\xa9 Ltd");
  EXPECT_EQ(importLogName(fields({{VktVnaam, "Ann"}})), "Ann");
  EXPECT_EQ(importLogEmail(fields({{VktEmail, "ann@example.com "}})), "ann@example.com");
  // A one-field record has no email position, and the result is empty rather than an error.
  EXPECT_EQ(importLogEmail({"Ann"}), "");
}

// Only VktRemark is tested; a comma passes while an apostrophe, semicolon or double quote refuses
// the record.
TEST(ImportRules, RefusesSemicolonsQuotesAndApostrophes) {
  struct Case {
    const char* value;
    bool refused;
  } cases[] = {{"O'Brien", true},
               {"a;b", true},
               {"say \"hi\"", true},
               {"Plain Name", false},
               {"Smith, Ann", false}};
  for (const Case& c : cases)
    EXPECT_EQ(refusedCharacters(record({{VktRemark, c.value}})), c.refused) << c.value;
}

// The first non-blank of company, last name, first name and display name wins; a company of spaces
// counts as blank, trailing spaces are trimmed and 60 characters are cut to 50.
TEST(ImportRules, FullNameTakesCompanyThenLastThenFirstThenDisplayName) {
  struct Case {
    std::vector<std::string> fields;
    const char* fullName;
  } cases[] = {
      {fields({{VktVnaam, "Ann"}, {VktAnaam, "Lee"}, {VktNaam, "Ann Lee"}, {VktBedrijf, "Acme"}}),
       "Acme"},
      {fields({{VktVnaam, "Ann"}, {VktAnaam, "Lee"}, {VktNaam, "Ann Lee"}}), "Lee"},
      {fields({{VktVnaam, "Ann"}, {VktNaam, "Ann Lee"}, {VktBedrijf, "   "}}), "Ann"},
      {fields({{VktNaam, "Ann Lee  "}}), "Ann Lee"},
      {fields({{VktEmail, "nobody@example.com"}}), ""},
      {fields({{VktBedrijf, std::string(60, 'x').c_str()}}),
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
  };
  for (const Case& c : cases) EXPECT_EQ(importFullName(importRecord(c.fields)), c.fullName);
}

TEST(ImportRules, NumberedAndShortNames) {
  // Trailing spaces go before the number; a name already 50 characters long comes back unchanged,
  // number dropped.
  EXPECT_EQ(numberedName("Ann Lee   ", 1), "Ann Lee1");
  EXPECT_EQ(numberedName(std::string(50, 'x'), 12), std::string(50, 'x'));

  struct Case {
    const char* fullName;
    int attempt;
    const char* shortName;
  } cases[] = {{"Acme Ltd", 0, "Acme L"}, {"Acme Ltd", 1, "Acme1"}, {"Acme Ltd", 99, "Acme99"},
               {"Acme Ltd", 100, ""},     {"Al", 0, "Al"},          {"Al", 3, "Al3"}};
  for (const Case& c : cases)
    EXPECT_EQ(shortNameCandidate(c.fullName, c.attempt), c.shortName)
        << c.fullName << " " << c.attempt;
}

TEST(ImportRules, ErrorLogLines) {
  // The stamp shows the day space-padded and the month zero-padded; reasons are padded to one
  // width so the name column lines up.
  const std::int32_t date = *text::dateNumber(2002, 5, 6);
  const std::int32_t time = *text::timeNumber(10, 0, 0);
  const std::string stamp = " 6/05/2002 - 10:00:00 - Error :";
  struct Case {
    ImportError reason;
    ImportErrorPlace place;
    std::string line;
  } cases[] = {
      {ImportError::DoubleKey,
       {"Ann Lee", "ann@example.com", 4, {}},
       stamp + "Double key                       - Ann Lee - ann@example.com - line 4"},
      {ImportError::NoCsvRecord,
       {"Finn O'Brien", "finn@example.com", 12, {}},
       stamp + "No CSV Record                    - Finn O'Brien - finn@example.com - line 12"},
      {ImportError::Unheld,
       {"Chen \xe4\xb8\xad\xe6\x96\x87", "chen@example.com", 7, "\xe4\xb8\xad\xe6\x96\x87"},
       stamp + "Characters not in Windows-1252   - Chen \xe4\xb8\xad\xe6\x96\x87 - " +
           "chen@example.com - line 7 - \xe4\xb8\xad\xe6\x96\x87"},
      {ImportError::DoubleKey,
       {"Ann\rLee", "a\n", 2, {}},
       stamp + "Double key                       - Ann Lee - a  - line 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(importErrorLine(date, time, c.reason, c.place), c.line);

  // At most 255 characters, cut between characters.
  EXPECT_EQ(importErrorLine(date, time, ImportError::DoubleKey, {std::string(300, 'n'), "e", 3, {}})
                .size(),
            255u);
  std::string cjk;
  // Forty three-byte characters push the line past 255 characters.
  for (int i = 0; i < 40; ++i) cjk += "\xe4\xb8\xad";
  const std::string wide =
      importErrorLine(date, time, ImportError::Unheld, {std::string(150, 'a'), "y", 3, cjk});
  std::size_t characters = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so this counts characters, not bytes.
  for (char c : wide) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  EXPECT_EQ(characters, 255u);
  // The cut falls between characters, so the line ends on a whole three-byte sequence.
  EXPECT_EQ(wide.substr(wide.size() - 3), "\xe4\xb8\xad");
}

// The rejected count is reported whatever the reason; only NoCsvRecord with false as the last
// argument gives the no-file message instead.
TEST(ImportRules, FinalStatusAlwaysCountsRejectedLines) {
  EXPECT_EQ(*importFinalStatus(ImportError::None, 0, true),
            "Import finished - All Data Succesvolly Imported/Updated!");
  EXPECT_EQ(*importFinalStatus(ImportError::DoubleKey, 2, true),
            "Import finished with Error(s) : 2 Records not accepted...");
  EXPECT_EQ(*importFinalStatus(ImportError::NoCsvRecord, 3, false),
            "No CSV File! Nothing imported...");
  EXPECT_EQ(*importFinalStatus(ImportError::NoCsvRecord, 1, true),
            "Import finished with Error(s) : 1 Records not accepted...");
}

}  // namespace
}  // namespace trv::core
