#include "runtime/store/file_shrink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/runtime/store/test_files.h"

namespace trv::store {
namespace {

using testing::TempFolder;

std::uintmax_t sizeOf(const std::string& path) {
  return std::filesystem::file_size(path);
}

// A 100 MB file goes in steps of 16 MB with a turn after each but the last; a false turn has the
// rest freed at once; a missing file is already empty; a file that cannot be written, or that
// has another name, is kept.
TEST(FileShrinkTest, EmptiesInStepsWithTurnsBetween) {
  TempFolder dir;
  const std::string file = dir.file("big.csv");
  struct Case {
    bool keepGoing;
    int turns;
  };
  for (const Case c : {Case{true, 6}, Case{false, 1}}) {
    { std::ofstream(file).put('x'); }
    ASSERT_EQ(::truncate(file.c_str(), 100 << 20), 0);
    int turns = 0;
    std::vector<std::uintmax_t> sizes;
    EXPECT_TRUE(shrinkInSteps(file, [&] {
      ++turns;
      sizes.push_back(sizeOf(file));
      return c.keepGoing;
    }));
    EXPECT_EQ(turns, c.turns);
    EXPECT_EQ(sizes.front(), std::uintmax_t{84} << 20);
    EXPECT_EQ(sizeOf(file), 0u);
  }
  // A file with another name is theirs too.
  ASSERT_EQ(::truncate(file.c_str(), 1000), 0);
  ASSERT_EQ(::link(file.c_str(), dir.file("kept.csv").c_str()), 0);
  EXPECT_FALSE(shrinkInSteps(file, [] { return true; }));
  EXPECT_EQ(sizeOf(dir.file("kept.csv")), 1000u);
  EXPECT_TRUE(shrinkInSteps(dir.file("missing.csv"), [] { return true; }));
}

// Cut to a length: the steps stop there, and a file already as short is left as it is, whatever
// its other names.
TEST(FileShrinkTest, CutsToALength) {
  TempFolder dir;
  const std::string file = dir.file("export.csv");
  { std::ofstream(file).put('x'); }
  ASSERT_EQ(::truncate(file.c_str(), 40 << 20), 0);
  int turns = 0;
  EXPECT_TRUE(shrinkInSteps(
      file, [&] { return ++turns > 0; }, 10u << 20));
  EXPECT_EQ(turns, 1);  // 40 -> 24 -> 10 MB
  EXPECT_EQ(sizeOf(file), std::uintmax_t{10} << 20);
  ASSERT_EQ(::link(file.c_str(), dir.file("other.csv").c_str()), 0);
  EXPECT_TRUE(shrinkInSteps(file, {}, 20u << 20));
  EXPECT_EQ(sizeOf(file), std::uintmax_t{10} << 20);
  EXPECT_FALSE(shrinkInSteps(dir.path(), [] { return true; }));
}

// A name that someone else may have replaced with a link or a FIFO: nothing is followed, nothing
// waits, and the file the link names keeps its bytes; a file whose last name is gone is the
// holder's alone and is emptied through its descriptor.
TEST(FileShrinkTest, NeverFollowsALink) {
  TempFolder dir;
  const std::string theirs = dir.file("thesis.tex");
  { std::ofstream(theirs) << "the user's own file"; }
  ASSERT_EQ(::symlink(theirs.c_str(), dir.file("Sercase.kvx").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("Log.kvx").c_str(), 0600), 0);
  for (const char* name : {"Sercase.kvx", "Log.kvx"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(shrinkInSteps(dir.file(name), [] { return true; }));
  }
  EXPECT_EQ(sizeOf(theirs), 19u);

  const std::string gone = dir.file("gone.kvx");
  { std::ofstream(gone).put('x'); }
  ASSERT_EQ(::truncate(gone.c_str(), 40 << 20), 0);
  const int fd = ::open(gone.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(shrinkUnnamedInSteps(fd, [] { return true; }));  // still named
  ASSERT_EQ(::link(gone.c_str(), dir.file("kept.kvx").c_str()), 0);
  ASSERT_EQ(::unlink(gone.c_str()), 0);
  EXPECT_FALSE(shrinkUnnamedInSteps(fd, [] { return true; }));  // named elsewhere
  EXPECT_EQ(sizeOf(dir.file("kept.kvx")), std::uintmax_t{40} << 20);
  ASSERT_EQ(::unlink(dir.file("kept.kvx").c_str()), 0);
  int turns = 0;
  EXPECT_TRUE(shrinkUnnamedInSteps(fd, [&] { return ++turns > 0; }));
  EXPECT_EQ(turns, 2);  // 40 -> 24 -> 8 -> 0 MB
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  ::close(fd);
}

}  // namespace
}  // namespace trv::store
