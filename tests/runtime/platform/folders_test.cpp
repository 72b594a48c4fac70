/*
 * Checks how the folder functions choose their paths and how findIgnoringCase matches names. The
 * order is the program's own variables first, then absolute XDG variables with "trvnel" appended,
 * then folders under HOME. Without an absolute HOME, every folder function yields nothing. The
 * second test saves the environment it touches and restores it afterwards.
 */
#include "runtime/platform/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/platform/registry.h"

namespace trv::platform {
namespace {

// Each step unsets the variable the previous step relied on, so the next fallback in the chain is
// the one tested.
TEST(Folders, EnvironmentOverridesTheDefaults) {
  ::setenv("TRV_CONFIG_DIR", "/tmp/station-a", 1);
  ::setenv("TRV_PROGRAM_DIR", "/tmp/program", 1);
  EXPECT_EQ(configFolder(), "/tmp/station-a");
  EXPECT_EQ(programFolder(), "/tmp/program");
  ::unsetenv("TRV_CONFIG_DIR");
  ::unsetenv("TRV_PROGRAM_DIR");
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(configFolder(), "/tmp/xdg/trvnel");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/agent", 1);
  EXPECT_EQ(configFolder(), "/home/agent/.config/trvnel");
}

// Without a home, the folders would have to be shared ones (the old stand-in was /tmp, where
// another user could plant the mail settings and so the sendmail command): there are none.
TEST(Folders, WithoutAHomeThereAreNoFolders) {
  // Holds each variable's earlier value, or nullopt when it was unset, so the final loop can
  // either restore it or unset it.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"HOME", "TRV_CONFIG_DIR", "TRV_PROGRAM_DIR", "TRV_REGISTRY_FILE",
                           "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    const char* v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(name);
  }
  // The empty case must come first: it leaves HOME unset only because the loop above unset it, and
  // the later cases set HOME without clearing it between iterations. "~" is not expanded, so none
  // of these homes is absolute.
  for (const char* home : {"", "relative/home", ".", "~"}) {
    SCOPED_TRACE(home);
    if (*home) ::setenv("HOME", home, 1);
    // Relative XDG folders count as unset, as the XDG rules have it.
    ::setenv("XDG_CONFIG_HOME", "config", 1);
    ::setenv("XDG_DATA_HOME", "data", 1);
    // The functions return an optional-like value that is false when no folder can be derived.
    EXPECT_FALSE(homeFolder());
    EXPECT_FALSE(configFolder());
    EXPECT_FALSE(programFolder());
    EXPECT_FALSE(defaultRegistryFile());
  }
  ::setenv("HOME", "/home/agent", 1);
  EXPECT_EQ(configFolder(), "/home/agent/.config/trvnel");
  EXPECT_EQ(programFolder(), "/home/agent/.local/share/trvnel");
  // The registry lives under the data folder in "trv", not "trvnel" like the other two folders.
  EXPECT_EQ(defaultRegistryFile(), "/home/agent/.local/share/trv/registry");
  for (const auto& [name, value] : saved) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
}

TEST(Folders, FindsAFileWhateverItsLetterCase) {
  // The process id in the name keeps concurrent test processes from sharing the folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("trv_folders_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "SYS.KVX") << "x";
  // With only SYS.KVX present, the result carries the spelling found on disk, not the one asked
  // for.
  EXPECT_EQ(findIgnoringCase(dir, "Sys.kvx"), dir / "SYS.KVX");
  std::ofstream(dir / "Sys.kvx") << "x";
  // Once an exact-case match also exists, it is preferred over the other spelling.
  EXPECT_EQ(findIgnoringCase(dir, "Sys.kvx"), dir / "Sys.kvx");
  EXPECT_FALSE(findIgnoringCase(dir, "Ide.kvx"));
  // A folder that does not exist gives no result.
  EXPECT_FALSE(findIgnoringCase(dir / "missing", "Ide.kvx"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace trv::platform
