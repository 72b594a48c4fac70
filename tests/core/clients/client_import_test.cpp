// The import window's files in the chosen book's folder, which others may write: a link planted
// as VKT.csv or ImportError.log is refused with a message and never followed, and what it points
// at keeps its bytes.

#include "core/clients/client_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/window_fixture.h"

namespace trv::core {
namespace {

namespace fs = std::filesystem;

// The heading row and the two client rows all end in CRLF, and the tests compare files against
// these bytes exactly, so Book.csv is checked byte for byte.
const char kBook[] =
    "First Name,Last Name,Middle Name,Name,Nickname,E-mail Address,Home Street,Home City,Home "
    "Postal Code,Home State,Home Country,Home Phone,Home Fax,Mobile Phone,Personal Web Page,"
    "Business Street,Business City,Business Postal Code,Business State,Business Country,Business "
    "Web Page,Business Phone,Business Fax,Pager,Company,Job Title,Department,Office Location,"
    "Notes\r\n"
    ",,,O'Brien,,ob@example.com,,,,,,,,,,,,,,,,,,,,,,,\r\n"
    ",,,Ann Lee,,ann@example.com,,,,,,,,,,,,,,,,,,,,,,,\r\n";

// Reads in binary mode so the CRLF line ends survive and a file compares exactly against kBook.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ClientImportTest : public trv::testing::WindowFixture {
 protected:
  // thesis.txt is the file a planted link points at; every test finally checks that it still holds
  // "my thesis".
  ClientImportTest() {
    fs::create_directories(folder());
    std::ofstream(thesis(), std::ios::binary) << "my thesis";
    std::ofstream(folder() / "Book.csv", std::ios::binary) << kBook;
    registerClientImport(state);
  }
  fs::path folder() const { return programFolder() / "import"; }
  fs::path thesis() const { return programFolder() / "thesis.txt"; }

  // Chooses `file` and imports it; the message then shown, answered, or nothing.
  std::string import(const fs::path& file) {
    call("ImportClientData", 0);
    press(ImportSelect);
    EXPECT_TRUE(driver.answerDialog(ui::Answer{0, true, file.string(), 0, {}}));
    EXPECT_TRUE(driver.waitIdle());
    press(ImportStart);
    // Returns an empty string when the import shows no message, so a test can tell "no message"
    // apart from a given text.
    const auto m = message();
    if (!m) return {};
    answer("&OK");
    return m->text;
  }
};

TEST_F(ClientImportTest, ALinkPlantedAsTheImportFileIsNeverFollowed) {
  // The link points first at an existing file and then at a path that does not exist; made.csv
  // must never be created through it.
  for (const fs::path& to : {thesis(), programFolder() / "made.csv"}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, folder() / "VKT.csv");
    EXPECT_EQ(import(folder() / "Book.csv"),
              "The folder holds a link named VKT.csv, which the import never follows: Book.csv "
              "keeps its name and nothing is imported.");
    closeWindow();
    EXPECT_TRUE(fs::is_symlink(folder() / "VKT.csv"));
    EXPECT_EQ(slurp(folder() / "Book.csv"), kBook);
    // Chosen itself, the link is not read either.
    EXPECT_EQ(import(folder() / "VKT.csv"),
              "VKT.csv is a link, which the import never follows: nothing is imported.");
    closeWindow();
    // create_symlink fails when the name is taken, so the link is removed before the next round
    // plants it again.
    fs::remove(folder() / "VKT.csv");
  }
  EXPECT_EQ(slurp(thesis()), "my thesis");
  EXPECT_FALSE(fs::exists(programFolder() / "made.csv"));
  // Neither refused import writes an error log.
  EXPECT_FALSE(fs::exists(folder() / "ImportError.log"));
}

TEST_F(ClientImportTest, ALinkPlantedAsTheErrorLogIsRefusedAndTheImportGoesOn) {
  for (const fs::path& to : {thesis(), programFolder() / "made.log"}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, folder() / "ImportError.log");
    // Book.csv is written afresh each round, so each import reads the same two rows.
    std::ofstream(folder() / "Book.csv", std::ios::binary) << kBook;
    EXPECT_EQ(import(folder() / "Book.csv"),
              "The error log ImportError.log could not be written (it is a link, which the import "
              "never writes through).");
    // The refused log does not stop the import; its status line still reports the finished run.
    EXPECT_EQ(control(ImportStatus).text,
              "Import finished with Error(s) : 1 Records not accepted...");
    closeWindow();
    fs::remove(folder() / "ImportError.log");
    // fs::remove returns false for a missing file, so these lines hold whether or not the round
    // created the file.
    fs::remove(folder() / "VKT.csv");
  }
  EXPECT_EQ(slurp(thesis()), "my thesis");
  // No made.log shows that the dangling link was never written through.
  EXPECT_FALSE(fs::exists(programFolder() / "made.log"));
}

}  // namespace
}  // namespace trv::core
