/*
 * Tests prepareWorkstation(config, program), which readies a workstation folder pair. On a first
 * start it makes a starter database in program/DataBase, writes trvnel12.ini naming that folder,
 * and writes trvmail.conf with a maildir under program/Mail. Settings files and a local database
 * that are already there are left untouched, and a folder that cannot be made gives ok false with
 * a message naming it. Each test starts from an empty temporary root in which neither folder
 * exists yet.
 */
#include "app/starter/workstation_setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/data/database_tool.h"
#include "tests/support/temp_dir.h"

namespace trv::app {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the "\n" line endings are compared byte for byte against the expected text.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first, so a test can plant a settings file before prepareWorkstation
// has made the config folder.
void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// root_ is declared before config_ and program_, so its path exists when their initialisers run;
// the fixture only names the two folders and never creates them.
class WorkstationSetupTest : public ::testing::Test {
 protected:
  testing::TempDir root_;
  fs::path config_ = root_.path() / "config";
  fs::path program_ = root_.path() / "program";
};

TEST_F(WorkstationSetupTest, FirstStartMakesStarterDatabaseAndMailSettings) {
  ASSERT_TRUE(prepareWorkstation(config_, program_).ok);
  EXPECT_TRUE(core::holdsDataFiles((program_ / "DataBase").string()));
  // The whole ini file is checked: one [Config] section with a single DataBase key holding the
  // local database path.
  EXPECT_EQ(readFile(config_ / "trvnel12.ini"),
            "[Config]\nDataBase=" + (program_ / "DataBase").string() + "\n");
  const std::string mail = readFile(config_ / "trvmail.conf");
  // Only the maildir line is checked, not the rest of the mail settings.
  EXPECT_NE(mail.find("maildir = " + (program_ / "Mail").string() + "\n"), std::string::npos);

  // A second start changes nothing.
  const std::string ini = readFile(config_ / "trvnel12.ini");
  // Both files now exist, so this second call must leave them byte-identical.
  ASSERT_TRUE(prepareWorkstation(config_, program_).ok);
  EXPECT_EQ(readFile(config_ / "trvnel12.ini"), ini);
  EXPECT_EQ(readFile(config_ / "trvmail.conf"), mail);
}

TEST_F(WorkstationSetupTest, KeepsWhatTheWorkstationHas) {
  // A configured folder is the program's to judge, even one that does not exist.
  writeFile(config_ / "trvnel12.ini", "[config]\ndatabase=/srv/shared/DataBase\n");
  writeFile(config_ / "trvmail.conf", "# mine\n");
  ASSERT_TRUE(prepareWorkstation(config_, program_).ok);
  EXPECT_FALSE(fs::exists(program_ / "DataBase"));
  EXPECT_EQ(readFile(config_ / "trvnel12.ini"), "[config]\ndatabase=/srv/shared/DataBase\n");
  EXPECT_EQ(readFile(config_ / "trvmail.conf"), "# mine\n");
}

TEST_F(WorkstationSetupTest, NamesAnExistingLocalDatabaseWithoutTouchingIt) {
  const fs::path database = program_ / "DataBase";
  // An empty database is already present, and the write time of its Ide.kvx is taken before the
  // call so any rewrite would show.
  ASSERT_TRUE(core::createEmptyDatabase(database.string()).ok);
  const auto users = fs::last_write_time(database / "Ide.kvx");
  ASSERT_TRUE(prepareWorkstation(config_, program_).ok);
  EXPECT_EQ(fs::last_write_time(database / "Ide.kvx"), users);
  EXPECT_FALSE(fs::exists(database / "Sercase.kvx"));  // not made a starter database again
  EXPECT_EQ(readFile(config_ / "trvnel12.ini"), "[Config]\nDataBase=" + database.string() + "\n");
}

TEST_F(WorkstationSetupTest, AMailSettingsLinkIsSettingsThatExist) {
  fs::create_directories(config_);
  // A dangling link at trvmail.conf counts as existing settings. fs::exists follows the link, so
  // its target staying absent shows nothing was written through it.
  fs::create_symlink(root_.path() / "elsewhere.conf", config_ / "trvmail.conf");
  ASSERT_TRUE(prepareWorkstation(config_, program_).ok);
  EXPECT_FALSE(fs::exists(root_.path() / "elsewhere.conf"));
}

TEST_F(WorkstationSetupTest, AFolderThatCannotBeMadeIsNamed) {
  // A plain file named "file" makes the config folder beneath it impossible to create, and the
  // message must name that path.
  writeFile(root_.path() / "file", "");
  const WorkstationSetup r = prepareWorkstation(root_.path() / "file" / "config", program_);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("file/config"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace trv::app
