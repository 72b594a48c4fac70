// The case export's file in a folder others may write: a link planted as "cases.csv" is refused
// and never written through, and a full disk in the middle of the export keeps the earlier file
// whole and leaves nothing of the new one behind.

#include "cases/export/export_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/platform/replacement_file.h"
#include "tests/support/window_fixture.h"

namespace trv::cases {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExportFileTest : public testing::WindowFixture {
 protected:
  ExportFileTest() {
    for (int n = 1; n <= 3; ++n)
      insert({{"SER:CaseNr", std::to_string(n)},
              {"SER:Status", "Active"},
              {"SER:Owner", "Admin"},
              {"SER:SProblem", "Printer jams, case " + std::to_string(n)}});
    fs::create_directories(folder());
    fs::create_directories(elsewhere());
    (void)state.AppSettings.WriteValue("Config", "Export", folder().string());
    registerExportFile(state);
  }
  ~ExportFileTest() override { platform::TEST_setFileFaults({}); }

  fs::path folder() const { return programFolder() / "export"; }
  fs::path elsewhere() const { return programFolder() / "elsewhere"; }
  fs::path target() const { return folder() / "cases.csv"; }
  // The names in the export folder: nothing of a failed export may stay.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder()))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Presses "&Export File" and gives back the message then shown, answered.
  std::string exportRefused() {
    call("WindowExportFile", 0);
    press(ExportFileButton);
    auto m = message();
    if (m && m->text.find("Overwrite") != std::string::npos) {
      answer("&Yes");
      m = message();
    }
    if (!m) return {};
    answer("&OK");
    return m->text;
  }
};

TEST_F(ExportFileTest, ALinkAtTheExportFileIsRefusedAndNeverWrittenThrough) {
  const fs::path victim = elsewhere() / "thesis.txt";
  std::ofstream(victim, std::ios::binary) << "my thesis";
  struct Case {
    const char* what;
    fs::path pointsAt;
  } cases[] = {{"to an existing file", victim}, {"dangling", elsewhere() / "made.csv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_symlink(c.pointsAt, target());
    EXPECT_EQ(exportRefused(), " The export file " + target().string() +
                                   " is a link: the export never writes through a link. Remove"
                                   " it or choose another folder.");
    EXPECT_EQ(title(), "Case Data Export Information");  // the dialog stays open
    closeWindow();
    EXPECT_EQ(slurp(victim), "my thesis");
    EXPECT_FALSE(fs::exists(elsewhere() / "made.csv"));
    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(names(), std::vector<std::string>{"cases.csv"});
    fs::remove(target());
  }
  // The export itself refuses one planted after the dialog's question.
  fs::create_symlink(victim, target());
  std::uint8_t failed = 0;
  start([&] { ProcessExportFile(state, failed); });
  ASSERT_TRUE(message().has_value());
  EXPECT_NE(message()->text.find("is a link"), std::string::npos) << message()->text;
  answer("&OK");
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(slurp(victim), "my thesis");
}

TEST_F(ExportFileTest, AFullDiskKeepsTheEarlierFileWholeAndLeavesNoTemporary) {
  std::ofstream(target(), std::ios::binary) << "the export of yesterday\r\n";
  for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{100}}) {
    SCOPED_TRACE(room);
    platform::TEST_setFileFaults({folder().string(), room});
    const std::string said = exportRefused();
    EXPECT_NE(said.find(" The export file " + target().string() + " could not be written ("),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    EXPECT_NE(said.find("The earlier export file is kept as it was."), std::string::npos) << said;
    EXPECT_EQ(title(), "Case Data Export Information");
    closeWindow();
    EXPECT_EQ(slurp(target()), "the export of yesterday\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"cases.csv"});
  }
  // With room again the new export replaces it.
  platform::TEST_setFileFaults({});
  EXPECT_EQ(exportRefused(), "");
  const std::string now = slurp(target());
  EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 3) << now;
  EXPECT_NE(now.find("Printer jams, case 3"), std::string::npos);
  EXPECT_EQ(names(), std::vector<std::string>{"cases.csv"});
}

}  // namespace
}  // namespace trv::cases
