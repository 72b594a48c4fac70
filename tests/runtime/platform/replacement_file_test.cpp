/*
 * Tests ReplacementFile, which writes to a temporary in the target's folder and changes the target
 * only when committed. Dropping an uncommitted one removes its temporary and leaves the target as
 * it was. A link or folder at the target is refused, whether it is there at creation or appears
 * before the commit, unless replaceLink allows a link. Injected write failures keep the target and
 * leave no temporary. The new file's mode comes from the options, from the earlier file, or from
 * 0666 minus the umask. The fixture clears injected faults when each test ends.
 */
#include "runtime/platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "tests/support/file_modes.h"
#include "tests/support/temp_dir.h"

namespace trv::platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, or returns an empty string if it cannot be opened.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  // Clears faults set with TEST_setFileFaults so that, even after a failed assertion, they cannot
  // reach the next test.
  ~ReplacementFileTest() override { TEST_setFileFaults({}); }
  fs::path at(const char* name) const { return dir_.path() / name; }
  // A sorted listing of the folder, used to prove no temporary is left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  trv::testing::TempDir dir_{"trvrepl"};
};

TEST_F(ReplacementFileTest, TheTargetChangesOnlyAtTheCommit) {
  std::ofstream(at("out.csv"), std::ios::binary) << "earlier";
  std::optional<ReplacementFile> f;
  // With a 4-byte buffer, the appended bytes spill into the temporary before the commit.
  // writeAt(4, "2") then patches byte 4 of "# n=0\n", the '0', giving "# n=2".
  ASSERT_TRUE(ReplacementFile::create(at("out.csv"), &f, {.bufferBytes = 4}).ok());
  ASSERT_TRUE(f->append("# n=0\n").ok());
  ASSERT_TRUE(f->append("a\n").ok());
  ASSERT_TRUE(f->writeAt(4, "2").ok());
  EXPECT_EQ(slurp(at("out.csv")), "earlier");
  EXPECT_EQ(f->temporary().parent_path(), dir_.path());
  // The target plus the temporary.
  EXPECT_EQ(names().size(), 2u);
  ASSERT_TRUE(f->commit().ok());
  EXPECT_EQ(slurp(at("out.csv")), "# n=2\na\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.csv"});
  // Dropped before its commit, a replacement leaves the target and nothing of its own.
  ASSERT_TRUE(ReplacementFile::create(at("out.csv"), &f).ok());
  ASSERT_TRUE(f->append("half").ok());
  // Destroying the object without a commit removes the temporary.
  f.reset();
  EXPECT_EQ(slurp(at("out.csv")), "# n=2\na\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.csv"});
}

TEST_F(ReplacementFileTest, WhatStandsAtTheTargetDecides) {
  std::ofstream(at("thesis.txt"), std::ios::binary) << "my thesis";
  struct Case {
    const char* what;
    std::function<void()> plant;
    ReplacementOptions options;
    FileStatus created, committed;
  } cases[] = {
      {"a link to a file",
       [&] { fs::create_symlink(at("thesis.txt"), at("out.csv")); },
       {},
       FileStatus::kTargetIsLink,
       FileStatus::kTargetIsLink},
      {"a dangling link",
       [&] { fs::create_symlink(at("made"), at("out.csv")); },
       {},
       FileStatus::kTargetIsLink,
       FileStatus::kTargetIsLink},
      {"a folder",
       [&] { fs::create_directory(at("out.csv")); },
       {},
       FileStatus::kTargetNotAFile,
       FileStatus::kTargetNotAFile},
      {"a link the options let go",
       [&] { fs::create_symlink(at("thesis.txt"), at("out.csv")); },
       {.replaceLink = true},
       FileStatus::kOk,
       FileStatus::kOk},
  };
  // Each case runs twice: with the thing planted before creation, where created is expected, and
  // planted between creation and commit, where committed is expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Found at the start ...
    c.plant();
    std::optional<ReplacementFile> f;
    EXPECT_EQ(ReplacementFile::create(at("out.csv"), &f, c.options).status, c.created);
    // f is engaged only when creation succeeded, here in the replaceLink case; that commit
    // replaces the link with a regular file.
    if (f) {
      ASSERT_TRUE(f->commit().ok());
    }
    fs::remove(at("out.csv"));
    // ... or planted while the file is written.
    ASSERT_TRUE(ReplacementFile::create(at("out.csv"), &f, c.options).ok());
    ASSERT_TRUE(f->append("new").ok());
    c.plant();
    EXPECT_EQ(f->commit().status, c.committed);
    // Neither the link's target nor the dangling link's destination is ever written through.
    EXPECT_EQ(slurp(at("thesis.txt")), "my thesis");
    EXPECT_FALSE(fs::exists(at("made")));
    // No temporary remains, even when the commit was refused.
    EXPECT_EQ(names(), (std::vector<std::string>{"out.csv", "thesis.txt"}));
    fs::remove(at("out.csv"));
  }
}

TEST_F(ReplacementFileTest, AFullDiskKeepsTheTargetAndLeavesNoTemporary) {
  std::ofstream(at("out.csv"), std::ios::binary) << "earlier";
  // A 1-byte buffer makes the fault surface during append; a 64 KiB buffer holds all ten bytes, so
  // the fault surfaces at commit. The next lines accept either.
  for (const std::size_t buffer : {std::size_t{1}, std::size_t{1} << 16}) {
    SCOPED_TRACE(buffer);
    TEST_setFileFaults({dir_.path().string(), 5});
    std::optional<ReplacementFile> f;
    ASSERT_TRUE(ReplacementFile::create(at("out.csv"), &f, {.bufferBytes = buffer}).ok());
    FileResult r = f->append("0123456789");
    if (r.ok()) r = f->commit();
    EXPECT_EQ(r.status, FileStatus::kCannotWrite);
    EXPECT_EQ(r.error, ENOSPC);
    // After the first failure, later calls keep reporting it.
    EXPECT_EQ(f->append("more").status, FileStatus::kCannotWrite);  // the first failure stays
    EXPECT_EQ(slurp(at("out.csv")), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"out.csv"});
  }
}

TEST_F(ReplacementFileTest, AModeGivenIsTheFilesWhateverTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    trv::testing::ScopedUmask scoped(mask);
    for (const auto& [options, mode] :
         {std::pair{ReplacementOptions{.mode = 0600}, 0600},
          std::pair{ReplacementOptions{}, static_cast<int>(0666 & ~mask)}}) {
      // Removes the earlier file, since the next test shows an earlier file's mode would be kept.
      std::filesystem::remove(at("out.csv"));
      std::optional<ReplacementFile> f;
      ASSERT_TRUE(ReplacementFile::create(at("out.csv"), &f, options).ok());
      ASSERT_TRUE(f->commit().ok());
      EXPECT_EQ(trv::testing::modeOf(at("out.csv")), mode);
    }
  }
}

// A user who made the earlier file private keeps it private after it is replaced.
TEST_F(ReplacementFileTest, AReplacedFileKeepsItsPermissions) {
  trv::testing::ScopedUmask scoped(022);
  // Even a read-only earlier file (0444) is replaced and keeps that mode.
  for (const mode_t earlier : {mode_t{0600}, mode_t{0640}, mode_t{0444}}) {
    SCOPED_TRACE(earlier);
    std::filesystem::remove(at("out.csv"));
    std::ofstream(at("out.csv")) << "earlier";
    ASSERT_EQ(::chmod(at("out.csv").c_str(), earlier), 0);
    std::optional<ReplacementFile> f;
    ASSERT_TRUE(ReplacementFile::create(at("out.csv"), &f).ok());
    ASSERT_TRUE(f->append("new").ok());
    ASSERT_TRUE(f->commit().ok());
    // The result is the earlier mode, not the 0644 that the umask alone would give.
    EXPECT_EQ(trv::testing::modeOf(at("out.csv")), static_cast<int>(earlier));
  }
}

}  // namespace
}  // namespace trv::platform
