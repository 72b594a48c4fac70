/*
 * Finds the per-user configuration and program folders by trying, in order, an explicit override
 * variable, an XDG variable and then the home folder. It also finds a file in a folder whose name
 * matches without regard to letter case. Every lookup reads the environment at call time. An unset
 * or empty variable yields an empty path, which counts as absent.
 */
#include "runtime/platform/folders.h"

#include <cstdlib>
#include <system_error>

#include "runtime/text/charset.h"

namespace trv::platform {
namespace {

std::filesystem::path fromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

}  // namespace

std::optional<std::filesystem::path> xdgFolder(const char* name) {
  auto p = fromEnv(name);
  if (p.empty() || !p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<std::filesystem::path> homeFolder() {
  auto h = fromEnv("HOME");
  if (h.empty() || !h.is_absolute()) return std::nullopt;
  return h;
}

std::optional<std::filesystem::path> configFolder() {
  // The override is taken as given, even when relative, unlike the XDG and HOME sources, which
  // must be absolute.
  if (auto p = fromEnv("TRV_CONFIG_DIR"); !p.empty()) return p;
  if (auto p = xdgFolder("XDG_CONFIG_HOME")) return *p / "trvnel";
  if (auto h = homeFolder()) return *h / ".config" / "trvnel";
  return std::nullopt;
}

std::optional<std::filesystem::path> programFolder() {
  if (auto p = fromEnv("TRV_PROGRAM_DIR"); !p.empty()) return p;
  if (auto p = xdgFolder("XDG_DATA_HOME")) return *p / "trvnel";
  if (auto h = homeFolder()) return *h / ".local" / "share" / "trvnel";
  return std::nullopt;
}

std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& folder,
                                                      const std::filesystem::path& name) {
  std::error_code ec;
  const auto exact = folder / name;
  // An exact match skips the scan. A folder that cannot be listed sets ec and gives no entries, so
  // the result is nothing.
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = text::upper1252(text::fromUtf8(name.string()));
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (text::upper1252(text::fromUtf8(entry.path().filename().string())) == wanted)
      return entry.path();
  }
  return std::nullopt;
}

}  // namespace trv::platform
