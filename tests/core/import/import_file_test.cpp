#include "core/import/import_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "tests/support/temp_dir.h"

namespace trv::core {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RenameWithoutReplacing, RenamesOnlyWhenTheNameIsFree) {
  testing::TempDir dir;
  const fs::path book = dir.path() / "Book.csv", vkt = dir.path() / "VKT.csv";
  write(book, "book");
  write(vkt, "older");
  EXPECT_EQ(renameWithoutReplacing(book, vkt), std::errc::file_exists);
  EXPECT_EQ(read(book), "book");
  EXPECT_EQ(read(vkt), "older");

  fs::remove(vkt);
  EXPECT_FALSE(renameWithoutReplacing(book, vkt));
  EXPECT_FALSE(fs::exists(book));
  EXPECT_EQ(read(vkt), "book");

  EXPECT_FALSE(renameWithoutReplacing(vkt, vkt));  // already its name
  EXPECT_EQ(read(vkt), "book");
  EXPECT_TRUE(renameWithoutReplacing(dir.path() / "missing.csv", dir.path() / "other.csv"));
}

// A link planted as VKT.csv, dangling or to another file, is never taken for the chosen file nor
// replaced, and what it points at keeps its bytes.
TEST(RenameWithoutReplacing, ALinkAtTheNewNameIsRefused) {
  testing::TempDir dir;
  const fs::path book = dir.path() / "Book.csv", vkt = dir.path() / "VKT.csv";
  const fs::path thesis = dir.path() / "thesis.txt";
  write(book, "book");
  write(thesis, "my thesis");
  for (const fs::path& to : {thesis, dir.path() / "absent", book}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, vkt);
    EXPECT_EQ(renameWithoutReplacing(book, vkt), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(read(book), "book");
    EXPECT_EQ(read(thesis), "my thesis");
    EXPECT_TRUE(fs::is_symlink(vkt));
    EXPECT_FALSE(fs::exists(dir.path() / "absent"));
    fs::remove(vkt);
  }
}

// The import file is read as itself and the error log appended to as itself: a link, a second
// name of another file, a folder or a pipe are refused, and nothing they lead to changes.
TEST(ImportFiles, AreUsedOnlyAsThemselves) {
  testing::TempDir dir;
  const fs::path thesis = dir.path() / "thesis.txt", name = dir.path() / "VKT.csv";
  write(thesis, "my thesis");
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::errc read, append;
  } cases[] = {
      {"a link to a file", [&] { fs::create_symlink(thesis, name); },
       std::errc::too_many_symbolic_link_levels, std::errc::too_many_symbolic_link_levels},
      {"a dangling link", [&] { fs::create_symlink(dir.path() / "made", name); },
       std::errc::too_many_symbolic_link_levels, std::errc::too_many_symbolic_link_levels},
      {"a second name", [&] { fs::create_hard_link(thesis, name); }, std::errc(),
       std::errc::too_many_links},
      {"a folder", [&] { fs::create_directory(name); }, std::errc::invalid_argument,
       std::errc::is_a_directory},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }, std::errc::invalid_argument,
       std::errc::no_such_device_or_address},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    std::unique_ptr<ImportInput> in;
    EXPECT_EQ(ImportInput::open(name, &in).value(), static_cast<int>(c.read));
    EXPECT_EQ(in != nullptr, c.read == std::errc());
    int fd = -1;
    EXPECT_EQ(openForAppending(name, &fd).value(), static_cast<int>(c.append));
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(read(thesis), "my thesis");
    EXPECT_FALSE(fs::exists(dir.path() / "made"));
    fs::remove(name);
  }
  // A file of its own is read, and appended to, or made when missing.
  int fd = -1;
  ASSERT_FALSE(openForAppending(name, &fd));
  ASSERT_EQ(::write(fd, "one\n", 4), 4);
  ::close(fd);
  ASSERT_FALSE(openForAppending(name, &fd));
  ASSERT_EQ(::write(fd, "two\n", 4), 4);
  ::close(fd);
  std::unique_ptr<ImportInput> in;
  ASSERT_FALSE(ImportInput::open(name, &in));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in->stream()), {}), "one\ntwo\n");
}

}  // namespace
}  // namespace trv::core
