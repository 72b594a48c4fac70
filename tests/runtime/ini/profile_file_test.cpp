/*
 * Tests ProfileFile, which reads and writes keys in named sections of an INI file on disk. The
 * fixture gives each test a fresh directory named from the process id and the test name, and
 * removes it afterwards. The tests cover several cases. Lookups ignore letter case and pick up
 * changes another program made. Writes replace the file without following links placed at
 * temporary names and leave no temporary behind. A failed write leaves the old contents. The file
 * and its ".lock" companion are kept at mode 0600, and two forked processes writing at once keep
 * every key.
 */
#include "runtime/ini/profile_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/platform/replacement_file.h"
#include "tests/support/file_modes.h"

namespace trv::ini {
namespace {

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates concurrent runs and the test name separates tests, so no two share
    // a directory; removing first clears anything a killed run left behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("trv_ini_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string contents(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as written, so the exact-content check below also sees each
    // "\n".
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
};

TEST_F(ProfileFileTest, SeesChangesMadeByAnotherProgram) {
  const auto path = dir_ / "trvnel12.ini";
  ProfileFile file(path);
  // A file that does not exist yet yields no value rather than an error.
  EXPECT_FALSE(file.read("Config", "Color"));
  ASSERT_TRUE(file.write("Config", "Color", "1"));
  // Section and key names match regardless of letter case: "config"/"color" finds what was written
  // as "Config"/"Color".
  EXPECT_EQ(file.read("config", "color"), "1");
  {
    std::ofstream out(path, std::ios::trunc);
    out << "[CONFIG]\ncolor = 42\n";
  }
  EXPECT_EQ(file.read("Config", "Color"), "42");
}

TEST_F(ProfileFileTest, ALinkPlantedAtTheTemporaryNameIsNeverFollowed) {
  const auto path = dir_ / "trvnel12.ini";
  const auto victim = dir_ / "victim";
  const auto absent = dir_ / "absent";
  std::ofstream(victim) << "keep";
  // The names an earlier version wrote its temporary file under.
  auto temp = path;
  // The temporary name is the file's path plus ".tmp." and this process id.
  temp += ".tmp." + std::to_string(::getpid());
  auto dangling = temp;
  dangling += ".next";
  // One link points at an existing file whose contents must survive, the other at a name that does
  // not exist, which a write through it would create.
  std::filesystem::create_symlink(victim, temp);
  std::filesystem::create_symlink(absent, dangling);
  ProfileFile file(path);
  ASSERT_TRUE(file.write("Config", "Color", "1"));
  // "keep" unchanged shows the write went to neither link's target.
  EXPECT_EQ(contents(victim), "keep");
  // The replaced file must be a regular file, not one of the planted links moved into place.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(file.read("Config", "Color"), "1");
  ASSERT_TRUE(file.write("Config", "Color", "2"));
  EXPECT_EQ(contents(victim), "keep");
  EXPECT_FALSE(std::filesystem::exists(absent));
  // Nothing of ours is left beside the file.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Sorted listing: the file, its lock, both links still present and the untouched file; any
  // further name would be a leftover temporary.
  EXPECT_EQ(names,
            (std::vector<std::string>{"trvnel12.ini", "trvnel12.ini.lock", temp.filename().string(),
                                      dangling.filename().string(), "victim"}));
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheFileAsItWas) {
  // A subdirectory of its own, so the faults armed below for that directory touch nothing else.
  const auto path = dir_ / "sub" / "trvnel12.ini";
  std::filesystem::create_directories(path.parent_path());
  ProfileFile file(path);
  ASSERT_TRUE(file.write("Config", "Color", "1"));
  // The disk runs full in the middle of the replacement.
  platform::TEST_setFileFaults({path.parent_path().string(), 4});
  EXPECT_FALSE(file.write("Config", "Color", "2"));
  // Faults are cleared before checking, so the checking reads themselves cannot fail.
  platform::TEST_setFileFaults({});
  // The exact bytes show the stored layout: a "[Config]" header, then "Color=1" with no spaces,
  // each line ending in "\n".
  EXPECT_EQ(contents(path), "[Config]\nColor=1\n");
  EXPECT_EQ(file.read("Config", "Color"), "1");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                          std::filesystem::directory_iterator()),
            2);  // the file and its lock file, no temporary
}

// The file holds passwords: the owner's alone whatever the umask, and so is its lock file, also
// when an earlier version left them readable by others.
TEST_F(ProfileFileTest, TheFileAndItsLockAreTheOwnersAloneWhateverTheUmask) {
  const auto path = dir_ / "trvnel12.ini";
  auto lock = path;
  lock += ".lock";
  // Under umask 0 nothing is masked off, yet the mode must still be 0600, so the result does not
  // depend on what the umask removes.
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    // Both are removed each round so they are created afresh under the new umask.
    std::filesystem::remove(path);
    std::filesystem::remove(lock);
    trv::testing::ScopedUmask scoped(mask);
    ProfileFile file(path);
    ASSERT_TRUE(file.write("Mail", "MapiPassword", "secret"));
    EXPECT_EQ(trv::testing::modeOf(path), 0600);
    EXPECT_EQ(trv::testing::modeOf(lock), 0600);
  }
  trv::testing::ScopedUmask loose(022);
  std::filesystem::permissions(path, std::filesystem::perms(0644));
  std::filesystem::permissions(lock, std::filesystem::perms(0664));
  ProfileFile file(path);
  ASSERT_TRUE(file.write("Mail", "MapiPassword", "other"));
  EXPECT_EQ(trv::testing::modeOf(path), 0600);
  EXPECT_EQ(trv::testing::modeOf(lock), 0600);
}

// Two forked children each write 150 keys into their own section at the same moment; child c
// stores i*10+c under "Key<i>" of "Station<c>", e.g. child 1's Key7 is "71". Every key must be
// readable afterwards.
TEST_F(ProfileFileTest, TwoProcessesWritingAtOnceLoseNoKey) {
  const auto path = dir_ / "trvnel12.ini";
  constexpr int kKeys = 150;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // In the child the loop runs to the end and the process leaves through _exit with its result,
    // so it never returns into the test framework's run of the remaining tests.
    if (children[c] == 0) {
      ProfileFile file(path);
      bool ok = true;
      // The write comes before "&& ok" so every key is still written after one write fails.
      for (int i = 0; i < kKeys; ++i)
        ok = file.write("Station" + std::to_string(c), "Key" + std::to_string(i),
                        std::to_string(i * 10 + c)) &&
             ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    // The parent waits for both children before reading, so the file is in its final state.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A new ProfileFile reads the file as the children left it.
  ProfileFile file(path);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kKeys; ++i)
      ASSERT_EQ(file.read("Station" + std::to_string(c), "Key" + std::to_string(i)),
                std::to_string(i * 10 + c))
          << c << "/" << i;
}

}  // namespace
}  // namespace trv::ini
